// TQarnMain: group switching, the first idle and the idle steps, the status
// row.
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "app/qarn_application.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/qarn_main_menus.h"
#include "app/ui/shell/status_text.h"
#include "app/ui/shell/word_edit.h"
#include "dictionary/qarn.h"
#include "dictionary/qarn_base.h"
#include "foundation/debug_trace.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "groups/srch_out.h"
#include "groups/ui/search_adv_dialogs.h"
#include "history/history_session.h"
#include "langproc/langproc.h"
#include "program/ui/main_commands.h"
#include "render/draw4_params.h"
#include "settings/initial_params.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/squ_search_ids.h"
#include "wordlist/squ_search_services.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr char16_t kCommon[] = u"Common";

QString Res(uint32_t id) {
    const char16_t* text = GetResText(id);
    return text ? QString::fromUtf16(text) : QString();
}

std::u16string ToU16(const QString& s) { return s.toStdU16String(); }

}  // namespace

TSquareIF* TQarnMain::ActivePage() const { return frame_ ? frame_->ActivePage() : nullptr; }

TSquareSearchIF* TQarnMain::GetView() { return ActivePage(); }

void TQarnMain::SearchWithOutput(SrchOut* output, QWidget* owner, bool bookmarks) {
    TSquareIF* page = ActivePage();
    if (!output || !page || !page->IsOpen()) return;
    // The dialog stored its choices before the output was made.
    HistorySearchSettings settings;
    LoadHistorySearchSettings(settings);
    TSquHistoryRequest request;
    request.bookmarks = bookmarks;
    request.order = settings.order;
    request.output = output;
    request.levelFilter = settings.advanced.levelFlag;
    request.levelMin = settings.advanced.level1;
    request.levelMax = settings.advanced.level2;
    request.markFilter = settings.advanced.memoryFlag;
    // "Marked only" leaves the unmarked entries out, and the other way.
    request.excludeUnmarked = settings.advanced.memoryOn;
    request.excludeMarked = !settings.advanced.memoryOn;
    SetInputFlags(0);
    const int written = page->HistorySearch(request);
    if (written < 0 || !(output->Mode & SrchOutBase::kModeOpenAfter)) return;
    const __tnstrW file(output->FileName);
    if (written > 0)
        SquOpenResultFile(this, file.c_str());
    else
        ShowMessageBox(owner ? owner : static_cast<QWidget*>(this), GetResText(kMsgNothingWritten), kQarnLongName,
                       kMbOk | kMbIconInformation);
    // The page deletes its written files later, shown or not.
    page->AddTempFile(file.c_str());
}

void TQarnMain::PrepareFuzzy(__tnstrW& pattern) {
    TSquareIF* page = ActivePage();
    MultiQarn* group = page && page->IsOpen() ? page->GetDic() : nullptr;
    TLangProc* processor = group ? group->GetLangProc() : nullptr;
    if (!processor || pattern.IsEmpty()) return;
    std::u16string text = pattern.ToWideString();
    text.push_back(0);
    char16_t* end = processor->NormalizeForSearch(text.data());
    // The search table is read on first use.
    if (!end && processor->LoadSearchTable()) end = processor->NormalizeForSearch(text.data());
    if (end) pattern = __tnstrW(std::u16string_view(text.data(), static_cast<size_t>(end - text.data())));
}

bool TQarnMain::IsGroupOpen() const {
    TSquareIF* page = ActivePage();
    return page && page->IsOpen();
}

void TQarnMain::EnableGroupMenus(bool on) {
    for (QAction* a : groupMenus_) a->setEnabled(on);
}

// --- groups -------------------------------------------------------------

void TQarnMain::FillGroupSelector() {
    SelGroupArray& groups = AppGroups();
    groups.ReadGroupDicList();
    const QSignalBlocker block(cbDicGroup_);
    cbDicGroup_->clear();
    for (int i = 0; i < groups.Count(); ++i) cbDicGroup_->addItem(QString::fromUtf16(groups[i]->name.c_str()));
    cbDicGroup_->setCurrentIndex(groups.GetSel());
}

