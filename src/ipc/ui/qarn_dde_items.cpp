// The items of the application's DDE service (qarn_dde.h), and their table.
// Every handler checks what it needs first and answers 0 without it.
#include <algorithm>
#include <cstdio>

#include "dictionary/find_str.h"
#include "dictionary/japa_merge.h"
#include "editing/word_editor.h"
#include "foundation/ui/window_helpers.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "ipc/dde_options.h"
#include "ipc/ui/qarn_dde.h"
#include "langproc/langproc.h"
#include "platform/ui/app_message.h"
#include "popup/ui/popup_services.h"
#include "program/ui/main_services.h"
#include "program/ui/main_window.h"
#include "program/ui/main_window_messages.h"
#include "qarn_version.h"
#include "wordlist/mqarn.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/ui/square_if.h"

namespace {

// The group open in the main window's active page (null without one).
MultiQarn* MainGroup() {
    TUIMain* ui = UIMain();
    TSquareIF* page = ui ? ui->GetSquareIF() : nullptr;
    if (page && page->IsOpen() && page->GetDic()) return page->GetDic();
    return GetActiveDicGroup();
}

// The cast is unchecked, so these handlers may only be run for a server that really is a QarnDDE.
QarnDDE* Q(DDEServer* s) { return static_cast<QarnDDE*>(s); }
bool IsPoke(const DdeTransaction* t) { return t->type == XTYP_POKE; }
bool IsRequest(const DdeTransaction* t) { return t->type == XTYP_REQUEST; }

// The poke's text, read with the state's ANSI flag; false without data.
bool PokeText(DDEServer* s, DdeTransaction* t, std::u16string* text) {
    // The lookup passes false and copes with null: a conversation without state has its text read
    // with the ANSI flag off. That lets items such as InputWord and CopyClipboard work without an
    // earlier Open.
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    return Q(s)->ReadText(t, st && st->ansi, text);
}

// Each text answer of the handlers below goes out through here, so the ANSI choice is made per
// transaction in one place.
uintptr_t Answer(DDEServer* s, DdeTransaction* t, const std::u16string& text) {
    return Q(s)->AnswerText(text, Q(s)->AnswerAnsiFor(t));
}

std::u16string Decimal(long long v) { return Utf8ToU16(std::to_string(v)); }

// Makes the key the way the group's language processor does, or takes the word as it is when the
// group has none. Find, Record, Delete and SetLevel all go through here, so an entry is looked up
// under the same key it was recorded under.
__tnstrW KeyOf(MultiQarn* g, const std::u16string& word) {
    TLangProc* lp = g->GetLangProc();
    return lp ? lp->MakeKey(word.c_str()) : __tnstrW(word.c_str());
}

// Formats the hit already held in the state and searches for nothing, so repeated requests through
// here do not move on to another entry.
uintptr_t AnswerHit(DDEServer* s, DdeTransaction* t, QarnDdeDicMan* st) {
    __tnstrW out;
    st->FormatHit(&out);
    return Answer(s, t, out.ToWideString());
}

// Takes the next hit of the state's search over its selection.
uintptr_t NextHit(DDEServer* s, DdeTransaction* t, QarnDdeDicMan* st) {
    // The group is used without a null check, so callers must have got the state from
    // FindConvWithGroup, as StartSearch and SearchAll do.
    MultiQarn* g = st->UsableGroup();
    __tnstrW word;
    st->hit.Clear();
    // Any result but 1 ends the listing with an empty string, not with 0. The client thus receives
    // a real answer and can stop its request loop on it.
    if (g->NextSearch(&word, &st->hit, st->Selection()) != 1) return Answer(s, t, u"");
    st->hit_word = word;
    return AnswerHit(s, t, st);
}

// --- Dictionary -------------------------------------------------------------

uintptr_t SetAnsi(DDEServer* s, DdeTransaction* t) {
    if (!IsPoke(t)) return 0;
    // Creates the state when there is none, so a client can poke SetAnsi before Open and have the
    // names in that Open read as ANSI.
    Q(s)->FindConv(t->conv, true)->ansi = true;
    return 1;
}

// Opens the group the text names into the state (see the item "Open").
bool OpenGroup(QarnDdeDicMan* st, const std::u16string& text) {
    // An empty text borrows the group of the main window. It must hold at least one dictionary, or
    // the Open fails.
    if (text.empty()) {
        MultiQarn* g = MainGroup();
        if (!g || g->Count() == 0) return false;
        st->SetGroup(g, QarnDdeDicMan::kMainGroup);
        return true;
    }
    if (text[0] == u'-') return false;
    if (text[0] == u'/') {
        SelGroupArray& groups = AppGroups();
        // The name is what follows the slash, so "/Travel" looks for a group called "Travel".
        const int n = groups.FindName(text.c_str() + 1);
        if (n < 0) return false;
        const int sel = groups.GetSel();
        // The selected group is already open in the main window, so the state shares that object
        // and no second copy of its dictionaries is opened.
        if (n == sel) {
            st->SetGroup(MainGroup(), QarnDdeDicMan::kSelectedGroup);
            return true;
        }
        if (!groups.GetSelName()) return false;
        DicGroup group;
        DicNames names;
        if (groups.Read(n, group, names, false) < 0) return false;
        auto* mq = new MQarn;
        // The loop stops at the first dictionary that fails, and the count then tells what
        // happened: with three names and a failure on the second, Count() is 1 and not 3.
        for (int i = 0; i < names.Count(); ++i)
            if (OpenDictionaryWithBackup(mq, *names.Item(i)) != 0) break;
        // A group opens completely or not at all, and one without names is refused. The object has
        // not been given to the state yet, so it must be closed and deleted here.
        if (mq->Count() != names.Count() || names.Count() == 0) {
            mq->CloseAll();
            delete mq;
            return false;
        }
        st->SetGroup(mq, QarnDdeDicMan::kOwnStoredGroup);
        return true;
    }
    // Any other text is a list of files divided by spaces: "a.dic b.dic" opens two dictionaries in
    // one new group. A name that contains a space would be taken as two.
    auto* w = new WinQarn;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == u' ') ++at;
        size_t end = text.find(u' ', at);
        if (end == std::u16string::npos) end = text.size();
        if (end > at) {
            const std::u16string file = text.substr(at, end - at);
            // One file that fails to open undoes the whole list. The files opened before it are
            // closed with the group, and the state's group is not replaced.
            if (w->Open(-1, file.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) {
                w->CloseAll();
                delete w;
                return false;
            }
        }
        at = end;
    }
    // From here on the state holds the new group, so this function must not delete it. The kind
    // passed along records how the group came about.
    st->SetGroup(w, QarnDdeDicMan::kOwnFiles);
    return true;
}

