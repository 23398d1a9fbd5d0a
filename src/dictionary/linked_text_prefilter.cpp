#include "dictionary/linked_text_prefilter.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "dictionary/record_cursor.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"

namespace {

constexpr size_t kMaxForms = 64;
constexpr size_t kChunk = 1 << 20;

// For one 8-bit code: every byte sequence that decodes to one UTF-16 unit,
// by unit. Units that some sequence decodes into together with another unit
// are listed apart: a text holding one is not filtered for that code.
struct CodeTable {
    bool usable = false;
    std::unordered_map<char16_t, std::vector<std::string>> sequences;
    std::unordered_set<char16_t> in_pairs;
};

// Decodes `bytes` as one whole sequence; true when it decodes completely.
bool AddDecoded(iconv_t cd, const std::string& bytes, CodeTable& table) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size(), out_left = sizeof out;
    char* op = out;
    if (iconv(cd, &in, &in_left, &op, &out_left) == static_cast<size_t>(-1) || in_left != 0) return false;
    const size_t units = (sizeof out - out_left) / 2;
    if (units == 0) return false;
    auto unit = [&](size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                     (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    };
    if (units == 1) {
        table.sequences[unit(0)].push_back(bytes);
    } else {
        for (size_t i = 0; i < units; ++i) table.in_pairs.insert(unit(i));
    }
    return true;
}

// Enumerates the sequences of the code: single bytes, then the lead and
// trail ranges of its double-byte (and, for EUC-JP, three-byte) forms.
CodeTable BuildTable(const char* code) {
    CodeTable table;
    iconv_t cd = iconv_open("UTF-16LE", code);
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    // A longer sequence counts only after a byte that is no character of
    // its own (a lead byte): otherwise it is two characters.
    bool single[256];
    for (int a = 0; a < 256; ++a) single[a] = AddDecoded(cd, std::string(1, static_cast<char>(a)), table);
    const bool sjis = std::strcmp(code, "CP932") == 0;
    const bool euc = std::strcmp(code, "EUC-JP-MS") == 0;
    if (sjis || euc) {
        for (int a = 0x80; a < 256; ++a) {
            if (single[a]) continue;
            for (int b = 0x40; b < 256; ++b) AddDecoded(cd, std::string{static_cast<char>(a), static_cast<char>(b)}, table);
        }
    }
    if (euc && !single[0x8F]) {
        for (int b = 0xA1; b < 0xFF; ++b)
            for (int c = 0xA1; c < 0xFF; ++c)
                AddDecoded(cd, std::string{'\x8F', static_cast<char>(b), static_cast<char>(c)}, table);
    }
    iconv_close(cd);
    table.usable = true;
    return table;
}

const char* const kEightBitCodes[] = {"CP932", "EUC-JP-MS", "CP1252", "ISO-8859-1"};

const std::vector<CodeTable>& Tables() {
    static const std::vector<CodeTable> tables = [] {
        std::vector<CodeTable> all;
        for (const char* code : kEightBitCodes) all.push_back(BuildTable(code));
        return all;
    }();
    return tables;
}

void AddForm(std::vector<std::string>& forms, std::string form) {
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
}

// The forms of `text` in one 8-bit code (none when a character has no
// sequence there); false when there would be too many.
bool AddCodeForms(const CodeTable& table, const std::u16string& text, std::vector<std::string>& forms) {
    std::vector<std::string> partial{std::string()};
    for (char16_t c : text) {
        if (table.in_pairs.count(c)) return false;
        auto it = table.sequences.find(c);
        if (it == table.sequences.end()) return true;  // this code cannot hold the text
        std::vector<std::string> next;
        for (const std::string& p : partial)
            for (const std::string& s : it->second) next.push_back(p + s);
        if (next.size() > kMaxForms) return false;
        partial.swap(next);
    }
    for (std::string& p : partial) AddForm(forms, std::move(p));
    return true;
}

}  // namespace

bool LinkedTextPrefilter::Build(const AllSearchParam& c) {
    forms_.clear();
    searched_.clear();
    longest_ = 0;
    if (c.regexp || c.normalize || c.plainTest != AllSearchParam::kFind || c.textLen == 0) return false;
    const std::u16string text(c.text.view());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u == 0 || u == u'\r' || u == u'\n' || u == 0xFFFD) return false;
        // Only whole surrogate pairs are text.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    AddForm(forms_, U16ToUtf8(text));
    std::string le, be;
    for (char16_t u : text) {
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    AddForm(forms_, le);
    AddForm(forms_, be);
    for (const CodeTable& table : Tables()) {
        if (!table.usable || !AddCodeForms(table, text, forms_) || forms_.size() > kMaxForms) {
            forms_.clear();
            return false;
        }
    }
    for (size_t i = 0; i < forms_.size(); ++i) {
        longest_ = std::max(longest_, forms_[i].size());
        if (forms_[i].find('\0') == std::string::npos) searched_.push_back(i);
    }
    return true;
}

const LinkedTextPrefilter* LinkedTextPrefilter::ForCursor(const AllSearchParam& c) {
    // Build reads exactly these of the cursor.
    struct Kept {
        bool valid = false;
        bool regexp = false;
        bool normalize = false;
        uint8_t plain_test = 0;
        bool no_length = false;
        std::u16string text;
        bool served = false;
        LinkedTextPrefilter filter;
    };
    thread_local Kept kept;
    const bool regexp = c.regexp != nullptr;
    const bool no_length = c.textLen == 0;
    const std::u16string_view text = c.text.view();
    if (!kept.valid || kept.regexp != regexp || kept.normalize != c.normalize || kept.plain_test != c.plainTest ||
        kept.no_length != no_length || kept.text != text) {
        kept.valid = false;
        kept.regexp = regexp;
        kept.normalize = c.normalize;
        kept.plain_test = c.plainTest;
        kept.no_length = no_length;
        kept.text.assign(text);
        kept.served = kept.filter.Build(c);
        kept.valid = true;
    }
    return kept.served ? &kept.filter : nullptr;
}

bool LinkedTextPrefilter::MayHold(const uint8_t* bytes, size_t count) const {
    if (forms_.empty()) return true;
    if (std::memchr(bytes, 0, count) || std::memchr(bytes, 0x1B, count)) return true;
    for (size_t i : searched_)
        if (memmem(bytes, count, forms_[i].data(), forms_[i].size())) return true;
    return false;
}

bool LinkedTextPrefilter::FileMayHold(const char16_t* path, uint64_t limit) const {
    if (forms_.empty()) return true;
    int fd = Fio().Open(PathToNative(path), kFioRead | kFioRegularOnly);
    if (fd < 0) return true;
    // Chunks that overlap by a form's length less one, so that no form is
    // cut at a chunk's edge.
    const size_t keep = longest_ > 0 ? longest_ - 1 : 0;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk + keep]);
    size_t have = 0;
    uint64_t left = limit;
    bool may = false;
    while (!may && left > 0) {
        const ssize_t n = Fio().Read(fd, buffer.get() + have, static_cast<size_t>(std::min<uint64_t>(kChunk, left)));
        if (n < 0) {
            may = true;  // the decoder meets the error too
            break;
        }
        if (n == 0) break;
        left -= static_cast<uint64_t>(n);
        const size_t total = have + static_cast<size_t>(n);
        may = MayHold(buffer.get(), total);
        have = std::min(keep, total);
        std::memmove(buffer.get(), buffer.get() + total - have, have);
    }
    Fio().Close(fd);
    return may;
}
