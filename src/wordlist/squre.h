// Squre: the engine of one page of the word list; TSquare is the page's
// own kind of it (only its destructor differs). The engine owns the page's
// dictionary group, the pool of at most 256 entries with their cached line
// heights, the scroll state, the cursor, the search states that fill the
// pool and the helpers of the mouse, links and pop-ups; its window is a
// TSquareView (through TSquareViewIF), whose paint box, scroll bar,
// timers, gestures and menus feed it through SquViewHandler.
//
// squre.cpp: construction, set-up and the view plumbing (scroll bar,
// invalidation, line heights cleared). squre_settings.cpp: the display
// settings (read from Common or the group's own key, written back,
// exchanged with the options dialog, published process-wide while the
// page is active), the metrics that fonts and screen resolution give (icon
// size, minimum line height, character width, layout height, cursor
// colour) and the merge mode. squre_pool.cpp: the pool window (entries
// appended, inserted, removed, read again; the fill continued at its
// edges). squre_moves.cpp: geometry, hit tests and the moves. squre_draw.cpp
// and squre_fields.cpp: one entry laid out into its line, the paint;
// squre_cursor.cpp: the cursor and the best match of a typed word.
// squre_search.cpp: the search driver (a search started, its hits taken
// one per step, the fill finished, output searches run to their end);
// squre_idle.cpp: the idle round, the related-word collection and the
// history-word search; squre_incsearch.cpp: look-up while typing and the
// sub search; squre_related.cpp: the related-word search, the threaded
// companion state, listed words and the web search. squre_commands.cpp,
// squre_object_commands.cpp, squre_highlight.cpp and squre_menus.cpp: the
// entry commands, the objects' commands, the highlight marks and the
// entry menu's state; squre_font_settings.cpp: the font record and the
// font steps. What other parts of the program answer for the commands
// comes through SquEntryServices (squ_entry_services.h).
//
// Searches: `srch` fills the pool, `subSrch` collects related words
// beside it (for a multi-threaded search on the dictionaries' workers,
// whose hits the main search then reads in key order). Both advance only
// in Idle, one hit (one related word) per step. While an output search
// runs its own loop (OutputSearchRunning), new searches are refused and
// the page must not be closed nor its group switched or closed.
//
// The pool window: at most 256 entries; top is the pool index of the first
// line shown and topOffset the pixels of it scrolled away; lines are
// numbered from top; lineHeights[i] belongs to pool entry i (0: not
// measured) and moves with it. Outside paint events everything is drawn
// into the view's backing picture at once; moves by lines and pixels
// scroll that picture and draw only the cursor line.
//
// Which key: the group's own settings key holds the fonts and colours when
// its Uniq value has bit 1, the display options when it has bit 4;
// otherwise both come from Common.
//
// Ownership: owned by the page interface; owns what the field comments
// say; borrows the frame, the view, the item columns (shared by the
// frame's pages), the frame's settings and object edits.
// Threads: GUI thread only.
#pragma once

#include <QObject>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/japa.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "groups/dic_group.h"
#include "groups/dic_set.h"
#include "groups/multi_qarn.h"
#include "groups/multi_search_param.h"
#include "groups/search_mediator.h"
#include "groups/search_pool.h"
#include "groups/srch_out_base.h"
#include "groups/srch_stat.h"
#include "render/draw_context.h"
#include "render/enph_text.h"
#include "render/font_attr.h"
#include "render/hit_info.h"
#include "render/hyper_link.h"
#include "render/layout_cache.h"
#include "wordlist/mqarn.h"
#include "wordlist/squ_item_view.h"
#include "wordlist/squ_menu.h"
#include "wordlist/squ_search_services.h"
#include "wordlist/squ_ui_main.h"
#include "wordlist/squ_view_if.h"
#include "wordlist/view_colors.h"
#include "wordlist/view_config.h"

class EditObjListIF;
class SrchOutBase;
class TInetDicUIMan;
class TMouseCapture;
class TPopupSearch;
class TRegKey;
class TSquareFrame;
class THyperLinks;
class TWebSearchCounter;
class TWebSearchThread;

class TSquareBase {
public:
    virtual ~TSquareBase() = default;
};

// A ring of two search states of the page's group; the search driver
// decides which one a search uses.
class TMultiAllSearchParams {
public:
    static constexpr int kCount = 2;
    explicit TMultiAllSearchParams(MultiQarn* group);
    TMultiAllSearchParam* State(int i) const { return i >= 0 && i < kCount ? states_[i].get() : nullptr; }
    // The other state than the one handed out last.
    TMultiAllSearchParam* Next();

private:
    std::unique_ptr<TMultiAllSearchParam> states_[kCount];
    int next_ = 0;
};

// The options of the pop-up search and of the Popup Search Window, read
// again after a reload and written by SavePopupSettings. The pop-up code
// installs them; until then nothing is read or written.
struct SquPopupSettings {
    void (*load)() = nullptr;
    void (*save)() = nullptr;
};
void SetSquPopupSettings(const SquPopupSettings& settings);

class Squre : public TSquareBase, public SquViewHandler, public SqureSearchIF, public TSearchSinkOwner {
public:
    static constexpr int kPoolWindow = 256;
    // TSearchSinkOwner: the view window, and the Popup Search Window's
    // editor opened by the main window's adapter (null without one).
    QObject* SinkOwnerWindow() override;
    QObject* SinkPopupEditor() override;
    // Uniq bits of a group's settings key.
    static constexpr int kUniqFonts = 1;
    static constexpr int kUniqOptions = 4;

    Squre(TSquareFrame* frame, TSquareViewIF* view, TSquItemView* item_view, SquFrameSettingsIF* frame_settings = nullptr);
    ~Squre() override;
    Squre(const Squre&) = delete;
    Squre& operator=(const Squre&) = delete;

    // "QARNSQU".
    virtual const char* ClassText() const;