uintptr_t Open(DDEServer* s, DdeTransaction* t) {
    if (!IsPoke(t)) return 0;
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, true);
    std::u16string text;
    // A state is needed before the text can be read, because its ANSI flag decides how the bytes
    // are read.
    if (st && Q(s)->ReadText(t, st->ansi, &text) && OpenGroup(st, text)) return 1;
    // A failed Open removes the whole conversation state, including a group and settings from
    // before. The client has to start again with SetAnsi and Open.
    Q(s)->RemoveConv(t->conv);
    return 0;
}

uintptr_t Close(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    if (!IsPoke(t) || !st) return 0;
    // The group is closed while the state still exists. RemoveConv comes last because st must not
    // be used after it.
    st->CloseGroup();
    Q(s)->RemoveConv(t->conv);
    return 1;
}

// A poke searches and stores the hit, and a request then answers that hit as formatted text. The
// request needs only a state, while the poke needs one with a group.
uintptr_t Find(DDEServer* s, DdeTransaction* t) {
    if (IsRequest(t)) {
        QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
        return st ? AnswerHit(s, t, st) : 0;
    }
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text) || text.empty()) return 0;
    st->search_word = text.c_str();
    MultiQarn* g = st->UsableGroup();
    const __tnstrW key = KeyOf(g, text);
    __tnstrW found;
    st->hit.Clear();
    // SearchNearest may land on a neighbouring entry, so the key it found is compared with the key
    // asked for. A search for "cat" that lands on "catalog" answers 0.
    if (g->SearchNearest(key.c_str(), &found, &st->hit, DicSet::All()) <= 0) return 0;
    if (found.view() != key.view()) return 0;
    st->hit_word = found;
    return 1;
}

