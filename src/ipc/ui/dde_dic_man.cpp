// QarnDdeDicMan: see dde_dic_man.h.
#include "ipc/ui/dde_dic_man.h"

#include "dictionary/find_str.h"
#include "dictionary/qarn.h"
#include "foundation/ui/screens.h"
#include "groups/multi_qarn.h"
#include "groups/unknown_words.h"
#include "history/bookmark_man.h"
#include "ipc/dde_options.h"
#include "langproc/langproc.h"
#include "popup/popup_options.h"
#include "popup/ui/popup_config_dialog.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "settings/qn_profile.h"

namespace {

// Holds one client's search state and acts on it: option strings set the search and pop-up fields,
// the current hit is formatted or marked, and pop-up searches append to a result list that the
// client empties from its newest end. The open mode says whether the group is deleted with this
// object or merely borrowed, so the group pointer and the mode change together. Marks live in two
// places, the dictionaries' attribute bytes and the bookmarks, and the attribute methods keep to
// one rule for combining them.
constexpr uint8_t kMarkBit = 0x20;
constexpr uint8_t kFlagBit = 0x40;

// Launch flags of the pop-up flags (bit 2 the launcher's flag 4, bit 3 the
// chain from the pop-up under the cursor, bit 4 the route that records no
// result and keeps the foreground window).
int LaunchFlagsOf(uint32_t flags) {
    int launch = 0;
    if (flags & 4) launch |= kLaunchFlag4;
    if (flags & 8) launch |= kLaunchChain;
    if (flags & 0x10) launch |= kLaunchCandidates;
    return launch;
}

// The action numbers are those of SetAttr. ChangeAttrBits takes the bits to set before the bits to
// clear, hence the swapped arguments of cases 0 and 1; any other action, such as 3, leaves the
// entry as it is.
void ApplyAttrAction(MultiQarn* group, int i, const char16_t* key, uint8_t bit, int action) {
    switch (action) {
        case 0: group->Dic(i)->ChangeAttrBits(key, 0, bit); break;
        case 1: group->Dic(i)->ChangeAttrBits(key, bit, 0); break;
        case 2: group->Dic(i)->ToggleAttr(key, bit); break;
        default: break;
    }
}

}  // namespace

QarnDdeDicMan::QarnDdeDicMan(uint32_t conv) : conversation(conv) { Mode = kModeString; }

QarnDdeDicMan::~QarnDdeDicMan() { DeleteOwnedGroup(); }

// Only modes 1 and 4 delete the group; in the other modes it is borrowed and just forgotten. The
// dictionaries are closed before the object goes, and the mode is reset so that a second call does
// nothing.
void QarnDdeDicMan::DeleteOwnedGroup() {
    if (open_mode_ == kOwnFiles || open_mode_ == kOwnStoredGroup) {
        if (group_) group_->CloseAll();
        delete group_;
    }
    group_ = nullptr;
    open_mode_ = kNoGroup;
}

void QarnDdeDicMan::SetGroup(MultiQarn* group, int mode) {
    // Handing in the pointer already held must not delete it, so then only the mode changes. A
    // null group always ends in kNoGroup, whatever mode was passed.
    if (group != group_) DeleteOwnedGroup();
    group_ = group;
    open_mode_ = group ? mode : kNoGroup;
}

void QarnDdeDicMan::CloseGroup() {
    if ((open_mode_ == kOwnFiles || open_mode_ == kOwnStoredGroup) && group_) group_->CloseAll();
}

MultiQarn* QarnDdeDicMan::UsableGroup() const { return group_ && group_->Count() > 0 ? group_ : nullptr; }

DicSet QarnDdeDicMan::Selection() const {
    DicSet s;
    // The same 32 bits are repeated through the whole set, so dictionary 33 is addressed by bit 1,
    // together with dictionary 1.
    for (uint32_t& w : s.bits) w = selection;
    return s;
}

