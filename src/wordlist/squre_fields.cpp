// The fields of one entry in the list: headword, pronunciation,
// translation, example, the mark icons, the level bars and the attached
// objects, each laid out (and drawn or hit-tested) from where the field
// before it ended; and the search hits emphasised in them.
#include <QPainter>

#include <algorithm>
#include <climits>
#include <memory>

#include "dictionary/find_str.h"
#include "render/draw4.h"
#include "render/hyper_link.h"
#include "render/image.h"
#include "render/line_layout.h"
#include "render/squ_font.h"
#include "wordlist/search_common.h"
#include "wordlist/squre.h"
#include "wordlist/view_switches.h"

namespace {

// Image resources of the two mark icons.
constexpr int kMemoryMarkImage = 5100;
constexpr int kModifiedMarkImage = 5101;
constexpr COLORREF kIconKey = RGBColor(255, 255, 255);

// Field owners of links and the search's field masks.
constexpr int kOwnerWord = 16, kOwnerPron = 8, kOwnerTrans = 1, kOwnerExample = 2;
// Masks and link owners are separate numberings: the headword is owner 16 but mask 1, the
// translation owner 1 but mask 2.
constexpr uint32_t kMaskWord = 1, kMaskTrans = 2, kMaskExample = 32, kMaskPron = 128;
// Pronunciations follow the mark-up only with this bit of HTMLEnabled.
constexpr int kMarkupPron = 8;
// Flags that reach the text output.
constexpr unsigned kTextFlags = kDrawTextDraw | kDrawTextFillRight | kDrawTextSelUpdate | kDrawTextExactHit |
                                kDrawTextReverse;
// In one-line mode this takes the place of the right edge, so that text does not wrap; a quarter
// of INT_MAX leaves room to add offsets without overflow.
constexpr int kTextLimit = INT_MAX / 4;

// The two mark icons, loaded once for the program.
TNImage* MarkImage(int id) {
    static std::unique_ptr<TNImage> memory, modified;
    std::unique_ptr<TNImage>& image = id == kMemoryMarkImage ? memory : modified;
    // An image that cannot be used stays in its slot, so it is loaded once and answers null from
    // then on. The static keeps ownership; the caller must not delete the pointer.
    if (!image) image = std::make_unique<TNImage>(id);
    return image->IsUsable() ? image.get() : nullptr;
}

// A hit record that names an area other than `area`.
bool OtherArea(const Draw4PosInfo* hit, int area) { return hit && hit->hitItem != -1 && hit->hitItem != area; }

// Strips the list's own flags, such as kLineItemOnly, before they reach the text output. Without
// kLineDraw just the exact-hit bit is passed along with the measure flag.
unsigned TextFlags(unsigned flags) {
    if (!(flags & Squre::kLineDraw)) return (flags & kDrawTextExactHit) | kDrawTextMeasure;
    return flags & kTextFlags;
}

// Digits come out lowest first and are then turned round: 15 gives 5, then 1, and is stored as
// "15". The do loop makes 0 a single digit. Needs n not negative and room for the terminator,
// which the returned count leaves out.
int DecimalText(int n, char16_t* out) {
    char16_t digits[12];
    int k = 0;
    do {
        digits[k++] = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n > 0 && k < 11);
    for (int i = 0; i < k; ++i) out[i] = digits[k - 1 - i];
    out[k] = 0;
    return k;
}

void ClippedText(DrawContext* dc, const DrawRect& clip, int x, int y, const char16_t* text, int n) {
    if (!dc || !dc->CanDraw() || clip.right <= clip.left) return;
    dc->painter->save();
    dc->painter->setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top),
                             Qt::IntersectClip);
    TextOut(dc, x, y, text, n);
    dc->painter->restore();
}

}  // namespace