uintptr_t Config(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    int16_t v[kOptionLetters];
    // -1 marks a letter that the text does not set. Only the other values reach SetConfig, so
    // options the client leaves out keep their setting. The text is parsed completely first, and
    // one that is refused changes nothing.
    for (int16_t& x : v) x = -1;
    if (!ParseOptionString(text.c_str(), nullptr, v)) return 0;
    for (int i = 0; i < kOptionLetters; ++i)
        if (v[i] != -1) st->SetConfig(i, v[i]);
    return 1;
}

uintptr_t Format(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    st->TemplateText = text.c_str();
    return 1;
}

}  // namespace

// The "Select" grammar, for the item and its tests.
void ParseSelection(const std::u16string& text, int dictionaries, uint32_t* selection, int* target) {
    // The text is first cut into at most 20 tokens at spaces and tabs; anything after the
    // twentieth is ignored. Double quotes keep blanks inside one token and are dropped themselves.
    std::vector<std::u16string> tokens;
    size_t at = 0;
    while (at < text.size() && tokens.size() < 20) {
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
        if (at >= text.size()) break;
        size_t end;
        if (text[at] == u'"') {
            end = text.find(u'"', at + 1);
            // A quote that is never closed runs to the end of the text. The position may then pass
            // the end by one, which the loop conditions allow for.
            if (end == std::u16string::npos) end = text.size();
            if (end > at + 1) tokens.push_back(text.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        end = text.find_first_of(u" \t", at);
        if (end == std::u16string::npos) end = text.size();
        tokens.push_back(text.substr(at, end - at));
        at = end;
    }
    uint32_t sel = 0;
    int found = -1, current = -1;
    // Only tokens that begin with "-" count, and one token may hold several numbers. With two
    // dictionaries, "-3-2" sets bits 2 and 1, so the selection is 6. Number 3 is out of range as a
    // target, so the target becomes index 1, from the 2.
    for (const std::u16string& tok : tokens) {
        if (tok.empty() || tok[0] != u'-') continue;
        for (size_t i = 1; i < tok.size();) {
            if (tok[i] >= u'0' && tok[i] <= u'9') {
                long long n = 0;
                // The value is capped at 1000000 after each digit, so a long run of digits cannot
                // overflow.
                for (; i < tok.size() && tok[i] >= u'0' && tok[i] <= u'9'; ++i) n = std::min(n * 10 + (tok[i] - u'0'), 1000000LL);
                // Numbers count from 1, bits and indexes from 0. The mask has 32 bits, so the bit
                // wraps round: 33 sets the same bit as 1. The index used for the target does not
                // wrap.
                if (n >= 1 && n <= 100) {
                    sel |= 1u << ((n - 1) % 32);
                    current = static_cast<int>(n - 1);
                } else {
                    // 0 and numbers above 100 set no bit but still stand as a target index,
                    // unshifted. "-0" therefore makes the first dictionary the target and leaves
                    // the selection alone.
                    current = static_cast<int>(n);
                }
            } else {
                // The test looks at the token's first letter, not at the current one: "-a" selects
                // everything, while the "a" in "-x1a" does nothing.
                if (tok[1] == u'a' || tok[1] == u'A') {
                    sel = 0xFFFFFFFFu;
                    current = 0;
                }
                ++i;
            }
            // The first index that lies within the group wins, and later ones only add bits to the
            // selection.
            if (found < 0 && current >= 0 && current < dictionaries) found = current;
        }
    }
    *selection = sel;
    // Without a usable index the caller's target stays as it was. The selection, in contrast, is
    // replaced each time, with 0 when no token set a bit.
    if (found >= 0) *target = found;
}

namespace {

uintptr_t Select(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    // Without a group the dictionary count is 0, so no index is in range: the selection is stored
    // and the target stays.
    ParseSelection(text, st->Group() ? st->Group()->Count() : 0, &st->selection, &st->target);
    return 1;
}

// Shared body of Search and SearchJ. A poke sets up the search and answers no hit; each request
// after it fetches the next one through NextHit. The two masks adapt the state's search mode for
// this one search without changing the stored mode.
uintptr_t StartSearch(DDEServer* s, DdeTransaction* t, uint32_t mode_and, uint32_t mode_or, bool empty_ok,
                      bool use_text) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    if (!st) return 0;
    if (IsRequest(t)) return NextHit(s, t, st);
    std::u16string text;
    if (!IsPoke(t) || !PokeText(s, t, &text)) return 0;
    if (!use_text) text.clear();
    if (text.empty() && !empty_ok) return 0;
    st->search_word = text.c_str();
    const uint32_t mode = (st->search_mode_ & mode_and) | mode_or;
    st->UsableGroup()->InitSearch(text.c_str(), mode, nullptr);
    return 1;
}

uintptr_t Search(DDEServer* s, DdeTransaction* t) { return StartSearch(s, t, ~0u, 0, false, true); }

uintptr_t SearchAll(DDEServer* s, DdeTransaction* t) {
    // The poked text, when there is one, is what the search looks for.
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    if (!st) return 0;
    if (IsRequest(t)) return NextHit(s, t, st);
    std::u16string text;
    if (!IsPoke(t)) return 0;
    // A poke without data is not refused here, unlike in StartSearch. An empty text starts the
    // search in mode 4 instead of the state's own mode.
    PokeText(s, t, &text);
    st->search_word = text.c_str();
    st->UsableGroup()->InitSearch(text.c_str(), text.empty() ? 4 : st->search_mode_, nullptr);
    return 1;
}

// Clears bits 0x20, 0x02 and 0x01 of the stored mode and then sets 0x02, so 0x25 becomes 0x06. An
// empty text is accepted here, while Search refuses it.
uintptr_t SearchJ(DDEServer* s, DdeTransaction* t) { return StartSearch(s, t, ~0x23u, 0x2, true, true); }

uintptr_t ForwardSearch(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    if (!st) return 0;
    // The roles differ from Search: here the poke moves to the next hit, and the request only
    // answers the hit already stored.
    if (IsRequest(t)) return AnswerHit(s, t, st);
    std::u16string text;
    if (!IsPoke(t) || !PokeText(s, t, &text)) return 0;
    MultiQarn* g = st->UsableGroup();
    // A text starts a new incremental search. An empty poke skips this and goes on with the
    // running one, which is how a client steps forward.
    if (!text.empty()) {
        st->search_word = text.c_str();
        g->InitIncSearch(text.c_str());
    }
    __tnstrW word;
    st->hit.Clear();
    if (g->NextSearch(&word, &st->hit, st->Selection()) != 1) return 0;
    st->hit_word = word;
    return 1;
}

uintptr_t Record(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    // The first run of control characters divides word from translation: "cat", a tab and "neko"
    // give "cat" and "neko". CR LF counts as one divider, and control characters after that run
    // stay in the translation.
    size_t cut = 0;
    while (cut < text.size() && text[cut] >= 0x20) ++cut;
    const std::u16string word = text.substr(0, cut);
    while (cut < text.size() && text[cut] < 0x20) ++cut;
    std::u16string translation = text.substr(cut);
    // A text that is empty or begins with a control character has no word and is refused before
    // anything is recorded.
    if (word.empty()) return 0;
    Japa entry;
    // A word sent alone is recorded with "?" as its translation, so the entry is not left without
    // one.
    if (translation.empty()) {
        entry.translation = u"?";
    } else {
        // Separators are normalised before SetText takes the text, so the entry is built from the
        // normalised form.
        if (st->record_flags & 1) translation = NormaliseSeparators(translation.c_str(), 1);
        entry.SetText(translation.c_str(), (st->record_flags & 2) != 0);
    }
    MultiQarn* g = st->UsableGroup();
    // The entry goes to the single target dictionary that Select chose, not to all of the selected
    // ones.
    g->Record(KeyOf(g, word).c_str(), &entry, st->target);
    return 1;
}

// Both dialog items differ only in the choose argument. The conversation must have a state, though
// no group is needed.
uintptr_t RecordDialogOf(DDEServer* s, DdeTransaction* t, bool choose) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    EditWordDialog(nullptr, text.c_str(), -1, nullptr, choose, true);
    return 1;
}
uintptr_t RecordDialog(DDEServer* s, DdeTransaction* t) { return RecordDialogOf(s, t, false); }
uintptr_t RecordSelDialog(DDEServer* s, DdeTransaction* t) { return RecordDialogOf(s, t, true); }

uintptr_t DialogPoint(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    return IsPoke(t) && st && PokeText(s, t, &text) ? 1 : 0;
}

uintptr_t Delete(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    MultiQarn* g = st->UsableGroup();
    const __tnstrW key = KeyOf(g, text);
    const DicSet set = st->Selection();
    // The word is erased from every selected dictionary of the group. An answer of 1 means that
    // the selection was gone through, not that an entry existed.
    for (int i = 0; i < g->Count(); ++i)
        if (set.Has(i)) g->Erase(key.c_str(), i);
    return 1;
}

uintptr_t Zen2Han(DDEServer* s, DdeTransaction* t) {
    std::u16string text;
    return IsPoke(t) && PokeText(s, t, &text) ? 1 : 0;
}

// Common body of the five Get items, which read the last stored hit and never search. The field
// numbers are those passed by the wrappers below and must change together with them.
uintptr_t HitField(DDEServer* s, DdeTransaction* t, int field) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    if (!IsRequest(t) || !st) return 0;
    switch (field) {
        case 0: return Answer(s, t, GetDisplayWord(st->hit_word.c_str()));
        case 1: return Answer(s, t, st->hit.translation.ToWideString());
        case 2: return Answer(s, t, st->hit.example.ToWideString());
        case 3: {
            const uint8_t a = st->GetAttr();
            // The answer is two digits, first for bit 0x20 and then for 0x40: 0x20 alone gives
            // "10", both bits give "11".
            return Answer(s, t, std::u16string{(a & 0x20) ? u'1' : u'0', (a & 0x40) ? u'1' : u'0'});
        }
        // The level is the low four bits of the attribute, so 0x25 answers "5".
        default: return Answer(s, t, Decimal(st->hit.attribute & 0x0F));
    }
}
uintptr_t GetWord(DDEServer* s, DdeTransaction* t) { return HitField(s, t, 0); }
uintptr_t GetJapa(DDEServer* s, DdeTransaction* t) { return HitField(s, t, 1); }
uintptr_t GetExp(DDEServer* s, DdeTransaction* t) { return HitField(s, t, 2); }
uintptr_t GetAttr(DDEServer* s, DdeTransaction* t) { return HitField(s, t, 3); }
uintptr_t GetLevel(DDEServer* s, DdeTransaction* t) { return HitField(s, t, 4); }

