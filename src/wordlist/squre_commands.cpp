// The page's entry commands: the numbered commands of the list's menus
// (copy, boxes, delete, marks, levels, the selection's look-up) and the
// font steps. Each acts on the current line or the capture's selection;
// a command that names the current line does nothing without one.
//
// The memory mark (attribute bit 0x20) lives in the bookmarks unless
// Common\OldMem is on: then it is written into the dictionaries as well.
//
// Threads: GUI thread only.
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "dictionary/find_str.h"
#include "foundation/clipboard.h"
#include "foundation/debug_trace.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/template_text.h"
#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "langproc/langproc.h"
#include "render/draw4_params.h"
#include "render/hyper_link.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/edit_obj_list.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squ_menu.h"
#include "wordlist/squre.h"
#include "wordlist/view_switches.h"

namespace {

// Marks and level share one attribute byte: the two mark bits lie above the level's low four bits.
// With these masks 0x65 reads as both marks set and level 5, so each write must keep the bits it
// does not mean to change.
constexpr uint8_t kMemoryBit = 0x20;
constexpr uint8_t kModifiedBit = 0x40;
constexpr uint8_t kLevelMask = 0x0F;

constexpr uint32_t kMsgDeleteCaption = 0x100002D6;
constexpr uint32_t kMsgDeleteQuestion = 0x10000037;
constexpr uint32_t kMsgDeleted = 0x100002B1;
constexpr uint32_t kMsgLevelCaption = 0x10000315;

// The target flag of a group's read-only dictionaries.
constexpr int32_t kTargetReadOnly = 2;

// Changes the state bits alone. Line heights depend on them, so the caller has to measure or clear
// heights and redraw afterwards. Null links are accepted.
void SetBoxBits(THyperLinks* links, bool open) {
    if (!links) return;
    for (int i = 0; i < links->Count(); ++i) {
        THyperLink* link = links->Item(i);
        link->state = static_cast<uint8_t>(open ? link->state | kBoxOpen : link->state & ~kBoxOpen);
    }
}

// Empties the clipboard and puts the text (through the program's
// clipboard seam, QClipboard in the application).
bool PutText(const char16_t* text) {
    ClipboardAccess& clipboard = Clipboard();
    return clipboard.Empty(nullptr) && clipboard.SetText(nullptr, std::u16string_view(text ? text : u""));
}

// Bookmarks are looked up by display word, not by the full stored key, so keys with the same
// display word share one memory mark.
bool Bookmarked(const char16_t* key) { return BookmarkMan().Find(GetDisplayWord(key)); }

// The attribute the list shows: the memory bit from the bookmarks, added to
// what the dictionaries hold with Common\OldMem on.
uint8_t WithBookmarkMark(const char16_t* key, uint8_t attr) {
    const bool marked = Bookmarked(key);
    // With OldMem off, a memory bit found in a dictionary is dropped before the bookmark is
    // applied: 0x23 without a bookmark gives 0x03, and 0x03 with one gives 0x23.
    if (!AppProfile().GetOldMem()) attr = static_cast<uint8_t>(attr & ~kMemoryBit);
    return marked ? static_cast<uint8_t>(attr | kMemoryBit) : attr;
}

}  // namespace

// --- copy ---------------------------------------------------------------------

const char16_t* Squre::GetItemText(int line, int item) const {
    // Lines count from the top of the view and pool indexes from the start of the pool, so index =
    // top + line throughout this class. A line outside the pool yields null.
    if (!IsPoolLine(line)) return nullptr;
    const int index = top + line;
    switch (item) {
    case kSquItemWord: return pool.Word(index);
    case kSquItemPron: return pool.GetText(index, kPartPronunciation);
    case kSquItemTrans: return pool.GetText(index, kPartTranslation);
    case kSquItemExample: return pool.GetText(index, kPartExample);
    default: return nullptr;
    }
}

