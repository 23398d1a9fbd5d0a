// Merging an incoming entry into the stored one on import. The word-list
// and exact-word merges are the native engine's (japa_merge.h), run with
// this library's limits; the markers of the incoming translation (level,
// sound files, annotations) are read here. Every merged text stays within
// the work buffer's 220,100 units: a merge that would pass it keeps the
// stored text and answers 1.
#include <algorithm>
#include <new>
#include <string>

#include "dictionary/japa_merge.h"
#include "engine/japa.h"
#include "engine/qarn.h"

namespace qnapiu {

namespace {

constexpr size_t kWorkBuffer = 220100;
constexpr size_t kTranslationList = 30000;
constexpr size_t kPronunciationList = 3000;
constexpr size_t kExampleAppend = 300000;

constexpr uint32_t kFoldOptions = kMergeFoldSeparators | kMergeDiamondsAsComma;

bool IsDelimiter(char16_t c) {
    switch (c) {
        case 0: case u',': case 0x3000: case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF61: case 0xFF64:
            return true;
        default:
            return false;
    }
}

bool IsWideOpenBracket(char16_t c) {
    switch (c) {
        case 0xFF08: case 0x3014: case 0xFF3B: case 0xFF5B: case 0x3008: case 0x300A: case 0x300C: case 0x300E:
        case 0x3010: case 0xFF1C:
            return true;
        default:
            return false;
    }
}

bool IsListSeparator(char16_t c) { return c == u',' || c == 0xFF64 || c == 0x3001 || c == 0xFF0C; }

// The level of the first level marker with digits after it (low 4 bits),
// or -1; with `remove` the marker, its digits and one delimiter after them
// leave the text.
int TakeLevel(std::u16string& s, bool remove) {
    static const std::u16string kMarker = u"【レベル】";
    size_t at = s.find(kMarker);
    if (at == std::u16string::npos) return -1;
    size_t i = at + kMarker.size();
    unsigned value = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits) value = (value * 10 + (s[i] - u'0')) & 0xFFFF;
    if (digits == 0) return -1;
    if (remove) {
        if (i < s.size() && IsDelimiter(s[i])) ++i;
        s.erase(at, i - at);
    }
    return static_cast<int>(value & 0x0F);
}

// File links for the sound markers of `source`, attached to `target`; with
// `buffer` each marker, its file name and the separator after it go.
void TakeSoundFiles(const std::u16string& source, std::u16string* buffer, Japa& target, Qarn* dictionary) {
    static const std::u16string kMarker = u"【音声】";
    auto name_end = [](const std::u16string& s, size_t i, size_t* after) {
        while (i < s.size() && s[i] != 0 && !IsListSeparator(s[i]) && !IsWideOpenBracket(s[i])) ++i;
        *after = i < s.size() && IsListSeparator(s[i]) ? i + 1 : i;
        return i;
    };
    for (size_t at = source.find(kMarker); at != std::u16string::npos; at = source.find(kMarker, at + 1)) {
        size_t i = at + kMarker.size();
        while (i < source.size() && source[i] == u' ') ++i;
        size_t after = 0;
        size_t end = name_end(source, i, &after);
        if (end == i) continue;
        const uint32_t id = dictionary ? dictionary->NextObjectId() : 0;
        target.links.push_back(MakeFileLink(dictionary, source.data() + i, end - i, id));
    }
    if (!buffer) return;
    for (size_t at = buffer->find(kMarker); at != std::u16string::npos; at = buffer->find(kMarker, at)) {
        size_t i = at + kMarker.size();
        while (i < buffer->size() && (*buffer)[i] == u' ') ++i;
        size_t after = 0;
        name_end(*buffer, i, &after);
        buffer->erase(at, after - at);
    }
}

// Removes each annotation marker with what follows it up to and including
// the next delimiter (one followed by katakana does not end it); a wide
// opening bracket other than U+300A, or the end, ends it and stays.
void RemoveAnnotations(std::u16string& s) {
    for (const char16_t* marker : {u"【＠】", u"【@】"}) {
        const std::u16string m(marker);
        for (size_t at = s.find(m); at != std::u16string::npos; at = s.find(m, at)) {
            size_t i = at + m.size();
            while (i < s.size()) {
                const char16_t c = s[i];
                if (IsWideOpenBracket(c) && c != 0x300A) break;
                if (IsDelimiter(c) && !(i + 1 < s.size() && s[i + 1] >= 0x30A1 && s[i + 1] <= 0x30F6)) {
                    ++i;
                    break;
                }
                ++i;
            }
            s.erase(at, i - at);
        }
    }
}

// Option 0x10: "◆" and "●" become ","; option 0x01: U+2025 and U+2026
// become U+FF5E, and each run of delimiters becomes one "," before the next
// character (a run at the end is dropped).
std::u16string Folded(const std::u16string& s, uint32_t options) {
    if (!(options & kFoldOptions)) return s;
    std::u16string out;
    out.reserve(s.size());
    bool pending = false;
    for (char16_t c : s) {
        if ((options & kMergeDiamondsAsComma) && (c == 0x25C6 || c == 0x25CF)) c = u',';
        if (!(options & kMergeFoldSeparators)) {
            out += c;
            continue;
        }
        if (c == 0x2025 || c == 0x2026) c = 0xFF5E;
        if (IsDelimiter(c)) {
            pending = true;
            continue;
        }
        if (pending) out += u',';
        pending = false;
        out += c;
    }
    return out;
}

// Keeps a merged text that fits the work buffer; 1 when it did not.
int Keep(std::u16string& target, std::u16string&& merged) {
    if (merged.size() > kWorkBuffer) return 1;
    target = std::move(merged);
    return 0;
}

}  // namespace