uintptr_t SetAttr(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text) || text.size() < 2) return 0;
    static constexpr std::u16string_view kActions = u"01^*";
    // The first two characters are turned into their positions in "01^*", and SetAttr of the state
    // receives those numbers. "1*report" gives 1 and 3 for the word "report".
    const size_t mark = kActions.find(text[0]), flag = kActions.find(text[1]);
    if (mark == std::u16string_view::npos || flag == std::u16string_view::npos) return 0;
    // Two characters without a word apply to the word of the last hit. If there is no such word
    // either, nothing changes and the answer is still 1.
    const std::u16string word = text.size() == 2 ? std::u16string(st->hit_word.view()) : text.substr(2);
    if (!word.empty()) {
        if (!st->UsableGroup()) return 0;
        st->SetAttr(word, static_cast<int>(mark), static_cast<int>(flag));
    }
    return 1;
}

uintptr_t SetLevel(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    size_t i = 0;
    int level = 0;
    while (i < text.size() && i < 2 && text[i] >= u'0' && text[i] <= u'9') level = level * 10 + (text[i++] - u'0');
    if (i == 0 || level >= 16) return 0;
    while (i < text.size() && text[i] == u' ') ++i;
    // As in SetAttr, the word of the last hit stands in when the text ends after the level.
    const std::u16string word = i < text.size() ? text.substr(i) : std::u16string(st->hit_word.view());
    if (!word.empty()) {
        MultiQarn* g = st->UsableGroup();
        if (!g) return 0;
        const __tnstrW key = KeyOf(g, word);
        // The two masks divide the low four bits between them: level 5 passes 0x05 and 0x0A. Bits
        // 0x20 and 0x40, which GetAttr reports, are in neither mask.
        g->ChangeAttrBits(key.c_str(), static_cast<uint8_t>(level), static_cast<uint8_t>(0x0F & ~level), st->Selection());
    }
    return 1;
}

