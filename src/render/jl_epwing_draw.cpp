// The renderer's side of the book references: a JLEPWing of a book
// dictionary draws the book's text through the driver's Draw on the
// context's painter, in the context's font and colours.
#include "render/jl_epwing_draw.h"

#include <QFontInfo>
#include <QPainter>
#include <algorithm>
#include <string>

#include "dictionary/multi_word.h"
#include "dictionary/qn_epwing.h"
#include "render/draw_context.h"
#include "render/font_attr.h"

namespace {

constexpr uint32_t kDriverDraw = 1;
constexpr uint32_t kDriverMeasure = 1024;

}  // namespace

int DrawEPWingRef(JLEPWing* ref, DrawContext* dc, DrawRect* rect, unsigned flags) {
    QNEPWing* book = AsBookDictionary(ref->dictionary());
    YOVWIF& bridge = EPWingBridge();
    if (book == nullptr || rect == nullptr || book->book() == nullptr || bridge.driver.Draw == nullptr) return 0;
    int top = rect->top;
    int width = rect->right - rect->left;
    if (ShowDicNames()) {
        const char16_t* name = book->GetFileName();
        DrawRect line = *rect;
        Painter().Draw4Text(dc, name ? name : u"", &line, width,
                            (flags & kDrawTextDraw) ? kDrawTextDraw : kDrawTextMeasure);
        rect->top = line.bottom;
    }
    const bool draw = (flags & 1) != 0 && (flags & 0x100) == 0 && dc != nullptr && dc->CanDraw();
    int32_t position = int32_t(ref->value32());
    EBData positions{};
    positions.capacity = 1;
    positions.count = 1;
    positions.positions = &position;
    std::u16string face;
    Draw4Context context{};
    context.dc = draw ? dc->painter : nullptr;
    context.textColor = dc != nullptr ? dc->textColor : 0;
    if (dc != nullptr && dc->font != nullptr) {
        context.lineHeight = dc->font->lineHeight;
        context.fontHeight = dc->font->charHeight;
        context.linkColor = dc->font->linkColor;
        QString family = dc->font->font.family();
        face.assign(reinterpret_cast<const char16_t*>(family.utf16()), size_t(family.size()));
        context.faceName = face.c_str();
    }
    EPRect area{rect->left, rect->top, rect->right, rect->bottom};
    int height = bridge.driver.Draw(book->book(), &context, &area, ref->value16(), &positions,
                                    draw ? kDriverDraw : kDriverMeasure, nullptr, nullptr, 0);
    height = std::max(height, 0);
    rect->bottom = rect->top + height;
    int total = rect->bottom - top;
    rect->top = top;
    return total;
}

void InstallEPWingRefDrawer() { SetEPWingRefDrawer(&DrawEPWingRef); }
