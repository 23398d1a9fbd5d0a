/*
 * Keeps the highlight marks of a dictionary in a text file of its own and puts them into entries
 * as tags. The file is found or created from the dictionary's name and identifier, then opened
 * through the dictionary engine as a mirrored text. The marks of a word are stored as one list in
 * the translation field of its record: changes parse the list, edit it and store it again, while
 * Apply passes its items to two TagBuilders, one for the translation and one for the example. The
 * destructor writes the marks back before it lets the mirror go.
 */
#include "render/hl_dic.h"

#include <cerrno>

#include "dictionary/dic_lang_proc.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "foundation/file_io.h"
#include "foundation/logs.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"
#include "settings/qn_profile.h"

namespace {

// CreateHLFile writes this prefix before the identifier and NamedIdentifier looks for it, so a
// change here makes existing files read as having no identifier.
constexpr std::u16string_view kIdLinePrefix = u"! ! /// ";
constexpr std::u16string_view kFontBgColor = u"font bgcolor=\"#";  // 15 characters
// Ends in '#' like the prefix it replaces, so the colour digits and the closing quote after it
// carry over unchanged.
constexpr std::u16string_view kSpanBgColor = u"span style=\"background-color: #";

// Cuts after the last slash, backslash or colon: "D:\dic\a.dic" gives "a.dic". The answer points
// into the caller's string; null gives an empty name.
std::u16string_view BareFileName(const char16_t* path) {
    std::u16string_view p(path ? path : u"");
    size_t cut = p.find_last_of(u"\\/:");
    return cut == std::u16string_view::npos ? p : p.substr(cut + 1);
}

// With working path "/w", name "a.dic" and identifier "1f" the answer is "/w/a.dic.1f.hl"; without
// an identifier it is "/w/a.dic.hl".
std::u16string HLPath(const char16_t* dic_name, std::u16string_view id_text) {
    std::u16string path(AppProfile().GetWorkingPath(false).view());
    if (!path.empty() && path.back() != u'/') path += u'/';
    path += BareFileName(dic_name);
    if (!id_text.empty()) {
        path += u'.';
        path += id_text;
    }
    return path + u".hl";
}

// The identifier the file's identifier line names; empty when it has none.
std::u16string NamedIdentifier(const std::u16string& path) {
    TIFile file;
    // A file that cannot be opened counts as naming no identifier, so ResolveHLPath accepts it for
    // the dictionary.
    if (file.Open(path.c_str()) != 0) return {};
    std::u16string line, id;
    while (file.ReadLine(line) >= 0) {
        // The comparison is clipped to the line's length, so a shorter line simply fails to match.
        if (line.compare(0, kIdLinePrefix.size(), kIdLinePrefix) != 0) continue;
        id = line.substr(kIdLinePrefix.size());
        while (!id.empty() && (id.back() == u' ' || id.back() == u'\t')) id.pop_back();
        break;
    }
    file.Close();
    return id;
}

// Ignores case for the letters A to F alone, as in hexadecimal digits; other characters must match
// exactly.
bool SameIdentifier(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'F') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'F') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The file of the dictionary: its own "<name>.<id>.hl" when that exists;
// else "<name>.hl" unless that names another dictionary.
std::u16string ResolveHLPath(const char16_t* dic_name, const char16_t* id_text, bool* exists) {
    std::u16string_view id(id_text ? id_text : u"");
    std::u16string bare = HLPath(dic_name, {});
    if (!id.empty()) {
        std::u16string own = HLPath(dic_name, id);
        if (FileExists(own.c_str())) {
            *exists = true;
            return own;
        }
        if (FileExists(bare.c_str())) {
            std::u16string named = NamedIdentifier(bare);
            // A shared file without an identifier is accepted. One that names another dictionary
            // is left alone, and the answer is the dictionary's own path with `exists` false,
            // which CreateHLDic then creates.
            if (!named.empty() && !SameIdentifier(named, id)) {
                *exists = false;
                return own;
            }
        }
    }
    *exists = FileExists(bare.c_str());
    return bare;
}

