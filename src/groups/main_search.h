// TMainSearch: the main window's search commands: the full-text search over
// chosen parts of the entries, the search that lists every entry, the
// word-level search, the history-word and bookmark-word searches and the
// related-word search of the typed text. Each command shows its dialog,
// keeps the settings (search_parameters.h) and starts the search in the
// active page through TSearchUI.
//
// TSearchDialogs: the dialogs and output targets that the commands show and
// make (the Qt dialogs implement it). Dialog answers: kDialogOk,
// kDialogSwitch (the button that switches between the extended and the
// simple full-text dialog), anything else cancels.
//
// The main window derives from TMainSearch and answers TSearchUI (its
// active page, word input and language processor).
//
// Ownership: the dialogs belong to the window and outlive the commands; the
// settings record is the program's one unless another is given. An output
// target is made by the dialogs and given back to them after the search.
// Threads: GUI thread.
#pragma once

#include <cstdint>

#include "groups/search_parameters.h"
#include "groups/search_ui.h"

struct TLevelChoice {
    int low = 0;
    int high = 15;
    bool allDics = true;
    DicSet dics;
};

class TSearchDialogs {
public:
    static constexpr int kDialogOk = 1;
    static constexpr int kDialogCancel = 2;
    static constexpr int kDialogSwitch = 0xFFFF;

    virtual ~TSearchDialogs() = default;
    // The extended dialog on two slots; `initialPart` (item bits, 0 none)
    // is the part to preselect.
    virtual int ShowExtended(QWidget* owner, SearchPatternSlot* slots, SearchWordSettings& settings,
                             int initialPart) = 0;
    virtual int ShowSimple(QWidget* owner, SearchWordSettings& settings, Regs& chain) = 0;
    // The dictionaries of the active group; the selection dialog edits the
    // record's selection.
    virtual int GroupDicCount() = 0;
    virtual int ShowDicSelection(QWidget* owner, SearchWordSettings& settings) = 0;
    virtual int ShowLevel(QWidget* owner, TLevelChoice& choice) = 0;
    // The history search dialog with its own settings; on OK it makes the
    // output target of the chosen output into *output.
    virtual int ShowHistorySearch(QWidget* owner, bool bookmarks, SrchOut** output) = 0;
    // The output target that the record's advanced part chooses (null for
    // none), and its release.
    virtual SrchOut* NewOutput(const SearchWordSettings& settings) = 0;
    virtual void DeleteOutput(SrchOut* output) = 0;
};

class TMainSearch : public TSearchUI {
public:
    static constexpr int kExtendedSlots = 2;

    explicit TMainSearch(TSearchDialogs* dialogs, SearchWordSettings* settings = nullptr);
    ~TMainSearch() override = default;

    // Lists 1 and 2 (or all three), each only while still empty.
    void LoadPatternLists();
    void LoadAllPatternLists();
    bool SavePatternLists();
    bool SaveAllPatternLists();
    // No level limit, no mark limit, no output; the dialogs show their
    // button for the advanced part in bold while it is not off.
    static void ResetAdvanced(SearchWordSettings& settings);
    static bool IsAdvancedOff(const SearchWordSettings& settings);
    void LoadItemSelections() { ::LoadItemSelections(*settings_); }
    bool SaveItemSelections() { return ::SaveItemSelections(*settings_); }

    // -1 without an active page; else the page's search.
    int Search(const char16_t* text, uint32_t mode, const DicSet& set, std::unique_ptr<QarnRegExp> chain,
               SrchOut* output, int levelLow, int levelHigh, int memory);
    // `partCode` is a search-mode bit of one part (others keep the stored
    // parts); a non-empty `word` becomes the newest first pattern. The
    // page's answer, or 0 when the dialog was cancelled.
    int FullTextSearch(QWidget* owner, int partCode, const char16_t* word);
    // 0 when cancelled.
    int SearchAll(QWidget* owner, bool ask);
    int LevelSearch(QWidget* owner);
    void HistorySearch(QWidget* owner, bool bookmarks);
    bool RelatedSearch(QWidget* owner, const char16_t* text);

    SearchWordSettings& Settings() { return *settings_; }
    SearchPatternSlot* ExtendedSlots() { return slots_; }

private:
    int StartFullTextSearch(bool extended);

    TSearchDialogs* dialogs_;
    SearchWordSettings* settings_;
    SearchPatternSlot slots_[kExtendedSlots];
};