    // --- display settings and metrics ------------------------------------
    // Everything from Common (a new page).
    void LoadSettings();
    // Fonts, colours and options by the group rule (a null group key: all
    // from Common), then the pop-up options; with a context the metrics.
    void ReloadSettings(TRegKey* group_key, TRegKey* common_key, DrawContext* dc);
    // The same for the page's group key and Common, on the view's context.
    void ReloadSettingsFromProfile();
    // The item columns, the frame's values and the options of one key.
    void ReadDisplayOptions(TRegKey* key);
    // The text and background colours, the common font, NormalSize and the
    // item fonts with their colours.
    void ReadColors(TRegKey* key);
    // Without a key: the group's key when its Uniq has bit 4, else Common.
    void SaveDisplayOptions(TRegKey* key = nullptr);
    void SaveColors(TRegKey* key);
    // Item 2, 3, 5, 6 or 7; `font` null: the item's record.
    void SaveItemColor(TRegKey* key, int item, const TFontAttr* font, const TFontAttr* ascii);
    void SavePopupSettings();
    void GetViewConfig(TViewConfig* config);
    void SetViewConfig(const TViewConfig& config);
    void UpdateMetrics(DrawContext* dc);
    void UpdateLayoutHeight();
    void ApplyBackColor();
    // An 11-point font at the engine's dpi for the common font and every
    // item; the profile's default faces.
    void SetDefaultFonts();
    // The group's merge mode (2 with JMerge, else 4) on every search state
    // of the page, and Common\DicNameTemplate.
    void ApplyMergeMode();

    // The page's options into the process-wide switches; only the active
    // page does this (Activate sets `active` and calls it).
    void PublishDisplayOptions();
    void SetHTMLEnabled(int mask);
    void SetDispDicName(bool on);

    // The group's own settings key (the caller owns it) and its Uniq; null
    // (Uniq 0) for a page without a group.
    TRegKey* OpenGroupSettings(int* uniq) const;
    int GroupUniq() const;

    // --- life (squre.cpp) -------------------------------------------------
    // Lays the view out on `dc` (the metrics), hides the scroll bar and
    // reads Common\TextExt (into GlobalTextExtension) and Common\KeepTop.
    void Setup(DrawContext* dc);
    // The fonts laid out again: every line height forgotten, lastVisible 0.
    void ResetLayout();
    // Objects' drawing state reset, the view painted again with every
    // height measured anew, and the display options saved.
    void RefreshLayout();
    void SetFileLinkMode(int mode);

    // --- view plumbing ----------------------------------------------------
    int GetScrollPos() const;
    void SetScrollPos(int position);
    // The range 0..max(maximum, 1).
    void SetScrollRange(int maximum);
    void ShowScrollBar(bool show);
    void UpdateScrollRange();
    void ClearHeights();
    // The objects' drawing state reset, lastVisible 0, the paint box
    // painted again.
    void InvalidateView();

    // --- the pool window (squre_pool.cpp) ---------------------------------
    // The list emptied: no cursor, top, topOffset and lastVisible 0.
    void ResetList();
    // Takes word and entry whatever the answer. A full pool drops its first
    // entry (more-before bit, top - 1); false when top reached 0 that way:
    // the forward fill must stop.
    bool AppendEntry(__tnstrW* word, Japa* entry, int dicIndex, const DicSet& targets);
    // Takes word and entry whatever the answer. kDroppedFirst when the
    // first entry of a full pool went (the index moved down by one),
    // kDroppedLast when the last one went (more-after bit), else 0; an
    // index of 256 or more inserts nothing. Inserting at or above the top
    // line keeps the same entry first, unless the view follows a search.
    static constexpr int kDroppedFirst = 1;
    static constexpr int kDroppedLast = 255;
    int InsertEntry(int index, __tnstrW* word, Japa* entry, int dicIndex, bool keepTop);
    void RemoveEntry(int index);
    // The index of the word's key in the pool, or where it would go.
    int FindPoolIndex(const char16_t* word);
    // After the word's entry changed: mode 0 reads it again (a new word
    // goes in at its place, a vanished one leaves), mode 1 removes it. A
    // dictionary error changes nothing.
    void UpdateWord(const char16_t* word, int mode);
    // The entry measured again, and drawn at once when it is on screen.
    void RefreshLine(int index);
    // Near an edge of the pool whose search state says more entries lie
    // beyond it, the fill is continued that way; true when it was.
    bool CheckWindowEdge(int position, bool backward);
    void ContinueSearch(const char16_t* word, bool backward, int limit);
    // Entries before the pool's start fetched before a move needs them.
    void FetchBefore();
    // The page's search mediator, made on first use.
    TSearchMediator* Mediator();

    // --- moving (squre_moves.cpp) -----------------------------------------
    void CursorUp();
    void CursorDown();
    void PageUp();
    void PageDown();
    void GoTop();
    void GoBottom();
    // One entry back; true only for that move.
    bool ScrollUp(bool notify);
    // One entry forward: 0 nothing, 1 a quarter view inside a tall top
    // entry, 2 one entry, 3 one entry with the cursor line redrawn.
    int ScrollDown1(bool stopAtWhole);
    // The cursor moves `step` lines below the last visible line; answers
    // the lines scrolled.
    int ScrollDown(bool notify, int step);
    void WheelUp() override;
    void WheelDown() override;
    // 0 pixels: a quarter of the view. False when nothing was scrolled.
    bool ScrollBackPixels(int pixels);
    void ScrollForwardPixels(int pixels);
    // Codes 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb.
    void OnScrollBar(int code, int* position) override;
    // Lines a page down moves; 0 when it would not.
    int PageDownCount();
    // With true a following search no longer keeps the view at its start.
    void SetUserMoved(bool moved);

