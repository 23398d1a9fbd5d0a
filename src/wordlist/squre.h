// Squre: the engine of one page of the word list; TSquare is the page's
// own kind of it (only its destructor differs). The engine owns the page's
// dictionary group, the pool of at most 256 entries with their cached line
// heights, the scroll state, the cursor, the search states that fill the
// pool and the helpers of the mouse, links and pop-ups; its window is a
// TSquareView (through TSquareViewIF), whose paint box, scroll bar,
// timers, gestures and menus feed it through SquViewHandler.
//
// squre.cpp: construction and the view plumbing (scroll bar,
// invalidation, line heights cleared). squre_settings.cpp: the display
// settings (read from Common or the group's own key, written back,
// exchanged with the options dialog, published process-wide while the
// page is active), the metrics that fonts and screen resolution give (icon
// size, minimum line height, character width, layout height, cursor
// colour) and the merge mode. The entry points under "SquViewHandler"
// belong to the page engine, the search driver, the mouse layer, the
// page's links, the key commands and the entry commands; until those are
// in place they do nothing (squre_stubs.cpp).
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

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dictionary/japa.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "groups/dic_group.h"
#include "groups/dic_set.h"
#include "groups/multi_qarn.h"
#include "groups/multi_search_param.h"
#include "groups/search_mediator.h"
#include "groups/search_pool.h"
#include "groups/srch_stat.h"
#include "render/draw_context.h"
#include "render/font_attr.h"
#include "wordlist/squ_item_view.h"
#include "wordlist/squ_view_if.h"
#include "wordlist/view_colors.h"
#include "wordlist/view_config.h"

class EditObjList;
class SrchOut;
class TInetDicUIMan;
class TMouseCapture;
class TPopupSearch;
class TRegKey;
class TSquareFrame;
class TSquUIMain;
class TSquUIWord;
class TWebSearchCounter;

class TSquareBase {
public:
    virtual ~TSquareBase() = default;
};

// The page's dictionary group.
class MQarn : public MultiQarn {
public:
    MQarn() = default;
    ~MQarn() override = default;
};

// A ring of two search states of the page's group; the search driver
// decides which one a search uses.
class TMultiAllSearchParams {
public:
    static constexpr int kCount = 2;
    explicit TMultiAllSearchParams(MultiQarn* group);
    TMultiAllSearchParam* State(int i) const { return i >= 0 && i < kCount ? states_[i].get() : nullptr; }

private:
    std::unique_ptr<TMultiAllSearchParam> states_[kCount];
};

// The options of the pop-up search and of the Popup Search Window, read
// again after a reload and written by SavePopupSettings. The pop-up code
// installs them; until then nothing is read or written.
struct SquPopupSettings {
    void (*load)() = nullptr;
    void (*save)() = nullptr;
};
void SetSquPopupSettings(const SquPopupSettings& settings);

class Squre : public TSquareBase, public SquViewHandler {
public:
    static constexpr int kPoolWindow = 256;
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

    // --- view plumbing ----------------------------------------------------
    int GetScrollPos() const;
    void SetScrollPos(int position);
    // The range 0..max(maximum, 1).
    void SetScrollRange(int maximum);
    void ShowScrollBar(bool show);
    void ClearHeights();
    // lastVisible 0 and the paint box painted again.
    void InvalidateView();

    // --- SquViewHandler ---------------------------------------------------
    // The layout height and the line heights follow the paint box's size.
    void OnViewResized() override;

    // Entry points that other parts of the engine fill; until then each
    // does nothing (OnOleNotify answers 1, the commands 0).
    // Filled by the page engine (entry drawing): the visible lines that
    // meet the clip rectangle.
    void Paint(DrawContext* dc, const DrawRect& clip) override;
    // Filled by the page engine: line, page and thumb moves, one wheel
    // step back / forward.
    void OnScrollBar(int code, int* position) override;
    void WheelUp() override;
    void WheelDown() override;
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
    // Filled by the search driver: the list built again after the
    // dictionary-name display changed.
    void RebuildList();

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
    EditObjList* editObjs = nullptr;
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
    SrchOut* outSink = nullptr;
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
};

class TSquare : public Squre {
public:
    using Squre::Squre;
    ~TSquare() override;
};
