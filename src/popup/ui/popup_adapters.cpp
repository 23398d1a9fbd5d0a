/*
 * Ties an open form to the adapter that wraps it, through one shared map. SetWindow makes the tie,
 * and ForgetWindow or a further SetWindow undoes it, changing form_ and the map entry together.
 * The form reports through Callback, which looks up the adapter on a close and passes other events
 * to the owner control. The forwarding methods accept an adapter without a form; those meant for
 * the result window or the menu first narrow the form with Result or Menu.
 */
#include "popup/ui/popup_adapters.h"

#include "dictionary/japa.h"

#include <map>

#include "foundation/debug_monitor.h"
#include "platform/ui/app_message.h"
#include "popup/ui/menu_window.h"
#include "popup/ui/popup_base_window.h"
#include "popup/ui/popup_window.h"

namespace {

// The map is a local static, so it is built on first use and does not depend on the initialisation
// order of other globals.
std::map<TPopupBaseWindow*, TPopupBaseWindowUser*>& FormMap() {
    static std::map<TPopupBaseWindow*, TPopupBaseWindowUser*> map;
    return map;
}

void Assertion(const char* function, int line) {
    ShowAssertionFailure(u"%hs:%hs:%d", "Popup\\PopupSrchUser", function, line);
}

}  // namespace

// After a reported close form_ is already null, so SetWindow(nullptr) does nothing here; otherwise
// it closes the form still held.
TPopupBaseWindowUser::~TPopupBaseWindowUser() { SetWindow(nullptr); }

int TPopupBaseWindowUser::MapSize() { return static_cast<int>(FormMap().size()); }

void TPopupBaseWindowUser::SetWindow(TPopupBaseWindow* form) {
    if (form_) {
        TPopupBaseWindow* old = form_;
        // The entry and form_ go before close() runs, so nothing reached from the close can find
        // this adapter through the map.
        FormMap().erase(old);
        form_ = nullptr;
        // The form goes without calling back into this adapter or its
        // search.
        old->SetCallback(nullptr);
        old->SetPopupSearch(nullptr);
        // The owner must be cleared as well as the callback: the form's Notify falls back to
        // messaging its owner when it has no callback.
        old->SetOwner(nullptr);
        old->close();
    }
    if (form) {
        // emplace leaves an existing entry untouched. A form that is already mapped is therefore
        // reported, and the assignment below hands it to this adapter.
        auto [it, inserted] = FormMap().emplace(form, this);
        if (!inserted) {
            Assertion("TPopupBaseWindowUser::SetWindow", 287);
            it->second = this;
        }
        form->SetCallback(&TPopupBaseWindowUser::Callback);
    }
    form_ = form;
}

TPopupBaseWindowUser* TPopupBaseWindowUser::GetWindow(TPopupBaseWindow* form) {
    auto it = FormMap().find(form);
    if (it != FormMap().end()) return it->second;
    Assertion("TPopupBaseWindowUser::GetWindow", 306);
    return nullptr;
}

TPopupBaseWindowUser* TPopupBaseWindowUser::GetWindowQuiet(TPopupBaseWindow* form) {
    auto it = FormMap().find(form);
    return it == FormMap().end() ? nullptr : it->second;
}

// The caller must drop its pointer whichever branch runs, since without a form the adapter is
// deleted on the spot. This also requires that the adapter was created with new.
void TPopupBaseWindowUser::Release() {
    if (form_) {
        alive_ = false;
        return;
    }
    delete this;
}

// Returns whether a form was held. It neither closes the form nor clears its callback, so it suits
// a form that is already closing.
bool TPopupBaseWindowUser::ForgetWindow() {
    if (!form_) return false;
    FormMap().erase(form_);
    form_ = nullptr;
    return true;
}

intptr_t TPopupBaseWindowUser::Callback(QObject* owner, int event, TPopupBaseWindow* form, intptr_t object) {
    if (event == kPopupClosed) {
        auto it = FormMap().find(form);
        if (it == FormMap().end()) {
            Assertion("TPopupBaseWindowUser::Callback", 337);
            return 0;
        }
        TPopupBaseWindowUser* user = it->second;
        // ForgetWindow has cleared form_ by the time of the delete, so the destructor does not
        // close the form a second time from inside its own close.
        if (user->ForgetWindow() && !user->alive_) delete user;
        return 0;
    }
    // These events skip the map. The owner's answer travels back through the form's Notify, where
    // NotifyAndClose takes a nonzero value as leave to close.
    if (!owner) return 0;
    return SendAppMessage(owner, kMsgPopupNotify, static_cast<uintptr_t>(event), object);
}

void TPopupBaseWindowUser::SetOwner(QObject* control) {
    if (form_) form_->SetOwner(control);
}
// Without a form the key counts as not consumed.
bool TPopupBaseWindowUser::KeyDown(int key, int shiftCode) { return form_ && form_->KeyDown(key, shiftCode); }
void TPopupBaseWindowUser::KeyUp(int key, int shiftCode) {
    if (form_) form_->KeyUp(key, shiftCode);
}
bool TPopupBaseWindowUser::CharTyped(char16_t ch) { return form_ && form_->CharTyped(ch); }

// dynamic_cast gives null both for a null form_ and for a form of another kind, so callers need
// just one test.
TPopupWindow* TPopupBaseWindowUser::Result() const { return dynamic_cast<TPopupWindow*>(form_); }
TMenuWindow* TPopupBaseWindowUser::Menu() const { return dynamic_cast<TMenuWindow*>(form_); }

