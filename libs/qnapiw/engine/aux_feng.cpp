// The marked text format (read only) and the half-width folding of CP932
// codes that its headwords and the word-list merge share.
#include <algorithm>

#include "engine/aux_files.h"

namespace qnapiw {

namespace {

constexpr uint8_t kMarker0 = 0x81;
constexpr uint8_t kMarker1 = 0xA1;

bool IsSeparator(uint16_t c) { return c == 0x2C || c == 0xA1 || c == 0xA4 || (c >= 0x8140 && c <= 0x8144); }

bool Marked(const std::string& line) {
    return line.size() >= 2 && static_cast<uint8_t>(line[0]) == kMarker0 && static_cast<uint8_t>(line[1]) == kMarker1;
}

struct Fold {
    uint16_t code;
    uint8_t byte;
};
constexpr Fold kSymbols[] = {
    {0x8145, 0xA5}, {0x8175, 0xA2}, {0x8176, 0xA3}, {0x815D, 0x2D}, {0x8149, 0x21}, {0x8168, 0x22}, {0x8194, 0x23},
    {0x8190, 0x24}, {0x8193, 0x25}, {0x8195, 0x26}, {0x8166, 0x27}, {0x8169, 0x28}, {0x816A, 0x29}, {0x8196, 0x2A},
    {0x817B, 0x2B}, {0x817C, 0x2D}, {0x815E, 0x2F}, {0x8146, 0x3A}, {0x8147, 0x3B}, {0x8183, 0x3C}, {0x8181, 0x3D},
    {0x8184, 0x3E}, {0x8148, 0x3F}, {0x8197, 0x40}, {0x816D, 0x5B}, {0x818F, 0x5C}, {0x816E, 0x5D}, {0x814F, 0x5E},
    {0x8151, 0x5F}, {0x8165, 0x60}, {0x816F, 0x7B}, {0x8162, 0x7C}, {0x8170, 0x7D}, {0x8150, 0x7E},
};

void PutCode(std::string& out, uint16_t c) {
    if (c > 0xFF) out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
}

}  // namespace

uint16_t Cp932CodeAt(std::string_view text, size_t at, size_t* bytes) {
    const uint8_t b = static_cast<uint8_t>(text[at]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (lead && at + 1 < text.size()) {
        *bytes = 2;
        return static_cast<uint16_t>((b << 8) | static_cast<uint8_t>(text[at + 1]));
    }
    *bytes = 1;
    return b;
}

uint8_t HalfWidthOf(uint16_t c) {
    if (c >= 0x824F && c <= 0x8258) return static_cast<uint8_t>(0x30 + (c - 0x824F));
    if (c >= 0x8260 && c <= 0x8279) return static_cast<uint8_t>(0x41 + (c - 0x8260));
    if (c >= 0x8281 && c <= 0x829A) return static_cast<uint8_t>(0x61 + (c - 0x8281));
    for (const Fold& f : kSymbols)
        if (f.code == c) return f.byte;
    return 0;
}

std::string NormaliseFengHeadword(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    bool pending = false;
    for (size_t i = 0; i < word.size();) {
        size_t n = 1;
        uint16_t c = Cp932CodeAt(word, i, &n);
        i += n;
        if (c == 0x8160 || c == 0x8163 || c == 0x8164) c = '~';
        if (IsSeparator(c)) {
            pending = true;
            continue;
        }
        if (pending) out.push_back(',');
        pending = false;
        if (const uint8_t half = HalfWidthOf(c)) c = half;
        PutCode(out, c);
    }
    return out;
}

int FENGFile::ReadEntry(std::string* word, Japa* body) {
    body->Clear();
    std::string line;
    if (have_pending_) {
        line = std::move(pending_);
        have_pending_ = false;
    } else {
        do {
            if (!NextLine(&line)) return -1;
        } while (!Marked(line));
    }
    // After the marker and any spaces: the headword up to " : ", then the
    // translation after it and any further spaces.
    size_t at = 2;
    while (at < line.size() && line[at] == ' ') ++at;
    const size_t colon = line.find(" : ", at);
    if (colon == std::string::npos) {
        *word = NormaliseFengHeadword(std::string_view(line).substr(at));
        body->translation = "?";
    } else {
        *word = NormaliseFengHeadword(std::string_view(line).substr(at, colon - at));
        size_t t = colon + 3;
        while (t < line.size() && line[t] == ' ') ++t;
        body->translation = line.substr(t);
    }
    // Lines "* text" add to the example until the next marked line.
    while (NextLine(&line)) {
        if (Marked(line)) {
            pending_ = std::move(line);
            have_pending_ = true;
            break;
        }
        if (line.size() > 2 && line[0] == '*' && line[1] == ' ') {
            if (!body->example.empty()) body->example += " / ";
            body->example.append(line, 2);
        }
    }
    if (!have_pending_ && error_ != 0) return -1;
    error_ = 0;
    return 0;
}

}  // namespace qnapiw
