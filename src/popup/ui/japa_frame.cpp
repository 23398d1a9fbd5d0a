#include "popup/ui/japa_frame.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "desktop/ui/window_utils.h"
#include "dictionary/japa.h"
#include "dictionary/jlink_file.h"
#include "foundation/file_kinds.h"
#include "platform/ui/app_message.h"
#include "popup/ui/popup_mouse.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/vk_keys.h"
#include "render/draw4.h"
#include "render/draw4_params.h"
#include "render/draw_context.h"
#include "render/enph_text.h"
#include "render/line_layout.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"

namespace {

constexpr int kOwnerTrans = 1, kOwnerExample = 2, kOwnerPron = 8;
// Object kinds the frame draws, and the image mode of files.
constexpr int kObjectOle = 1, kObjectFileLink = 2, kObjectOleEmbedded = 4, kObjectFileImage = 5;
constexpr int kObjectBookReference = 7;
constexpr unsigned kObjectImageMode = 0x10000;
constexpr int kKeyboardBit = 0x10000000;

// The paint box: draws the frame's entry and passes the mouse to it.
class JapaPaintBox : public QWidget {
public:
    explicit JapaPaintBox(TJapaFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
        setObjectName("PaintBox");
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        frame_->PaintContent(p, e->rect());
    }
    void mouseMoveEvent(QMouseEvent* e) override { frame_->MouseMove(e->position().toPoint()); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) frame_->MousePress(e->position().toPoint());
        else e->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) frame_->MouseRelease(e->position().toPoint());
        else e->ignore();
    }

private:
    TJapaFrame* frame_;
};

// Scrolling by the wheel goes through the frame's own steps.
class JapaScroller : public QScrollArea {
public:
    JapaScroller(TJapaFrame* frame, QWidget* parent) : QScrollArea(parent), frame_(frame) {}

protected:
    void wheelEvent(QWheelEvent* e) override {
        frame_->Wheel(e->modifiers(), e->angleDelta().y());
        e->accept();
    }

private:
    TJapaFrame* frame_;
};

}  // namespace

TJapaFrame::TJapaFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("JapaFrame");
    margin_ = GetUICharWidth();
    lineHeight_ = GetUILineHeight();
    scroller_ = new JapaScroller(this, this);
    scroller_->setObjectName("Scroller");
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setWidgetResizable(false);
    paintBox_ = new JapaPaintBox(this, nullptr);
    scroller_->setWidget(paintBox_);
    tmJWTimer.setParent(this);
    tmJWTimer.setObjectName("tmJWTimer");
    tmJWTimer.setSingleShot(true);
    tmJWTimer.setInterval(1);
    connect(&tmJWTimer, &QTimer::timeout, this, &TJapaFrame::OpenCurrentLink);
    mouse_ = std::make_unique<TPopupMouse>(this);
}

TJapaFrame::~TJapaFrame() = default;

bool TJapaFrame::event(QEvent* e) {
    // The capture's window timers (WM_TIMER with the id in wParam).
    if (e->type() == AppMessage::EventType() && static_cast<AppMessage*>(e)->code == 0x0113) {
        mouse_->OnTimer(static_cast<int>(static_cast<AppMessage*>(e)->wParam));
        return true;
    }
    return QWidget::event(e);
}

void TJapaFrame::SetEntry(Japa* entry, bool collectLinks, bool layOut) {
    // Boxes the user opened open again in the next entry's layout.
    savedBoxes_.clear();
    CopyOpenBoxes(links_, savedBoxes_);
    links_.Clear();
    currentLink_ = -1;
    entry_.reset(entry);
    ForgetMeasured();
    if (collectLinks) FindLinks();
    needsRange_ = true;
    if (layOut) Relayout();
    paintBox_->update();
}

void TJapaFrame::SetFrameFlags(uint32_t flags) {
    if (flags != frameFlags_) ForgetMeasured();
    frameFlags_ = flags;
}

void TJapaFrame::SetViewFlags(uint32_t flags, uint32_t mask) {
    const uint32_t view = (viewFlags_ & ~mask) | (flags & mask & 0x20800C0F);
    if (view != viewFlags_) ForgetMeasured();
    viewFlags_ = view;
}

void TJapaFrame::FindLinks() {
    if (!entry_) return;
    links_.Clear();
    links_.FindLinks(kOwnerPron, entry_->pronunciation.c_str());
    links_.FindLinks(kOwnerTrans, entry_->translation.c_str());
    links_.FindLinks(kOwnerExample, entry_->example.c_str());
    links_.AddObjectReferences(*entry_);
    // The next drawing records where each link lies.
    links_.collect = 0xFFFF;
    ForgetMeasured();
}