// Common body of the three popup items. A poke starts a popup search, either at once or through a
// message to the main window, and a request collects a result with PopResult.
uintptr_t PopupItem(DDEServer* s, DdeTransaction* t, int kind) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    if (!st) return 0;
    if (IsRequest(t)) {
        std::u16string text;
        st->PopResult(&text);
        return Answer(s, t, text);
    }
    std::u16string text;
    if (!IsPoke(t) || !PokeText(s, t, &text)) return 0;
    if (st->direct_popup) {
        // The shared pointer keeps the state alive until the end of the block, even if the
        // conversation is removed while the popup search runs. That is why the code below uses
        // hold and not st.
        std::shared_ptr<QarnDdeDicMan> hold = st->shared_from_this();
        if (kind == 0) hold->PopupSearch(text, 0);
        else if (kind == 1) hold->PopupSearch2(text, 0);
        else hold->PopupSearch3(text, 0);
        // The URL counts for one popup only and must not carry over to the next, so it is cleared
        // after the search has run.
        hold->source_url_.clear();
        return 1;
    }
    // The request is filled in completely before the message is posted, because the message
    // carries only the kind: 256, 257 or 258 for the three items.
    PopupRequest& request = PendingPopupRequest();
    request.text = text;
    request.x = st->popup_point[0];
    request.y = st->popup_point[1];
    request.flags = st->popup_flags;
    if (TUIMain* ui = UIMain()) PostAppMessage(ui->GetHandle(), kMsgPopupRequest, 256 + kind, 0);
    st->source_url_.clear();
    return 1;
}
uintptr_t PopupSearch(DDEServer* s, DdeTransaction* t) { return PopupItem(s, t, 0); }
uintptr_t PopupSearch2(DDEServer* s, DdeTransaction* t) { return PopupItem(s, t, 1); }
uintptr_t PopupSearch3(DDEServer* s, DdeTransaction* t) { return PopupItem(s, t, 2); }