    // --- geometry ---------------------------------------------------------
    // Heights plus gaps of the first n lines from top (measuring).
    int LinesHeight(int n);
    int LineTop(int n);
    // The first pool index from top at which the spaces reach h (0: the
    // layout height), or the pool count.
    int LastLineWithin(int h);
    bool FillsView();
    // Hit codes: kHitLine + line, kHitMemoryMark + line, kHitModifiedMark +
    // line, kHitAbove, kHitBelow; flags select what is tested (bits 16-23).
    static constexpr int kHitLine = 0x10000;
    static constexpr int kHitAbove = 0x80000;
    static constexpr int kHitBelow = 0x100000;
    static constexpr int kHitModifiedMark = 0x400000;
    static constexpr int kHitMemoryMark = 0x800000;
    int HitTest(int x, int y, int flags, DrawRect* out);
    // The line laid out against `hit` (InitHitInfo); true when a text area,
    // the level or an object was hit.
    bool HitTestItem(int line, Draw4PosInfo* hit, int flags);
    bool IsPoolLine(int line) const { return line >= 0 && top + line < pool.Count(); }
    bool IsVisibleLine(int line) const { return line >= 0 && line <= lastVisible + 1; }
    // The current line's display word; empty without a current line.
    const char16_t* GetCurDisplayWord() const;
    // 0 none, 1 a file that plays, 2 an object that opens, 3 another one.
    int GetCurObjectKind() const;
    void ForgetIncText();

    // --- drawing (squre_draw.cpp, squre_fields.cpp, squre_cursor.cpp) ----
    // Flags of a line operation.
    static constexpr unsigned kLineDraw = 0x0001;
    static constexpr unsigned kLineLevelArea = 0x0002;
    static constexpr unsigned kLineIconic1 = 0x0010;
    static constexpr unsigned kLineSelOnly = 0x0100;
    static constexpr unsigned kLineExactHit = 0x0200;
    static constexpr unsigned kLineMeasure = 0x0400;
    static constexpr unsigned kLineIconic0 = 0x0800;
    static constexpr unsigned kLineReverse = 0x1000;
    static constexpr unsigned kLineItemOnly = 0x2000;
    static constexpr unsigned kLineNoObjectMark = 0x20000;

    // Nothing while the list is not ready or empty.
    void Paint(DrawContext* dc, const DrawRect& clip) override;
    // Lays out line `line` (relative to top): draws it with kLineDraw,
    // else measures it (and hit-tests with `hit`). Answers the height,
    // which it also stores, or 0 in a pure hit test. Measuring and drawing
    // run the same layout, so a measured height is the drawn height.
    // Drawing lays out no text below the view (ShownBottom), and a measure
    // inside EntryHeightWithin none below its limit: a height cut there
    // only reaches past it and is not stored.
    int DrawLine(int line, const char16_t* word, bool isCurrent, Japa* japa, unsigned flags, Draw4PosInfo* hit);
    int DrawLineOneLine(int line, const char16_t* word, bool isCurrent, Japa* japa, unsigned flags,
                        Draw4PosInfo* hit);
    // The end of both layouts: the height stored for the line's entry and,
    // when it was drawn, the count of drawn lines and lastVisible raised to
    // a line that fits. Answers the height.
    int LineLaidOut(int line, int lineTop, int height, bool drawn, bool whole = true);
    // The field operations: each lays its field out from rect's left and
    // top, moves them on as its text ends and answers its height.
    int DrawWord(DrawRect* rect, const char16_t* word, unsigned flags, Draw4PosInfo* hit, THyperLinks* links);
    int DrawPron(DrawRect* rect, const char16_t* text, unsigned flags, Draw4PosInfo* hit, THyperLinks* links);
    int DrawTrans(DrawRect* rect, const char16_t* text, unsigned flags, Draw4PosInfo* hit, THyperLinks* links);
    int DrawExample(DrawRect* rect, const char16_t* text, int start, unsigned flags, Draw4PosInfo* hit,
                    THyperLinks* links);
    int DrawMarks(DrawRect* rect, uint8_t attr, unsigned flags, Draw4PosInfo* hit);
    int DrawLevel(DrawRect* rect, int level, int* lineHeight, unsigned flags, Draw4PosInfo* hit);
    int DrawInlineObject(DrawRect* rect, int n, JLink* object, unsigned flags, Draw4PosInfo* hit);
    int DrawObject(DrawRect* rect, int n, JLink* object, unsigned flags, Draw4PosInfo* hit, THyperLinks* links);
    // The search hits in a field's text (fieldMask 1 headword, 2
    // translation, 32 example, 128 pronunciation) as emphasis spans, of the
    // main condition or the second one.
    void EmphasizeHits(EnphTextVec* spans, const char16_t* text, int length, uint32_t fieldMask, bool second);
    // The headword of a line redrawn without (0) or with (1) the cursor bar.
    void DrawCursorWord(int line, int state);
    // Answers 0. A line past the pool is pulled back to its last entry.
    int SetCursor(int line, bool putWord);
    void ClearCursor() { SetCursor(-1, false); }
    void DrawLines(int first, int last);
    int MeasureLines(int first, int last);
    void MeasureMissing(int first, int last);
    void RemeasureLine(int line);
    // Only one item of a line drawn again (kSquItemMarks, kSquItemLevel),
    // in the view's colours; the rest of the line is left as it is.
    void RedrawItemOnly(int line, int item);
    void ClearHeight(int line);
    // The pool index that best matches a typed word, from `from` on; the
    // index past the last entry when the word sorts after all of them.
    int FindBestMatch(const char16_t* word, int from);
    void MoveToBest(const char16_t* word, int from);
    void JumpToWord(const char16_t* word);
    void ShowIndex(int poolIndex);
    // The first index from which the entries to the end fit the layout
    // height (the last entry alone when it does not fit); -1 when a height
    // cannot be measured, or for an empty pool.
    int LastPageTop();
    void FillBottom();
    // 3 the current display word is the word input's text, 2 it is not, 0
    // no current line.
    int MatchesInput();

    // --- SqureSearchIF ----------------------------------------------------
    bool AppendToPool(__tnstrW* word, Japa* entry, int dictionary, const DicSet& set) override;
    int InsertIntoPool(int index, __tnstrW* word, Japa* entry, int dictionary, bool keepTop) override;
    int FindInPool(const char16_t* word) override { return FindPoolIndex(word); }
    void ShowPoolLine(int index) override { RefreshLine(index); }
    TMultiAllSearchParam* GetAllSearch() override;
    bool ShowsDicNames() const override { return dispDicName; }
    bool MergesTranslations() const override { return jMerge; }
    bool SearchIsMultiThreaded() const override { return searchState && searchState->threaded; }