// Line -1 stands for the current line. For word W, translation T and example E the forms give "W",
// "T\r\n", "W\r\nT\r\n" and, for kCopyAll, "W\r\nT / E\r\n"; without an example the " / " is left
// out too. A bad line or form gives an empty string.
__tnstrW Squre::BuildCopyText(int form, int line) {
    if (line == -1) line = cursor;
    if (!IsPoolLine(line) || form < kCopyWord || form > kCopyAll) return __tnstrW();
    std::u16string text;
    if (form != kCopyTrans) text += GetDisplayWord(pool.Word(top + line));
    if (form == kCopyWordTrans || form == kCopyAll) text += u"\r\n";
    if (form != kCopyWord) {
        text += GetItemText(line, kSquItemTrans);
        const char16_t* example = GetItemText(line, kSquItemExample);
        if (form == kCopyAll && example && *example) {
            text += u" / ";
            text += example;
        }
        text += u"\r\n";
    }
    return __tnstrW(text.c_str());
}

namespace {

// Through the template expander with Common\TempCopy on; false when one of
// its questions was cancelled.
bool CopyToClipboard(QObject* owner, const __tnstrW& text) {
    // Leaving here keeps the clipboard's old content when there is no current line, because
    // PutText would empty it first.
    if (text.IsEmpty()) return false;
    if (!SquSwitches().tempCopy) return PutText(text.c_str());
    // The expander hands over an array that is freed here. A null result means a cancelled
    // question, and the clipboard is then not touched.
    std::unique_ptr<char16_t[]> expanded(ExpandTemplateText(owner, text.c_str(), -1));
    return expanded && PutText(expanded.get());
}

}  // namespace

// --- boxes --------------------------------------------------------------------

void Squre::BoxOpen(int mode) {
    // Modes 0, 1 and 2 open the boxes of the current line, the visible lines and the whole pool.
    // Adding 0x10 to mode 0 or 2 closes them instead, and mode 3 flips the stored BoxOpenAlways
    // setting.
    DebugTrace("BoxOpen: mode=%X cury=%d", mode, cursor);
    switch (mode) {
    case 0:
    case 0x10:
        if (!IsPoolLine(cursor)) return;
        SetBoxBits(LinksOf(top + cursor), mode == 0);
        RemeasureLine(cursor);
        MeasureLines(cursor, cursor);
        return;
    case 1:
        // Runs one line past lastVisible, and IsPoolLine ends the loop early when the pool is
        // shorter than the view.
        for (int line = 0; line <= lastVisible + 1 && IsPoolLine(line); ++line) SetBoxBits(LinksOf(top + line), true);
        ClearHeights();
        InvalidateView();
        return;
    case 2:
    case 0x12:
        for (int i = 0; i < pool.Count(); ++i) SetBoxBits(LinksOf(i), mode == 2);
        ClearHeights();
        InvalidateView();
        return;
    case 3: {
        Draw4Params& params = GetDraw4Params();
        params.boxOpenAlways = params.boxOpenAlways ? 0 : 1;
        if (TRegKey* common = AppProfile().GetCommonKey())
            common->WriteInteger(u"BoxOpenAlways", params.boxOpenAlways);
        // Switching the setting on opens every box at once; switching it off leaves the boxes as
        // they stand.
        if (params.boxOpenAlways) BoxOpen(2);
        return;
    }
    default: return;
    }
}

bool Squre::HasOpenBox(const char16_t* word) {
    if (!word) return false;
    const int index = FindPoolIndex(word);
    // The index found is not proof of a match, so the word there is compared before its links are
    // used.
    if (index < 0 || index >= pool.Count() || CompareUnitsW(pool.Word(index), word) != 0) return false;
    THyperLinks* links = LinksOf(index);
    if (!links) return false;
    for (int i = 0; i < links->Count(); ++i)
        if (links->Item(i)->IsOpenBox()) return true;
    return false;
}