int TJapaFrame::CollectLinks() {
    if (!entry_) return 0;
    FindLinks();
    int w = 0;
    Measure(std::max(paintBox_->width(), 1), &w);
    return links_.Count();
}

const char16_t* TJapaFrame::OwnerText(int owner) const {
    if (!entry_) return u"";
    switch (owner) {
        case kOwnerTrans: return entry_->translation.c_str();
        case kOwnerExample: return entry_->example.c_str();
        case kOwnerPron: return entry_->pronunciation.c_str();
        default: return u"";
    }
}

int TJapaFrame::Render(DrawContext* dc, const DrawRect& area, bool measure, int* outWidth, TJapaObjectHit* hit) {
    DrawRect rect = area;
    rect.left += margin_;
    if (!entry_) {
        if (outWidth) *outWidth = rect.left;
        return 0;
    }
    ++layoutCount_;
    dc->layouts = &layouts_;
    BeginSquFonts(dc);
    dc->textColor = 0x000000;
    dc->bgColor = 0xFFFFFF;
    const unsigned mode = measure ? kDrawTextMeasure : kDrawTextDraw;
    // Objects draw themselves: bit 0x01 draws, without it they measure.
    const unsigned objectMode = measure ? 0u : 0x01u;
    const uint32_t view = viewFlags_;
    THyperLinks* links = (frameFlags_ & 0x20) ? &links_ : nullptr;
    const bool collecting = links && links->collect != 0;
    const int top0 = rect.top;
    int widest = 0;
    auto part = [&](int item, const char16_t* text, int owner, int indent) {
        if (!text || !*text) return 0;
        TNFONT* font = SquFont(item);
        if (!font) font = SquFont(kSquCommonFont);
        if (!font) return 0;
        SelectFont(dc, font);
        lineHeight_ = std::max(lineHeight_, SquFontLineHeight(item));
        DrawRect r = rect;
        r.left += indent;
        r.bottom = measure ? 99999 : area.bottom;
        if (links) {
            links->current = static_cast<uint8_t>(owner);
            if (links->collect & static_cast<uint32_t>(owner)) {
                Draw4CollectLinks(font, text, r, links);
                links->collect &= ~static_cast<uint32_t>(owner);
            }
        }
        EnphTextVec spans;
        if (links) spans.AddLinks(*links, owner);
        if (links) links->Rewind();
        const int h = Draw4Text(font, text, &r, rect.right - r.left, mode, nullptr, spans.Count() ? &spans : nullptr,
                                links);
        widest = std::max(widest, r.left + Draw4MaxWidth());
        return h;
    };
    // One attached object at the rectangle's top-left; its height.
    auto object = [&](int k, JLink* o, int item, int left, unsigned extra) {
        SelectFont(dc, SquFont(item) ? SquFont(item) : SquFont(kSquCommonFont));
        DrawRect r{left, rect.top, rect.right, rect.top};
        // A drawing records where the object's own links (a book's
        // references) lie.
        const int h = DrawObjectWithLinks(*o, dc, &r, objectMode | extra, measure ? nullptr : links, 64 + k);
        if (hit && hit->index < 0 && hit->x >= r.left && hit->x < r.right && hit->y >= r.top && hit->y < r.top + h) {
            hit->index = k;
            hit->left = r.left;
            hit->top = r.top;
        }
        widest = std::max(widest, r.right);
        return std::pair<int, int>(h, r.right);
    };
    const int objects = entry_->objects.Count();
    if (view & 0x8) {
        // The pronunciation line: inline audio objects from the left, the
        // pronunciation to their right.
        int left = rect.left, tallest = 0;
        for (int k = 0; k < objects; ++k) {
            JLink* o = entry_->objects.Get(k);
            if (!o->IsInlineAudio()) continue;
            const auto [h, right] = object(k, o, kSquCommonFont, left, 0);
            tallest = std::max(tallest, h);
            left = right + 2;
        }
        const int h = part(kSquItemPron, entry_->pronunciation.c_str(), kOwnerPron, left - rect.left);
        rect.top += std::max(h, tallest);
    }
    const int level = entry_->attribute & 0x0F;
    if ((view & 0x4) && level) {
        const int h = std::max(SquFontLineHeight(kSquCommonFont), 8);
        if (!measure) {
            for (int i = 0; i < level; ++i)
                FillRect(dc, DrawRect{rect.left + i * h, rect.top + 2, rect.left + i * h + h - 3, rect.top + h - 2},
                         0x00A05000);
        }
        rect.top += h;
        widest = std::max(widest, rect.left + level * h);
    }
    rect.right -= margin_;
    auto isBook = [](JLink* o) { return o->kind() == kObjectBookReference; };
    bool booksFirst = false;
    if ((view & 0x100) && AppProfile().GetEPWINGFirst()) {
        for (int k = 0; k < objects; ++k) {
            JLink* o = entry_->objects.Get(k);
            if (!isBook(o)) continue;
            lineHeight_ = std::max(lineHeight_, SquFontLineHeight(kSquItemObject));
            rect.top += object(k, o, kSquItemObject, rect.left, 0).first;
            booksFirst = true;
        }
    }
    if (view & 0x1) rect.top += part(kSquItemTrans, entry_->translation.c_str(), kOwnerTrans, 0);
    if (view & 0x2) rect.top += part(kSquItemExample, entry_->example.c_str(), kOwnerExample, 0);
    for (int k = 0; k < objects; ++k) {
        JLink* o = entry_->objects.Get(k);
        if (o->IsInlineAudio()) continue;
        const int kind = o->kind();
        unsigned extra = 0;
        if (kind == kObjectOle || kind == kObjectOleEmbedded) {
            if (!(view & 0x400)) continue;
        } else if (kind == kObjectFileLink || kind == kObjectFileImage) {
            // Audio and video files play in the window's media panels.
            if (HasMediaPanel(o)) continue;
            extra = kObjectImageMode;
        } else if (isBook(o)) {
            if (!(view & 0x100) || booksFirst) continue;
        } else {
            continue;
        }
        lineHeight_ = std::max(lineHeight_, SquFontLineHeight(kSquItemObject));
        rect.top += object(k, o, kSquItemObject, rect.left, extra).first;
    }
    if (links) links->collect = 0;
    EndSquFonts();
    if (collecting && !savedBoxes_.empty()) {
        // The links are collected now: the boxes open before are marked
        // open, and the entry is laid out with them.
        MarkOpenBoxes(links_, savedBoxes_);
        savedBoxes_.clear();
        ForgetMeasured();
        if (measure) return Render(dc, area, measure, outWidth, hit);
        needsRange_ = true;
        paintBox_->update();
    }
    if (outWidth) *outWidth = widest;
    return rect.top - top0;
}