bool CreateHLFile(const std::u16string& path, const char16_t* id_text) {
    TOFile file;
    if (file.Create(path.c_str()) < 0) {
        DebugLogPrintf("CreateHLDic tof.create error: %d", errno);
        return false;
    }
    QnProfile& profile = AppProfile();
    // The code page is set before anything is written, so that the whole file is in one encoding.
    file.SetCodePage(static_cast<unsigned>(profile.GetTextFileCode()));
    if (profile.GetTextFileBOM()) file.WriteBOM();
    std::u16string line(kIdLinePrefix);
    line += id_text ? id_text : u"";
    bool ok = file.WriteLine(line.c_str()) >= 0;
    // A failure while closing counts like a failed write. The file is then removed, since
    // ResolveHLPath goes by existence and would take the remains for a usable file.
    if (file.Close() < 0) ok = false;
    if (!ok) {
        DebugLogPrintf("CreateHLDic tof.create error: %d", errno);
        Fio().Remove(U16ToUtf8(path.c_str()));
    }
    return ok;
}

// Tests the displayed form of the key, so that marks are kept off empty words and the reserved
// key. GetHeadTail calls Find directly and does not pass this test.
bool IsReserved(const char16_t* key) {
    std::u16string_view k(GetDisplayWord(key ? key : u""));
    return k.empty() || k == HLDic::kReservedKey;
}

// Answers null when there is no highlight file, without making one; CreateForEngine makes it.
HighlightDic* LoadForEngine(const char16_t* dic_name, const char16_t* id_text) {
    __tnstrW path;
    if (!FindHLDicFile(dic_name, id_text, path)) return nullptr;
    auto* hl = new HLDic;
    if (hl->Load(path.c_str())) return hl;
    delete hl;
    return nullptr;
}

HighlightDic* CreateForEngine(const char16_t* dic_name, const char16_t* id_text) {
    return CreateHLDic(dic_name, id_text);
}

}  // namespace

// --- files -------------------------------------------------------------------

bool FindHLDicFile(const char16_t* dic_name, const char16_t* id_text, __tnstrW& out) {
    // `out` is left as it was when no file exists.
    bool exists = false;
    std::u16string path = ResolveHLPath(dic_name, id_text, &exists);
    if (exists) out = __tnstrW(std::u16string_view(path));
    return exists;
}

HLDic* CreateHLDic(const char16_t* dic_name, const char16_t* id_text) {
    bool exists = false;
    std::u16string path = ResolveHLPath(dic_name, id_text, &exists);
    // An existing file is loaded as it is; only a missing one is written.
    if (!exists && !CreateHLFile(path, id_text)) return nullptr;
    auto* hl = new HLDic;
    if (hl->Load(path.c_str())) return hl;
    delete hl;
    return nullptr;
}

void InstallHLDicMaker() {
    HighlightDicMaker maker;
    maker.load = &LoadForEngine;
    maker.create = &CreateForEngine;
    SetHighlightDicMaker(maker);
}

// --- the dictionary ----------------------------------------------------------

HLDic::~HLDic() {
    if (!dic_) return;
    // The marks go back into the highlight file first; a mirror that could
    // not write them keeps them, so it is not deleted then.
    bool saved = dic_->SaveMirrorIfDirty();
    // The name is copied now because the dictionary may be gone after Release.
    __tnstrW native(dic_->GetFileName());
    dic_->Close();
    // Counted after our own Close and before our Release: one reference and no opening left means
    // that nobody else uses this mirror. Otherwise its file must stay.
    bool last = dic_->ref_count() == 1 && dic_->open_count() == 0;
    dic_->Release();
    dic_ = nullptr;
    if (last && saved && !native.IsEmpty()) Fio().Remove(native.ToUtf8());
}

bool HLDic::Load(const char16_t* path) {
    // A second call answers true and ignores its path; an object stays with the file it first
    // loaded.
    if (dic_) return true;
    int error = 0;
    dic_ = CreateQarn(path, nullptr, nullptr, nullptr, kQarnMirrorText, nullptr, &error, 0, -1);
    if (!dic_) DebugLogPrintf("HLDic load %s: error %d", U16ToUtf8(path ? path : u"").c_str(), error);
    return dic_ != nullptr;
}

