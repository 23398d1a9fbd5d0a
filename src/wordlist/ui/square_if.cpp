/*
 * Builds the engine of one word-list page, connects it to what the frame shares, and turns outside
 * calls into calls on that engine. The constructor does all the wiring, so later methods use the
 * engine without testing for it. Methods that alter how the page looks change the engine's state
 * first and invalidate the view afterwards, so that the next paint sees the new state. Several int
 * and bool methods return a fixed value that says nothing about success.
 */
#include "wordlist/ui/square_if.h"

#include <QWidget>

#include "foundation/message_texts.h"
#include "groups/srch_out.h"
#include "settings/qn_profile.h"
#include "wordlist/edit_obj_list.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squ_search_ids.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_view.h"

// The view must already be a child of its tab sheet, because the sheet is taken from the view's
// parent; a null view gives a null sheet.
TSquareIF::TSquareIF(TSquareFrame* frame, TSquareView* view)
    : frame_(frame),
      view_(view),
      sheet_(view ? view->parentWidget() : nullptr),
      engine_(std::make_unique<TSquare>(frame, view, frame ? &frame->ItemView() : nullptr, frame)) {
    // Without a frame the engine keeps its own defaults. The edit list's address and the
    // automatic-link flag are read once, so a later change in the frame does not reach the engine
    // through these lines.
    if (frame) {
        engine_->editObjs = &frame->ObjectEdits();
        engine_->autoLinkEnabled = frame->GetAutoLink();
        engine_->uiMain = frame->Main();
        engine_->wordInput = frame->WordEdit();
        // The callback holds the bare frame pointer, so the frame must outlive the engine. It also
        // passes on the reporting engine, which tells the frame which page the status belongs to.
        engine_->statusSink = [frame](Squre* page, const char16_t* text, int elapsed, int count, int percent) {
            frame->ShowStatus(page, text, elapsed, count, percent);
        };
    }
    // Runs last, so that the setup finds the shared pointers and the status callback in place.
    RunSquPageSetup(*engine_);
}

TSquareIF::~TSquareIF() = default;

void TSquareIF::Setup() { engine_->Setup(nullptr); }

int TSquareIF::ResetCanvas() {
    engine_->ResetLayout();
    engine_->InvalidateView();
    return 0;
}

void TSquareIF::SetWindow(QObject* window) { engine_->hwnd = window; }

int TSquareIF::LoadSettings() {
    engine_->LoadSettings();
    return 0;
}

int TSquareIF::SetDicGroup(const DicGroup& group) {
    engine_->SetDicGroup(group);
    return 0;
}

bool TSquareIF::CloseDictionary(bool ask) {
    // Tested first, so neither close call runs while a group is opening.
    if (engine_->opening) return false;
    return ask ? engine_->QueryClose() : engine_->CanClose();
}

int TSquareIF::SavePopupSettings(TRegKey*, TRegKey*) {
    engine_->SavePopupSettings();
    return 0;
}

bool TSquareIF::LoadViewSettings(TRegKey* groupKey, TRegKey* commonKey) {
    engine_->ReloadSettings(groupKey, commonKey, nullptr);
    engine_->ResetLayout();
    engine_->InvalidateView();
    return true;
}

bool TSquareIF::ResetView() {
    engine_->ResetList();
    engine_->StartListMode();
    return true;
}

bool TSquareIF::CancelSearch() {
    engine_->StopSearch();
    engine_->ClearCursor();
    // The empty status comes last and replaces any text set while the search was stopping.
    engine_->SetStatus(u"", -1, -1, -1);
    return true;
}

int TSquareIF::RepeatSearch() {
    // A remembered incremental text takes precedence and its result is returned; only without one
    // is the ordinary search restarted.
    if (!engine_->incText.IsEmpty()) return engine_->IncSearchAgain(engine_->incText.c_str());
    engine_->RestartSearch();
    return 0;
}

int TSquareIF::IncSearch(const char16_t* text) { return engine_->IncSearch(text, engine_->incTargets); }

int TSquareIF::StartWebSearch(bool withCount) {
    engine_->StartWebSearch(withCount);
    return 0;
}

int TSquareIF::CancelWebSearch() {
    engine_->CancelWebSearch();
    return 0;
}

void TSquareIF::SetUserMoved(bool moved) {
    // The flag can only be set through this method; passing false leaves it as it is.
    if (moved) engine_->SetUserMoved(true);
}

int TSquareIF::ClearCursor() {
    engine_->ClearCursor();
    return 0;
}

bool TSquareIF::HasPlayableObject() const { return engine_->GetCurObjectKind() != 0; }

bool TSquareIF::PlayObject() { return engine_->OpenCurrentObject(); }

bool TSquareIF::ForwardLink(bool testOnly) { return engine_->OpenFirstLink(testOnly); }

// True only while a following search runs and has nothing visible yet: with lastVisible at 5 the
// answer is already false.
bool TSquareIF::IsIncPending() const { return IsSearching() && engine_->followSearch && engine_->lastVisible == 0; }

const char16_t* TSquareIF::GetStatusText(uint32_t* id) const {
    if (id) *id = engine_->GetStatusTextId();
    return engine_->GetStatus(nullptr);
}