bool QarnDdeDicMan::SetConfig(int letter, int16_t v) {
    auto bit = [&](uint32_t b) { SetSearchFlag(b, v != 0); };
    switch (u'a' + letter) {
        // The one inverted switch: the value 0 turns 0x800 on and any other value turns it off.
        case u'c': SetSearchFlag(0x800, v == 0); return true;
        case u'd':
        case u'l': return true;
        case u'e': bit(0x20); return true;
        case u'f': bit(0x10000); return true;
        case u'j': bit(0x2); return true;
        case u'o': Mode = static_cast<uint16_t>(v); return true;
        case u'r': bit(0x2000); return true;
        case u't': {
            static constexpr uint32_t kKinds[] = {1, 4, 5, 8};
            // Maps 0 to 3 onto the kinds 1, 4, 5 and 8, so a value of 2 gives kind 5. A value
            // outside that range keeps the old kind, yet the letter still counts as known.
            if (v >= 0 && v <= 3) Kind = kKinds[v];
            return true;
        }
        case u'v': ItemMask = static_cast<uint16_t>(v); return true;
        case u'w': bit(0x1); return true;
        case u'y': record_flags = v ? record_flags | 2 : record_flags & ~2u; return true;
        case u'z': record_flags = v ? record_flags | 1 : record_flags & ~1u; return true;
        default: return false;
    }
}

void QarnDdeDicMan::FormatHit(__tnstrW* out) {
    __tnstrW text;
    // Output writes through Target, which points at a local string here. It must be null again
    // before the return, or it would dangle. The caller's string is assigned after Close, so it
    // gets whatever closing still adds.
    Target = &text;
    if (Open(nullptr) == 0) {
        Output(hit_word.c_str(), hit, 0);
        SrchOutBase::Close();
        *out = text;
    }
    Target = nullptr;
}

uint8_t QarnDdeDicMan::GetAttr() {
    const bool marked = BookmarkMan().Find(GetDisplayWord(hit_word.c_str()));
    uint8_t attr = hit.attribute;
    // The dictionary's own mark bit counts only while GetOldMem is on; a bookmark sets the bit in
    // either case. With the setting off and no bookmark, an attribute of 0x60 is answered as 0x40.
    if (!AppProfile().GetOldMem()) attr = static_cast<uint8_t>(attr & ~kMarkBit);
    return marked ? static_cast<uint8_t>(attr | kMarkBit) : attr;
}

void QarnDdeDicMan::SetAttr(const std::u16string& word, int mark_action, int flag_action) {
    MultiQarn* group = group_;
    if (!group || word.empty()) return;
    TLangProc* lp = group->GetLangProc();
    // Dictionaries are addressed by the language's key form of the word, while the bookmarks below
    // get the word as it was given.
    const __tnstrW key = lp ? lp->MakeKey(word.c_str()) : __tnstrW(word.c_str());
    const DicSet set = Selection();
    const bool old_mem = AppProfile().GetOldMem();
    for (int i = 0; i < group->Count(); ++i) {
        if (!set.Has(i)) continue;
        if (old_mem) ApplyAttrAction(group, i, key.c_str(), kMarkBit, mark_action);
        // The flag bit has no counterpart in the bookmarks, so it is written whether GetOldMem is
        // on or not. A toggle flips each addressed dictionary's bit by itself, so bits that
        // differed before still differ afterwards.
        ApplyAttrAction(group, i, key.c_str(), kFlagBit, flag_action);
    }
    TBookmarkMan& marks = BookmarkMan();
    switch (mark_action) {
        case 0: marks.SetBookmark(word.c_str(), false); break;
        case 1: marks.SetBookmark(word.c_str(), true); break;
        case 2: marks.SetBookmark(word.c_str(), !marks.Find(word.c_str())); break;
        default: break;
    }
}