uintptr_t PopupSearchPoint(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    st->SetPopupPoint(text);
    return 1;
}

uintptr_t PopupSearchConfig(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    // Unlike most pokes, this one passes on the verdict of the state, so a client can tell that
    // its settings were refused.
    return st->ApplyPopupConfig(text) ? 1 : 0;
}

uintptr_t PopupSearchDialog(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    st->PopupSearchDialog();
    return 1;
}

uintptr_t SetUrl(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    st->SetSourceUrl(text);
    return 1;
}

// A poke stores the text, and each request runs the check and answers a position.
uintptr_t SpellCheck(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    if (!st) return 0;
    if (IsRequest(t)) {
        const int at = st->SpellCheck();
        // A negative result becomes an empty string, since "0" is a valid position, the very start
        // of the text.
        return Answer(s, t, at < 0 ? std::u16string() : Decimal(at));
    }
    std::u16string text;
    if (!IsPoke(t) || !PokeText(s, t, &text)) return 0;
    st->SetSpellText(text);
    return 1;
}

// Only reads the length stored in the state. It runs no check and needs no group, unlike
// SpellCheck.
uintptr_t SpellCheckLength(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConv(t->conv, false);
    return IsRequest(t) && st ? Answer(s, t, Decimal(st->spell_length)) : 0;
}

uintptr_t FastMode(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    std::u16string text;
    if (!IsPoke(t) || !st || !PokeText(s, t, &text)) return 0;
    // Only a text that begins with "1" turns the mode on. Everything else, an empty text included,
    // turns it off.
    st->UsableGroup()->SetFastMode(!text.empty() && text[0] == u'1');
    return 1;
}

