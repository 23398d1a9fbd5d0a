// The renderer's side of the book references: a JLEPWing of a book
// dictionary draws the book's text through the driver's Draw on the
// context's painter, in the context's font and colours.
#include "render/jl_epwing_draw.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/multi_word.h"
#include "dictionary/qn_epwing.h"
#include "render/draw_context.h"
#include "dictionary/japa.h"
#include "render/font_attr.h"
#include "render/hyper_link.h"

namespace {

constexpr uint32_t kDriverDraw = 1;
constexpr uint32_t kDriverMeasure = 1024;

// The links the driver asked for while one entry object's references are
// found: the driver fills its own record, which goes into the host's link
// when the driver is done.
struct DriverLink {
    THyperLinks* list;
    THyperLink* link;
    EPHyperLink record;
};
std::deque<DriverLink> g_pending;
const void* g_current_book = nullptr;
uint8_t g_current_kind = 0;

void TakeDriverLinks() {
    for (DriverLink& d : g_pending) {
        d.link->kind = d.record.kind ? d.record.kind : kLinkBook;
        d.link->ref1 = d.record.owner;
        d.link->ref2 = d.record.target;
        d.link->start = d.record.start;
        d.link->length = d.record.length;
        d.link->aux = uint8_t(d.record.flags);
    }
    g_pending.clear();
}

// The references of one drawn book reference whose areas the driver
// writes back while it draws them: the object's links in the line's list,
// in token order, each with its place in the driver's record.
class ReferenceAreas {
public:
    ReferenceAreas(DrawContext* dc, const void* book) {
        if (dc == nullptr || dc->objectLinks == nullptr) return;
        THyperLinks& list = *dc->objectLinks;
        for (int i = 0; i < list.Count(); ++i) {
            THyperLink* link = list.Item(i);
            if (link->kind == kLinkBook && link->owner == dc->objectOwner && link->source == book)
                links_.push_back(link);
        }
        std::stable_sort(links_.begin(), links_.end(),
                         [](const THyperLink* a, const THyperLink* b) { return a->start < b->start; });
        boxes_.resize(links_.size());
        records_.resize(links_.size());
        for (size_t i = 0; i < links_.size(); ++i)
            records_[i] = EPEnphText{links_[i]->length, links_[i]->start, &boxes_[i]};
        list_.count = int32_t(records_.size());
        list_.items = records_.data();
    }
    EPEnphList* List() { return links_.empty() ? nullptr : &list_; }

    // Each link's area from what the driver wrote; a reference the driver
    // did not reach keeps none.
    void TakeAreas() {
        for (size_t i = 0; i < links_.size(); ++i) {
            THyperLink& link = *links_[i];
            const EPEnphRect& box = boxes_[i];
            const int lh = std::max(box.lineHeight, 0);
            if (box.lines <= 0 || lh == 0) {
                std::fill(std::begin(link.rect), std::end(link.rect), 0);
                link.lineHeight = link.firstLeft = link.lastRight = 0;
                continue;
            }
            link.rect[0] = box.left;
            link.rect[1] = box.top;
            link.rect[2] = box.right;
            link.rect[3] = box.top + lh * box.lines;
            if (box.lines == 1) {
                link.lineHeight = link.firstLeft = link.lastRight = 0;
            } else {
                link.lineHeight = lh;
                link.firstLeft = box.startOffset;
                link.lastRight = box.endOffset;
            }
        }
    }

private:
    std::vector<THyperLink*> links_;
    std::vector<EPEnphRect> boxes_;
    std::vector<EPEnphText> records_;
    EPEnphList list_{};
};

}  // namespace

// The application's export that the driver binds (dlopen(NULL)): a new
// link in the caller's list, marked with the current book and link kind.
extern "C" __attribute__((visibility("default"))) EPHyperLink* HyperLinkAdd(void* links) {
    auto* list = static_cast<THyperLinks*>(links);
    if (list == nullptr) return nullptr;
    THyperLink* link = list->AddNew();
    if (link == nullptr) return nullptr;
    link->kind = kLinkBook;
    link->owner = g_current_kind;
    link->source = g_current_book;
    g_pending.push_back(DriverLink{list, link, EPHyperLink{}});
    return &g_pending.back().record;
}

int FindBookReferences(THyperLinks* links, const Japa& entry) {
    YOVWIF& bridge = EPWingBridge();
    if (links == nullptr || bridge.driver.SearchAutoLink == nullptr) return 0;
    int before = links->Count();
    for (int k = 0; k < entry.objects.Count(); ++k) {
        auto* ref = dynamic_cast<JLEPWing*>(entry.objects.Get(k));
        QNEPWing* book = ref ? AsBookDictionary(ref->dictionary()) : nullptr;
        if (book == nullptr || book->book() == nullptr) continue;
        g_current_book = book;
        g_current_kind = uint8_t(64 + k);
        bridge.driver.SearchAutoLink(book->book(), ref->value16(), int32_t(ref->value32()), links);
        TakeDriverLinks();
    }
    g_current_book = nullptr;
    g_current_kind = 0;
    return links->Count() - before;
}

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
    context.dc = dc != nullptr ? dc->painter : nullptr;
    // The driver lays text out on a painter; a context that only measures
    // has none, so it measures on a scratch one (measuring draws nothing),
    // else every text would measure a line short.
    QImage scratch;
    std::optional<QPainter> measurer;
    if (context.dc == nullptr && !draw) {
        scratch = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        measurer.emplace(&scratch);
        context.dc = &*measurer;
    }
    context.textColor = dc != nullptr ? dc->textColor : 0;
    if (dc != nullptr && dc->font != nullptr) {
        // The driver takes a pixel size (the em), laid out on the font's
        // own line advance.
        context.lineHeight = dc->font->lineHeight;
        context.fontHeight = QFontInfo(dc->font->font).pixelSize();
        context.linkColor = dc->font->linkColor;
        QString family = dc->font->font.family();
        face.assign(reinterpret_cast<const char16_t*>(family.utf16()), size_t(family.size()));
        context.faceName = face.c_str();
    }
    EPRect area{rect->left, rect->top, rect->right, rect->bottom};
    // Measuring writes no areas back: the references then keep none.
    ReferenceAreas references(dc, book);
    int height = bridge.driver.Draw(book->book(), &context, &area, ref->value16(), &positions,
                                    draw ? kDriverDraw : kDriverMeasure, nullptr, draw ? references.List() : nullptr,
                                    0);
    references.TakeAreas();
    height = std::max(height, 0);
    rect->bottom = rect->top + height;
    int total = rect->bottom - top;
    rect->top = top;
    return total;
}

void InstallEPWingRefDrawer() {
    SetEPWingRefDrawer(&DrawEPWingRef);
    SetObjectReferenceFinder(&FindBookReferences);
    // The export is found by name; this keeps it in the program.
    static EPHyperLink* (*volatile keep)(void*) = &HyperLinkAdd;
    (void)keep;
}
