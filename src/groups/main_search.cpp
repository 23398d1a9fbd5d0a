/*
 * Turns the choices made in the search dialogs into searches of the active page. The full-text,
 * all-entries and level commands meet in Search, while the related-word command calls the page
 * directly and the history command goes through SearchWithOutput. The full-text path loads lists
 * and settings, loops over two dialogs, saves, and only then builds the search parameters from the
 * settings record. The extended dialog's slots point into that same record, so an edit through a
 * slot changes the record.
 */
#include "groups/main_search.h"

#include <algorithm>
#include <bit>

#include "groups/srch_stat.h"
#include "settings/qn_profile.h"

namespace {

constexpr char16_t kCommon[] = u"Common";
constexpr char16_t kDialogType[] = u"SearchDlgType";

// allDics wins over the stored selection, which is then ignored but kept.
DicSet SelectionOf(const SearchWordSettings& s) { return s.allDics ? DicSet::All() : s.dics; }

}  // namespace

// A null `settings` selects the shared SearchSettings() record. The slots hold addresses inside
// the record, so it must outlive this object and stay in place.
TMainSearch::TMainSearch(TSearchDialogs* dialogs, SearchWordSettings* settings)
    : dialogs_(dialogs), settings_(settings ? settings : &SearchSettings()) {
    slots_[0].list = &settings_->list1;
    slots_[0].part = &settings_->parts[0];
    slots_[1].list = &settings_->list2;
    slots_[1].part = &settings_->parts[1];
}

void TMainSearch::LoadPatternLists() {
    for (int n = 1; n <= 2; ++n)
        if (settings_->List(n).Count() == 0) settings_->List(n).Load();
}

void TMainSearch::LoadAllPatternLists() {
    for (int n = 1; n <= 3; ++n)
        if (settings_->List(n).Count() == 0) settings_->List(n).Load();
}

bool TMainSearch::SavePatternLists() {
    const bool first = settings_->list1.Save();
    // Save stands before `first`, so list 2 is saved even when list 1 failed; the result is true
    // only if both succeeded.
    return settings_->list2.Save() && first;
}

bool TMainSearch::SaveAllPatternLists() {
    const bool firstTwo = SavePatternLists();
    return settings_->list3.Save() && firstTwo;
}

void TMainSearch::ResetAdvanced(SearchWordSettings& s) {
    s.levelFlag = false;
    s.memoryFlag = false;
    s.outFlag = 0;
}

bool TMainSearch::IsAdvancedOff(const SearchWordSettings& s) { return !s.levelFlag && !s.memoryFlag && s.outFlag == 0; }

int TMainSearch::Search(const char16_t* text, uint32_t mode, const DicSet& set, std::unique_ptr<QarnRegExp> chain,
                        SrchOut* output, int levelLow, int levelHigh, int memory) {
    TSquareSearchIF* view = GetView();
    // The chain came by value, so it is destroyed here when there is no page.
    if (!view) return -1;
    SetInputFlags(0);
    return view->Search(text, mode, set, std::move(chain), output, levelLow, levelHigh, memory);
}

int TMainSearch::FullTextSearch(QWidget* owner, int partCode, const char16_t* word) {
    if (word && *word) settings_->list1.Add(word);
    Regs chain;
    LoadAllPatternLists();
    LoadSearchSettings(*settings_, kSettingsAll);
    LoadItemSelections();
    const int part = PartCodeToItemBits(partCode);
    // Set after the loads, so that no stored part replaces the one the caller asked for.
    if (part > 0) settings_->parts[0] = part;

    bool extended = AppProfile().ReadInteger(kCommon, kDialogType, 1) == 1;
    bool firstPass = true;
    int answer = 0;
    for (;;) {
        if (extended) {
            // Only the first dialog shown can get the preselected part; after a switch 0 is
            // passed, so going back and forth does not force it again.
            answer = dialogs_->ShowExtended(owner, slots_, *settings_, firstPass && part > 0 ? part : 0);
            if (answer == TSearchDialogs::kDialogOk) {
                SavePatternLists();
                SaveAllPatternLists();
            }
        } else {
            answer = dialogs_->ShowSimple(owner, *settings_, chain);
            if (answer == TSearchDialogs::kDialogOk) SaveAllPatternLists();
        }
        if (answer != TSearchDialogs::kDialogSwitch) break;
        extended = !extended;
        // Stored at each switch, so the chosen kind of dialog is kept even if the user then
        // cancels.
        AppProfile().WriteInteger(kCommon, kDialogType, extended ? 1 : 0);
        firstPass = false;
    }
    if (answer != TSearchDialogs::kDialogOk) return 0;
    SaveSearchSettings(*settings_, kSettingsAll);
    SaveItemSelections();
    return StartFullTextSearch(extended);
}

