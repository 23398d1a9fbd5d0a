// TQarnMain: the background work of the idle steps (the group's own
// background step, the search history and bookmarks, the released files and
// the backup interval), and the main window's set-up and close of the
// history and bookmarks.
#include <QElapsedTimer>
#include <QTimer>

#include "app/ui/shell/main_adapter.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/word_edit.h"
#include "dictionary/qarn_base.h"
#include "foundation/seams.h"
#include "groups/multi_qarn.h"
#include "history/history_main.h"
#include "history/history_session.h"
#include "history/ui/bookmark_dialog.h"
#include "history/ui/history_dialog.h"
#include "history/ui/history_ui_common.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr int kGroupStepMs = 500;

int g_marker = 0;
GroupIdleStep g_groupStep = nullptr;

// The main window as the history and bookmark windows reach it.
class TQarnHistoryLink final : public THistoryUIMain {
public:
    explicit TQarnHistoryLink(TQarnMain* form) : form_(form) {}
    MultiQarn* GetActiveGroup() override {
        TSquareIF* page = form_->ActivePage();
        return page && page->IsOpen() ? page->GetDic() : nullptr;
    }
    __tnstrW GetInputWord() override { return form_->WordEdit()->GetText(); }
    void SetInputWord(const char16_t* text, bool search) override {
        if (TUIMain* main = UIMain()) main->SetWordText(text, search);
    }
    void SubSearch(const char16_t* word) override {
        if (TUIMain* main = UIMain()) main->SubSearch(word, word != nullptr);
    }
    void ToggleWordAttr(const char16_t* word, uint8_t bits) override {
        if (TSquareIF* page = form_->ActivePage()) page->ToggleMark(word, bits);
    }
    void UpdateWordAttr(const char16_t* word, uint8_t bits, uint8_t value) override {
        if (TSquareIF* page = form_->ActivePage()) page->SetMark(word, bits, (value & bits) != 0);
    }

private:
    TQarnMain* form_;
};

std::unique_ptr<TQarnHistoryLink> g_link;

}  // namespace

QARN_SEAM("SetGroupIdleStep", [] { return g_groupStep == nullptr; });

int IdleProgressMarker() { return g_marker; }

GroupIdleStep SetGroupIdleStep(GroupIdleStep step) {
    GroupIdleStep old = g_groupStep;
    g_groupStep = step;
    return old;
}

void TQarnMain::StartHistoryWork() {
    StartHistory();
    InstallHistoryNotify(this);
    g_link = std::make_unique<TQarnHistoryLink>(this);
    SetHistoryUIMain(g_link.get());
    historyStarted_ = true;
}

void TQarnMain::StopHistoryWork() {
    if (!historyStarted_) return;
    historyStarted_ = false;
    CloseHistoryWindows();
    StopHistory();
    if (GetHistoryUIMain() == g_link.get()) SetHistoryUIMain(nullptr);
    g_link.reset();
}

void TQarnMain::CloseHistoryWindows() {
    CloseBookmarkDialog();
    CloseHistoryDialog();
}

void TQarnMain::GroupBackgroundStep() {
    if (IsAppSuspended() || !g_groupStep) return;
    TSquareIF* page = ActivePage();
    if (!page || !page->IsOpen() || page->IsSearching()) return;
    MultiQarn* group = page->GetDic();
    if (!group) return;
    if (!AppProfile().GetAutoDown() && !group->HasOnlineDic()) return;
    g_marker = 1;
    g_groupStep(group, kGroupStepMs, &g_marker);
    g_marker = 0;
}

void TQarnMain::IdleBackgroundSteps() {
    GroupBackgroundStep();
    // The history waits while a page searches: the search records words.
    if (historyStarted_ && !frame_->IsAnySearching()) {
        if (HistoryIdleFlush()) historyPending_ = false;
    }
    if (QarnBase::TempCloseIdle() && !tmCloseReq_->isActive()) tmCloseReq_->start();
    const uint32_t interval = backup_->Interval();
    if (interval > 0 && !tmBackup_->isActive() && !IsAppSuspended()) tmBackup_->start(static_cast<int>(interval));
}
