// The marked text format (read only) and the half-width folding of CP932
// codes that its headwords and the word-list merge share.
#include <algorithm>

#include "engine/aux_files.h"
#include "qnapi/cp932_fold.h"

namespace qnapiw {

namespace {

constexpr uint8_t kMarker0 = 0x81;
constexpr uint8_t kMarker1 = 0xA1;

// Comma, the half-width ideographic full stop and comma, and the double-byte run from the
// ideographic space to the full-width full stop. The ASCII space is not among them, so it stays in
// a headword.
bool IsSeparator(uint16_t c) { return c == 0x2C || c == 0xA1 || c == 0xA4 || (c >= 0x8140 && c <= 0x8144); }

bool Marked(const std::string& line) {
    return line.size() >= 2 && static_cast<uint8_t>(line[0]) == kMarker0 && static_cast<uint8_t>(line[1]) == kMarker1;
}

// The lead byte goes first: 0x8260 is written as 82 60.
void PutCode(std::string& out, uint16_t c) {
    if (c > 0xFF) out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
}

}  // namespace

// The position must lie inside the text, as the first byte is read unchecked. A lead byte that is
// the very last byte has no partner and counts as a one-byte code, so nothing is read past the
// end.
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

uint8_t HalfWidthOf(uint16_t c) { return qnapi::Cp932HalfWidth(c); }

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
        // The comma is held back until another character follows. A run of separators thus gives
        // one comma and a trailing run gives none: "A", two separators, "B", one separator becomes
        // "A,B".
        if (pending) out.push_back(',');
        pending = false;
        if (const uint8_t half = HalfWidthOf(c)) c = half;
        PutCode(out, c);
    }
    return out;
}

// An entry's end shows only when the next marked line has been read, so that line is kept in
// pending_ and opens the next call. Before the first entry, unmarked lines are skipped.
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
    // Both spaces are required, so a bare colon inside a headword does not split it.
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
        // A line with nothing after "* " adds nothing, and other unmarked lines are ignored. "* a"
        // and "* b" together give the example "a / b".
        if (line.size() > 2 && line[0] == '*' && line[1] == ' ') {
            if (!body->example.empty()) body->example += " / ";
            body->example.append(line, 2);
        }
    }
    // End of file completes the current entry and answers 0; the next call then finds nothing and
    // reports the end. A read failure drops the entry instead.
    if (!have_pending_ && error_ != 0) return -1;
    error_ = 0;
    return 0;
}

}  // namespace qnapiw
