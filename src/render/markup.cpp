/*
 * Splits entry mark-up into runs of plain text and tokens, and applies each recognised tag as it
 * is met. NextToken walks the text and hands a '<' to ParseTag, which first has ScanTag prove the
 * tag well-formed; opening font, span, a and bx tags then scan it again for attributes. State
 * lives with the caller, in the working attribute, the attribute stack and the link list. Style
 * tags change the working attribute in place, while font, span, a and bx save it on the stack and
 * bring it back on closing. Link offsets count from the list's textBase. While the list is
 * collecting, tags add links to it; in later passes a box takes its existing link through
 * NextOfKind.
 */
#include "render/markup.h"

#include <algorithm>

#include "render/char_step.h"
#include "render/hyper_link.h"

namespace {

struct NamedColor {
    const char* name;
    COLORREF color;
};

// Values are COLORREF, 0x00BBGGRR, so red is 0x0000FF and blue 0xFF0000. Names are lower case and
// compared exactly.
constexpr NamedColor kColors[] = {
    {"black", 0x000000},  {"gray", 0x808080},  {"silver", 0xC0C0C0}, {"white", 0xFFFFFF},
    {"maroon", 0x000080}, {"red", 0x0000FF},   {"purple", 0x800080}, {"fuchsia", 0xFF00FF},
    {"green", 0x008000},  {"lime", 0x00FF00},  {"olive", 0x008080},  {"yellow", 0x00FFFF},
    {"navy", 0x800000},   {"blue", 0xFF0000},  {"teal", 0x808000},   {"aqua", 0xFFFF00},
};

constexpr COLORREF kAnchorColor = 0xFF0000;
constexpr COLORREF kClosedBoxBackground = 0xFFFF00;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// Letters, digits and U+0080 to U+02B8 make words; everything else breaks.
bool IsBreakWordChar(char16_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || (c >= 0x80 && c <= 0x2B8); }

int HexDigit(char16_t c) {
    if (IsAsciiDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

std::u16string Lowered(const char16_t* s, const char16_t* e) {
    std::u16string out(s, e);
    for (char16_t& c : out) c = LowerAscii(c);
    return out;
}

// `tag` must be given in lower case. Both names have to end together: "B" matches "b", but "b"
// does not match "big", because tag[1] is still 'i'.
bool NameIs(const char16_t* name, int n, const char* tag) {
    int i = 0;
    for (; i < n && tag[i]; ++i) {
        if (LowerAscii(name[i]) != char16_t(tag[i])) return false;
    }
    return i == n && !tag[i];
}

// The pointer leads into `map`, so it must not outlive it. Keys were lower-cased by ScanTag, so
// `name` has to be lower case too.
const AttrInfo* Attr(const AttrMap& map, const char16_t* name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

// An empty or null stack leaves the attribute as it is, so a stray closing tag does no harm there.
// Entries do not record which tag pushed them: a closing tag takes the latest one.
void Pop(TFontAttrEx* attr, AttrStack* stack) {
    if (!stack || stack->empty()) return;
    const TFontAttrEx& top = stack->back();
    attr->AssignExceptStyle(top);
    attr->exFlags = top.exFlags;
    attr->subst = top.subst;
    // `top` refers into the stack, so the entry may go only after the last read from it.
    stack->pop_back();
}

void Push(const TFontAttrEx& attr, AttrStack* stack) {
    if (stack) stack->push_back(attr);
}

// font and span: a closing tag pops; an opening one pushes and answers true
// with its attributes.
bool PushOrPop(bool closing, const char16_t* pos, const char16_t* end, TFontAttrEx* attr, AttrStack* stack,
               AttrMap* attrs) {
    if (closing) {
        Pop(attr, stack);
        return false;
    }
    const char16_t* name_end;
    ScanTag(pos, end, &name_end, attrs);
    // Saved before the caller applies the new size or colours, so the matching closing tag gets
    // the old ones back.
    Push(*attr, stack);
    return true;
}

// The background colour, then the text colour, of a span's style.
void ApplySpanStyle(const std::u16string& value, TFontAttrEx* attr) {
    StyleMap styles;
    ParseStyle(value, &styles);
    for (auto [name, color] : {std::pair{u"background-color", &attr->bgColor}, std::pair{u"color", &attr->color}}) {
        auto it = styles.find(name);
        if (it == styles.end()) continue;
        int32_t c = ColorFromName(it->second);
        // Colours never exceed 0xFFFFFF, so -1 cannot be one. An unknown colour name keeps the
        // current colour.
        if (c != -1) *color = COLORREF(c);
    }
}

void SetColorFrom(const AttrInfo* info, COLORREF* color) {
    if (!info) return;
    int32_t c = ColorFromName(info->value);
    if (c != -1) *color = COLORREF(c);
}

// "+n"/"-n" is a step, a leading digit an HTML size from 1 to 7.
void ApplyFontSize(const std::u16string& value, TFontAttr* attr) {
    if (value.empty()) return;
    size_t i = 0;
    bool sign = value[0] == u'+' || value[0] == u'-';
    if (!sign && !IsAsciiDigit(value[0])) return;
    if (sign) ++i;
    long n = 0;
    // The cap keeps long digit strings from overflowing: "+12345" goes 1, 12, 123, then stays at
    // 1000. Digits end at the first other character, so "3px" reads as 3.
    for (; i < value.size() && IsAsciiDigit(value[i]); ++i) n = std::min(n * 10 + (value[i] - u'0'), 1000L);
    if (value[0] == u'-') n = -n;
    if (sign) attr->SetStep(int(n));
    else attr->SetHtmlSize(int(n));
}

void OpenBox(const char16_t* pos, const char16_t* after, const char16_t* end, const Draw4Params& params,
             TFontAttrEx* attr, AttrStack* stack, THyperLinks* links) {
    AttrMap attrs;
    const char16_t* name_end;
    ScanTag(pos, end, &name_end, &attrs);
    // Cleared before the push, so the saved copy carries no box link and the text after the
    // closing tag is not taken for part of a box.
    attr->subst = nullptr;
    Push(*attr, stack);
    if (!links) return;
    // Without a textBase, offsets count from this tag, which makes tag_offset 0.
    const char16_t* base = links->textBase ? links->textBase : pos;
    int tag_offset = int(pos - base), body_offset = int(after - base);
    THyperLink* link;
    // The collecting pass creates the link and settles whether the box starts open. Later passes
    // take the box links one after another, so they depend on meeting the boxes in the same order.
    if (links->Collecting()) {
        link = links->AddNew();
        link->kind = kLinkBox;
        link->owner = links->current;
        link->state = uint8_t(kBoxMade | (params.boxOpenAlways ? kBoxOpen : 0));
    } else {
        link = links->NextOfKind(kLinkBox);
    }
    if (!link) {
        // A box an earlier layout did not see: open, without a link.
        links->openStack.push_back({nullptr, body_offset});
        return;
    }
    // A state below 2 lays the box out closed: the link then describes the title. Otherwise it
    // describes the body.
    if (link->state < 2) {
        SetColorFrom(Attr(attrs, u"color"), &attr->color);
        // The default goes in first, so that a valid bgcolor can replace it and an unknown one
        // leaves it standing.
        attr->bgColor = kClosedBoxBackground;
        SetColorFrom(Attr(attrs, u"bgcolor"), &attr->bgColor);
        if (const AttrInfo* title = Attr(attrs, u"title")) {
            // A target that is already filled stays, so laying the text out again does not
            // overwrite it.
            if (link->target.IsEmpty()) link->target.tnstrAssign(title->value.data(), title->value.size());
            // Both parts are needed: the title's offset counts from the '<'. For <bx title="Note">
            // at offset 10, the value begins 11 units into the tag, so start is 21 and length 4.
            link->start = tag_offset + title->offset;
            link->length = title->length;
        } else {
            link->start = tag_offset;
            link->length = 0;
        }
        // `start` is taken by the title here, so the place where the body begins is kept in ref1.
        link->ref1 = body_offset;
        // The -1 tells CloseBox to leave `length` alone, as it already holds the title's length.
        links->openStack.push_back({link, -1});
        attr->exFlags |= kExBoxTitle;
    } else {
        link->start = body_offset;
        links->openStack.push_back({link, body_offset});
    }
    attr->subst = link;
}

// With a link list, OpenBox pushes one openStack entry on each of its paths, even without a link,
// which keeps the pops here paired with their boxes.
void CloseBox(const char16_t* after, TFontAttrEx* attr, AttrStack* stack, THyperLinks* links) {
    if (links && !links->openStack.empty()) {
        THyperLinkInfo top = links->openStack.back();
        links->openStack.pop_back();
        if (top.link && top.bodyStart >= 0 && links->textBase) {
            // `after` lies behind the closing tag, so the length includes that tag: a body from 20
            // with its </bx> at 30 gives 35 - 20 = 15.
            top.link->length = int(after - links->textBase) - top.bodyStart;
        }
    }
    Pop(attr, stack);
}

void OpenAnchor(const char16_t* pos, const char16_t* after, const char16_t* end, TFontAttrEx* attr, AttrStack* stack,
                THyperLinks* links) {
    AttrMap attrs;
    const char16_t* name_end;
    ScanTag(pos, end, &name_end, &attrs);
    const AttrInfo* href = Attr(attrs, u"href");
    // Without href the tag is consumed but changes neither the attribute, the stack nor the links.
    if (!href) return;
    Push(*attr, stack);
    attr->style |= kStyleUnderline;
    attr->color = kAnchorColor;
    // Outside the collecting pass an anchor is only styled; unlike a box, it does not look up its
    // earlier link.
    if (links && links->Collecting()) {
        const char16_t* base = links->textBase ? links->textBase : pos;
        THyperLink* link = links->AddNew();
        link->kind = kLinkAnchor;
        link->owner = links->current;
        link->target.tnstrAssign(href->value.data(), href->value.size());
        link->start = int(after - base);
        // There is one slot for the open anchor, not a stack. CloseAnchor fills in the length
        // through it.
        links->openLink = link;
        links->openStart = link->start;
    }
}

void CloseAnchor(const char16_t* pos, TFontAttrEx* attr, AttrStack* stack, THyperLinks* links) {
    if (links && links->openLink) {
        const char16_t* base = links->textBase ? links->textBase : pos;
        // Measured to the '<' of the closing tag, so unlike a box body the length leaves that tag
        // out.
        links->openLink->length = int(pos - base) - links->openStart;
        links->openLink = nullptr;
    }
    // Pop does not bring the style bits back, so the underline set by OpenAnchor has to be removed
    // by hand.
    attr->style &= uint8_t(~kStyleUnderline);
    Pop(attr, stack);
}

}  // namespace

// One pass with three markers for the current attribute: `name`, `eq` and `value` are null until
// that part is met. Tag names are ASCII letters only, so "<b2>" fails at the '2'. An empty name as
// in "<>" passes here and is turned down by ParseTag.
const char16_t* ScanTag(const char16_t* pos, const char16_t* end, const char16_t** name_end, AttrMap* attrs) {
    const char16_t* p = pos + 1;
    if (p < end && *p == u'/') ++p;
    while (p < end && IsAsciiLetter(*p)) ++p;
    if (name_end) *name_end = p;
    if (p >= end || !(IsBlank(*p) || *p == u'>')) return nullptr;

    const char16_t* name = nullptr;
    const char16_t* eq = nullptr;
    const char16_t* value = nullptr;
    char16_t quote = 0;
    // Reads the markers by reference, so it must run before they are reset. A flag attribute gets
    // the value "1" and length 0, its offset pointing at the name.
    auto add = [&](const char16_t* stop, bool flag) {
        if (!attrs) return;
        AttrInfo info;
        std::u16string key;
        if (flag) {
            key = Lowered(name, eq ? eq : stop);
            info.offset = int(name - pos);
            info.value = u"1";
        } else {
            key = Lowered(name, eq);
            const char16_t* v = value;
            const char16_t* ve = stop;
            if (*v == u'"' || *v == u'\'') {
                ++v;
                // Drops the closing quote; `""` becomes an empty value of length 0.
                if (ve - v > 0) --ve;
            }
            info.offset = int(v - pos);
            info.length = int(ve - v);
            info.value.assign(v, ve);
        }
        (*attrs)[key] = std::move(info);
    };
    for (; p < end; ++p) {
        char16_t c = *p;
        // Tested before the quote state, so a line end or NUL ends the scan even inside an
        // unclosed quote, and the '<' stays visible text.
        if (c == 0 || c == u'\r' || c == u'\n') return nullptr;
        // Inside quotes blanks and '>' are plain data, so title="a > b" stays one value.
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (IsBlank(c)) {
            // A blank ends the attribute, so a name and its value must join the '=' without
            // blanks; a name without a value counts as a flag.
            if (name) add(p, !(eq && value));
            name = eq = value = nullptr;
        } else if (c == u'>') {
            // Directly before the '>' an attribute is recorded only if it has a value.
            if (name && eq && value) add(p, false);
            return p + 1;
        } else if (c == u'=' && !value) {
            // The first '=' counts. One that comes after the value has begun belongs to the value.
            if (!eq) eq = p;
        } else if (c > 0x20) {
            if (!name) {
                name = p;
                eq = nullptr;
            } else if (eq && !value) {
                value = p;
            }
            if (c == u'"' || c == u'\'') quote = c;
        }
    }
    return nullptr;
}

// Stops at the first thing that is no declaration and keeps those already read. Names keep their
// case. A leading double quote is skipped, and the next one then ends a value.
size_t ParseStyle(std::u16string_view text, StyleMap* styles) {
    size_t i = 0, n = text.size();
    bool quoted = n > 0 && text[0] == u'"';
    if (quoted) ++i;
    for (;;) {
        while (i < n && IsBlank(text[i])) ++i;
        size_t name = i;
        while (i < n && (IsAsciiLetter(text[i]) || text[i] == u'-')) ++i;
        // Also the normal way out after a final ';': in "color:red;" the next name is empty.
        if (i == name || i >= n || text[i] != u':') return i;
        std::u16string key(text.substr(name, i - name));
        ++i;
        while (i < n && text[i] <= 0x20) ++i;
        size_t value = i;
        while (i < n && text[i] >= 0x20 && text[i] != u';' && !(quoted && text[i] == u'"')) ++i;
        (*styles)[key] = std::u16string(text.substr(value, i - value));
        if (i >= n || text[i] != u';') return i;
        ++i;
    }
}

int32_t ColorFromName(std::u16string_view text) {
    if (!text.empty() && text[0] == u'#') {
        uint32_t v = 0;
        for (size_t i = 1; i < text.size() && HexDigit(text[i]) >= 0; ++i) v = v * 16 + uint32_t(HexDigit(text[i]));
        v &= 0xFFFFFF;
        // Swaps red and blue: "#FF8000" is read as 0xFF8000 and answered as 0x0080FF. The mask
        // above keeps the last six digits of a longer number.
        return int32_t(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    }
    for (const NamedColor& row : kColors) {
        size_t k = 0;
        while (k < text.size() && row.name[k] && text[k] == char16_t(row.name[k])) ++k;
        // Both strings must be used up, so neither a prefix of a colour name nor an empty text
        // matches.
        if (k == text.size() && !row.name[k]) return int32_t(row.color);
    }
    return -1;
}

char32_t ParseCharRef(const char16_t* pos, const char16_t* end, const char16_t** ref_end) {
    const char16_t* p = pos;
    int base = 10;
    if (p < end && *p == u'x') {
        base = 16;
        ++p;
    }
    const char16_t* digits = p;
    uint32_t value = 0;
    for (; p < end && *p != u';'; ++p) {
        int d = base == 16 ? HexDigit(*p) : (IsAsciiDigit(*p) ? *p - u'0' : -1);
        if (d < 0) return 0;
        // Saturates above the last code point: such a value is no reference.
        value = std::min<uint32_t>(value * uint32_t(base) + uint32_t(d), 0x110000);
    }
    // Reached without a ';' or with no digits before it. `ref_end` is written only on success, so
    // callers must test the result first.
    if (p >= end || p == digits) return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    if (ref_end) *ref_end = p + 1;
    return value;
}

const char16_t* MatchLinkReference(const char16_t* pos, const char16_t* end, int* kind) {
    const char16_t* p = pos + 1;
    for (const LinkPrefix& row : kLinkPrefixes) {
        // The length test comes first, so the comparison never reads past `end`.
        if (end - p < row.length || !std::equal(row.text, row.text + row.length, p)) continue;
        for (const char16_t* q = p + row.length; q < end && *q >= 0x20; ++q) {
            if (*q == u'>') {
                if (kind) *kind = row.kind;
                return p;
            }
        }
        // The first prefix that matches decides; without a '>' after it no further rows are tried.
        return nullptr;
    }
    return nullptr;
}

const char16_t* MatchBareLink(const char16_t* colon, const char16_t* run_start) {
    for (const LinkPrefix& row : kLinkPrefixes) {
        // The colon is the last character of the prefix, so a five-character one such as "http:"
        // needs four characters between run_start and the colon.
        if (row.kind == kLinkArrow || colon - run_start < row.length - 1) continue;
        const char16_t* begin = colon - (row.length - 1);
        if (std::equal(row.text, row.text + row.length, begin)) return begin;
    }
    return nullptr;
}

const char16_t* ParseTag(const char16_t* pos, const char16_t* end, const Draw4Params& params, TFontAttrEx* attr,
                         AttrStack* stack, THyperLinks* links) {
    const char16_t* name_end = nullptr;
    const char16_t* after = ScanTag(pos, end, &name_end, nullptr);
    if (!after) return pos;
    bool closing = pos[1] == u'/';
    const char16_t* name = pos + (closing ? 2 : 1);
    int n = int(name_end - name);
    if (n == 0) return pos;
    // These tags take no attributes: the '>' must follow the name at once, so "<b >" is not
    // recognised and stays visible.
    if (*name_end == u'>') {
        static constexpr struct {
            const char* name;
            uint8_t bit;
        } kStyles[] = {{"b", kStyleBold}, {"i", kStyleItalic}, {"u", kStyleUnderline}, {"s", kStyleStrikeOut}};
        for (const auto& s : kStyles) {
            if (!NameIs(name, n, s.name)) continue;
            if (closing) attr->style &= uint8_t(~s.bit);
            else attr->style |= s.bit;
            return after;
        }
        if (NameIs(name, n, "small") || NameIs(name, n, "big")) {
            // Steps do not add up or nest: big sets 1, small -1, and closing either one sets 0.
            attr->step = closing ? 0 : NameIs(name, n, "big") ? 1 : -1;
            return after;
        }
        if (NameIs(name, n, "ex")) {
            // Hidden text is only flagged; scanning goes on inside it, so its tags and links still
            // take effect.
            if (closing) attr->exFlags &= uint8_t(~kExHidden);
            else if (!params.showEx) attr->exFlags |= kExHidden;
            return after;
        }
    }
    if (NameIs(name, n, "font")) {
        AttrMap attrs;
        if (PushOrPop(closing, pos, end, attr, stack, &attrs)) {
            if (const AttrInfo* size = Attr(attrs, u"size")) ApplyFontSize(size->value, attr);
            SetColorFrom(Attr(attrs, u"color"), &attr->color);
            SetColorFrom(Attr(attrs, u"bgcolor"), &attr->bgColor);
        }
        return after;
    }
    if (NameIs(name, n, "span")) {
        AttrMap attrs;
        if (PushOrPop(closing, pos, end, attr, stack, &attrs)) {
            if (const AttrInfo* style = Attr(attrs, u"style")) ApplySpanStyle(style->value, attr);
        }
        return after;
    }
    if (NameIs(name, n, "a")) {
        if (closing) CloseAnchor(pos, attr, stack, links);
        else OpenAnchor(pos, after, end, attr, stack, links);
        return after;
    }
    if (NameIs(name, n, "bx")) {
        if (closing) CloseBox(after, attr, stack, links);
        else OpenBox(pos, after, end, params, attr, stack, links);
        return after;
    }
    return pos;
}

const char16_t* NextToken(const char16_t* pos, const char16_t* end, int* kind, BreakPositions* breaks,
                          const Draw4Params& params, TFontAttrEx* attr, const char16_t** token_start,
                          AttrStack* stack, THyperLinks* links) {
    const char16_t* p = pos;
    bool at_break = true;
    // Records a break only where word and non-word text change over, so the entries alternate
    // between start and end. "ab cd" gives 0, 2, 3, 5. Each return follows mark(false), which
    // closes an open word and keeps the number of entries even.
    auto mark = [&](bool word_start) {
        if (at_break == word_start && breaks) breaks->push_back(int(p - pos));
        at_break = !word_start;
    };
    for (;;) {
        if (p >= end || *p == 0) {
            mark(false);
            *kind = kTokEnd;
            *token_start = p;
            return p;
        }
        char16_t c = *p;
        if (IsBreakWordChar(c)) {
            mark(true);
            ++p;
            continue;
        }
        mark(false);
        if (c > 0x2B8) {
            p = CharNextW(p, end);
            continue;
        }
        // The answer is the control character itself, not the place after it, so the caller has to
        // step over it before scanning on.
        if (c < 0x20) {
            *kind = c == u'\t' ? kTokTab : (c == u'\n' || c == u'\r') ? kTokLineEnd : kTokControl;
            *token_start = p;
            return p;
        }
        if (attr) {
            if (c == u'<') {
                // The attribute changes here, before the caller sees the run in front of the tag.
                // That run still belongs to the old attribute, so the caller needs a copy taken
                // before the call.
                const char16_t* after = ParseTag(p, end, params, attr, stack, links);
                if (after != p) {
                    *kind = kTokTag;
                    *token_start = p;
                    return after;
                }
                int link_kind;
                if (const char16_t* inside = MatchLinkReference(p, end, &link_kind)) {
                    *kind = kTokReference;
                    *token_start = inside;
                    return inside;
                }
            } else if (c == u'&' && p + 1 < end && p[1] == u'#') {
                const char16_t* ref_end;
                // The character itself is not handed out; it can be parsed again from two units
                // after token_start. A malformed reference stays visible text.
                if (ParseCharRef(p + 2, end, &ref_end) != 0) {
                    *kind = kTokCharRef;
                    *token_start = p;
                    return ref_end;
                }
            } else if (c == u':') {
                // The link began before the colon, so the scan goes back to its first character,
                // and `breaks` may hold offsets beyond token_start. A new scan from there with an
                // attribute meets the same colon again, so the caller must get past the prefix
                // itself.
                if (const char16_t* start = MatchBareLink(p, pos)) {
                    *kind = kTokBareLink;
                    *token_start = start;
                    return start;
                }
            }
        }
        ++p;
    }
}
