// The entry mark-up scanner: plain UTF-16 text with a few style tags (b, i,
// u, s, small, big), font and span with sizes and colours, a links, bx boxes
// (a title that can stand for the body), ex (text shown only with showEx),
// numeric character references, references in angle brackets ("<word:...>")
// and bare links ("http:...").
//
// NextToken reads plain text up to the next token, appends the places where
// a line may break, and applies a tag at once: it changes the working
// attribute, pushes or pops the attribute stack and opens or ends links in
// the link list. Malformed mark-up is never an error: what is no tag stays
// visible text.
//
// Bounds: every scan stops at a NUL and at `end` and never reads at or past
// `end`. The attribute stack grows by one entry per opening tag and the link
// list by one link per tag, so both stay within the text's size.
// Threads: GUI thread only (the lists belong to one layout).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/draw4_params.h"
#include "render/font_attr.h"

class THyperLinks;

// Token kinds (also the low flags of a laid-out piece).
inline constexpr int kTokEnd = 1;
inline constexpr int kTokTab = 2;
inline constexpr int kTokLineEnd = 4;
inline constexpr int kTokControl = 8;
inline constexpr int kTokTag = 32;
inline constexpr int kTokReference = 64;
inline constexpr int kTokBareLink = 128;
inline constexpr int kTokCharRef = 256;

// Offsets from the scan start: even entries word starts, odd entries word
// ends. Text above U+02B8 (Japanese among it) adds none inside its runs.
using BreakPositions = std::vector<int>;
using AttrStack = std::deque<TFontAttrEx>;

// One attribute of a tag: where its value starts (units from the '<', after
// a leading quote; for a flag attribute, where its name starts), its length
// and its value.
struct AttrInfo {
    int offset = 0;
    int length = 0;
    std::u16string value;
};
// Names lower-cased in ASCII; a repeated name keeps the later value.
using AttrMap = std::map<std::u16string, AttrInfo>;
using StyleMap = std::map<std::u16string, std::u16string>;

// Scans from `pos`: answers where the next scan resumes, the kind, and in
// `token_start` where the run of text before the token ends. Without a
// working attribute only control characters and the end are tokens.
const char16_t* NextToken(const char16_t* pos, const char16_t* end, int* kind, BreakPositions* breaks,
                          const Draw4Params& params, TFontAttrEx* attr, const char16_t** token_start,
                          AttrStack* stack, THyperLinks* links);
// At a '<': applies a recognised tag and answers the position after it, else
// answers `pos`.
const char16_t* ParseTag(const char16_t* pos, const char16_t* end, const Draw4Params& params, TFontAttrEx* attr,
                         AttrStack* stack, THyperLinks* links);
// At a '<': the position after the closing '>' of a well-formed tag, else
// null; `name_end` gets the end of the tag's name, `attrs` (when given) its
// attributes.
const char16_t* ScanTag(const char16_t* pos, const char16_t* end, const char16_t** name_end, AttrMap* attrs);
// Fills `styles` from CSS declarations; answers where it stopped.
size_t ParseStyle(std::u16string_view text, StyleMap* styles);
// "#RRGGBB" or one of the sixteen colour names (exact case) as 0x00BBGGRR,
// else -1.
int32_t ColorFromName(std::u16string_view text);
// After "&#": the character of a reference ("65;", "x41;"), up to U+10FFFF,
// with `ref_end` just after its ';'; 0 when the text is no reference (no
// digits, another character before ';', no ';', 0, a surrogate value or a
// value above U+10FFFF).
char32_t ParseCharRef(const char16_t* pos, const char16_t* end, const char16_t** ref_end);
// At a '<' followed by a link prefix and, before any control character, a
// '>': the position after the '<' and the prefix's kind; else null.
const char16_t* MatchLinkReference(const char16_t* pos, const char16_t* end, int* kind);
// At a ':' that ends a link prefix beginning at or after `run_start`: the
// prefix's first character; else null.
const char16_t* MatchBareLink(const char16_t* colon, const char16_t* run_start);