    // --- SquViewHandler ---------------------------------------------------
    // The layout height and the line heights follow the paint box's size.
    void OnViewResized() override;

    // Entry points that other parts of the engine fill; until then each
    // does nothing (OnOleNotify answers 1, the commands 0).
    // Filled by the mouse layer and the page's links: presses, moves,
    // releases, double clicks, the link timers, OLE notifications and the
    // link history.
    void LButtonDown(int keys, int x, int y) override;
    void RButtonDown(int keys, int x, int y) override;
    void MouseMove(int keys, int x, int y) override;
    void LButtonUp(int keys, int x, int y) override;
    void RButtonUp(int keys, int x, int y) override;
    void DoubleClick(int keys, int x, int y) override;
    void OnTimer(int id) override;
    intptr_t OnOleNotify(int kind, intptr_t ole_item) override;
    bool LinkMove(bool forward) override;
    // Filled by the entry commands: menu commands and the font steps.
    void Command(int id) override;
    void FontLarger() override;
    void FontSmaller() override;
    // Filled by the page interface: the main window is told that the view
    // fonts changed and applies them to its pages.
    void FontsZoomed() override;
    // Filled by the key and character commands.
    intptr_t KeyCommand(uintptr_t wparam, intptr_t lparam) override;
    intptr_t CharCommand(uintptr_t wparam, intptr_t lparam) override;
    // The search driver's (squre_search.cpp): the list read again after
    // the dictionary-name display changed; one step of the main search (1
    // when a hit was taken); the search stopped; the edge word kept for a
    // later jump; a pending jump performed; a hit handed to the output sink.
    void RebuildList();
    int SearchStep(bool force);
    void StopSearch();
    void SetJumpToEdge();
    void RestartSearch();
    bool AppendToSink(__tnstrW* word, Japa* entry, int dicIndex, const DicSet& targets);
    // Filled by the mouse layer (the capture) and the page's links: the
    // hover offer withdrawn; the selection cancelled, ended or forgotten;
    // the capture's line numbers moved with the list; its hover line; the
    // selected object (16 + n, -1 none) and its corner; a selection inside
    // a line's headword; the selection drawn again after its line; the
    // selection mode kept around a paint; the file link of the current
    // entry shown ("-v").
    void CancelHover();
    void CaptureCancelSelection();
    void CaptureEndSelection();
    void CaptureForgetSelection();
    void CaptureShiftLines(int delta);
    void CaptureSetHoverLine(int line);
    int CaptureSelectedObject() const;
    void CaptureSetObjectCorner(int x, int y);
    bool CaptureHeadwordSelection(int line, int* from, int* to) const;
    void CaptureRedrawSelection(int line);
    void CaptureBeginPaint();
    void CaptureEndPaint();
    void PopupFileLink();
    // Filled by the page's frame: the object edits of a word forgotten.
    void ForgetObjectEdits(const char16_t* word);

    // --- the mouse layer and the page's links (squre_links.cpp) ----------
    // The page's capture, made on first use.
    TMouseCapture* Capture();
    // Ctrl went down or up in the word input: a hover check soon (none
    // while the pop-up shows); true when its timer was set.
    bool CtrlDown();
    bool CtrlUp();
    // The offer under a point (the link there, else with `autoLink` the
    // longest dictionary word there, whose band is drawn); 1 when an
    // automatic word (or, with `showPopup`, a link) was offered.
    int HoverLink(int x, int y, bool showPopup, bool autoLink);
    // The link timers killed, the offer withdrawn, the pop-up deleted.
    void StopHover();
    void ArmLinkPopup(const THyperLink& link, int x, int y);
    // The page's pop-up search: hidden (it stays), hidden and deleted,
    // whether its window shows.
    void HidePopup();
    void DeletePopup();
    bool IsPopupVisible() const;
    // The Popup Search Window of the main window; null without adapter.
    QObject* GetPSWHandle();
    // Inverts the changed part of an automatic word's band (2 pixels at the
    // bottom of each text line); nothing for the entry's own links.
    void DrawLinkRange(int area, int oldStart, int oldEnd, int newStart, int newEnd, int line);
    THyperLink* GetLinkItem(int line, int n) const;
    // The link under a point of a line (searched from the last), -1.
    int FindLinkAt(int line, int x, int y);
    // Follows a link by its kind: word links search their word, a book
    // reference arms the link pop-up, boxes nothing; every other target
    // goes to the safe opener, and a failure shows 0x100002B5.
    void OpenLink(THyperLink* link, int x, int y, int line);
    // A link under the point followed (a box opened or closed); false
    // without one.
    bool ClickLink(int line, int x, int y);
    // Looks a word up in the main window, recorded in the link history.
    void FollowWordLink(const char16_t* text);
    // The history after linkPos dropped, `from` added unless it is the
    // current word, then `to`.
    void PushLinkHistory(const char16_t* from, const char16_t* to);
    bool CanLinkMove(bool forward);
    // The first word link of the cursor's entry followed (only looked for
    // with `testOnly`); false without one.
    bool OpenFirstLink(bool testOnly);
    // The field text of an area (2 headword, 3, 5, 6); empty for others.
    const char16_t* GetAreaText(int line, int area) const;
    void SelectLine(int line);
    void EditCurrentWord();
    void ShowContextMenu(int line, int x, int y);
    void InvertRectangle(const DrawRect& rect);
    // Inverts the mark icon (which: kHitMemoryMark, kHitModifiedMark) of a
    // line rectangle; `out` receives the icon's rectangle.
    void InvertArea(const DrawRect& rect, DrawRect* out, int which);
    // A mark icon released over itself: inverted back and the mark toggled
    // (flags 0x20 memory mark, else the modified mark) through markSetter.
    void InvertBox(int line, int flags, const DrawRect& rect);
    bool CanScrollForward();
    // The selected text of a field, empty without one.
    __tnstrW GetSelectionString();
    bool IsObjectSelected() const;
    // A selection on a line of the list in an item whose bit (ItemBit) is
    // in `itemMask`: a non-empty range of a text field, or an object (item
    // 7). A line chosen without a field holds none.
    bool HasSelection(int itemMask) const;
    // The selection ended (redrawn unselected).
    void CancelCapture();
    // --- objects (squre_objects.cpp) -------------------------------------
    // Object n of a line opened with the page's window (flags | 0x8000);
    // an OLE object is listed as an open edit first and unlisted when it
    // does not open. False when it did not open.
    bool OpenObject(int line, int n, int flags);
    // The selected object of the cursor line (else its first); false
    // without objects.
    bool OpenCurrentObject();
    // -3 previous, -2 next, -1 none, n >= 0 object n of the cursor entry.
    void SelectObjectByKey(int step);
    // An object edited in place while the button is held on it, and
    // written back into its dictionary when it changed.
    void EditObject(int line, int area);
    // The object into the entry of `headword` in its dictionary (the word
    // added again with only that object when the entry is gone); a
    // dictionary error is shown and changes nothing. True when written.
    bool SaveObject(const char16_t* headword, JLink* object);
    void SaveEdit(int index);
    // Every edit still open in place handled as closed.
    void CloseEditedObjects();
    // True when the left button is still down after `ms` milliseconds.
    static bool WaitMouseHold(int ms = 400);