QWidget* TPopupBaseWindowUser::GetHandle() const { return form_; }
void TPopupBaseWindowUser::Show() {
    if (form_) form_->show();
}
void TPopupBaseWindowUser::ShowNoActivate() {
    if (form_) form_->ShowNoActivate();
}
// Unlike SetWindow(nullptr), this keeps the callback. The close can report back before close()
// returns and delete a released adapter, so no member may be used after the call.
void TPopupBaseWindowUser::Close() {
    if (form_) form_->close();
}
bool TPopupBaseWindowUser::IsVisible() const { return form_ && form_->isVisible(); }
void TPopupBaseWindowUser::StartCheck() {
    if (form_) form_->StartCheck();
}
void TPopupBaseWindowUser::SetSuspended(bool on) {
    if (form_) form_->SetSuspended(on);
}
void TPopupBaseWindowUser::SetPosition(int x, int y) {
    if (form_) form_->SetPosition(x, y);
}
void TPopupBaseWindowUser::SetWord(const std::u16string& text, bool quiet) {
    if (form_) form_->SetWord(text, quiet);
}
std::u16string TPopupBaseWindowUser::GetWord() const { return form_ ? form_->Word() : std::u16string(); }
// Drops everything up to the first tab: "k1\tneko" gives "neko", and a word without a tab comes
// back whole.
std::u16string TPopupBaseWindowUser::GetHeadword() const {
    std::u16string w = GetWord();
    const size_t tab = w.find(u'\t');
    return tab == std::u16string::npos ? w : w.substr(tab + 1);
}
void TPopupBaseWindowUser::Prepare() {
    if (form_) form_->Prepare();
}
void TPopupBaseWindowUser::AdjustSize() {
    if (form_) form_->AdjustSizeToContent();
}
uint32_t TPopupBaseWindowUser::GetFlags() const { return form_ ? form_->Flags() : 0; }
void TPopupBaseWindowUser::SetFlags(uint32_t bits) {
    if (form_) form_->SetFlags(bits);
}
void TPopupBaseWindowUser::SetViewFlags(uint32_t bits) {
    if (form_) form_->SetViewFlags(bits);
}
void TPopupBaseWindowUser::SetPopupSearch(IPopupSearch* search) {
    if (form_) form_->SetPopupSearch(search);
}
IPopupSearch* TPopupBaseWindowUser::GetPopupSearch() const { return form_ ? form_->PopupSearch() : nullptr; }
QObject* TPopupBaseWindowUser::GetOwner() const { return form_ ? form_->OwnerControl() : nullptr; }
int TPopupBaseWindowUser::GetNavigationRequest() const { return form_ ? form_->Result() : 0; }
void TPopupBaseWindowUser::SetNavigationRequest(int value) {
    if (form_) form_->SetModalResult(value);
}
IPopupSearch* TPopupBaseWindowUser::GetChildSearch() const { return form_ ? form_->GetChildSearch() : nullptr; }
void TPopupBaseWindowUser::SetStopMark() {
    if (form_) form_->SetStopMark();
}
// This goes through the form's own SetResult, which ignores code 3 while the stop mark is set and
// wakes waiting searches.
void TPopupBaseWindowUser::SetResult(int value) {
    if (form_) form_->SetResult(value);
}

// The call takes the entry over. Without a result window it is deleted here, so the caller must
// not use the pointer afterwards.
void TPopupBaseWindowUser::SetEntry(Japa* entry) {
    if (TPopupWindow* w = Result()) w->SetEntry(entry);
    else delete entry;
}
const Japa* TPopupBaseWindowUser::GetEntry() const {
    TPopupWindow* w = Result();
    return w ? w->Entry() : nullptr;
}
void TPopupBaseWindowUser::SetMemoryMark(bool on) {
    if (TPopupWindow* w = Result()) w->SetMemoryMark(on);
}
void TPopupBaseWindowUser::SetWebSearchCounter(TWebSearchCounter* counter) {
    if (TPopupWindow* w = Result()) w->SetWebSearchCounter(counter);
}
void TPopupBaseWindowUser::SetRecordHistory(bool on) {
    if (TPopupWindow* w = Result()) w->SetRecordHistory(on);
}
void TPopupBaseWindowUser::SetHistoryText(const std::u16string& text) {
    if (TPopupWindow* w = Result()) w->SetHistoryText(text);
}
void TPopupBaseWindowUser::ClearPlayed() {
    if (TPopupWindow* w = Result()) w->ClearPlayed();
}
bool TPopupBaseWindowUser::CopyParts(int parts) {
    TPopupWindow* w = Result();
    return w && w->CopyParts(parts);
}
void TPopupBaseWindowUser::FollowFirstLink() {
    if (TPopupWindow* w = Result()) w->FollowFirstLink();
}
int TPopupBaseWindowUser::CollectLinks() {
    TPopupWindow* w = Result();
    return w ? w->CollectLinks() : 0;
}
void TPopupBaseWindowUser::AddItem(const std::u16string& text, int command, int shortcut, const std::u16string&,
                                   bool flag) {
    if (TMenuWindow* m = Menu()) m->AddItem(text, command, shortcut, flag);
}
// Zero stands for an empty menu as well as for no menu at all.
int TPopupBaseWindowUser::GetItemCount() const {
    TMenuWindow* m = Menu();
    return m ? m->GetItemCount() : 0;
}
void TPopupBaseWindowUser::SetInitialSelection(int index) {
    if (TMenuWindow* m = Menu()) m->SetInitialSelection(index);
}

TPopupWindowUser::TPopupWindowUser(QWidget* owner) { SetWindow(TPopupWindow::TakeSpare(owner)); }
TPopupWindowUser::~TPopupWindowUser() = default;

// The adapter never deletes the menu directly: closing it is enough, because the base closeEvent
// ends in deleteLater.
TMenuWindowUser::TMenuWindowUser(QWidget* owner) { SetWindow(new TMenuWindow(owner)); }
TMenuWindowUser::~TMenuWindowUser() = default;