// Keys arrive in the owning dictionary's key form; the highlight file
// keeps headwords, keyed by its own processor as the engine loads it.
__tnstrW HLDic::KeyOf(const char16_t* key) const {
    // Without a language processor, or with an empty displayed word, the displayed form itself is
    // the key.
    const char16_t* shown = GetDisplayWord(key ? key : u"");
    DicLangProc* proc = dic_ ? dic_->lang_proc() : nullptr;
    return proc && *shown ? proc->MakeKey(shown) : __tnstrW(shown);
}

bool HLDic::Find(const char16_t* word, Japa& out) {
    if (!dic_ || !word || !*word) return false;
    const __tnstrW text = KeyOf(word);
    kstr k(text.c_str(), dic_->code_context());
    return k.GetKey() && dic_->FindKey(k.GetKey(), &out) == 1;
}

// `how` 0 records a new entry, 1 updates an existing one, and any other value erases, with `entry`
// unused. Callers take 0 as success; -1 means that no key could be made. The dictionary must be
// loaded: AddMark checks this, and RemoveMarks gets here only after a successful Find.
int HLDic::Store(const char16_t* key, Japa* entry, int how) {
    const __tnstrW text = KeyOf(key);
    kstr k(text.c_str(), dic_->code_context());
    if (!k.GetKey()) return -1;
    switch (how) {
    case 0: return dic_->RecordKey(k.GetKey(), entry, true);
    case 1: return dic_->UpdateKey(k.GetKey(), entry, true);
    default: return dic_->EraseKey(k.GetKey());
    }
}

bool HLDic::GetHeadTail(int which, Japa& out) {
    if (which == 0) return Find(kHeadKey, out);
    if (which == 1) return Find(kTailKey, out);
    return false;
}

// Items are separated by tabs and have the form kind|position|tag|word: "j|12|b|cat" is a
// translation mark at 12 with tag "b" on "cat". Items with fewer than three bars or an unknown
// first letter are skipped.
std::vector<HLDic::ItemInfo> HLDic::ParseItems(std::u16string_view list) {
    std::vector<ItemInfo> items;
    size_t start = 0;
    // Equality lets an empty last piece through once; it is skipped below, and `start` then passes
    // the size and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(u'\t', start);
        if (end == std::u16string_view::npos) end = list.size();
        std::u16string_view item = list.substr(start, end - start);
        start = end + 1;
        size_t a = item.find(u'|');
        // A missing bar carries on as npos into `b` and `c`, so the one test of `c` finds it.
        size_t b = a == std::u16string_view::npos ? a : item.find(u'|', a + 1);
        size_t c = b == std::u16string_view::npos ? b : item.find(u'|', b + 1);
        if (c == std::u16string_view::npos || item.empty()) continue;
        ItemInfo info;
        info.kind = item[0] == u'j' ? kTranslation : item[0] == u'x' ? kExample : 0;
        if (!info.kind) continue;
        long long pos = 0;
        // Reading stops at the first character that is no digit; a position without digits is 0.
        for (size_t i = a + 1; i < b && item[i] >= u'0' && item[i] <= u'9' && pos < 0x7FFFFFFF; ++i)
            pos = pos * 10 + (item[i] - u'0');
        info.pos = static_cast<int>(pos);
        info.tag = item.substr(b + 1, c - b - 1);
        // The word is all that follows the third bar, so it may hold bars itself, while a tag may
        // not.
        info.word = item.substr(c + 1);
        items.push_back(std::move(info));
    }
    return items;
}

// The reverse of ParseItems. A list reads back unchanged only if no tag holds a bar or tab and no
// word holds a tab.
std::u16string HLDic::JoinItems(const std::vector<ItemInfo>& items) {
    std::u16string out;
    for (const ItemInfo& item : items) {
        if (!out.empty()) out += u'\t';
        out += item.kind == kExample ? u'x' : u'j';
        out += u'|';
        for (char c : std::to_string(item.pos)) out += static_cast<char16_t>(c);
        out += u'|';
        out += item.tag;
        out += u'|';
        out += item.word;
    }
    return out;
}