int Japa::Merge(const Japa& incoming, const char16_t* separator, Qarn* dictionary, uint32_t options) {
    try {
        const uint32_t o = options;
        uint8_t a = incoming.attribute;
        int result = 0;
        auto take_level = [&](uint8_t from) {
            attribute |= (attribute & 0x0F) ? (from & 0xF0) : from;
        };
        const bool merge_text = o & kMergeTranslation;
        if (!merge_text && !((o & kMergeLevel) && (o & kMergeLevelLabel))) {
            if (o & (kMergeMark1 | kMergeMark2)) attribute |= incoming.attribute & 0x60;
            if (o & kMergeLevel) take_level(incoming.attribute);
        } else {
            std::u16string buffer;
            if (merge_text) {
                buffer = translation;
                if (!incoming.translation.empty()) {
                    if (separator) {
                        if (buffer == u"?") buffer.clear();
                        if (*separator && !buffer.empty()) buffer += separator;
                        buffer += Folded(incoming.translation, o);
                    } else {
                        buffer = Folded(buffer, o);
                        result |= MergeWordLists(buffer, Folded(incoming.translation, o).c_str(), kTranslationList,
                                                 o & ~kFoldOptions);
                    }
                }
            }
            if (o & kMergeLevelLabel) {
                std::u16string copy;
                int level = TakeLevel(merge_text ? buffer : (copy = incoming.translation), merge_text);
                if (level >= 0) a = static_cast<uint8_t>((a & 0xF0) | level);
            }
            if (o & kMergeLevel) take_level(a);
            if (o & kMergeSoundLinks) TakeSoundFiles(incoming.translation, merge_text ? &buffer : nullptr, *this, dictionary);
            if (merge_text && (o & kMergeDropAnnotations)) RemoveAnnotations(buffer);
            if (merge_text) result |= Keep(translation, std::move(buffer));
        }
        if ((o & kMergePronunciation) && !incoming.pronunciation.empty()) {
            if (separator) {
                std::u16string joined = pronunciation;
                if (!joined.empty() && *separator) joined += separator;
                joined += incoming.pronunciation;
                result |= Keep(pronunciation, std::move(joined));
            } else {
                std::u16string merged = pronunciation;
                result |= MergeSimpleLists(merged, incoming.pronunciation.c_str(), kPronunciationList, 0, u',');
                result |= Keep(pronunciation, std::move(merged));
            }
        }
        if ((o & kMergeExample) && !incoming.example.empty()) {
            if (example.size() + incoming.example.size() + 1 >= kExampleAppend) {
                result = 1;
            } else if (separator) {
                std::u16string joined = example;
                if (o & kFoldOptions) {
                    if (!joined.empty()) joined += u" / ";
                    joined += Folded(incoming.example, o);
                } else {
                    if (!joined.empty()) joined += separator;
                    joined += incoming.example;
                }
                result |= Keep(example, std::move(joined));
            } else {
                std::u16string merged = Folded(example, o);
                result |= MergeSimpleLists(merged, Folded(incoming.example, o).c_str(), kWorkBuffer, o & ~kFoldOptions, 1);
                result |= Keep(example, std::move(merged));
            }
        }
        if (o & kMergeObjects)
            for (const auto& link : incoming.links) links.push_back(link->Clone(dictionary));
        return result ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

}  // namespace qnapiu
