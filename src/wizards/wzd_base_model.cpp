/*
 * Moves a wizard between pages and turns its state into button bits for the host. GoNext, GoSkip
 * and GoBack ask the derived model for a target, have it checked, and hand it to SetPage, which
 * resets the flags, lets the model react and then has the host show the page. Flag changes in
 * between reach the buttons through UpdateButtons. The message helpers resolve text ids and use
 * the host's window as owner.
 */
#include "wizards/wzd_base_model.h"

#include "desktop/help.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"

TWzdBaseModel::TWzdBaseModel(WzdHost* host, const WzdPageEntry* table) : host_(host), pageTable_(table) {}

bool TWzdBaseModel::CanNext(int) { return true; }
bool TWzdBaseModel::CanBack(int) { return false; }

void TWzdBaseModel::SetPage(int page) {
    const int old = CurPage;
    CurPage = page;
    Flags = WZF_BACK | WZF_NEXT | WZF_CANCEL;
    // Runs after the page and flags are set, so an override sees the new page and its flag changes
    // survive; the host shows the page last.
    PageChanged();
    if (host_) host_->ShowPage(old, page);
}

uint32_t TWzdBaseModel::GetButtonState() {
    if (CurPage < 0) return 0;
    uint32_t state = 0;
    // Back and Next need both their flag and a target page, so a model can disable them by
    // answering -1.
    if ((Flags & WZF_BACK) && GetBackPage() >= 0) state |= WZB_BACK;
    if ((Flags & WZF_NEXT) && GetNextPage() >= 0) state |= WZB_NEXT;
    if (GetHelpTopic() != 0) state |= WZB_HELP;
    if (Flags & WZF_FINISH) state |= WZB_FINISH;
    if (Flags & WZF_CANCEL) state |= WZB_CANCEL;
    if (Flags & WZF_SKIP) state |= WZB_SKIP;
    return state;
}

// The target is asked for again after the check: the check may change the
// values that decide it.
void TWzdBaseModel::GoNext() {
    const int page = GetNextPage();
    if (page < 0 || !CanNext(page)) return;
    SetPage(GetNextPage());
}

void TWzdBaseModel::GoSkip() {
    // The default skip target is -1, so this does nothing unless a model overrides GetSkipPage.
    const int page = GetSkipPage();
    if (page < 0 || !CanNext(page)) return;
    SetPage(GetSkipPage());
}

void TWzdBaseModel::GoBack() {
    const int page = GetBackPage();
    if (page < 0 || !CanBack(page)) return;
    SetPage(GetBackPage());
}

void TWzdBaseModel::SetFlag(uint32_t flag, bool on) {
    const uint32_t before = Flags;
    Flags = on ? (Flags | flag) : (Flags & ~flag);
    if (Flags != before) UpdateButtons();
}

void TWzdBaseModel::SetFinishMode(bool on) {
    // Finish and Cancel trade places: from 0x13 the flags go through 0x1B to 0x0B. Each change
    // refreshes the buttons by itself.
    SetFlag(WZF_FINISH, on);
    SetFlag(WZF_CANCEL, !on);
}

void TWzdBaseModel::UpdateButtons() {
    if (host_ && host_->HasCurrentFrame()) host_->ApplyButtons(GetButtonState());
}

void TWzdBaseModel::ShowHelp() { ShowHelpTopic(GetWindowHandle(), GetHelpTopic()); }

const WzdPageEntry* TWzdBaseModel::FindPageEntry(int page) const {
    if (!pageTable_) return nullptr;
    // The row with a negative page ends the search, so a table without one would be read past its
    // end.
    for (const WzdPageEntry* e = pageTable_; e->page >= 0; ++e)
        if (e->page == page) return e;
    return nullptr;
}

int TWzdBaseModel::GetHelpTopic() const {
    const WzdPageEntry* e = FindPageEntry(CurPage);
    // A page without a row gets topic 0, which GetButtonState takes as no Help button.
    return e ? e->helpTopic : 0;
}

static const char16_t* Text(uint32_t id) {
    const char16_t* t = GetResText(id);
    // An unknown id yields an empty text, so callers never pass null on.
    return t ? t : u"";
}

bool TWzdBaseModel::Confirm(const char16_t* text) {
    // Any answer other than Yes, such as closing the box, counts as no.
    return ShowMessageBox(GetWindowHandle(), text, u"", kMbYesNo | kMbIconQuestion) == kIdYes;
}
bool TWzdBaseModel::Confirm(uint32_t id) { return Confirm(Text(id)); }
int TWzdBaseModel::MsgBox(const char16_t* text, unsigned flags) {
    return ShowMessageBox(GetWindowHandle(), text, u"", flags);
}
int TWzdBaseModel::MsgBox(uint32_t id, unsigned flags) { return MsgBox(Text(id), flags); }
void TWzdBaseModel::Inform(const char16_t* text) { ShowMessageBox(GetWindowHandle(), text, u"", kMbOk); }
void TWzdBaseModel::Inform(uint32_t id) { Inform(Text(id)); }
void TWzdBaseModel::ErrorBox(const char16_t* text) {
    ShowMessageBox(GetWindowHandle(), text, u"", kMbOk | kMbIconError);
}
void TWzdBaseModel::ErrorBox(uint32_t id) { ErrorBox(Text(id)); }

void TWzdBaseModel::SetResultText(const char16_t* text) {
    // Without a current frame the text is dropped, not kept for later; SetResultDetail asks only
    // for a host.
    if (host_ && host_->HasCurrentFrame()) host_->SetResultText(text);
}
void TWzdBaseModel::SetResultText(uint32_t id) { SetResultText(Text(id)); }
void TWzdBaseModel::SetResultDetail(const char16_t* text) {
    if (host_) host_->SetResultDetail(text);
}