    // --- entry commands (squre_commands.cpp) -----------------------------
    // Copy forms: 110 headword, 111 translation, 112 both, 113 both and
    // the example; line -1 is the current line (empty without one).
    static constexpr int kCopyWord = 110;
    static constexpr int kCopyTrans = 111;
    static constexpr int kCopyWordTrans = 112;
    static constexpr int kCopyAll = 113;
    __tnstrW BuildCopyText(int form, int line);
    // Item 2 the headword key, 3 pronunciation, 5 translation, 6 example
    // (empty where the entry has none); null for other items or lines.
    const char16_t* GetItemText(int line, int item) const;
    // Box modes: 0 / 0x10 open / close the current line's boxes, 1 open
    // those on screen, 2 / 0x12 open / close every line's, 3 flip the
    // always-open setting (turned on it opens all; off leaves them).
    void BoxOpen(int mode);
    bool HasOpenBox(const char16_t* word);
    // Highlight marks on the selection in the current line's translation
    // or example, kept in the highlight words of the one dictionary whose
    // own text holds the selected text (squre_highlight.cpp).
    bool AddHighlight(const char16_t* tag);
    bool CanAddHighlight();
    bool RemoveHighlight();
    bool CanRemoveHighlight();
    // The tag text of highlight commands 170-173 and 175-178; empty else.
    static __tnstrW HighlightTag(int id);
    // An attached object made, copied, moved or deleted; 1 done, 0 when
    // cancelled or failed (squre_object_commands.cpp). Flags 0x01: the
    // source object leaves its entry afterwards; 0x04: the clipboard's
    // OLE link. Sources: 1 the clipboard, 2 object `object` of line
    // `line`, 4 a new OLE object, 5 a new file link, 6 a new embedded file
    // (SquEntryServices makes those). Actions: 1 to the clipboard, 3
    // nothing (a delete with 0x01), 10 added to the entry of `word` in its
    // dictionary (the registration dialog adds it without a word).
    int InsertObject(int flags, int source, int line, int object, int action, const char16_t* word);
    // 160, 249, 250-252 and the verbs 200-220 on the capture's selected
    // object; false without one.
    bool ObjectCommand(int id);
    // 122, 521, 254, 255 and 256 into the entry of the search word; false
    // for other ids.
    bool InsertCommand(int id);
    // The objects dialog over object n's entry in its dictionary, written
    // back when it changed; true then.
    bool EditEntryObjects(int line, int n);
    // Object n's title asked for and written into its dictionary.
    bool RetitleObject(int line, int n);
    // The object menu of a pressed object at a view point.
    void ShowObjectMenu(JLink* object, int x, int y);
    // The main window's search word: the word last searched, else the
    // input's text.
    __tnstrW SearchWord() const;
    // The stored key that a new object of `word` goes to: the word itself
    // when a dictionary holds it as a key, else the processor's key form.
    __tnstrW ObjectKey(const char16_t* word) const;
    // The dictionary a new object of `key` goes to, -1 when cancelled.
    int ObjectTarget(const __tnstrW& key);
    // The dictionary's error shown for its code and file.
    void ShowDicError(Qarn* dictionary);
    // 0 when the dictionary choice or the question was cancelled, else 1.
    int DeleteWordAt(int line, bool ask);
    void SetLevel(int line, int level, const DicSet& set);
    void ToggleCurrentMark(int bit) { ToggleMarkAt(cursor, bit); }
    void ToggleMarkAt(int line, int bit);
    void SetMarkAt(int line, int bit, bool on);
    // A null word names the current line.
    void ToggleMark(const char16_t* word, int bit);
    void SetMark(const char16_t* word, int bit, bool on);
    // The bits other than the memory mark (with Common\OldMem all bits)
    // into every dictionary; the memory mark into the bookmarks.
    void ChangeMarks(const char16_t* key, uint8_t oldAttr, int bit, bool on);
    // One size step, its sign kept: larger while the magnitude is below
    // 100 (0 becomes -1), smaller while it is above 1.
    static int StepFontSize(int size, bool larger);
    // Every entry of the font record one step, each changed one saved, the
    // view laid out again once.
    void StepViewFonts(bool larger);
    // The font record filled from the page, and one entry of it taken back
    // and written to the fonts' key (0 the common font, 1-5 items 2, 3, 5,
    // 6, 7); with `redraw` the view is laid out again (squre_font_settings.cpp).
    void LoadFontSettings(TRChangeFont* record);
    void Save(const TRChangeFont& record, int entry, bool redraw);
    // Chooses among the dictionaries of `offered` (caption: a message id);
    // an empty set is a cancel. Installed with the dictionary selection
    // dialog; none: every offered dictionary.
    std::function<DicSet(uint32_t caption, const DicSet& offered)> dicChooser;
    // The batch delete and copy: the words from the first line shown to the
    // end with their memory marks go to `batchDialog`, which answers the
    // ticked words, the copy mode (0 headwords, 1 with translations, 2
    // with examples) and 1 copy, 2 delete, else nothing. Copy puts the
    // texts on the clipboard; delete erases word by word without asking
    // and stops at the first cancel.
    struct BatchRequest {
        tnstrW_vec words;
        std::vector<bool> marked;
        std::vector<bool> ticked;  // filled by the dialog
        int copyMode = 0;
        int action = 0;  // 1 copy, 2 delete
    };
    static constexpr int kBatchCopy = 1;
    static constexpr int kBatchDelete = 2;
    std::function<void(BatchRequest&)> batchDialog;
    void cmdBatchDeleteWord();
    // The ticked words of a request copied (the joined text) or deleted.
    __tnstrW RunBatch(const BatchRequest& request);
    // The current line's displayed headword spoken (2001), under a wait
    // cursor.
    void Speak();
    // The selected text translated into a pop-up at the mouse (257), with
    // Common\GoogleTransKey set.
    void TranslateSelection();
    // The entry menu of a line at a view point, from its state
    // (squre_menus.cpp); it remembers the link text under the point.
    EntryMenuState MenuStateAt(int line, int x, int y);
    // The link text the view remembered when it opened its menu (114).
    __tnstrW menuLinkText;