// Returns the width used from left, and works with a null dc to measure alone. levelValue 1 writes
// the number after the bars, 2 writes its digits inside them. With lineHeight 18 and level 3 a bar
// takes 12: the width is 36 with levelValue 0, and 2 + 36 plus the number's width with 1.
int DrawLevelBars(DrawContext* dc, int level, int left, int top, int right, int lineHeight, int charWidth) {
    const int form = SquSwitches().levelValue;
    const int h = lineHeight;
    const int g = form != 0 ? (h + 15) / 16 : 0;
    const int w = h * 2 / 3;
    const int n = std::clamp(level, 0, 15);
    const bool draw = dc && dc->CanDraw();
    TNFONT* font = SquFont(kSquCommonFont);
    const bool selected = font && dc;
    TNFONT* prior = selected ? SelectFont(dc, font) : nullptr;
    const COLORREF text = dc ? dc->textColor : 0, back = dc ? dc->bgColor : 0;
    if (draw && n > 0) FillRect(dc, DrawRect{left + g, top, left + g + n * w, top + h}, back);
    for (int i = 0; draw && i < n; ++i) {
        const int x = left + g + i * w;
        FillRect(dc, DrawRect{x, top + g, x + w - 2, top + h - g}, text);
    }
    if (draw && form == 2 && n > 0) {
        const auto digit = [&](int bar, char16_t c) {
            const int x = left + g + bar * w;
            // The digit is written in reversed colours on its bar. They are put back at once,
            // because the caller goes on drawing with the same dc.
            dc->textColor = back;
            dc->bgColor = text;
            ClippedText(dc, DrawRect{x, top + g, x + w - 3, top + h - g}, x + 1, top + g, &c, 1);
            dc->textColor = text;
            dc->bgColor = back;
        };
        // Level 7 puts 7 in the first bar; level 12 puts 1 in the first and 2 in the second, which
        // exists because n is above 9.
        digit(0, static_cast<char16_t>(u'0' + (n < 10 ? n : n / 10)));
        if (n > 9) digit(1, static_cast<char16_t>(u'0' + n % 10));
    }
    int width = g + n * w;
    if (form == 1 && n > 0) {
        char16_t number[12];
        const int digits = DecimalText(n, number);
        // The same width when measuring as when drawing, so that what
        // follows the level lies where it was measured.
        const int number_width = font ? font->Metrics().Width(number, digits) : charWidth * digits;
        const int x = left + width;
        if (draw) ClippedText(dc, DrawRect{x, top, std::max(x + number_width, right), top + h}, x, top + g, number, digits);
        width += number_width;
    }
    // Wipes what a longer level left behind, up to right; bars that already pass right leave
    // nothing to clear.
    if (draw && left + width < right) FillRect(dc, DrawRect{left + width, top, right, top + h}, back);
    if (selected) SelectFont(dc, prior);
    return width;
}

int Squre::DrawMarks(DrawRect* rect, uint8_t attr, unsigned flags, Draw4PosInfo* hit) {
    const bool draw = (flags & kLineDraw) && !(OtherArea(hit, kSquItemMarks) && (flags & kLineItemOnly));
    if (draw && dc && dc->CanDraw()) {
        const int images[2] = {kMemoryMarkImage, kModifiedMarkImage};
        const uint8_t bits[2] = {0x20, 0x40};
        const COLORREF back = ResolveBackColor(bkColor);
        for (int i = 0; i < 2; ++i) {
            const int x = rect->left + i * boxWidth;
            if (i > 0 && x + boxWidth > rect->right) break;
            const DrawRect cell{x, rect->top, x + boxWidth, rect->top + boxHeight};
            // Cleared even when the bit is off, so that a mark just removed disappears.
            FillRect(dc, cell, back);
            if (attr & bits[i])
                if (TNImage* image = MarkImage(images[i])) image->Draw(dc, cell, 1, kImageStretch, kIconKey);
        }
    }
    rect->right = std::min(rect->right, rect->left + 2 * boxWidth);
    return minLineHeight;
}