// --- delete -------------------------------------------------------------------

namespace {

// The dictionaries of `set` that hold the word. A line's word is a stored
// key and is looked up as it stands (the group's ReadWordAt would form a
// key of it again, which a key without a display part never matches).
DicSet Holders(MultiQarn* group, const char16_t* word, const DicSet& set, int* count) {
    DicSet holders;
    *count = 0;
    for (int i = 0; i < group->Count(); ++i) {
        if (set.Has(i) && group->Dic(i)->ExistWord(word) != 0) {
            holders.Set(i, true);
            ++*count;
        }
    }
    return holders;
}

// Keys compare by their key part (before a TAB), as the list's best match
// does.
std::u16string_view KeyPart(const char16_t* text) {
    std::u16string_view v(text ? text : u"");
    // Without a TAB, find returns npos and min turns that into the full length: "ab\tcd" gives
    // "ab", and "ab" stays "ab". The view points into the caller's text and must not outlive it.
    return v.substr(0, std::min(v.find(u'\t'), v.size()));
}

}  // namespace

// Returns 0 when nothing was attempted: no such line, no group, an empty choice or a declined
// question. It returns 1 once the erase loop has run, even if a dictionary reported an error.
// RunBatch relies on this to decide whether to go on.
int Squre::DeleteWordAt(int line, bool ask) {
    if (!IsPoolLine(line) || !group) return 0;
    // Kept as a separate string because the word is still needed for the history after UpdateWord
    // has been called.
    const __tnstrW word(pool.Word(top + line));
    int holding = 0;
    DicSet set = Holders(group.get(), word.c_str(), incTargets, &holding);
    // The chooser appears only when several dictionaries hold the word, and an empty set from it
    // counts as cancel. It does not depend on ask, so a batch delete can show it too.
    if (holding > 1 && dicChooser) {
        set = dicChooser(kMsgDeleteCaption, set);
        if (set == DicSet()) return 0;
    }
    if (ask && ShowMessageById(kMsgDeleteQuestion, kMsgDeleteCaption, kMbYesNo | kMbIconQuestion) != kIdYes) return 0;
    int erased = 0;
    for (int i = 0; i < group->Count(); ++i) {
        if (!set.Has(i)) continue;
        // The set may come from the chooser, so each dictionary is asked again before anything is
        // erased from it.
        if (group->Dic(i)->ExistWord(word.c_str()) == 0) continue;
        // Erase reports success as 0. The edit object of the word is removed only for a dictionary
        // that really lost the word.
        if (group->Erase(word.c_str(), i) == 0) {
            if (editObjs) editObjs->Remove(word.c_str(), i);
            ++erased;
        } else {
            ShowDicError(group->Dic(i));
        }
    }
    // One successful erase is enough to refresh the list and record the deletion, and this happens
    // once however many dictionaries were changed.
    if (erased > 0) {
        UpdateWord(word.c_str(), 0);
        if (uiMain) uiMain->ShowStatusMessage(kMsgDeleted, -1, -1, -1);
        EditHistory().Record(word.c_str(), TEditHistory::kDelete);
    }
    return 1;
}

// --- batch delete and copy ------------------------------------------------------

void Squre::cmdBatchDeleteWord() {
    if (!batchDialog) return;
    BatchRequest request;
    // Collects from the top line to the end of the pool; words above the view are not offered.
    for (int i = top; i < pool.Count(); ++i) {
        request.words.Add(pool.Word(i));
        const Japa* entry = EntryOf(i);
        request.marked.push_back(entry && (entry->attribute & kMemoryBit));
    }
    // ticked runs parallel to words by index, and starts with nothing selected. The dialog works
    // on this same request, whose action, ticks and copy mode are read once it returns.
    request.ticked.assign(request.marked.size(), false);
    batchDialog(request);
    if (request.action != kBatchCopy && request.action != kBatchDelete) return;
    const __tnstrW text = RunBatch(request);
    // A delete returns empty text, so only a copy reaches the clipboard. This path does not go
    // through the template expander.
    if (!text.IsEmpty()) PutText(text.c_str());
}