int TJapaFrame::ObjectAt(int x, int y, int* left, int* top) {
    TJapaObjectHit hit;
    hit.x = x;
    hit.y = y;
    DrawContext dc;
    Render(&dc, DrawRect{0, 0, std::max(paintBox_->width(), 1), 99999}, true, nullptr, &hit);
    if (left) *left = hit.left;
    if (top) *top = hit.top;
    return hit.index;
}

void TJapaFrame::OpenObject(int index) {
    JLink* o = entry_ && index >= 0 && index < entry_->objects.Count() ? entry_->objects.Get(index) : nullptr;
    if (o && o->CanOpen()) o->DoCommand(window(), 0);
}

bool HasMediaPanel(JLink* object) {
    auto* file = dynamic_cast<JLFileCommon*>(object);
    __tnstrW path;
    if (!file || file->IsInlineAudio() || !file->GetFullPath(path)) return false;
    const int kind = GetFileTypeByExtension(path.c_str(), nullptr);
    return kind == 7 || kind == 8 || kind == 9 || kind == 11;
}

void TJapaFrame::ForgetMeasured() { measured_.clear(); }

std::vector<TFontAttr> TJapaFrame::PartFonts() const {
    SquFontTable& table = SquFonts();
    return {table.RecordOf(kSquCommonFont), table.RecordOf(kSquItemPron), table.RecordOf(kSquItemTrans),
            table.RecordOf(kSquItemExample)};
}

int TJapaFrame::Measure(int width, int* outWidth) {
    // Objects draw and size themselves, and collecting changes the links:
    // neither is answered from an earlier measurement. A measurement that
    // collected the links is kept: its layout already holds them.
    const bool reusable = entry_ && entry_->objects.Count() == 0;
    if (reusable && links_.collect == 0 && !measured_.empty()) {
        const std::vector<TFontAttr> fonts = PartFonts();
        bool same = fonts.size() == measuredFonts_.size() && QApplication::font() == measuredAppFont_;
        for (size_t i = 0; same && i < fonts.size(); ++i) same = !fonts[i].Differs(measuredFonts_[i]);
        if (!same) ForgetMeasured();
        for (const Measured& m : measured_) {
            if (width < m.from || width > m.width) continue;
            if (outWidth) *outWidth = m.widest;
            return m.height;
        }
    }
    DrawContext dc;
    int widest = 0;
    const int height = Render(&dc, DrawRect{0, 0, width, 99999}, true, &widest, nullptr);
    if (outWidth) *outWidth = widest;
    if (reusable) {
        if (measured_.empty()) {
            measuredFonts_ = PartFonts();
            measuredAppFont_ = QApplication::font();
        }
        // Every line fits from `widest` and the right margin on, and every
        // wrap stays a wrap below `width`.
        if (measured_.size() >= 4) measured_.erase(measured_.begin());
        measured_.push_back(Measured{widest + margin_, width, height, widest});
    }
    return height;
}