void QarnDdeDicMan::RunPopup(int kind, const std::u16string& text) {
    if (text.empty() || !GetActiveDicGroup()) return;
    // Kept alive while the launcher pumps messages.
    std::shared_ptr<QarnDdeDicMan> hold = shared_from_this();
    // An x of -1 stands for "no point set"; the launcher then gets null instead of coordinates.
    const int* point = popup_point[0] == -1 ? nullptr : popup_point;
    const uint8_t flag_byte = static_cast<uint8_t>(popup_flags & 3);
    const int launch = LaunchFlagsOf(popup_flags);
    // The launcher is given the address of this object's own list, which is one more reason for
    // the reference held above.
    std::vector<std::u16string>* results = &popup_results;
    switch (kind) {
        case 0:
            LaunchPopupSearch(nullptr, text, flag_byte, 0, nullptr, point, nullptr, results, launch, u"", u"", 0);
            break;
        case 1: LaunchPopupSearchWord(nullptr, text, flag_byte, point, nullptr, results, launch); break;
        default:
            LaunchPopupSearchSentence(nullptr, text, flag_byte, -1, point, nullptr, results, launch, source_url_);
            break;
    }
}

void QarnDdeDicMan::PopupSearch(const std::u16string& text, WindowHandle) { RunPopup(0, text); }
void QarnDdeDicMan::PopupSearch2(const std::u16string& text, WindowHandle) { RunPopup(1, text); }
void QarnDdeDicMan::PopupSearch3(const std::u16string& text, WindowHandle) { RunPopup(2, text); }

void QarnDdeDicMan::SetPopupPoint(const std::u16string& text) { ParsePoint(text.c_str(), popup_point); }

bool QarnDdeDicMan::ApplyPopupConfig(const std::u16string& options) {
    int16_t v[kOptionLetters];
    // -1 marks a letter the string did not mention, so each setting below changes only when its
    // letter was given a value it knows.
    for (int16_t& x : v) x = -1;
    if (!ParseOptionString(options.c_str(), nullptr, v)) return false;
    auto at = [&](char16_t c) { return v[c - u'a']; };
    if (at(u'c') == 0) popup_flags &= ~4u;
    if (at(u'c') == 1) popup_flags |= 4u;
    // Replaces just the low two bits: flags 0xD with h at 2 become 0xC, then 0xE.
    if (at(u'h') >= 0 && at(u'h') <= 2) popup_flags = (popup_flags & ~3u) | static_cast<uint32_t>(at(u'h'));
    if (at(u'o') == 0) popup_flags &= ~8u;
    if (at(u'o') == 1) popup_flags |= 8u;
    // The three values choose combinations of direct_popup and bit 0x10; the bit is written in
    // each case so that none is left over from an earlier choice.
    switch (at(u'w')) {
        case 0: direct_popup = true; popup_flags &= ~0x10u; break;
        case 1: direct_popup = false; popup_flags &= ~0x10u; break;
        case 2: direct_popup = true; popup_flags |= 0x10u; break;
        default: break;
    }
    return true;
}

void QarnDdeDicMan::PopupSearchDialog() { ShowPopupConfigDialog(MainWindowHandle(), 0); }

void QarnDdeDicMan::SetSpellText(const std::u16string& text) {
    spell_text = text;
    spell_position = 0;
    spell_length = 0;
}

int QarnDdeDicMan::SpellCheck() {
    MultiQarn* group = UsableGroup();
    if (!group || spell_position >= static_cast<int>(spell_text.size())) return -1;
    // Position and length are passed by address and kept between calls, so a client walks through
    // the text by calling again. SetSpellText starts over at 0.
    return FindNextUnknownWord(group, GetPopupSearchFlags() | 0x20F, spell_text.c_str(), &spell_position,
                               &spell_length);
}

bool QarnDdeDicMan::PopResult(std::u16string* text) {
    if (popup_results.empty()) return false;
    *text = std::move(popup_results.back());
    popup_results.pop_back();
    return true;
}