void TSquareIF::UpdateStatus() {
    // An id of 0 means that the status has no numbered text, and then the status is emptied.
    const uint32_t id = engine_->GetStatusTextId();
    if (id)
        engine_->SetStatusById(id, -1, -1, -1);
    else
        engine_->SetStatus(u"", -1, -1, -1);
}

int TSquareIF::SelectTop() {
    engine_->SetCursor(0, false);
    engine_->InvalidateView();
    return 0;
}

int TSquareIF::SetOneLine(bool on) {
    // Returns 0 when nothing changes and so spares the new measuring; a real change drops the
    // stored heights before the redraw and returns 1.
    if (engine_->oneLine == on) return 0;
    engine_->oneLine = on;
    engine_->ClearHeights();
    engine_->InvalidateView();
    return 1;
}

bool TSquareIF::ReloadSettings() {
    engine_->ReloadSettingsFromProfile();
    return true;
}

int TSquareIF::JumpToWord(const char16_t* word, int) {
    engine_->JumpToWord(word);
    return 0;
}

bool TSquareIF::HasSelection(int itemMask) const { return engine_->HasSelection(itemMask); }

void TSquareIF::SetFileLinkMode(int mode) { engine_->SetFileLinkMode(mode); }

void TSquareIF::ApplyItemLayout() {
    engine_->ClearHeights();
    engine_->InvalidateView();
    engine_->SaveDisplayOptions(nullptr);
}

void TSquareIF::MarkMemory(int bit) { engine_->ToggleCurrentMark(bit); }
void TSquareIF::ToggleMark(const char16_t* word, int bit) { engine_->ToggleMark(word, bit); }
void TSquareIF::SetMark(const char16_t* word, int bit, bool on) { engine_->SetMark(word, bit, on); }
int TSquareIF::DeleteWord() { return engine_->DeleteWordAt(engine_->cursor, true); }
// The form is itself a command number for the engine, just as CopySelection sends a fixed one.
void TSquareIF::CopyToClipboard(int form) { engine_->Command(form); }
void TSquareIF::Speak() { engine_->Speak(); }

int TSquareIF::RefreshWord(uintptr_t wparam, intptr_t lparam) {
    const auto* word = reinterpret_cast<const char16_t*>(lparam);
    // The message carries the word as a pointer in lparam; a null pointer is ignored.
    if (word) engine_->UpdateWord(word, static_cast<int>(wparam));
    return 0;
}

int TSquareIF::ShowWordInMain(uintptr_t, intptr_t lparam) {
    return SquareLookupWord(engine_.get(), reinterpret_cast<const char16_t*>(lparam));
}

int TSquareIF::PopupLink(uintptr_t, intptr_t link) {
    engine_->ShowLinkPopup(reinterpret_cast<const THyperLink*>(link));
    return 0;
}

int TSquareIF::ReleaseMouse(bool keep) {
    engine_->ReleaseMouse(keep);
    return 0;
}

bool TSquareIF::CursorUp() {
    engine_->CursorUp();
    return true;
}

bool TSquareIF::CursorDown() {
    engine_->CursorDown();
    return true;
}

int TSquareIF::GoTop() {
    engine_->GoTop();
    return 0;
}

int TSquareIF::GoBottom() {
    engine_->GoBottom();
    return 0;
}

__tnstrW TSquareIF::GetCurWord() const {
    // The cursor is relative to top: top 20 and cursor 3 give entry 23, which is empty if the pool
    // holds 23 words. The cursor needs its own test, since top 20 and cursor -1 would give the
    // valid index 19.
    const int index = engine_->top + engine_->cursor;
    if (engine_->cursor < 0 || index < 0 || index >= engine_->pool.Count()) return __tnstrW();
    return __tnstrW(engine_->pool.Word(index));
}

int TSquareIF::ScrollLineDown(bool notify) { return engine_->ScrollDown(notify, 1); }

int TSquareIF::WheelUp() {
    engine_->WheelUp();
    return 0;
}

int TSquareIF::WheelDown() {
    engine_->WheelDown();
    return 0;
}

int TSquareIF::ScrollUp(int pixels) { return engine_->ScrollBackPixels(pixels) ? 1 : 0; }

int TSquareIF::Search(const char16_t* text, uint32_t mode, const DicSet& set, std::unique_ptr<QarnRegExp> chain,
                      SrchOut* output, int levelLow, int levelHigh, int memory) {
    // Ownership of the chain moves to the engine; it cannot be used here after this call.
    return engine_->search(text, mode, set, std::move(chain), output, levelLow, levelHigh, memory);
}

void TSquareIF::StartSubSearch(const char16_t* word) {
    if (engine_->WantsSubSearch()) engine_->StartSubSearch(word, true);
}

void TSquareIF::Translate() { engine_->TranslateSelection(); }
void TSquareIF::SelectObject(int step) { engine_->SelectObjectByKey(step); }
void TSquareIF::BatchDelete() { engine_->cmdBatchDeleteWord(); }
void TSquareIF::CopySelection() { engine_->Command(251); }
void TSquareIF::StopTimers() { engine_->StopHover(); }
int TSquareIF::IsPopupOpen() const { return SquKeyServices().PagePopupShowing(engine_.get()) ? 1 : 0; }
bool TSquareIF::CtrlDown() { return engine_->CtrlDown(); }
bool TSquareIF::CtrlUp() { return engine_->CtrlUp(); }
bool TSquareIF::CanLinkMove(bool forward) const { return engine_->CanLinkMove(forward); }