void TQarnMain::OnGroupSelectorActivated(int index) {
    SelectGroup(index);
    if (statusTemporary_) ShowStatusRow(false);
    wordEdit_->SetFocus();
}

void TQarnMain::SelectGroup(int index) {
    SelGroupArray& groups = AppGroups();
    const int previous = groups.GetSel();
    if (index != previous && TempClose(true)) {
        groups.SetSel(index);
        // A group whose dictionaries do not open stays selected, with no
        // group open; only a selection without a group goes back.
        if (!TempReopen(false)) {
            groups.SetSel(previous);
            TempReopen(false);
        }
    }
    const QSignalBlocker block(cbDicGroup_);
    cbDicGroup_->setCurrentIndex(groups.GetSel());
}

void TQarnMain::SelectGroupByName(const char16_t* name) {
    const int n = AppGroups().FindName(name);
    if (n >= 0) SelectGroup(n);
}

bool TQarnMain::TempClose(bool ask) {
    TSquareIF* page = ActivePage();
    if (!page || !page->IsOpen()) return true;
    if (!page->CloseDictionary(ask)) return false;
    DebugTrace("Enter TempClose");
    page->StopSearch();
    SetWarning(0, kAllSlots);
    setEnabled(false);
    frame_->TempCloseAll();
    setEnabled(true);
    return true;
}

bool TQarnMain::TempReopen(bool ownGroup) {
    DebugTrace("TempReopen");
    TSquareIF* page = ActivePage();
    if (ownGroup && page) {
        DicGroup group(u"");
        group = page->GetDicGroup();
        return ReopenGroupKeepWord(group);
    }
    const char16_t* name = AppGroups().GetSelName();
    if (!name || !*name) {
        EnableGroupMenus(false);
        setWindowTitle(QStringLiteral("Qarn"));
        return false;
    }
    const DicGroup group(name);
    return ReopenGroupKeepWord(group);
}

bool TQarnMain::ReopenGroupKeepWord(const DicGroup& group) {
    if (group.name.Length() == 0) return false;
    const __tnstrW word = wordEdit_->GetText();
    OpenGroup(group);
    if (word.Length() != 0) SetWordAndSearch(word.c_str(), true);
    return true;
}

bool TQarnMain::OpenGroup(const DicGroup& group) {
    TSquareIF* page = ActivePage();
    if (!page || group.name.Length() == 0) return false;
    if (page->IsOpen()) return false;
    ShowMessageId(kMsgOpeningGroup, -1, -1, -1);
    lbMessage_->repaint();
    frame_->OpenDicGroup(group);
    if (!page->IsOpen()) {
        EnableGroupMenus(false);
        setWindowTitle(QStringLiteral("Qarn"));
        ClearMessage();
        return false;
    }
    setWindowTitle(QStringLiteral("Qarn - ") + QString::fromUtf16(group.name.c_str()));
    LoadGroupSettings(group.name.c_str());
    wordEdit_->LoadSettings();
    EnableGroupMenus(true);
    RequestDicVersionCheck();
    ClearMessage();
    return true;
}

void TQarnMain::SyncGroupSelector() {
    if (CurrentInitialParams()) return;
    TSquareIF* page = ActivePage();
    if (!page) return;
    if (page->IsTempClosed()) TempReopen(true);
    const int n = AppGroups().FindName(page->GetDicGroup().name.c_str());
    if (n < 0 || n == cbDicGroup_->currentIndex()) return;
    {
        const QSignalBlocker block(cbDicGroup_);
        cbDicGroup_->setCurrentIndex(n);
    }
    AppGroups().SetSel(n);
    setWindowTitle(QStringLiteral("Qarn - ") + QString::fromUtf16(page->GetDicGroup().name.c_str()));
    LoadGroupSettings(page->GetDicGroup().name.c_str());
    EnableGroupMenus(IsGroupOpen());
}