// Keeps the list ordered by kind, then position, with the new mark replacing those of the same
// kind and position. Overlapping and TagBuilder::Insert depend on that order.
bool HLDic::AddMark(const char16_t* key, int kind, int pos, const char16_t* tag, const char16_t* word) {
    if (!dic_ || IsReserved(key) || (kind != kTranslation && kind != kExample) || pos < 0) return false;
    ItemInfo added{kind, pos, tag ? tag : u"", word ? word : u""};
    Japa entry;
    if (!Find(key, entry)) {
        Japa fresh;
        fresh.translation = __tnstrW(std::u16string_view(JoinItems({added})));
        return Store(key, &fresh, 0) == 0;
    }
    std::vector<ItemInfo> items = ParseItems(entry.translation.view());
    std::vector<ItemInfo> merged;
    bool placed = false;
    for (ItemInfo& item : items) {
        // With marks of one kind at 5 and 12, a new one at 12 goes in before the old 12, which is
        // then dropped; a new one at 8 goes between them.
        bool after = item.kind > kind || (item.kind == kind && item.pos >= pos);
        if (!placed && after) {
            merged.push_back(added);
            placed = true;
        }
        if (item.kind == kind && item.pos == pos) continue;  // replaced
        merged.push_back(std::move(item));
    }
    if (!placed) merged.push_back(added);
    entry.translation = __tnstrW(std::u16string_view(JoinItems(merged)));
    return Store(key, &entry, 1) == 0;
}

// Collects the indexes of the marks of `kind` that the range meets, in ascending order. True means
// only that the word has an entry; `hits` may still be empty, so callers test both.
bool HLDic::Overlapping(const char16_t* key, int kind, int pos, int length, std::vector<ItemInfo>& items,
                        std::vector<size_t>& hits) {
    Japa entry;
    if (IsReserved(key) || !Find(key, entry)) return false;
    items = ParseItems(entry.translation.view());
    hits.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemInfo& item = items[i];
        if (item.kind < kind) continue;
        // The list is ordered by kind, so no later item can match.
        if (item.kind > kind) break;
        const long long end = static_cast<long long>(item.pos) + static_cast<long long>(item.word.size());
        // A mark at 10 on a four-character word ends at 14: with length 0 it is hit from 10 to 13,
        // and a range from 6 with length 4 reaches it too. The sums are made in 64 bits so that
        // large positions do not overflow.
        if (item.pos <= static_cast<long long>(pos) + length && pos < end) hits.push_back(i);
    }
    return true;
}

bool HLDic::RemoveMarks(const char16_t* key, int kind, int pos, int length) {
    std::vector<ItemInfo> items;
    std::vector<size_t> hits;
    if (!Overlapping(key, kind, pos, length, items, hits) || hits.empty()) return false;
    std::vector<ItemInfo> kept;
    // Both lists ascend, so one walk with `h` at the next hit separates the marks to drop from
    // those to keep.
    for (size_t i = 0, h = 0; i < items.size(); ++i) {
        if (h < hits.size() && hits[h] == i) {
            ++h;
            continue;
        }
        kept.push_back(std::move(items[i]));
    }
    // The entry goes with its last mark, because IsHighlighted answers by the entry's existence
    // and not by its list.
    if (kept.empty()) return Store(key, nullptr, 2) == 0;
    Japa entry;
    // Read again because Overlapping hands back just the parsed items; the entry's other fields
    // are thus stored as they were.
    Find(key, entry);
    entry.translation = __tnstrW(std::u16string_view(JoinItems(kept)));
    return Store(key, &entry, 1) == 0;
}

bool HLDic::IsMarked(const char16_t* key, int kind, int pos, int length) {
    std::vector<ItemInfo> items;
    std::vector<size_t> hits;
    return Overlapping(key, kind, pos, length, items, hits) && !hits.empty();
}

bool HLDic::FindMark(const char16_t* key, int kind, int pos, int length, __tnstrW* tag, __tnstrW* word) {
    std::vector<ItemInfo> items;
    std::vector<size_t> hits;
    if (!Overlapping(key, kind, pos, length, items, hits) || hits.empty()) return false;
    // The first hit is the one with the lowest position. Either output may be null, and both stay
    // untouched when nothing is hit.
    if (tag) *tag = __tnstrW(std::u16string_view(items[hits[0]].tag));
    if (word) *word = __tnstrW(std::u16string_view(items[hits[0]].word));
    return true;
}