void TJapaFrame::PaintContent(QPainter& painter, const QRect& clip) {
    const QSize size = paintBox_->size();
    if (size.isEmpty()) return;
    // The canvas is kept from paint to paint (a new one costs its pages
    // every time); only the part to paint is cleared and drawn.
    if (canvas_.size() != size) canvas_ = QImage(size, QImage::Format_RGB32);
    int height = 0;
    {
        QPainter ip(&canvas_);
        ip.setClipRect(clip);
        ip.fillRect(clip, Qt::white);
        DrawContext dc(canvas_, ip);
        int w = 0;
        height = Render(&dc, DrawRect{0, 0, size.width(), size.height()}, false, &w, nullptr);
    }
    painter.drawImage(clip.topLeft(), canvas_, clip);
    if (needsRange_) {
        needsRange_ = false;
        if (height != paintBox_->height()) Relayout();
    }
}

void TJapaFrame::Relayout() {
    static bool busy = false;
    if (busy) return;
    busy = true;
    // The width the entry gets once the scroller has settled: all of it,
    // or all but the scroll bar when the entry is taller than the scroller.
    // The viewport's width of the moment would keep a scroll bar that an
    // earlier, narrower layout called for.
    const QRect area = scroller_->contentsRect();
    const int high = std::max(area.height(), 0);
    int client = std::max(area.width(), 1);
    int w = 0;
    int h = Measure(client, &w);
    if (h > high) {
        client = std::max(client - scroller_->verticalScrollBar()->sizeHint().width(), 1);
        h = Measure(client, &w);
    }
    paintBox_->resize(client, std::max(h, high));
    scroller_->verticalScrollBar()->setSingleStep(std::max(lineHeight_, 1));
    busy = false;
}

int TJapaFrame::ScrollPos() const { return scroller_->verticalScrollBar()->value(); }

int TJapaFrame::LinkAt(int x, int y) const {
    for (int i = links_.Count() - 1; i >= 0; --i) {
        const THyperLink* l = links_.Item(i);
        if (x >= l->rect[0] && x < l->rect[2] && y >= l->rect[1] && y < l->rect[3]) return i;
    }
    return -1;
}

std::u16string TJapaFrame::LinkTextAt(int x, int y) const {
    const int i = LinkAt(x, y);
    if (i < 0) return {};
    __tnstrW out;
    GetLinkTarget(*links_.Item(i), out, OwnerText(links_.Item(i)->owner));
    return out.ToWideString();
}

bool TJapaFrame::HasWordLink(bool select) {
    for (int i = 0; i < links_.Count(); ++i) {
        const int kind = links_.Item(i)->kind;
        if (kind != kLinkWord && kind != kLinkArrow) continue;
        if (!select) {
            currentLink_ = i | kKeyboardBit;
            tmJWTimer.start(1);
        }
        return true;
    }
    return false;
}

void TJapaFrame::HandleScrollKey(int vk) {
    QScrollBar* bar = scroller_->verticalScrollBar();
    const int line = std::max(lineHeight_, 1);
    switch (vk) {
        case kVkPrior: bar->setValue(bar->value() - height()); break;
        case kVkNext: bar->setValue(bar->value() + height()); break;
        case kVkEnd: bar->setValue(bar->maximum()); break;
        case kVkHome: bar->setValue(0); break;
        case kVkUp: bar->setValue(bar->value() - line); break;
        case kVkDown: bar->setValue(bar->value() + line); break;
        default: break;
    }
}