    // Common\AutoLink, set by the page frame.
    bool autoLinkEnabled = true;
    // The line of the last context menu, and the point of the last right
    // press on an object.
    int menuLine = -1;
    int menuPointX = 0;
    int menuPointY = 0;
    // Corner of the selected object, as drawing placed it.
    int objectCornerX = 0;
    int objectCornerY = 0;
    // Sets a mark bit of a line's entry in its dictionaries (line, bit,
    // set); installed by the entry commands, none: the mark stays.
    std::function<void(int, int, bool)> markSetter = [this](int line, int bit, bool on) { SetMarkAt(line, bit, on); };
    // Starts the page's pop-up search for a link or an offered word at a
    // screen point (owner control, x, y, link kind, target, link); by
    // default the pop-up part's (squ_popup.h), none: nothing is shown.
    std::function<void(QObject*, int, int, int, const char16_t*, const THyperLink*)> linkPopupStarter =
        [this](QObject* owner, int x, int y, int kind, const char16_t* text, const THyperLink* link) {
            StartPagePopup(owner, x, y, kind, text, link);
        };
    // The pop-up of a given link at the offer's point (null: hidden).
    void ShowLinkPopup(const THyperLink* link);
    // Unless `keep`, a held press of the mouse layer ends.
    void ReleaseMouse(bool keep);
    // The target of the link under a point (line -1: the line there);
    // empty without one.
    __tnstrW GetLinkTextAt(int line, int x, int y);
    // Whether one of the line's links is a box.
    bool HasBoxLink(int line) const;
    // Whether the point lies on the level column of the line.
    bool HitTestLevel(int line, int x, int y);
    // The link pop-up at a screen point; nothing for kind -1.
    void StartLinkPopup(QObject* owner, int x, int y, int kind, const char16_t* text, const THyperLink* link);
    // The default link pop-up starter: the page's pop-up search shows the
    // target (nothing while the page has none).
    void StartPagePopup(QObject* owner, int x, int y, int kind, const char16_t* text, const THyperLink* link);

    // --- the search driver (squre_search.cpp, squre_idle.cpp) ------------
    // Stops what runs and starts a search of `text`; with an output sink
    // the search runs to its end here behind a searching dialog. 0 started
    // (or ended), -1 refused or failed (the error box shown).
    int search(const char16_t* text, uint32_t mode, const DicSet& targets, std::unique_ptr<QarnRegExp> regExp,
               SrchOutBase* sink, int levelMin, int levelMax, int markFilter);
    // One related word of the sub search taken: 1, else 0.
    int SubSearchProc();
    // One idle round of the page: at most one related word and two hits.
    // True when neither search runs.
    bool Idle();
    void EndSearch();
    // The list of headwords around a word, as a new page shows it.
    void StartListMode();
    void FixCursor(bool keepNoCursor);
    // Entries of history or bookmark words into the request's output: the
    // count written, 0 when there was nothing to search, -1 when the
    // output cannot be opened.
    int SearchHistoryWords(const TSquHistoryRequest& request);
    // An output search runs its own loop: closing the page, switching or
    // closing its group and a new search must wait until it ends.
    bool OutputSearchRunning() const { return outputRunning; }
    // False while the group opens or an output search runs; otherwise the
    // ended object edits are dropped and the answer is whether none is left
    // (squre_open.cpp).
    bool CanClose() const;
    // 0x100002AD while the main search runs (or a web search is counted),
    // 0x100002AE while only the sub search runs, else 0.
    uint32_t GetStatusTextId() const;
    // The count the status shows (-1 none; negative: more entries exist).
    int GetStatusCount() const;
    // A result file kept until the page goes; at most 10 are kept.
    void AddTempFile(const char16_t* path);

    // --- the page's group (squre_open.cpp) --------------------------------
    // The page prepared for a stored group and left temporarily closed; the
    // group opens with OpenDictionary.
    void SetDicGroup(const DicGroup& definition);
    // 0 every dictionary opened, 1 an error was met (even when repaired), -1
    // no dictionary is open afterwards (the page is closed).
    int OpenDictionary(const DicGroup& definition);
    void InitGroupState();
    void ClosePage();
    void TempClose();
    void TempReopen();
    void ReleaseSearchState();
    void CloseGroup();
    // Asks while object edits are pending; false on No or while opening.
    bool QueryClose();
    int CountChangedDics();
    MultiQarn* GetDic() const { return group && group->Count() > 0 ? group.get() : nullptr; }
    bool HasDic() const { return group && group->Count() > 0; }
    bool IsOpen() const { return !closed && HasDic(); }
    // The page became (or stopped being) the frame's active page.
    void Activate();
    void Deactivate();
    // The status shown for this page by the frame (only with an adapter).
    void SetStatus(const char16_t* text, int elapsedMs, int count, int percent);
    void SetStatusById(uint32_t id, int elapsedMs, int count, int percent);
    const char16_t* GetStatus(int* elapsedMs) const;
    // The headwords of the pool and the related words: a null path to the
    // trace, else a UTF-8 file (empty: t1.txt or t2.txt in the private
    // temporary folder).
    bool DumpPool(const char16_t* path);
    int MsgBox(const char16_t* text, const char16_t* caption, unsigned flags);
    int ShowMessageById(uint32_t textId, uint32_t captionId, unsigned flags);
    // The status of a search shown by the frame (set by SetStatus).
    std::function<void(Squre*, const char16_t*, int, int, int)> statusSink;
    // Write times of the group's files when they were opened.
    std::vector<int64_t> openedWriteTimes;

