// DicInfoSink: the handle through which the information readers of the
// group settings dialog reach it. A reader posts its result as a queued
// call to the dialog while the handle still names it; the dialog clears
// the handle when it closes, after which nothing more is posted (and a
// call already queued for a dialog that has gone is dropped by Qt).
//
// Threads: Post from any thread, Clear on the GUI thread.
#pragma once

#include <QMetaObject>

#include <mutex>

#include "groups/ui/dic_setting_dialog.h"

struct DicInfoSink {
    std::mutex lock;
    TDicSettingDialog* dialog = nullptr;

    void Clear() {
        std::lock_guard<std::mutex> hold(lock);
        dialog = nullptr;
    }
    void Post(const DicInfoResult& result) {
        std::lock_guard<std::mutex> hold(lock);
        TDicSettingDialog* target = dialog;
        if (!target) return;
        QMetaObject::invokeMethod(target, [target, result] { target->ShowDicInfo(result); }, Qt::QueuedConnection);
    }
};
