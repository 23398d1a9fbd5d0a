// TLctRules: the inflection data of the Czech, Russian and Ukrainian
// processors, read from their rule files ("Czech.lct", "Russian.lct",
// "Ukrainian.lct"; format in docs/langproc-files.md): suffix levels,
// consonant letters, append words, prefixes, consonant alternations, the
// vowel-consonant letters and the middle insertions.
//
// The candidate rules pass the number of a level, append word or prefix in
// 8 bits and the number of a consonant map or insertion vowel in 4 bits, so
// the reader keeps at most kMaxLevels levels, kMaxAppendWords append words,
// kMaxPrefixes prefixes, kMaxConsonantMaps alternatives of one key and
// kMaxInsertVowels insertion vowels, and drops (and counts) the surplus.
//
// Ownership: plain values. Threads: filled once by Load before the
// processor is handed out, read-only afterwards.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TLctRules {
public:
    static constexpr size_t kMaxLevels = 256;
    static constexpr size_t kMaxAppendWords = 256;
    static constexpr size_t kMaxPrefixes = 256;
    static constexpr size_t kMaxConsonantMaps = 16;
    static constexpr size_t kMaxInsertVowels = 16;

    using Map = std::map<std::u16string, std::u16string, std::less<>>;

    // cyrillic: the Russian and Ukrainian reading (ConsonantVowel: section,
    // HauntMid: as a vowel list); else the Czech one (HauntMid: as a map).
    explicit TLctRules(bool cyrillic = false) : cyrillic_(cyrillic) {}

    // Reads the file (UTF-8 unless a byte-order mark says otherwise);
    // false, with every list empty, when it cannot be opened.
    bool Load(const char16_t* path);
    // Reads the lines of a rule file, added to what is loaded.
    void ReadLines(const std::vector<std::u16string>& lines);
    void Clear();

    bool IsCyrillic() const { return cyrillic_; }
    bool IsConsonant(char16_t c) const { return consonants.count(c) != 0; }
    bool IsConsonantVowel(char16_t c) const { return consonant_vowels.count(c) != 0; }
    // Whether level `n` has entries that can apply (a recorded length
    // above 0).
    bool LevelApplies(size_t n) const { return n < lengths.size() && lengths[n] > 0 && n < levels.size(); }
    // Lines dropped because a list was full.
    size_t Dropped() const { return dropped_; }

    std::set<char16_t> consonants;        // ConsDef:
    std::set<char16_t> consonant_vowels;  // ConsonantVowel: (Russian, Ukrainian)
    std::vector<Map> levels;              // Level:
    std::vector<size_t> lengths;          // longest key of each level
    std::vector<std::u16string> append_words;  // AppendWord:
    std::vector<std::u16string> prefixes;      // Prefix:
    std::vector<Map> consonant_maps;           // Consonant:
    Map middle;                                // HauntMid: (Czech)
    std::u16string insert_vowels;              // HauntMid: (Russian, Ukrainian)

private:
    enum class Section { kLevel, kConsDef, kAppendWord, kPrefix, kConsonant, kConsonantVowel, kHauntMid };

    void ReadLine(std::u16string_view line);
    void Header(std::u16string_view line);
    void CloseLevel();

    bool cyrillic_;
    Section section_ = Section::kLevel;
    int level_ = -1;
    size_t longest_ = 0;
    bool level_dropped_ = false;  // the current level was beyond the cap
    size_t dropped_ = 0;
};