// Leaves rect->top at the headword's last row and rect->right after its margin, so that the next
// field continues where a wrapped headword ends. DrawLine takes the row height from
// params.lastHeight, not from the return value.
int Squre::DrawWord(DrawRect* rect, const char16_t* word, unsigned flags, Draw4PosInfo* hit, THyperLinks* links) {
    Draw4Params& params = GetDraw4Params();
    const char16_t* text = GetDisplayWord(word ? word : u"");
    rect->right = oneLine ? kTextLimit : ViewRight();
    if (!oneLine) rect->bottom = ViewBottom();
    const bool other = OtherArea(hit, kSquItemWord);
    // Drawing is switched off but the layout still runs, since the fields that follow need its end
    // position.
    if (other && (flags & kLineItemOnly)) flags &= ~kLineDraw;
    Draw4PosInfo* own_hit = other ? nullptr : hit;
    if (own_hit) own_hit->item = kSquItemWord;
    TNFONT* font = SquFont(kSquItemWord);
    if (!font) return 0;
    SelectFont(dc, font);
    if (links) {
        links->current = kOwnerWord;
        if (links->collect & kOwnerWord) {
            Draw4CollectLinks(font, text, *rect, links);
            links->collect &= ~static_cast<uint32_t>(kOwnerWord);
        }
    }
    EnphTextVec spans;
    const int length = static_cast<int>(__tnstrW::StrLen(text));
    if (!(flags & (kLineSelOnly | kLineMeasure)) && srch.Emphasises(kMaskWord))
        EmphasizeHits(&spans, text, length, kMaskWord, false);
    if (links && !(flags & kLineSelOnly)) spans.AddLinks(*links, kOwnerWord);
    if (links) links->Rewind();

    const bool draw = (flags & kLineDraw) != 0;
    // Under the bar the strips take the text colour, which is the ground of reversed text, so the
    // bar runs unbroken from the column's left edge through the margin.
    const COLORREF strip = (flags & kLineReverse) ? dc->textColor : dc->bgColor;
    if (draw) FillRect(dc, DrawRect{rect->left, rect->top, rect->left + 2, rect->top + font->lineHeight}, strip);
    rect->left += 2;
    const int top0 = rect->top;
    const int h = Draw4Text(font, text, rect, ColWidth(kSquItemWord), TextFlags(flags), own_hit,
                            spans.Count() ? &spans : nullptr, links);
    // An empty word has no output of its own, so lastTop and lastRight could still be those of
    // another field.
    const int last_top = length ? params.lastTop : top0;
    const int last_right = length ? params.lastRight : rect->left;
    // Fills the rest of the column, but at least 2 pixels: with the column at 10 and 120 wide,
    // text ending at 90 gets 40 and text ending at 200 gets 2.
    const int margin = std::max(ColLeft(kSquItemWord) + ColWidth(kSquItemWord) - last_right, 2);
    if (draw)
        FillRect(dc, DrawRect{last_right, last_top, last_right + margin, last_top + font->lineHeight}, strip);
    // DrawLine reads lastHeight after the headword, so an empty one has to set it too.
    if (!length) params.lastHeight = font->lineHeight + 2;
    rect->top = last_top;
    rect->right = last_right + margin;
    return h;
}

int Squre::DrawPron(DrawRect* rect, const char16_t* text, unsigned flags, Draw4PosInfo* hit, THyperLinks* links) {
    Draw4Params& params = GetDraw4Params();
    rect->right = oneLine ? kTextLimit : ViewRight();
    if (!oneLine) rect->bottom = ViewBottom();
    const bool other = OtherArea(hit, kSquItemPron);
    if (other && (flags & kLineItemOnly)) flags &= ~kLineDraw;
    Draw4PosInfo* own_hit = other ? nullptr : hit;
    if (own_hit) own_hit->item = kSquItemPron;
    TNFONT* font = SquFont(kSquItemPron);
    if (!font) return 0;
    SelectFont(dc, font);
    const bool markup = (SquSwitches().htmlEnabled & kMarkupPron) != 0;
    // With mark-up off, the links are neither collected nor passed to the text output.
    params.markup = markup ? 1 : 0;
    THyperLinks* own_links = markup ? links : nullptr;
    if (own_links) {
        own_links->current = kOwnerPron;
        if (own_links->collect & kOwnerPron) {
            Draw4CollectLinks(font, text, *rect, own_links);
            own_links->collect &= ~static_cast<uint32_t>(kOwnerPron);
        }
    }
    EnphTextVec spans;
    const int length = static_cast<int>(__tnstrW::StrLen(text));
    if (!(flags & (kLineSelOnly | kLineMeasure)) && srch.Emphasises(kMaskPron))
        EmphasizeHits(&spans, text, length, kMaskPron, false);
    if (own_links && !(flags & kLineSelOnly)) spans.AddLinks(*own_links, kOwnerPron);
    if (own_links) own_links->Rewind();
    const int top0 = rect->top;
    const int h = Draw4Text(font, text, rect, ColWidth(kSquItemPron), TextFlags(flags), own_hit,
                            spans.Count() ? &spans : nullptr, own_links);
    // The setting is shared with the other fields, which do not set it themselves, so it goes back
    // to 1.
    params.markup = 1;
    rect->top = length ? params.lastTop : top0;
    rect->right = length ? params.lastRight : rect->left;
    return h;
}

namespace {

// Ties the numbers of one field together: its hit area, link owner and search mask. That lets
// DrawTextField serve both translation and example.
struct TextField {
    int item;
    int owner;
    uint32_t mask;
};

}  // namespace