__tnstrW Squre::RunBatch(const BatchRequest& request) {
    static constexpr int kForms[] = {kCopyWord, kCopyWordTrans, kCopyAll};
    // A copy mode outside 0 to 2 falls back to the word alone.
    const int form = kForms[request.copyMode >= 0 && request.copyMode <= 2 ? request.copyMode : 0];
    std::u16string text;
    for (int i = 0; i < request.words.Count() && i < int(request.ticked.size()); ++i) {
        if (!request.ticked[size_t(i)]) continue;
        if (pool.Count() == 0) break;
        const char16_t* word = request.words.Text(i);
        // Each word is searched afresh, since an earlier delete in this loop can shift the lines.
        // The search may land on a neighbour, hence the exact comparison below.
        const int index = FindBestMatch(word, top);
        if (index < 0 || index >= pool.Count() || CompareUnitsW(pool.Word(index), word) != 0) {
            DebugTrace("Squre::cmdBatchDeleteWord: no line of a ticked word");
            continue;
        }
        if (request.action == kBatchCopy) {
            // The word form carries no line break of its own, so one goes between words: "a" and
            // "b" give "a\r\nb". The other forms already end in one.
            if (form == kCopyWord && !text.empty()) text += u"\r\n";
            text += BuildCopyText(form, index - top).view();
        } else if (DeleteWordAt(index - top, false) == 0) {
            break;
        }
    }
    return request.action == kBatchCopy ? __tnstrW(text.c_str()) : __tnstrW();
}

// --- marks --------------------------------------------------------------------

void Squre::ChangeMarks(const char16_t* key, uint8_t oldAttr, int bit, bool on) {
    if (!group || !key) return;
    const uint8_t newAttr = static_cast<uint8_t>(on ? oldAttr | bit : oldAttr & ~bit);
    uint8_t dicBits = static_cast<uint8_t>(bit);
    if (!AppProfile().GetOldMem()) dicBits = static_cast<uint8_t>(dicBits & ~kMemoryBit);
    // With OldMem off, a change of the memory bit alone leaves dicBits at 0 and the dictionaries
    // are not touched.
    if (dicBits) group->ChangeAttr(key, dicBits, on, oldAttr);
    if ((oldAttr ^ newAttr) & kMemoryBit) BookmarkMan().SetBookmark(GetDisplayWord(key), (newAttr & kMemoryBit) != 0);
}

void Squre::ToggleMarkAt(int line, int bit) {
    if (!IsPoolLine(line)) return;
    Japa* entry = EntryOf(top + line);
    if (entry) SetMarkAt(line, bit, (entry->attribute & bit) == 0);
}

void Squre::SetMarkAt(int line, int bit, bool on) {
    if (!IsPoolLine(line) || !group) return;
    Japa* entry = EntryOf(top + line);
    if (!entry) return;
    const __tnstrW key(pool.Word(top + line));
    const uint8_t old = entry->attribute;
    ChangeMarks(key.c_str(), old, bit, on);
    // The attribute is read back instead of computed, so the line shows what the dictionaries and
    // bookmarks now hold.
    entry->attribute = WithBookmarkMark(key.c_str(), group->GetAttr(key.c_str()));
    const bool markBit = bit == kMemoryBit || bit == kModifiedBit;
    if (entry->attribute != old && markBit && ItemShown(kSquItemMarks) && IsVisibleLine(line))
        RedrawItemOnly(line, kSquItemMarks);
}

