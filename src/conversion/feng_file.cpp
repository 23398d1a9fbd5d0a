/*
 * Reads entries from marked text and brings their headwords into one plain form. ReadNext takes
 * lines from NextLine, cuts each marker line into headword and translation, and gathers the
 * example lines below it. An entry ends only where the next marker line is seen, so that line is
 * parked in pending_ and opens the following call. NormaliseHeadword maps characters through a
 * table built on first use and shared by all callers.
 */
#include "conversion/feng_file.h"

#include <mutex>
#include <unordered_map>

#include "foundation/codepage.h"
#include "qnapi/cp932_fold.h"

namespace {

// Doubles as the `to` argument of add() and as the mapped value, so it must stay a value that no
// real replacement character takes.
constexpr char16_t kDropSeparator = 0xFFFF;

struct FengTable {
    std::unordered_map<char16_t, char16_t> map;
    char16_t marker = 0x25A0;
};

char16_t DecodeCp932(uint16_t code) {
    char bytes[2];
    int n = 0;
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code & 0xFF);
    char16_t out[2] = {};
    // Anything but exactly one UTF-16 unit gives 0, which add() takes as "no mapping" and skips.
    return MultiByteToWide(kCp932, bytes, n, out, 2) == 1 ? out[0] : 0;
}

const FengTable& Table() {
    static FengTable table;
    static std::once_flag once;
    // Built once under call_once and not changed afterwards, so lookups need no lock.
    std::call_once(once, [] {
        auto add = [](uint16_t from, uint16_t to) {
            char16_t f = DecodeCp932(from);
            char16_t t = to == 0xFFFF ? kDropSeparator : DecodeCp932(to);
            if (f && t) table.map[f] = t;
        };
        for (uint16_t c : {0x8160, 0x8163, 0x8164}) add(c, '~');
        for (uint16_t c : {0x2C, 0xA1, 0xA4, 0x8140, 0x8141, 0x8142, 0x8143, 0x8144}) add(c, 0xFFFF);
        // Every full-width code the shared fold knows.
        for (uint16_t code = 0x8140; code <= 0x829A; ++code)
            if (const uint8_t half = qnapi::Cp932HalfWidth(code)) add(code, half);
        char16_t marker = DecodeCp932(0x81A1);
        if (marker) table.marker = marker;
    });
    return table;
}

}  // namespace

char16_t FENGFile::Marker() { return Table().marker; }

std::u16string FENGFile::NormaliseHeadword(std::u16string_view text) {
    const FengTable& table = Table();
    std::u16string out;
    out.reserve(text.size());
    bool separated = false;
    for (char16_t c : text) {
        auto it = table.map.find(c);
        char16_t mapped = it == table.map.end() ? c : it->second;
        if (mapped == kDropSeparator) {
            separated = true;
            continue;
        }
        // A separator is written only when a kept character follows, which drops leading and
        // trailing runs: ",a,,b," becomes "a,b".
        if (separated && !out.empty()) out.push_back(u',');
        separated = false;
        out.push_back(mapped);
    }
    return out;
}

int FENGFile::ReadNext(__tnstrW& word, Japa& japa) {
    const char16_t marker = Marker();
    std::u16string line;
    if (has_pending_) {
        line.swap(pending_);
        has_pending_ = false;
    } else {
        std::u16string_view view;
        for (;;) {
            if (NextLine(view) != 0) return -1;
            if (!view.empty() && view[0] == marker) break;
        }
        line.assign(view);
    }
    // Index 0 holds the marker, so the headword starts after it and any spaces.
    size_t i = 1;
    while (i < line.size() && line[i] == u' ') ++i;
    std::u16string_view rest(line);
    rest.remove_prefix(i);
    size_t colon = rest.find(u" : ");
    if (colon == std::u16string_view::npos) {
        word.AssignWideString(NormaliseHeadword(rest));
        japa.translation = u"?";
    } else {
        word.AssignWideString(NormaliseHeadword(rest.substr(0, colon)));
        std::u16string_view trans = rest.substr(colon + 3);
        while (!trans.empty() && trans[0] == u' ') trans.remove_prefix(1);
        japa.translation.tnstrAssign(trans.data(), trans.size());
    }
    std::u16string example;
    std::u16string_view next;
    while (NextLine(next) == 0) {
        if (!next.empty() && next[0] == marker) {
            pending_.assign(next);
            has_pending_ = true;
            break;
        }
        // The example is bounded like every entry text; further lines drop.
        if (next.size() > 2 && next[0] == u'*' && next[1] == u' ' && example.size() < Japa::kMaxTextUnits) {
            if (!example.empty()) example.append(u" / ");
            example.append(next.substr(2));
        }
    }
    // Running out of lines with kDicErrNone still delivers the last entry, and the error is
    // cleared for it; the next call finds nothing pending and returns -1. Any other error discards
    // the entry.
    if (!has_pending_ && error_ != kDicErrNone) return -1;
    error_ = 0;
    japa.example.AssignWideString(example);
    return 0;
}