uintptr_t GetErrorCode(DDEServer* s, DdeTransaction* t) {
    QarnDdeDicMan* st = Q(s)->FindConvWithGroup(t->conv);
    return IsRequest(t) && st ? Answer(s, t, Decimal(st->UsableGroup()->GetError())) : 0;
}

// --- Simulate ------------------------------------------------------------------

uintptr_t InputWordOf(DDEServer* s, DdeTransaction* t, bool with_position) {
    std::u16string text;
    if (!IsPoke(t) || !PokeText(s, t, &text)) return 0;
    MultiQarn* g = MainGroup();
    TUIMain* ui = UIMain();
    if (!g || g->Count() == 0 || !ui) return 0;
    return ui->Form()->SimulateInputWord(std::move(text), with_position ? -1 : 0, with_position) ? 1 : 0;
}
uintptr_t InputWord(DDEServer* s, DdeTransaction* t) { return InputWordOf(s, t, false); }
uintptr_t InputWord3(DDEServer* s, DdeTransaction* t) { return InputWordOf(s, t, true); }

uintptr_t Enter(DDEServer* s, DdeTransaction* t) {
    if (!IsPoke(t)) return 0;
    MultiQarn* g = MainGroup();
    TUIMain* ui = UIMain();
    // The command is posted, not run here, so the transaction can finish first. The answer is 1
    // even when the main window is not ready and nothing is posted.
    if (g && g->Count() > 0 && ui && ui->IsEnabled()) PostAppMessage(ui->GetHandle(), kMsgOpenCommand, 0, 0);
    return 1;
}

uintptr_t SimulateOpen(DDEServer* s, DdeTransaction* t) {
    TUIMain* ui = UIMain();
    std::u16string text;
    if (!IsPoke(t) || !ui || !ui->IsEnabled() || !PokeText(s, t, &text)) return 0;
    // An unknown group name selects nothing but is still answered with 1. The QARN topic's
    // OpenGroup answers 0 for it.
    if (AppGroups().FindName(text.c_str()) >= 0) ui->SelectGroupByName(text.c_str());
    return 1;
}

// --- Accessory, QARN -----------------------------------------------------------

uintptr_t CopyClipboard(DDEServer* s, DdeTransaction* t) {
    std::u16string text;
    if (!IsPoke(t) || !PokeText(s, t, &text)) return 0;
    CopyTextToClipboard(nullptr, text.c_str(), static_cast<int>(text.size()));
    return 1;
}

uintptr_t GetVersion(DDEServer* s, DdeTransaction* t) {
    if (!IsRequest(t)) return 0;
    // Three ints of at most 11 characters, two dots and the terminator need 36 bytes, so nothing
    // is cut off.
    char v[48];
    std::snprintf(v, sizeof v, "%d.%d.%d", QARN_VERSION_MAJOR, QARN_VERSION_MINOR, QARN_VERSION_PATCH);
    return Answer(s, t, Utf8ToU16(v));
}

uintptr_t GetMainWindow(DDEServer* s, DdeTransaction* t) {
    TUIMain* ui = UIMain();
    if (!IsRequest(t) || !ui) return 0;
    // The window handle travels as decimal text, and the client has to turn it back into a number.
    return Answer(s, t, Decimal(static_cast<long long>(ui->Form()->Handle())));
}

uintptr_t OpenGroupItem(DDEServer* s, DdeTransaction* t) {
    SelGroupArray& groups = AppGroups();
    if (IsRequest(t)) {
        const char16_t* name = groups.GetSelName();
        return name ? Answer(s, t, name) : 0;
    }
    std::u16string text;
    if (!IsPoke(t) || !PokeText(s, t, &text)) return 0;
    const int n = groups.FindName(text.c_str());
    if (n < 0) return 0;
    TUIMain* ui = UIMain();
    // A group that is already selected is left alone and counts as success, so the poke can be
    // repeated without reopening anything.
    if (n != groups.GetSel() && ui) ui->SelectGroup(n);
    return 1;
}

