/*
 * Answers the key commands' questions about pop-up windows and passes the other operations on to
 * the services installed before. FindPopupWindow checks a window record and aims one shared Window
 * object at it; that object then turns the commands' calls into calls on the form, its search or
 * its result window. The form must be found first, since most of the Window methods use it
 * unchecked. InstallPopupKeyServices puts a single object in front of the existing services.
 */
#include "popup/ui/popup_key_services.h"

#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_base_window.h"
#include "popup/ui/popup_config_dialog.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/popup_window.h"
#include "wordlist/squre.h"

// One pop-up window as the key commands use it; aimed at a window per call.
class TPopupKeyServices::Window : public TSquPopupWindow {
public:
    // Not owned and null until FindPopupWindow sets it. Flags, Headword, SetNavigationMode and
    // Position use it without a test.
    TPopupBaseWindow* form = nullptr;

    TPopupSearch* Search() const { return form ? dynamic_cast<TPopupSearch*>(form->PopupSearch()) : nullptr; }
    // Null when the form is another kind of window; the operations that need a result window then
    // do nothing.
    TPopupWindow* Result() const { return dynamic_cast<TPopupWindow*>(form); }

    uint32_t Flags() override { return form->Flags(); }
    __tnstrW Headword() override { return __tnstrW(form->Word()); }
    void SetNavigationMode(int mode) override { form->SetResult(mode); }
    void ShowMarkState(uint8_t state) override {
        if (TPopupWindow* w = Result()) w->SetMemoryMark((state & 0x20) != 0);
    }
    void CopyForms(int forms) override {
        if (TPopupWindow* w = Result()) w->CopyParts(forms);
    }
    void FollowFirstLink() override {
        if (TPopupWindow* w = Result()) w->FollowFirstLink();
    }
    void RebuildLinks() override {
        if (TPopupWindow* w = Result()) w->CollectLinks();
    }
    bool HasSearch() override { return Search() != nullptr; }
    // This and the other calls below that go through Search() need HasSearch() to be true first.
    __tnstrW SearchText() override { return __tnstrW(Search()->GetText()); }
    __tnstrW ContextText() override { return __tnstrW(Search()->Position().Whole()); }
    __tnstrW CandidateWord() override { return __tnstrW(GetCurrentHitWord(Search())); }
    void CloseSearchWindow() override { Search()->Close(); }
    // Hits are shown from the highest index downwards, so the previous candidate is the one with
    // the next higher index.
    void PrevCandidate() override { Search()->NextHit(true); }
    void NextCandidate() override { Search()->NextHit(false); }
    void RunMenuWindow(const char16_t* text) override {
        PopupSearchRequest request;
        request.text = text ? text : u"";
        Search()->ShowNotFoundMenu(request);
        // Comes after the menu is made, because the mark is set on the adapters that exist at that
        // moment.
        Search()->SetStopMark();
    }
    void Position(int* x, int* y) override {
        *x = form->x();
        *y = form->y();
    }
    void Speak(const char16_t* text) override {
        auto& s = PopupServices();
        if (s.speak && text) s.speak(text);
    }
};

TPopupKeyServices::TPopupKeyServices(TSquKeyServices* next) : next_(next), window_(std::make_unique<Window>()) {}
// Defined here because unique_ptr needs the complete Window class to delete it, and the header
// only declares that class.
TPopupKeyServices::~TPopupKeyServices() = default;

TSquKeyServices& TPopupKeyServices::Next() { return next_ ? *next_ : defaults_; }

// The record is a window address carried as an integer. Closing() is reached only when the
// adapters know the form, so a stale record gives null.
TSquPopupWindow* TPopupKeyServices::FindPopupWindow(intptr_t record) {
    auto* form = reinterpret_cast<TPopupBaseWindow*>(record);
    // Only a form the adapters hold, and not one that is closing.
    if (!form || TPopupBaseWindowUser::GetWindowQuiet(form) == nullptr || form->Closing()) return nullptr;
    window_->form = form;
    return window_.get();
}

int TPopupKeyServices::KeyboardModifiers() { return Next().KeyboardModifiers(); }
bool TPopupKeyServices::ClipboardCapture() { return Next().ClipboardCapture(); }
void TPopupKeyServices::SetFocusReturn() { Next().SetFocusReturn(); }
// The leading :: picks the free function; without it the method would call itself without end. The
// same holds for the next one.
void TPopupKeyServices::CloseAllPopupSearches() { ::CloseAllPopupSearches(); }
void TPopupKeyServices::ShowPopupConfigDialog(bool flag) { ::ShowPopupConfigDialog(nullptr, flag ? 1 : 0); }
bool TPopupKeyServices::PagePopupShowing(Squre* page) { return page && page->IsPopupVisible(); }
void TPopupKeyServices::RecordHistoryWord(const char16_t* word) { Next().RecordHistoryWord(word); }
void TPopupKeyServices::RemoveWordFromHistory(const char16_t* word) { Next().RemoveWordFromHistory(word); }
void TPopupKeyServices::ToggleMark(Squre* page, const char16_t* key, uint8_t bit) { Next().ToggleMark(page, key, bit); }
void TPopupKeyServices::RunWebSearch(int site, const char16_t* word) { Next().RunWebSearch(site, word); }
void TPopupKeyServices::TranslateToPopup(const char16_t* text, int x, int y) {
    // The cloud translation, where the program installed it.
    if (PopupServices().translate) PopupServices().translate(nullptr, x, y, text ? text : u"");
    else Next().TranslateToPopup(text, x, y);
}
void TPopupKeyServices::DiscardWebSiteCache() { Next().DiscardWebSiteCache(); }
void TPopupKeyServices::ShowHelpTopic(int topic) { Next().ShowHelpTopic(topic); }

void InstallPopupKeyServices() {
    static TPopupKeyServices* installed = nullptr;
    // A second run would take the object installed here as the previous one and put another
    // wrapper around it.
    if (installed) return;
    // The services installed now stay behind it for the program's life.
    TSquKeyServices* previous = SetSquKeyServices(nullptr);
    installed = new TPopupKeyServices(previous);
    SetSquKeyServices(installed);
}