void HLDic::Apply(Japa& entry, const char16_t* list) {
    // Copies are decorated, so the builders' source does not change when Finish writes into the
    // entry.
    std::u16string translation(entry.translation.view()), example(entry.example.view());
    TagBuilder in_translation(translation, span_mode_), in_example(example, span_mode_);
    for (const ItemInfo& item : ParseItems(list ? list : u"")) {
        TagBuilder& builder = item.kind == kTranslation ? in_translation : in_example;
        builder.Insert(item.pos, item.tag, item.word);
    }
    in_translation.Finish(entry.translation);
    in_example.Finish(entry.example);
}

bool HLDic::IsHighlighted(const char16_t* word) {
    Japa entry;
    return !IsReserved(word) && Find(word, entry);
}

void HLDic::Apply(const char16_t* word, Japa& entry) {
    Japa marks;
    if (IsReserved(word) || !Find(word, marks)) return;
    Apply(entry, marks.translation.c_str());
}

// Null means that there is no such entry, which differs from an empty text. The pointer leads into
// `cache` and holds until the next successful call for the same text; head and tail have separate
// caches, so both can be held at once.
const char16_t* HLDic::HeadTailText(int which, std::u16string& cache) {
    Japa entry;
    if (!GetHeadTail(which, entry)) return nullptr;
    cache = entry.translation.view();
    return cache.c_str();
}

const char16_t* HLDic::HeadText() { return HeadTailText(0, head_); }
const char16_t* HLDic::TailText() { return HeadTailText(1, tail_); }

// --- tags --------------------------------------------------------------------

void TagBuilder::Insert(int pos, std::u16string_view tag, std::u16string_view word) {
    if (word.empty() || pos < 0) return;
    size_t at = static_cast<size_t>(pos);
    // The size is tested first because compare throws when the position lies past the end.
    if (at > src_.size() || src_.compare(at, word.size(), word) != 0) {
        // The text changed since the mark was made: the nearest occurrence,
        // the later one on a tie.
        size_t before = at == 0 ? std::u16string_view::npos : src_.rfind(word, std::min(at, src_.size()) - 1);
        size_t after = at > src_.size() ? std::u16string_view::npos : src_.find(word, at);
        // The word no longer occurs in the text, so this mark is passed over.
        if (before == std::u16string_view::npos && after == std::u16string_view::npos) return;
        // For a mark at 10 with occurrences at 7 and 13 both distances are 3, and 13 is taken.
        if (before == std::u16string_view::npos) at = after;
        else if (after == std::u16string_view::npos) at = before;
        else at = (at - before) < (after - at) ? before : after;
    }
    // `copied_` is the source index up to which the output is complete. It only grows, so marks
    // must come in ascending order or they are dropped here.
    if (at < copied_) return;  // overlaps a word already decorated
    out_.append(src_.substr(copied_, at - copied_));
    std::u16string tags(tag);
    if (span_mode_ && std::u16string_view(tags).substr(0, kFontBgColor.size()) == kFontBgColor)
        tags = std::u16string(kSpanBgColor) + tags.substr(kFontBgColor.size());
    std::vector<std::u16string_view> parts;
    // `rest` and the parts are views into `tags`, which must not change from here on.
    std::u16string_view rest(tags);
    for (;;) {
        // One mark can carry several tags joined by '&': "b&i" opens b and then i.
        size_t amp = rest.find(u'&');
        parts.push_back(rest.substr(0, amp));
        if (amp == std::u16string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    for (std::u16string_view part : parts) {
        out_ += u'<';
        out_ += part;
        out_ += u'>';
    }
    out_ += word;
    copied_ = at + word.size();
    for (std::u16string_view part : parts) {
        out_ += u"</";
        // The closing tag takes the name alone, up to the first blank; a tag without attributes is
        // used whole.
        out_ += part.substr(0, part.find(u' '));
        out_ += u'>';
    }
}

void TagBuilder::Finish(__tnstrW& target) {
    // Nothing was inserted, so the target keeps its text untouched.
    if (copied_ == 0 && out_.empty()) return;
    out_.append(src_.substr(copied_));
    target = __tnstrW(std::u16string_view(out_));
}
