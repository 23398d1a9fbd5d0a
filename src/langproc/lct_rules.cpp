/*
 * Sorts the lines of a rule file into the lists that the class offers. Load and ReadLines pass
 * each line to ReadLine, which hands '#' and ';' lines to Header and stores the others by the
 * current section. section_, level_ and level_dropped_ carry over from line to line, so lines must
 * come in file order. CloseLevel runs after the last line to settle the last level's length entry.
 */
#include "langproc/lct_rules.h"

#include "foundation/text_ifile.h"

namespace {

// Key and value of a data line: the key runs up to the first unit at or
// below U+0020; the value follows after any further such units and runs up
// to the next one.
void SplitKeyValue(std::u16string_view line, std::u16string_view& key, std::u16string_view& value) {
    size_t i = 0;
    while (i < line.size() && line[i] > u' ') ++i;
    key = line.substr(0, i);
    while (i < line.size() && line[i] <= u' ') ++i;
    size_t v = i;
    while (i < line.size() && line[i] > u' ') ++i;
    value = line.substr(v, i - v);
}

}  // namespace

// cyrillic_ stays as constructed. With level_ at -1, data lines before the first named level
// header are ignored.
void TLctRules::Clear() {
    consonants.clear();
    consonant_vowels.clear();
    levels.clear();
    lengths.clear();
    append_words.clear();
    prefixes.clear();
    consonant_maps.clear();
    middle.clear();
    insert_vowels.clear();
    section_ = Section::kLevel;
    level_ = -1;
    longest_ = 0;
    level_dropped_ = false;
    dropped_ = 0;
}

bool TLctRules::Load(const char16_t* path) {
    Clear();
    TIFile file;
    if (!path || file.Open(path, 65001) != 0) return false;
    std::u16string_view line;
    while (file.ReadLineView(line) >= 0) ReadLine(line);
    CloseLevel();
    return true;
}

void TLctRules::ReadLines(const std::vector<std::u16string>& lines) {
    for (const std::u16string& line : lines) ReadLine(line);
    CloseLevel();
}

// A level's length entry is kept live in `lengths`; an empty last level has
// none, so its number never applies.
void TLctRules::CloseLevel() {
    // The size check stops a second removal: with 3 levels and 2 lengths the last level has
    // already lost its entry, and a 0 at the back belongs to an earlier empty level.
    if (!lengths.empty() && lengths.size() == levels.size() && lengths.back() == 0) lengths.pop_back();
}

void TLctRules::Header(std::u16string_view line) {
    struct Keyword {
        std::u16string_view word;
        Section section;
        bool cyrillic_only;
    };
    static constexpr Keyword kKeywords[] = {
        {u"Level:", Section::kLevel, false},         {u"ConsDef:", Section::kConsDef, false},
        {u"AppendWord:", Section::kAppendWord, false}, {u"Prefix:", Section::kPrefix, false},
        {u"Consonant:", Section::kConsonant, false}, {u"ConsonantVowel:", Section::kConsonantVowel, true},
        {u"HauntMid:", Section::kHauntMid, false},
    };
    for (const Keyword& k : kKeywords) {
        if (k.cyrillic_only && !cyrillic_) continue;
        // The keyword may stand anywhere in the line. A line without one is a plain comment and
        // leaves the section unchanged.
        size_t at = line.find(k.word);
        if (at == std::u16string_view::npos) continue;
        section_ = k.section;
        if (k.section != Section::kLevel) return;
        std::u16string_view rest = line.substr(at + k.word.size());
        size_t i = 0;
        while (i < rest.size() && rest[i] <= u' ') ++i;
        if (i == rest.size()) return;  // a header without a name changes the section only
        if (levels.size() >= kMaxLevels) {
            // level_ still names the last kept level, so without this flag the surplus level's
            // lines would be stored there.
            level_dropped_ = true;
            return;
        }
        level_dropped_ = false;
        // A later header always opens the level after the last one, also
        // when other sections stood between them.
        levels.emplace_back();
        // resize also restores an entry that CloseLevel removed: 3 levels with 2 lengths become 4
        // and 4, which keeps level_ a valid index into both.
        lengths.resize(levels.size(), 0);
        level_ = static_cast<int>(levels.size()) - 1;
        return;
    }
}

void TLctRules::ReadLine(std::u16string_view line) {
    if (!line.empty() && (line[0] == u'#' || line[0] == u';')) {
        Header(line);
        return;
    }
    switch (section_) {
    case Section::kConsDef:
        consonants.insert(line.empty() ? u'\0' : line[0]);
        return;
    case Section::kAppendWord:
        if (append_words.size() < kMaxAppendWords) append_words.emplace_back(line);
        else ++dropped_;
        return;
    case Section::kPrefix:
        if (prefixes.size() < kMaxPrefixes) prefixes.emplace_back(line);
        else ++dropped_;
        return;
    default:
        break;
    }
    std::u16string_view key, value;
    SplitKeyValue(line, key, value);
    // Blank lines and lines starting with a space end here, so key[0] below is valid.
    if (key.empty()) return;
    switch (section_) {
    case Section::kConsonant: {
        // Looks for the first map without this key: the second line for a key goes to map 1, and a
        // 17th is dropped.
        size_t i = 0;
        while (i < consonant_maps.size() && consonant_maps[i].find(key) != consonant_maps[i].end()) ++i;
        if (i == consonant_maps.size()) {
            if (consonant_maps.size() >= kMaxConsonantMaps) {
                ++dropped_;
                return;
            }
            consonant_maps.emplace_back();
        }
        consonant_maps[i].emplace(key, value);
        return;
    }
    case Section::kConsonantVowel:
        consonant_vowels.insert(key[0]);
        return;
    case Section::kHauntMid:
        // The Czech map lets a later line replace an earlier one; the Cyrillic list keeps file
        // order and repeats.
        if (!cyrillic_) middle.insert_or_assign(std::u16string(key), std::u16string(value));
        else if (insert_vowels.size() < kMaxInsertVowels) insert_vowels.push_back(key[0]);
        else ++dropped_;
        return;
    case Section::kLevel:
        if (level_ < 0) return;
        if (level_dropped_) {
            ++dropped_;
            return;
        }
        levels[level_].insert_or_assign(std::u16string(key), std::u16string(value));
        if (key.size() > lengths[level_]) lengths[level_] = key.size();
        return;
    default:
        return;
    }
}