// A null word means the current line. Otherwise the word is made into a key; if the list has that
// key the line is changed and redrawn, and if not the stores are changed directly.
void Squre::SetMark(const char16_t* word, int bit, bool on) {
    if (!group) return;
    if (!word) {
        SetMarkAt(cursor, bit, on);
        return;
    }
    TLangProc* processor = group->GetLangProc();
    const __tnstrW key = processor ? processor->MakeKey(word) : __tnstrW(word);
    const int index = FindBestMatch(key.c_str(), top);
    // Only the parts before a TAB are compared, so a line whose key differs after the TAB still
    // counts as the word's line.
    if (index < pool.Count() && KeyPart(pool.Word(index)) == KeyPart(key.c_str())) {
        SetMarkAt(index - top, bit, on);
        return;
    }
    const uint8_t attr = WithBookmarkMark(key.c_str(), group->GetAttr(key.c_str()));
    Japa entry;
    // A word without an exact entry is ignored unless it already carries some attribute, so a mark
    // held only as a bookmark can still be removed.
    if (group->FindExact(key.c_str(), &entry, DicSet::All()) != 1 && attr == 0) return;
    ChangeMarks(key.c_str(), attr, bit, on);
}

void Squre::ToggleMark(const char16_t* word, int bit) {
    if (!group) return;
    if (!word) {
        ToggleMarkAt(cursor, bit);
        return;
    }
    TLangProc* processor = group->GetLangProc();
    const __tnstrW key = processor ? processor->MakeKey(word) : __tnstrW(word);
    const int index = FindBestMatch(key.c_str(), top);
    if (index < pool.Count() && KeyPart(pool.Word(index)) == KeyPart(key.c_str())) {
        ToggleMarkAt(index - top, bit);
        return;
    }
    // Off the list there is no entry to read, so the direction of the toggle comes from the
    // dictionaries' attribute combined with the bookmark.
    const uint8_t attr = WithBookmarkMark(key.c_str(), group->GetAttr(key.c_str()));
    ChangeMarks(key.c_str(), attr, bit, (attr & bit) == 0);
}

// --- levels -------------------------------------------------------------------

void Squre::SetLevel(int line, int level, const DicSet& chosen) {
    if (!IsPoolLine(line) || !group || level < 0 || level > 15) return;
    Japa* entry = EntryOf(top + line);
    if (!entry) return;
    const __tnstrW key(pool.Word(top + line));
    const uint8_t bits = static_cast<uint8_t>(level);
    // The level is written as bits to set and bits to clear, which leaves the marks alone: level 5
    // sets 0x05 and clears 0x0A.
    int counted = group->ChangeAttrBits(key.c_str(), bits, static_cast<uint8_t>(kLevelMask & ~bits), chosen);
    // The final ExistWord test keeps the placeholder from being recorded over an entry the first
    // dictionary already has.
    if (counted == 0 && group->Count() > 0 && !group->IsReadOnly(0) && group->CountTargets(kTargetReadOnly) > 0 &&
        group->Dic(0)->ExistWord(key.c_str()) == 0) {
        // The level of a word only read-only dictionaries hold is kept in
        // the writable first dictionary.
        Japa placeholder;
        placeholder.translation = u"?";
        placeholder.attribute = bits;
        if (group->Dic(0)->Record(key.c_str(), &placeholder, true) >= 0)
            counted = 1;
        else
            ShowDicError(group->Dic(0));
    }
    // Nothing was stored, so the list keeps showing the old level.
    if (counted == 0) return;
    entry->attribute = static_cast<uint8_t>((entry->attribute & ~kLevelMask) | bits);
    if (!ItemShown(kSquItemLevel) || !IsVisibleLine(line)) return;
    // Bars of a new level may wrap the line: only an unchanged height lets
    // the level alone be drawn.
    const int oldHeight = lineHeights[top + line];
    RemeasureLine(line);
    // An old height of 0 gives nothing to compare with, so the whole view is redrawn then as well.
    if (oldHeight != 0 && lineHeights[top + line] == oldHeight) {
        RedrawItemOnly(line, kSquItemLevel);
    } else {
        UpdateScrollRange();
        InvalidateView();
    }
}