    // --- the search front (squre_incsearch.cpp, squre_related.cpp) -------
    // 1 the list shows a match, 0 nothing was found, -1 no usable
    // dictionaries or an empty text; null repeats the sub-search text.
    int IncSearch(const char16_t* text, const DicSet& selection);
    int IncSearchAgain(const char16_t* text) { return IncSearch(text, incTargets); }
    bool WantsSubSearch();
    void StartSubSearch(const char16_t* text, bool fresh);
    void SubSearchFromWord(const char16_t* word);
    void StopSubSearch();
    // Stops the sub search and shows the page's status.
    void StopSubSearchStatus();
    void ResetSubSearch();
    void StartSpecialSearch(const char16_t* word);
    bool SetupThreadedSearch(const char16_t* text, uint32_t mode, const DicSet& selection, const QarnRegExp* regExp,
                             int levelMin, int levelMax, int markFilter);
    // The listed words looked up and appended while the pool has room;
    // answers how many were added.
    int AddListedWords(const tnstrW_vec& words, const DicSet& selection, bool insert);
    int AddRelatedWords();
    void StartWebSearch(bool withCounter);
    void CancelWebSearch();
    void ReleaseWebCounter();
    static int OnWebSearchEvent(TWebSearchThread* thread, int event, intptr_t value, void* data);
    void OnWebSearch(int event, intptr_t value);
    TMultiAllSearchParam* NewSearchParam(bool threaded);
    TMultiAllSearchParam* NewSubSearchParam();

    // --- fields -----------------------------------------------------------
    QObject* hwnd = nullptr;               // the view window (timers, boxes)
    TSquareFrame* frame = nullptr;
    TSquareViewIF* view = nullptr;
    std::unique_ptr<DicGroup> dicGroup;    // name and id of the page's group
    std::unique_ptr<MQarn> group;          // kept for the page's life
    TInetDicUIMan* inetUI = nullptr;       // owned by the group code: made after an open, deleted on close
    bool opening = false;
    bool closed = true;
    bool tempClosed = false;
    DrawContext* dc = nullptr;             // borrowed from the view while drawing
    int charWidth = 0;                     // average character width of the common font
    int fontLineHeight = 0;                // line height of the common font
    int minLineHeight = 0;
    int boxHeight = 0;
    int boxWidth = 0;
    COLORREF bkColor = kColorDefault;
    COLORREF textColor = kColorDefault;
    COLORREF hiliteColor = 0;
    int lastVisible = 0;
    int viewHeight = 2048;                 // the layout height
    int lineHeights[kPoolWindow] = {};
    // The bound of the measure that EntryHeightWithin runs (INT_MAX: none).
    int measureLimit = INT_MAX;
    bool heightsCleared = false;
    int top = 0;
    int topOffset = 0;
    bool oneLine = false;
    bool concatExp = false;
    int cursor = -1;
    Pool pool;
    int flushedCount = 0;
    bool hoverActive = false;
    tnstrW_vec linkHistory;
    int linkPos = 0;
    EditObjListIF* editObjs = nullptr;
    TSquItemView* itemView = nullptr;
    int fileLinkMode = 2;
    bool longBar = false;
    bool jMerge = false;
    bool pronCR = false;
    int htmlEnabled = 0xFFF7;
    bool dispDicName = false;
    int levelValue = 0;
    int tabCol = 4;
    __tnstrW statusText;
    int statusElapsed = -1;
    int statusPercent = -1;
    int lastProgressTick = 0;
    TMouseCapture* capture = nullptr;      // owned by the mouse layer
    int lastMouseX = 0;
    int lastMouseY = 0;
    bool lastMouseSet = false;             // cleared when the view scrolls
    TSquUIWord* wordInput = nullptr;
    TSquUIMain* uiMain = nullptr;
    SrchStat srch;
    std::unique_ptr<TSearchMediator> mediator;
    std::unique_ptr<TMultiAllSearchParams> searchStates;
    TMultiAllSearchParam* searchState = nullptr;
    std::unique_ptr<__tnstrW> hitWord;
    std::unique_ptr<Japa> hitEntry;
    bool shown = false;
    bool followSearch = false;
    int throttleTick = 0;
    bool updatingWord = false;
    SrchOutBase* outSink = nullptr;
    __tnstrW incText;
    DicSet incTargets = DicSet::All();
    int webSearchId = -1;
    TWebSearchCounter* webSearchCounter = nullptr;  // a reference, released by the search front
    tnstrW_vec tempFiles;
    __tnstrW subText;
    SrchStat subSrch;
    std::unique_ptr<TSubWordItems> subWords;
    std::unique_ptr<TMultiAllSearchParams> subSearchStates;
    TMultiAllSearchParam* subSearchState = nullptr;
    std::map<std::u16string, int> subWordSeen;
    __tnstrW cmdWord;
    TPopupSearch* popup = nullptr;         // owned by the link code