// Translation and example: like the pronunciation, but through the whole
// rest of the line, and top stays where it was.
static int DrawTextField(Squre& page, const TextField& field, DrawRect* rect, const char16_t* text, unsigned flags,
                         Draw4PosInfo* hit, THyperLinks* links, bool second, int view_right, int view_bottom,
                         bool one_line) {
    rect->right = one_line ? kTextLimit : view_right;
    if (!one_line) rect->bottom = view_bottom;
    const bool other = OtherArea(hit, field.item);
    if (other && (flags & Squre::kLineItemOnly)) flags &= ~Squre::kLineDraw;
    Draw4PosInfo* own_hit = other ? nullptr : hit;
    if (own_hit) own_hit->item = field.item;
    TNFONT* font = SquFont(field.item);
    if (!font) return 0;
    SelectFont(page.dc, font);
    if (links) {
        links->current = static_cast<uint8_t>(field.owner);
        if (links->collect & static_cast<uint32_t>(field.owner)) {
            Draw4CollectLinks(font, text, *rect, links);
            links->collect &= ~static_cast<uint32_t>(field.owner);
        }
    }
    EnphTextVec spans;
    const int length = static_cast<int>(__tnstrW::StrLen(text));
    if (!(flags & (Squre::kLineSelOnly | Squre::kLineMeasure))) {
        if (page.srch.Emphasises(field.mask)) page.EmphasizeHits(&spans, text, length, field.mask, false);
        // The second search is marked in addition to the first, and of the two callers DrawTrans
        // alone asks for it.
        if (second && page.srch.mode2 != 0) page.EmphasizeHits(&spans, text, length, field.mask, true);
    }
    if (links && !(flags & Squre::kLineSelOnly)) spans.AddLinks(*links, field.owner);
    if (links) links->Rewind();
    const int top0 = rect->top;
    const int h = Draw4Text(font, text, rect, rect->right - rect->left, TextFlags(flags), own_hit,
                            spans.Count() ? &spans : nullptr, links);
    // DrawLine adds the returned height to top itself, so a top already moved to the last row
    // would count rows twice.
    rect->top = top0;
    return h;
}

int Squre::DrawTrans(DrawRect* rect, const char16_t* text, unsigned flags, Draw4PosInfo* hit, THyperLinks* links) {
    return DrawTextField(*this, TextField{kSquItemTrans, kOwnerTrans, kMaskTrans}, rect, text, flags, hit, links, true,
                         ViewRight(), ViewBottom(), oneLine);
}

int Squre::DrawExample(DrawRect* rect, const char16_t* text, int start, unsigned flags, Draw4PosInfo* hit,
                       THyperLinks* links) {
    // start is how far the first row is indented from rect->left: 0 for an example that does not
    // follow the translation directly, the end of the separator for one that does.
    GetDraw4Params().firstIndent = start;
    return DrawTextField(*this, TextField{kSquItemExample, kOwnerExample, kMaskExample}, rect, text, flags, hit, links,
                         false, ViewRight(), ViewBottom(), oneLine);
}

int Squre::DrawLevel(DrawRect* rect, int level, int* lineHeight, unsigned flags, Draw4PosInfo* hit) {
    const int h = fontLineHeight > 0 ? fontLineHeight : SquFontLineHeight(kSquCommonFont);
    const bool draw = (flags & kLineDraw) && !(OtherArea(hit, kSquItemLevel) && (flags & kLineItemOnly));
    // A null dc keeps DrawLevelBars from painting while it returns the same width, so the fields
    // after the level do not shift.
    const int used = DrawLevelBars(draw ? dc : nullptr, level, rect->left, rect->top, rect->right, h, charWidth);
    // Bars may be wider than the column. The hit area and the end handed to the next field stop at
    // the column's width.
    const int area = std::min(used, ColWidth(kSquItemLevel));
    if (hit && hit->hitItem == -1 && hit->x >= rect->left && hit->x < rect->left + area && hit->y >= rect->top &&
        hit->y < rect->top + std::max(h, minLineHeight)) {
        hit->hitItem = kSquItemLevel;
        hit->pos = 0;
    }
    const int column_end = ColLeft(kSquItemLevel) + ColWidth(kSquItemLevel);
    // Bars may run past their column when the level area is redrawn: with the column at 300 and 50
    // wide, bars of 62 end at 362, past 350, and the strip from 362 to the view's edge is cleared.
    if (draw && (flags & kLineLevelArea) && !hit && rect->left + used > column_end && dc->CanDraw())
        FillRect(dc, DrawRect{rect->left + used, rect->top, ViewRight(), rect->top + h}, dc->bgColor);
    rect->right = rect->left + area;
    if (lineHeight) *lineHeight = std::max(*lineHeight, h);
    return level > 0 ? h : 0;
}