void TJapaFrame::Wheel(Qt::KeyboardModifiers shift, int delta) {
    QScrollBar* bar = scroller_->verticalScrollBar();
    const int steps = delta / 120;
    const bool page = (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
    const int step = page ? height() : 2 * std::max(lineHeight_, 1);
    bar->setValue(bar->value() - steps * step);
}

IPopupSearch* TJapaFrame::GetChildSearch() const { return search_ ? search_->GetChild() : nullptr; }
bool TJapaFrame::HasChildOpen() const {
    IPopupSearch* child = GetChildSearch();
    return child && child->IsOpen();
}
void TJapaFrame::CloseChild() {
    if (IPopupSearch* child = GetChildSearch()) child->Close();
}

void TJapaFrame::MouseMove(const QPoint& p) {
    if (mouse_->Move(p, 0)) return;
    if (frameFlags_ & 0x2000) return;
    const int i = LinkAt(p.x(), p.y());
    if (i >= 0 && (i != (currentLink_ & ~kKeyboardBit) || !HasChildOpen())) {
        if (i == (currentLink_ & ~kKeyboardBit) && tmJWTimer.isActive()) return;
        if (i == currentLink_ && HasChildOpen()) return;
        currentLink_ = i;
        tmJWTimer.start(100);
    }
}

void TJapaFrame::MousePress(const QPoint& p) {
    if (frameFlags_ & 0x2000) {
        const int i = LinkAt(p.x(), p.y());
        if (i >= 0) {
            currentLink_ = i;
            return;
        }
    }
    if (mouse_->Down(p, kMkLButton)) return;
    if (QWidget* parent = parentWidget()) {
        // The window takes presses outside links (drags, clicks).
        const QPoint q = paintBox_->mapTo(parent, p);
        QMouseEvent press(QEvent::MouseButtonPress, q, parent->mapToGlobal(q), Qt::LeftButton, Qt::LeftButton,
                          QApplication::keyboardModifiers());
        QApplication::sendEvent(parent, &press);
    }
}

void TJapaFrame::MouseRelease(const QPoint& p) {
    if (mouse_->Holding()) {
        mouse_->Up(p, 0);
        return;
    }
    if (currentLink_ >= 0) {
        const int i = LinkAt(p.x(), p.y());
        if (i >= 0) {
            if (i == (currentLink_ & ~kKeyboardBit)) tmJWTimer.start(1);
            else currentLink_ = -1;
            return;
        }
        currentLink_ = -1;
    }
    if (forwarding_) return;
    forwarding_ = true;
    if (QWidget* parent = parentWidget()) {
        const QPoint q = paintBox_->mapTo(parent, p);
        QMouseEvent release(QEvent::MouseButtonRelease, q, parent->mapToGlobal(q), Qt::LeftButton, Qt::NoButton,
                            QApplication::keyboardModifiers());
        QApplication::sendEvent(parent, &release);
    }
    forwarding_ = false;
}

void TJapaFrame::OpenCurrentLink() {
    tmJWTimer.stop();
    if (currentLink_ < 0) return;
    const bool keyboard = (currentLink_ & kKeyboardBit) != 0;
    const int index = currentLink_ & ~kKeyboardBit;
    if (index >= links_.Count()) return;
    OpenLink(index, keyboard);
}

void TJapaFrame::OpenLink(int index, bool keyboard) {
    THyperLink* link = links_.Item(index);
    if (link->kind == kLinkBox) {
        const uint8_t open = static_cast<uint8_t>(link->state >> 1);
        link->state = static_cast<uint8_t>((link->state & 1) | ((open == 0 ? 1 : 0) << 1));
        ForgetMeasured();
        if (search_) search_->AdjustSize();
        paintBox_->update();
        needsRange_ = true;
        Relayout();
        return;
    }
    QPoint pos = keyboard ? mapToGlobal(QPoint(0, 0)) + QPoint(20, 16) : QCursor::pos();
    auto* search = new TPopupSearch;
    if (search_) search->CopySettings(search_);
    else search->flags = (~viewFlags_ & 0x40E) | (frameFlags_ & 0x1F000);
    search->ownerControl = owner_;
    search->flags &= ~kPsNoActivate;
    search->linkKind = link->kind;
    search->linkValue16 = static_cast<uint16_t>(link->ref1);
    search->linkValue1 = static_cast<uint32_t>(link->ref2);
    search->linkBook = link->source;
    search->SetParent(search_);
    search->x = pos.x();
    search->y = pos.y();
    __tnstrW target;
    GetLinkTarget(*link, target, OwnerText(link->owner));
    // The parent search owns link searches from here on.
    if (auto* parent = dynamic_cast<TPopupSearch*>(search_)) parent->AdoptLinkSearch(search);
    search->ShowLinkTarget(search_, target.ToWideString(), false);
    if (!dynamic_cast<TPopupSearch*>(search_) && !search->IsOpen()) delete search;
}