DdeItemRow g_system[] = {{u"Topics", 0, &DDEServer::SysTopics},
                         {u"SysItems", 0, &DDEServer::SysItems},
                         {u"ReturnMessage", 0, &DDEServer::SysReturnMessage},
                         {u"Status", 0, &DDEServer::SysStatus},
                         {u"Formats", 0, &DDEServer::SysFormats},
                         {u"Help", 0, &DDEServer::SysHelp},
                         {nullptr, 0, nullptr}};

// A row with a null name ends each table, so new items go above it. The same name may stand in
// several topics: "Open" here opens a group for the conversation, while in Simulate it switches
// the main window.
DdeItemRow g_dictionary[] = {{u"TopicItemList", 0, &DDEServer::SysItems},
                             {u"SetAnsi", 0, &SetAnsi},
                             {u"Open", 0, &Open},
                             {u"Close", 0, &Close},
                             {u"Find", 0, &Find},
                             {u"Config", 0, &Config},
                             {u"Format", 0, &Format},
                             {u"Select", 0, &Select},
                             {u"Search", 0, &Search},
                             {u"SearchAll", 0, &SearchAll},
                             {u"SearchJ", 0, &SearchJ},
                             {u"ForwardSearch", 0, &ForwardSearch},
                             {u"Record", 0, &Record},
                             {u"RecordDialog", 0, &RecordDialog},
                             {u"RecordSelDialog", 0, &RecordSelDialog},
                             {u"DialogPoint", 0, &DialogPoint},
                             {u"Delete", 0, &Delete},
                             {u"Zen2Han", 0, &Zen2Han},
                             {u"GetWord", 0, &GetWord},
                             {u"GetJapa", 0, &GetJapa},
                             {u"GetExp", 0, &GetExp},
                             {u"GetAttr", 0, &GetAttr},
                             {u"SetAttr", 0, &SetAttr},
                             {u"GetLevel", 0, &GetLevel},
                             {u"SetLevel", 0, &SetLevel},
                             {u"PopupSearch", 0, &PopupSearch},
                             {u"PopupSearchPoint", 0, &PopupSearchPoint},
                             {u"PopupSearch2", 0, &PopupSearch2},
                             {u"PopupSearch3", 0, &PopupSearch3},
                             {u"PopupSearchConfig", 0, &PopupSearchConfig},
                             {u"PopupSearchDialog", 0, &PopupSearchDialog},
                             {u"SetUrl", 0, &SetUrl},
                             {u"SpellCheck", 0, &SpellCheck},
                             {u"SpellCheckLength", 0, &SpellCheckLength},
                             {u"FastMode", 0, &FastMode},
                             {u"GetErrorCode", 0, &GetErrorCode},
                             {nullptr, 0, nullptr}};

DdeItemRow g_simulate[] = {{u"TopicItemList", 0, &DDEServer::SysItems},
                           {u"SetAnsi", 0, &SetAnsi},
                           {u"InputWord", 0, &InputWord},
                           {u"InputWord3", 0, &InputWord3},
                           {u"Enter", 0, &Enter},
                           {u"Open", 0, &SimulateOpen},
                           {nullptr, 0, nullptr}};

DdeItemRow g_accessory[] = {{u"TopicItemList", 0, &DDEServer::SysItems},
                            {u"CopyClipboard", 0, &CopyClipboard},
                            {nullptr, 0, nullptr}};

DdeItemRow g_qarn[] = {{u"TopicItemList", 0, &DDEServer::SysItems},
                       {u"SetAnsi", 0, &SetAnsi},
                       {u"GetVersion", 0, &GetVersion},
                       {u"GetMainWindow", 0, &GetMainWindow},
                       {u"OpenGroup", 0, &OpenGroupItem},
                       {nullptr, 0, nullptr}};

}  // namespace

// Defined outside the unnamed namespace because code beyond this source file has to reach it. The
// item tables can stay private, since they are reached through the pointers here.
DdeTopicRow g_qarn_dde_topics[] = {{u"System", 0, g_system},         {u"Dictionary", 0, g_dictionary},
                                   {u"Simulate", 0, g_simulate},     {u"Accessory", 0, g_accessory},
                                   {u"QARN", 0, g_qarn},             {nullptr, 0, nullptr}};