int Squre::DrawInlineObject(DrawRect* rect, int n, JLink* object, unsigned flags, Draw4PosInfo* hit) {
    if (!object) return 0;
    SelectFont(dc, SquFont(kSquCommonFont));
    DrawRect r{rect->left, rect->top, ViewRight(), rect->top};
    // 0x08 is the bit with which DrawObject marks a selected object; it is masked out here
    // together with 0x20, so the selection mark is not asked for.
    const int h = object->Draw(dc, &r, flags & ~0x28u);
    if (flags == 0 && hit && hit->hitItem == -1 && hit->x >= r.left && hit->x < r.right && hit->y >= r.top &&
        hit->y < r.top + h) {
        hit->hitItem = 16 + n;
        // From here on the record holds the object's corner instead of the point that was tested,
        // and 16 + n names the object.
        hit->x = r.left;
        hit->y = r.top;
    }
    rect->right = r.right;
    return h;
}

int Squre::DrawObject(DrawRect* rect, int n, JLink* object, unsigned flags, Draw4PosInfo* hit, THyperLinks* links) {
    if (!object) return 0;
    const int area = 16 + n;
    unsigned f = flags;
    bool draw = (flags & kLineDraw) && !(OtherArea(hit, area) && (flags & kLineItemOnly));
    // An object below the view or with KindFlagE still runs without the draw flag, so its size
    // counts in the line's height.
    if (rect->top > ViewBottom() || object->KindFlagE()) draw = false;
    const bool selected = CaptureSelectedObject() == area;
    if (selected && !(flags & kLineNoObjectMark)) f |= 0x08;
    if (!draw) f &= ~kLineDraw;
    SelectFont(dc, SquFont(kSquItemObject));
    DrawRect r{rect->left, rect->top, ViewRight(), rect->top};
    // The object's own links get their areas from a real drawing of the
    // line (which moves every area to the line's top afterwards); a drawing
    // of the line that leaves the object out leaves them no area.
    const bool ownLinks = links && dc && !hit && (flags & kLineDraw);
    const int h = DrawObjectWithLinks(*object, dc, &r, f, ownLinks ? links : nullptr, 64 + n);
    if (hit && hit->hitItem == -1 && hit->x >= r.left && hit->x < r.right && hit->y >= r.top && hit->y < r.top + h) {
        hit->hitItem = area;
        hit->x = r.left;
        hit->y = r.top;
    }
    if (selected) CaptureSetObjectCorner(r.left, r.top);
    rect->right = r.right;
    return h;
}

// Adds the spans where the search pattern occurs in a field. Positions refer to the subject that
// the matcher makes of the text, so end comes from the subject's size and not from length.
void Squre::EmphasizeHits(EnphTextVec* spans, const char16_t* text, int length, uint32_t fieldMask, bool second) {
    if (!spans || !text || length <= 0) return;
    if (!(second ? srch.emphasise2 : srch.emphasise)) return;
    SearchCommonStruct matcher(srch, group ? group->GetLangProc() : nullptr, second);
    size_t size = static_cast<size_t>(length);
    const char16_t* subject = matcher.Subject(text, &size);
    const int end = static_cast<int>(size);
    if (!matcher.useRegExp) {
        const int plen = matcher.patternLength;
        // An empty pattern would not move from forward, and the loop could not advance.
        if (plen <= 0) return;
        size_t from = 0;
        int at = 0;
        while (matcher.FindFrom(subject, size, from, &at)) {
            const int stop = std::min(at + plen, end);
            spans->Add(at, stop);
            if (stop >= end) break;
            // The search goes on behind the hit, so hits do not overlap: "aa" in "aaaa" gives 0 to
            // 2 and 2 to 4.
            from = static_cast<size_t>(at + plen);
        }
        return;
    }
    QarnRegExp* expression = QarnRegExp::FindFieldNode(matcher.regExp, static_cast<int>(fieldMask));
    if (!expression) return;
    RegexHitList hits;
    expression->Match(subject, size, &hits, static_cast<int>(fieldMask));
    for (int i = 0; i < hits.Count(); ++i) {
        const RegexHit* h = hits.Item(i);
        // Hits are cut to the subject and empty ones dropped: start 3 and length 9 in 10
        // characters give 3 to 10.
        const int start = std::clamp(h->start, 0, end);
        const int stop = std::clamp(h->start + h->length, start, end);
        if (stop > start) spans->Add(start, stop);
    }
    spans->SortByStart();
}
