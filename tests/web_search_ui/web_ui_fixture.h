// The web-search widgets' fixture: a clean "WebSearch" section, the built-in
// sites read again, and message boxes recorded (text id found by its text)
// and answered with a chosen button.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <string>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "ui_support/ui_env.h"
#include "web/web_sites.h"

class WebUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWebSiteList();
        WriteWebSites({});
        previous_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned) {
            boxes_.emplace_back(text ? text : u"");
            return answer_;
        });
    }
    void TearDown() override { SetMessageBoxHook(previous_); }
    // Whether a box showed the text of `id` (alone or at its end).
    bool Shown(uint32_t id) const {
        const std::u16string text = GetResText(id);
        for (const std::u16string& b : boxes_)
            if (b.size() >= text.size() && b.compare(b.size() - text.size(), text.size(), text) == 0) return true;
        return false;
    }
    // Accepts the modal dialog that the next call opens.
    static void AcceptNextModal() {
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
        });
    }

    std::vector<std::u16string> boxes_;
    int answer_ = kIdYes;
    MessageBoxHook previous_;
};