// --- speech and translation -----------------------------------------------------

void Squre::Speak() {
    if (!IsPoolLine(cursor)) return;
    const __tnstrW shown(GetDisplayWord(pool.Word(top + cursor)));
    // Qt stacks override cursors, so this call needs exactly one matching restore after the speech
    // call.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EntryServices().SpeakText(hwnd, shown.c_str());
    QGuiApplication::restoreOverrideCursor();
}

void Squre::TranslateSelection() {
    if (!capture || !capture->HasTextSelection() || AppProfile().GetGoogleTransKey().IsEmpty()) return;
    const __tnstrW text = GetSelectionString();
    if (text.IsEmpty()) return;
    const QPoint at = QCursor::pos();
    EntryServices().TranslateToPopup(this, text.c_str(), at.x(), at.y());
}

// --- dispatch -----------------------------------------------------------------

void Squre::Command(int id) {
    const bool objectCommand = id == 160 || id == 249 || (id >= 250 && id <= 252) || (id >= 200 && id <= 220);
    // Object commands get the first chance. One that is not handled goes on to the switch, which
    // is how 251 can copy selected text when no object is selected.
    if (objectCommand && ObjectCommand(id)) return;
    if (InsertCommand(id)) return;
    switch (id) {
    case kCopyWord:
    case kCopyTrans:
    case kCopyWordTrans:
    // The command numbers are the copy forms themselves, so id is passed straight on.
    case kCopyAll: CopyToClipboard(hwnd, BuildCopyText(id, -1)); return;
    case 114:
        if (!menuLinkText.IsEmpty()) PutText(menuLinkText.c_str());
        return;
    case 116: BoxOpen(0); return;
    case 117: BoxOpen(1); return;
    case 118: BoxOpen(3); return;
    case 119: BoxOpen(0x10); return;
    case 120: BoxOpen(0x12); return;
    case 121:
    case 253:
    case 270:
    case 400:
        // Embedded server objects have no stand-in here: nothing is written.
        if (uiMain) uiMain->SetStatus(kNoServerObjectsText, -1, -1, -1);
        return;
    case 170:
    case 171:
    case 172:
    case 173:
    case 175:
    case 176:
    case 177:
    case 178: AddHighlight(HighlightTag(id).c_str()); return;
    case 179: RemoveHighlight(); return;
    case 130: DeleteWordAt(cursor, true); return;
    case 131: ToggleCurrentMark(kMemoryBit); return;
    case 132: ToggleCurrentMark(kModifiedBit); return;
    case 248: {
        // The text is fetched before CancelCapture because the selection belongs to the capture.
        const __tnstrW text = GetSelectionString();
        if (text.IsEmpty()) return;
        CancelCapture();
        FollowWordLink(text.c_str());
        return;
    }
    case 257: TranslateSelection(); return;
    case 2001: Speak(); return;
    case 251:
        if (!IsObjectSelected()) {
            const __tnstrW text = GetSelectionString();
            if (!text.IsEmpty()) PutText(text.c_str());
        }
        return;
    default: break;
    }
    // Commands 140 to 155 map to levels 0 to 15, so 147 sets level 7.
    if (id >= 140 && id <= 155 && IsPoolLine(cursor) && group) {
        const __tnstrW key(pool.Word(top + cursor));
        int holding = 0;
        // All dictionaries are searched here, whereas a delete looks only at incTargets. With one
        // holder or none there is nothing to choose, and the full set is passed on.
        DicSet set = Holders(group.get(), key.c_str(), DicSet::All(), &holding);
        if (holding > 1 && uiMain && dicChooser) {
            set = dicChooser(kMsgLevelCaption, set);
            if (set == DicSet()) return;
        } else {
            set = DicSet::All();
        }
        SetLevel(cursor, id - 140, set);
    }
}