    SquFrameSettingsIF* frameSettings = nullptr;
    bool active = false;                   // the frame's active page
    int screenDpi = 96;                    // the screen's logical dots per inch
    bool keepTop = true;                   // Common\KeepTop
    bool epwingFirst = false;              // the profile's EPWING-first option, read by Setup
    // Lines drawn (kLineDraw) since construction, for diagnostics.
    int linesDrawn = 0;
    // The search driver's own state.
    bool outputRunning = false;            // an output search runs its loop
    int subWordLimit = 0;                  // related words a collection may hold (0: no limit)
    // Alive while the page is: web-search events queued to the GUI thread
    // reach the page only through it.
    std::shared_ptr<int> webToken = std::make_shared<int>(0);
    // The laid-out fields of entries drawn or measured before, lent to the
    // context of every drawing scope: an entry drawn again at the same
    // width, in the same fonts and options, is only painted.
    TextLayoutCache layouts;

    // The context and the shared fonts for a run of drawing or measuring:
    // the view's counted context, or a measuring one when the view lends
    // none. Nested users share what the first one took.
    class DrawScope {
    public:
        explicit DrawScope(Squre* page, DrawContext* lent = nullptr);
        ~DrawScope();
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;
        DrawContext* dc() const { return page_->dc; }

    private:
        Squre* page_;
        DrawContext* previous_;
        DrawContext* font_dc_ = nullptr;
        TextLayoutCache* previousLayouts_ = nullptr;
        bool acquired_ = false;
    };

private:
    // Helpers of the drawing and moving code.
    int ViewRight() const;
    int ViewBottom() const;
    int Gap() const;
    int ColLeft(int item) const;
    int ColWidth(int item) const;
    bool ItemShown(int item) const;
    // The height of pool entry `index`, measured when it is not known yet.
    int EntryHeight(int index);
    // The same where only `limit` pixels below the entry's top matter: an
    // entry not known yet is laid out no further, and one that reaches
    // past the limit answers a height past it, which is not kept.
    int EntryHeightWithin(int index, int limit);
    // Whether line `line` (relative to top) starts below the view, the
    // lines above measured no further than the view.
    bool StartsBelowView(int line);
    // The lowest y that drawing can show.
    int ShownBottom() const { return std::max(ViewBottom(), viewHeight); }
    int EntrySpace(int index) { return EntryHeight(index) + Gap(); }
    THyperLinks* LinksOf(int index) const;
    Japa* EntryOf(int index) const;
    struct HighlightTarget {
        Qarn* dic = nullptr;
        __tnstrW key;
        int kind = 0;
        int pos = 0;
        __tnstrW word;
    };
    // The selection mapped to one dictionary and a position in its own text.
    bool MapHighlight(HighlightTarget& target);
    // The current line's entry read again, with its marks applied.
    void ReloadCurrentEntry();
    // The colours of an item (2, 3, 5, 6, 7; others the view's) into the
    // context.
    void SetItemColors(int item);
    void SetViewColors();
    bool ListMode() const { return (srch.kind & 3) == SrchStat::kKindList; }
    // What every move that changes top does afterwards.
    void Moved(int delta, bool backward);
    void NotifyCurrent();
    void ShiftHeightsDown(int from);
    void DeleteFirstEntry();
    void DeleteLastEntry();
    void KeepCursorInPool();
    // The view moved by dy pixels (down when positive).
    void ScrollView(int dy);

    DrawContext measureDc_;

    // Helpers of the search driver and its front.
    void ShowStatusId(uint32_t id, int elapsed, int count, int percent);
    void ClearStatus();
    // The status of what runs now (GetStatusTextId), or none.
    void ShowPageStatus();
    void SetSinkItems(SrchOutBase* sink) const;
    void ShowProgressOf(TMultiAllSearchParam* state, const DicSet& targets, int count);
    void RunOutputSearch(SrchOutBase* sink);
    void ShowFirstScreen();
    void FinishFill();
    // Whether the typed key belongs to the pool window (the in-pool
    // shortcut of IncSearch); *below when it sorts before the first entry.
    bool KeyBelongsToPool(const uint8_t* key, bool* below, bool* stopped);
    void RunLongestMatch(const char16_t* word);

    // The mouse layer's helpers (squre_links.cpp).
    friend class TMouseViewIF;
    friend class TMouseCapture;
    friend class TAutoLink;
    void HoverCheck(int id);
    void LinkPopupTimer();
    void ToggleBox(THyperLink* link, int line);
    // The longest dictionary word at character p of an area offered with
    // its band; no word under the point, or none of the dictionaries'.
    enum class WordOffer { kOffered, kNoWord, kNotFound };
    WordOffer OfferWord(int line, int area, int p, int x, int y, bool showPopup);
    // Link n of a line offered (an old offer's band removed first with
    // `replace`); with `showPopup` its pop-up armed, answering 1.
    int OfferLink(int line, int area, int n, const THyperLink& link, bool replace, bool showPopup, int x, int y);
};

// The linked file of a "file:" link: with a group, the first dictionary
// whose folders (and the link folder) hold it (its index in *dicIndex);
// else, and when none does, the link folder and the program folder.
bool FindLinkedFile(MultiQarn* group, __tnstrW& out, const char16_t* name, int* dicIndex);
// The group's dictionary that owns an object, null when none does.
Qarn* OwnerDic(MultiQarn* group, const JLink* object);
// The same for one dictionary's folders (null: the link folder only).
bool FindLinkedFileEx(DicOwner* dictionary, __tnstrW& out, const char16_t* name);

// The level bars of an entry (level 0..15) from (left, top), each bar
// lineHeight high in a pitch of two thirds of it, in the form the
// process-wide LevelValue names: 0 bars, 1 bars and the number, 2 the
// number inside the bars. With a drawing context they are drawn in its
// colours, the band up to `right` cleared behind them; without one they
// are only measured. Answers the width used.
int DrawLevelBars(DrawContext* dc, int level, int left, int top, int right, int lineHeight, int charWidth);

// The callback of dictionaries with an automatic name: posts 0x8250 with
// the dictionary's index to the main window.
void PostDicCallback(int dicIndex);
// Deletes a result file from disk only when the program made it: a plain
// file directly inside the private temporary folder. Others stay on disk.
bool RemoveOwnTempFile(const char16_t* path);

class TSquare : public Squre {
public:
    using Squre::Squre;
    ~TSquare() override;
};
