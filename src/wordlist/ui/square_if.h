// TSquareIF: the main window's handle on one page of the word list. Each
// operation forwards to one operation of the page's engine (a TSquare),
// sometimes with a small test around it; the frame, the main window and the
// inter-process interfaces reach a page only through it. It is also the
// page that the main window's search commands start their searches in
// (TSquareSearchIF).
//
// The operations of the page's links, mouse capture, objects and entry
// commands forward to the engine's entry points, which answer "nothing
// done" until those parts of the engine are in place.
//
// Ownership: the page frame creates and owns every TSquareIF; it owns its
// engine; the view and the tab sheet belong to the frame's page control.
// Threads: GUI thread only.
#pragma once

#include <memory>

#include "groups/dic_group.h"
#include "groups/search_ui.h"
#include "wordlist/squ_search_services.h"
#include "wordlist/squre.h"

class QWidget;
class TRegKey;
class TSquareFrame;
class TSquareView;

class TSquareIF : public TSquareSearchIF {
public:
    TSquareIF(TSquareFrame* frame, TSquareView* view);
    ~TSquareIF() override;
    TSquareIF(const TSquareIF&) = delete;
    TSquareIF& operator=(const TSquareIF&) = delete;

    TSquareFrame* Frame() const { return frame_; }
    TSquareView* View() const { return view_; }
    QWidget* Sheet() const { return sheet_; }
    Squre* Engine() const { return engine_.get(); }

    void Setup();
    int ResetCanvas();
    void SetWindow(QObject* window);
    int LoadSettings();
    const DicGroup& GetDicGroup() const { return *engine_->dicGroup; }
    int SetDicGroup(const DicGroup& group);
    MultiQarn* GetDic() const { return engine_->GetDic(); }
    void ClosePage() { engine_->ClosePage(); }
    void TempClose() { engine_->TempClose(); }
    void TempReopen() { engine_->TempReopen(); }
    int CountChangedDics() { return engine_->CountChangedDics(); }
    // False while the group opens; otherwise the pending object edits are
    // flushed and, without ask, true when none remains; with ask the user
    // may drop them.
    bool CloseDictionary(bool ask);
    bool IsTempClosed() const { return engine_->tempClosed; }
    bool IsOpen() const { return engine_->IsOpen(); }
    int OpenDictionary(const DicGroup& group) { return engine_->OpenDictionary(group); }
    int SavePopupSettings(TRegKey* first, TRegKey* second);
    bool LoadViewSettings(TRegKey* groupKey, TRegKey* commonKey);
    bool ResetView();
    void ForgetIncText() { engine_->ForgetIncText(); }
    bool CancelSearch();
    int RepeatSearch();
    void EndSearch() { engine_->EndSearch(); }
    void StopSearch() { engine_->StopSearch(); }
    int IncSearch(const char16_t* text);
    int StartWebSearch(bool withCount);
    int CancelWebSearch();
    TWebSearchCounter* GetWebSearchState() const { return engine_->webSearchCounter; }
    void ReleaseWebSearchState() { engine_->ReleaseWebCounter(); }
    void SetUserMoved(bool moved);
    int ClearCursor();
    int GetCursor() const { return engine_->cursor; }
    bool HasCurrent() const { return engine_->cursor >= 0; }
    bool CursorOnEntry() const { return engine_->IsPoolLine(engine_->cursor); }
    bool HasPlayableObject() const;
    bool PlayObject();
    bool ForwardLink(bool testOnly);
    bool IsIncPending() const;
    bool IsSearching() const { return (engine_->srch.state & SrchStat::kRunning) != 0; }
    bool IsIncMode() const { return engine_->followSearch; }
    const char16_t* GetStatusText(uint32_t* id) const;
    void UpdateStatus();
    int SelectTop();
    int SetCursor(int line) { return engine_->SetCursor(line, false); }
    bool GetOneLine() const { return engine_->oneLine; }
    int SetOneLine(bool on);
    bool ReloadSettings();
    void ApplyBackColor() { engine_->ApplyBackColor(); }
    void FontLarger() { engine_->FontLarger(); }
    void FontSmaller() { engine_->FontSmaller(); }
    int JumpToWord(const char16_t* word, int flags);
    bool HasSelection(int itemMask) const;
    int GetFileLinkMode() const { return engine_->fileLinkMode; }
    void SetFileLinkMode(int mode);
    void ApplyItemLayout();
    void MarkMemory(int bit);
    void ToggleMark(const char16_t* word, int bit);
    void SetMark(const char16_t* word, int bit, bool on);
    int DeleteWord();
    void CopyToClipboard(int form);
    void Speak();
    int RefreshWord(uintptr_t wparam, intptr_t lparam);
    int ShowWordInMain(uintptr_t wparam, intptr_t lparam);
    int KeyCommand(uintptr_t wparam, intptr_t lparam) { return static_cast<int>(engine_->KeyCommand(wparam, lparam)); }
    int CharCommand(uintptr_t wparam, intptr_t lparam) { return static_cast<int>(engine_->CharCommand(wparam, lparam)); }
    // A command of the page's menus (squ_menu.h), as the main window's
    // Insert menu sends it.
    void RunCommand(int id) { engine_->Command(id); }
    int PopupLink(uintptr_t wparam, intptr_t lparam);
    int ReleaseMouse(bool keep);
    bool CursorUp();
    bool CursorDown();
    void PageUp() { engine_->PageUp(); }
    void PageDown() { engine_->PageDown(); }
    int GoTop();
    int GoBottom();
    int GetCount() const { return engine_->pool.Count(); }
    // The headword key of the current line; empty without one.
    __tnstrW GetCurWord() const;
    // 0 no current line, 3 its headword is the word input's text, else 2.
    int CompareCurWord() { return engine_->cursor < 0 ? 0 : engine_->MatchesInput(); }
    int ScrollLineDown(bool notify);
    int WheelUp();
    int WheelDown();
    int ScrollUp(int pixels);
    // TSquareSearchIF.
    int Search(const char16_t* text, uint32_t mode, const DicSet& set, std::unique_ptr<QarnRegExp> chain,
               SrchOut* output, int levelLow, int levelHigh, int memory) override;
    void StartSpecialSearch(const char16_t* word) override { engine_->StartSpecialSearch(word); }
    int HistorySearch(const TSquHistoryRequest& request) { return engine_->SearchHistoryWords(request); }
    void StartSubSearch(const char16_t* word);
    void EndSubSearch() { engine_->StopSubSearchStatus(); }
    void Translate();
    void SelectObject(int step);
    void BatchDelete();
    void CopySelection();
    void StopTimers();
    int IsPopupOpen() const;
    bool Idle() { return engine_->Idle(); }
    bool CtrlDown();
    bool CtrlUp();
    void AddTempFile(const char16_t* path) { engine_->AddTempFile(path); }
    int LinkMove(bool forward) { return engine_->LinkMove(forward) ? 1 : 0; }
    bool CanLinkMove(bool forward) const;
    bool DumpPool(const char16_t* path) { return engine_->DumpPool(path); }

private:
    TSquareFrame* frame_;
    TSquareView* view_;
    QWidget* sheet_;
    std::unique_ptr<TSquare> engine_;
};