int TMainSearch::StartFullTextSearch(bool extended) {
    SearchWordSettings& s = *settings_;
    Regs chain;
    uint32_t mode = 0;
    __tnstrW text;
    if (extended) {
        // The separate part bits are passed on only when the two slots differ; otherwise the mode
        // made from parts[0] serves both.
        const bool partsDiffer = s.parts[0] != s.parts[1];
        BuildSearchParameters(s, ItemBitsToMode(s.parts[0]), slots_, kExtendedSlots, chain, false,
                              partsDiffer ? s.parts : nullptr, &mode, &text);
    } else {
        SearchPatternSlot simple[3];
        for (int i = 0; i < 3; ++i) {
            simple[i].list = &s.List(i + 1);
            simple[i].part = &s.parts[i];
        }
        // The further patterns only when the first one searches one part.
        const int count = std::has_single_bit(ItemBitsToMode(s.parts[0])) ? 3 : 1;
        BuildSearchParameters(s, 0, simple, count, chain, s.regular, s.parts, &mode, &text);
    }
    SrchOut* output = dialogs_->NewOutput(s);
    const int low = s.levelFlag ? s.level1 : 0;
    const int high = s.levelFlag ? s.level2 : 15;
    const int memory = !s.memoryFlag ? TSquareSearchIF::kAllEntries
                       : s.memoryOn  ? TSquareSearchIF::kMarkedOnly
                                     : TSquareSearchIF::kUnmarkedOnly;
    const int r = Search(text.c_str(), mode, SelectionOf(s), chain.BuildChain(), output, low, high, memory);
    // The target goes back to the dialogs whatever Search returned, -1 included.
    if (output) dialogs_->DeleteOutput(output);
    return r;
}

int TMainSearch::SearchAll(QWidget* owner, bool ask) {
    DicSet set = DicSet::All();
    // With fewer than two dictionaries there is nothing to choose, so the dialog is skipped and
    // the set stays All.
    if (ask && dialogs_->GroupDicCount() > 1) {
        LoadSearchSettings(*settings_, kSettingsFlags | kSettingsSelection);
        if (dialogs_->ShowDicSelection(owner, *settings_) != TSearchDialogs::kDialogOk) return 0;
        set = SelectionOf(*settings_);
        SaveSearchSettings(*settings_, kSettingsFlags | kSettingsSelection);
    }
    return Search(u"", kSearchEvery, set, nullptr, nullptr, 0, 15, TSquareSearchIF::kAllEntries);
}

int TMainSearch::LevelSearch(QWidget* owner) {
    TLevelChoice choice;
    choice.low = settings_->level1;
    choice.high = settings_->level2;
    choice.allDics = settings_->allDics;
    choice.dics = settings_->dics;
    const int r = dialogs_->ShowLevel(owner, choice);
    if (r != TSearchDialogs::kDialogOk) return r - 1;
    // Each level becomes a single character counted up from '0': levels 3 and 12 give "3<", since
    // '0' + 12 is '<'. The clamp keeps both between '0' and '?'.
    const char16_t text[3] = {static_cast<char16_t>(u'0' + std::clamp(choice.low, 0, 15)),
                              static_cast<char16_t>(u'0' + std::clamp(choice.high, 0, 15)), u'\0'};
    const DicSet set = choice.allDics ? DicSet::All() : choice.dics;
    return Search(text, kSearchLevel, set, nullptr, nullptr, 0, 15, TSquareSearchIF::kAllEntries);
}

void TMainSearch::HistorySearch(QWidget* owner, bool bookmarks) {
    SrchOut* output = nullptr;
    if (dialogs_->ShowHistorySearch(owner, bookmarks, &output) == TSearchDialogs::kDialogOk)
        SearchWithOutput(output, owner, bookmarks);
    if (output) dialogs_->DeleteOutput(output);
}

bool TMainSearch::RelatedSearch(QWidget* /*owner*/, const char16_t* text) {
    if (!text || !*text) return false;
    TSquareSearchIF* view = GetView();
    if (!view) return false;
    SetInputFlags(0);
    view->StartSpecialSearch(text);
    return true;
}