void TQarnMain::LoadGroupSettings(const char16_t* name) {
    groupKey_.reset();
    std::u16string path = u"Group\\";
    path += name ? name : u"";
    groupKey_.reset(AppProfile().CreateKey(path.c_str()));
    groupUniq_ = groupKey_ ? static_cast<uint32_t>(groupKey_->ReadInteger(u"Uniq", 0)) : 0;
    std::unique_ptr<TRegKey> common(AppProfile().CreateKey(kCommon));
    frame_->LoadViewSettings(groupKey_.get(), common.get());
    viewRefreshPending_ = true;
    ApplyPendingViewRefresh();
}

void TQarnMain::SaveGroupSettings() {
    if (!IsGroupOpen() || !AppGroups().GetSelName()) return;
    if (!groupKey_) {
        std::u16string path = u"Group\\";
        path += AppGroups().GetSelName();
        groupKey_.reset(AppProfile().CreateKey(path.c_str()));
    }
    if (groupKey_) {
        groupKey_->WriteInteger(u"Uniq", static_cast<int>(groupUniq_));
        groupKey_->Flush();
    }
}

void TQarnMain::OnViewPositionChanged() {
    if (TSquareIF* page = ActivePage()) {
        uint32_t id = 0;
        const char16_t* text = page->GetStatusText(&id);
        ShowMessage(text, -1, -1, -1);
    }
    SetRightStatus(0, -1, -1);
    SyncGroupSelector();
}

void TQarnMain::ShowBrokenDicNotice() { SetWarning(kMsgBrokenDic, 0); }

// --- idle ---------------------------------------------------------------

bool TQarnMain::ApplyStartupWindows(const TInitialParams& params) {
    if (params.flags & TInitialParams::kVersionChanged) ShowAboutDialog(this, true);
    if (params.flags & TInitialParams::kOpenPopupSearch)
        OpenPopupSearchWindowAt(params.fileToOpen.IsEmpty() ? nullptr : params.fileToOpen.c_str(), -1, 0, -1);
    if (params.flags & TInitialParams::kConfirmProblem) {
        const std::u16string text = ToU16(Res(kMsgNoDefaultDictionary));
        const std::u16string caption = ToU16(Res(kMsgStartupQuestion));
        if (ShowMessageBox(this, text.c_str(), caption.c_str(), kMbOkCancel | kMbIconQuestion) != kIdOk) {
            // As a posted WM_CLOSE: the close runs once this idle is over.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return false;
        }
        RunDicWizard(this, 0, nullptr, nullptr);
        FillGroupSelector();
    }
    return true;
}

void TQarnMain::FirstIdle() {
    if (firstIdleDone_) return;
    firstIdleDone_ = true;
    SetAlwaysOnTop(AppProfile().ReadInteger(u"Window", u"ViewTop", alwaysOnTop_ ? 1 : 0) != 0);
    Draw4Params& drawing = GetDraw4Params();
    drawing.boxOpenAlways = AppProfile().ReadInteger(u"Common", u"BoxOpenAlways", drawing.boxOpenAlways) != 0 ? 1 : 0;
    frame_->RestoreActiveTab();
    if (TInitialParams* params = CurrentInitialParams()) {
        // A cancelled question leaves the parameters (and the start-up
        // lock) to the window's end.
        if (!ApplyStartupWindows(*params)) return;
        const SelGroupArray& groups = AppGroups();
        if ((params->flags & TInitialParams::kSelectGroup) && params->groupIndex >= 0 &&
            params->groupIndex < groups.Count()) {
            AppGroups().SetSel(params->groupIndex);
            FillGroupSelector();
        }
    }
    // The selected group opens in the active page unless the page's own
    // group is open already.
    if (!IsGroupOpen()) TempReopen(false);
    if (TInitialParams* params = CurrentInitialParams()) {
        if (params->searchText.Length() != 0) {
            SetWordAndSearch(params->searchText.c_str(), true);
        } else if ((params->flags & TInitialParams::kDefaultGroupCreated) && IsGroupOpen()) {
            SearchAll(this, false);
        }
    }
    // Giving the parameters back frees the start-up lock.
    TakeCurrentInitialParams();
    if (historyStarted_) HistoryFirstIdle();
    backup_->Start();
}

bool TQarnMain::Idle() {
    if (!frame_ || IsAppSuspended()) return true;
    if (!firstIdleDone_) {
        FirstIdle();
        return false;
    }
    inIdle_ = true;
    const bool done = frame_->IdleAll();
    if (done) {
        IdleBackgroundSteps();
        menus_->IdleStep();
    } else {
        tmBackup_->stop();
    }
    inIdle_ = false;
    return done;
}

void TQarnMain::OnBackupTimer() {
    tmBackup_->stop();
    if (IsAppSuspended() || (frame_ && frame_->IsAnySearching())) return;
    backup_->RunBackup();
}

// --- status row ---------------------------------------------------------

void TQarnMain::ShowMessage(const char16_t* text, int elapsed, int number, int percent) {
    const QString t = text ? QString::fromUtf16(text) : QString();
    lbMessage_->setText(t);
    lbWarning_->setVisible(t.isEmpty() && !lbWarning_->text().isEmpty());
    if (elapsed != elapsed_ || number != number_) {
        elapsed_ = elapsed;
        number_ = number;
        RebuildRightStatus();
    }
    ShowProgress(percent);
}

void TQarnMain::ShowProgress(int percent) {
    if (percent < 0) {
        pnlProgress_->hide();
        return;
    }
    pnlProgressBar_->setGeometry(0, 0, std::min(percent, 100) * pnlStatus_->width() / 100, 2);
    pnlProgress_->show();
}

void TQarnMain::ShowMessageId(uint32_t id, int elapsed, int number, int percent) {
    const QString text = Res(id);
    ShowMessage(reinterpret_cast<const char16_t*>(text.utf16()), elapsed, number, percent);
}

void TQarnMain::ClearMessage() {
    lbMessage_->clear();
    lbWarning_->setVisible(!lbWarning_->text().isEmpty());
}

void TQarnMain::SetWarning(uint32_t id, int slot) {
    if (slot < 0 || slot > kAllSlots) return;
    bool stored = false;
    const int from = slot == kAllSlots ? 0 : slot;
    const int to = slot == kAllSlots ? kWarningSlots : slot + 1;
    for (int i = from; i < to; ++i) {
        if (id != 0 || warnings_[i] != 0) {
            warnings_[i] = id;
            stored = true;
        }
    }
    if (!stored) return;
    warnSlot_ = -1;
    for (int i = 0; i < kWarningSlots; ++i) {
        if (warnings_[i] != 0) {
            warnSlot_ = i;
            break;
        }
    }
    if (warnSlot_ < 0) {
        lbWarning_->clear();
        lbWarning_->hide();
        return;
    }
    lbWarning_->setText(WarningCaption(Res(warnings_[warnSlot_])));
    lbWarning_->setVisible(lbMessage_->text().isEmpty());
}

void TQarnMain::SetRightStatus(uint32_t id, int count, int total) {
    if (id == rightId_ && count == rightCount_) return;
    rightId_ = id;
    rightCount_ = count;
    rightTotal_ = total;
    RebuildRightStatus();
}

void TQarnMain::RebuildRightStatus() {
    lbMessageR_->setText(FormatRightStatus(rightId_ ? Res(rightId_) : QString(), rightCount_, rightTotal_, number_, elapsed_));
}

void TQarnMain::ShowStatusRow(bool visible) {
    pnlStatus_->setVisible(visible);
    statusTemporary_ = false;
}
