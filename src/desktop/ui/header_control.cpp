/*
 * Draws a row of column headings and handles the mouse on them: clicks, resizing at the dividers
 * and dragging a section to another place. A press starts an action, moves carry it on or turn it
 * into a drag, and the release clears it and reports the result by signals. Section positions
 * aren't stored but summed from the widths, left to right, so painting and hit tests agree. Widths
 * are shared out anew when the control is resized or a section's auto-size flag is set; other
 * changes just repaint.
 */
#include "desktop/ui/header_control.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cstdlib>

#include "desktop/ui/header_widths.h"

namespace {

constexpr int kMaxSectionWidth = 10000;
constexpr int kDividerReach = 3;
constexpr int kDefaultHeight = 17;

}  // namespace

void TTntHeaderSection::Changed() {
    if (owner_) owner_->SectionChanged();
}

void TTntHeaderSection::SetText(const QString& text) {
    text_ = text;
    Changed();
}

void TTntHeaderSection::SetWidth(int width) {
    width_ = std::clamp(width, min_width_, max_width_);
    Changed();
}

void TTntHeaderSection::SetMinWidth(int width) {
    // Held between 0 and the maximum, because std::clamp needs its lower bound not to exceed the
    // upper one. Setting the width again then pulls it into the new limits; with a width of 30, a
    // new minimum of 50 makes it 50.
    min_width_ = std::clamp(width, 0, max_width_);
    SetWidth(width_);
}

void TTntHeaderSection::SetMaxWidth(int width) {
    max_width_ = std::clamp(width, min_width_, kMaxSectionWidth);
    SetWidth(width_);
}

void TTntHeaderSection::SetAlignment(Qt::Alignment alignment) {
    // Vertical flags are dropped, as painting adds the vertical centring itself.
    alignment_ = alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    if (!alignment_) alignment_ = Qt::AlignLeft;
    Changed();
}

void TTntHeaderSection::SetStyle(Style style) {
    style_ = style;
    Changed();
}

void TTntHeaderSection::SetAutoSize(bool on) {
    auto_size_ = on;
    if (owner_) owner_->ShareWidths();
}

void TTntHeaderSection::SetImageIndex(int index) {
    image_index_ = index;
    Changed();
}

int TTntHeaderSection::Index() const {
    if (!owner_) return -1;
    // Searches by address, since a section's index shifts when others are deleted or dragged.
    for (int i = 0; i < owner_->SectionCount(); ++i)
        if (&owner_->Section(i) == this) return i;
    return -1;
}

TTntHeaderControl::TTntHeaderControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TTntHeaderControl::~TTntHeaderControl() = default;

TTntHeaderSection& TTntHeaderControl::AddSection(const QString& text, int width) {
    // Held by pointer so that the returned reference stays valid while the vector grows or is
    // reordered, until the section itself is deleted.
    sections_.push_back(std::unique_ptr<TTntHeaderSection>(new TTntHeaderSection(this)));
    TTntHeaderSection& s = *sections_.back();
    s.text_ = text;
    s.width_ = std::clamp(width, s.min_width_, s.max_width_);
    SectionChanged();
    return s;
}

void TTntHeaderControl::DeleteSection(int index) {
    if (index < 0 || index >= SectionCount()) return;
    sections_.erase(sections_.begin() + index);
    // An action under way and the hot section are kept as indexes, which may now mean another
    // section or none.
    action_ = Action::None;
    hot_ = -1;
    SectionChanged();
}

void TTntHeaderControl::ClearSections() {
    sections_.clear();
    action_ = Action::None;
    hot_ = -1;
    SectionChanged();
}

void TTntHeaderControl::SetStyle(Style style) {
    style_ = style;
    update();
}

void TTntHeaderControl::SetHotTrack(bool on) {
    hot_track_ = on;
    update();
}

void TTntHeaderControl::SetImages(std::vector<QIcon> images) {
    images_ = std::move(images);
    update();
}

void TTntHeaderControl::SectionChanged() { update(); }

void TTntHeaderControl::ShareWidths() {
    if (sharing_) return;
    sharing_ = true;
    std::vector<HeaderWidthLimits> limits;
    for (const auto& s : sections_) limits.push_back({s->width_, s->min_width_, s->max_width_, s->auto_size_});
    std::vector<int> widths = ShareHeaderWidths(limits, width());
    // Writes the fields directly, without the clamp and repaint of SetWidth, and relies on getting
    // back one width for each section within the limits passed in.
    for (size_t i = 0; i < sections_.size(); ++i) sections_[i]->width_ = widths[i];
    sharing_ = false;
    update();
}

QRect TTntHeaderControl::SectionRect(int index) const {
    if (index < 0 || index >= SectionCount()) return QRect();
    int left = 0;
    for (int i = 0; i < index; ++i) left += sections_[static_cast<size_t>(i)]->width_;
    return QRect(left, 0, sections_[static_cast<size_t>(index)]->width_, height());
}

int TTntHeaderControl::SectionAt(int x) const {
    int left = 0;
    for (int i = 0; i < SectionCount(); ++i) {
        int w = sections_[static_cast<size_t>(i)]->width_;
        // The right edge belongs to the next section: with widths 50 and 30, x = 50 is section 1
        // and x = 80 is none. A section of width 0 is never hit.
        if (x >= left && x < left + w) return i;
        left += w;
    }
    return -1;
}

int TTntHeaderControl::DividerAt(int x) const {
    int right = 0, found = -1;
    for (int i = 0; i < SectionCount(); ++i) {
        right += sections_[static_cast<size_t>(i)]->width_;
        // The last match wins, so a section shrunk to nothing can be pulled open again: with
        // widths 50, 0 and 30, x = 51 finds divider 1 rather than 0.
        if (std::abs(x - right) <= kDividerReach) found = i;
    }
    return found;
}

QSize TTntHeaderControl::sizeHint() const {
    int w = 0;
    for (const auto& s : sections_) w += s->width_;
    return QSize(std::max(w, 100), std::max(kDefaultHeight, fontMetrics().height() + 4));
}

void TTntHeaderControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int left = 0;
    auto draw_face = [&](const QRect& r, const QString& text, Qt::Alignment align, const QIcon& icon, bool pressed,
                         bool hot) {
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = r;
        option.text = text;
        option.textAlignment = align | Qt::AlignVCenter;
        option.icon = icon;
        option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        if (hot) option.state |= QStyle::State_MouseOver;
        if (style_ == kFlat) {
            painter.fillRect(r, palette().button());
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(r.topRight(), r.bottomRight());
            style()->drawControl(QStyle::CE_HeaderLabel, &option, &painter, this);
        } else {
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        }
    };
    for (int i = 0; i < SectionCount(); ++i) {
        const TTntHeaderSection& s = *sections_[static_cast<size_t>(i)];
        QRect r(left, 0, s.width_, height());
        left += s.width_;
        if (r.width() <= 0) continue;
        bool pressed = action_ == Action::Press && action_section_ == i;
        // Owner-drawn sections are left wholly to the listener, without a face beneath.
        if (s.style_ == TTntHeaderSection::kOwnerDraw) {
            emit DrawSection(&painter, i, r, pressed);
            continue;
        }
        QIcon icon;
        if (s.image_index_ >= 0 && static_cast<size_t>(s.image_index_) < images_.size())
            icon = images_[static_cast<size_t>(s.image_index_)];
        draw_face(r, s.text_, s.alignment_, icon, pressed, hot_track_ && hot_ == i);
    }
    // Fills the space right of the last section with a blank heading.
    if (left < width()) draw_face(QRect(left, 0, width() - left, height()), QString(), Qt::AlignLeft, QIcon(), false, false);
    // Without full drag the section keeps its old width until the release, so a line marks where
    // its right edge would go.
    if (action_ == Action::Resize && !full_drag_) {
        QRect r = SectionRect(action_section_);
        int x = r.left() + track_width_;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawLine(x, 0, x, height());
    }
}

void TTntHeaderControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int x = event->position().toPoint().x();
    press_x_ = x;
    // Dividers are tested before sections, because their reach of 3 pixels to each side lies over
    // the sections.
    if (int divider = DividerAt(x); divider >= 0) {
        action_ = Action::Resize;
        action_section_ = divider;
        start_width_ = track_width_ = Section(divider).width_;
        emit SectionTrack(divider, track_width_, kTrackBegin);
        return;
    }
    int s = SectionAt(x);
    if (s < 0) return;
    // With reordering on, a section that takes no clicks can still be pressed, as the press may
    // become a drag; the release checks the click permission again.
    if (!Section(s).allow_click_ && !drag_reorder_) return;
    action_ = Action::Press;
    action_section_ = s;
    update();
}

void TTntHeaderControl::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    switch (action_) {
        case Action::Resize: {
            const TTntHeaderSection& s = Section(action_section_);
            // Measured from the press, not from the last move, so clamping loses nothing on the
            // way: width 80 pressed at x = 100 and moved to 130 gives 110, within the limits.
            track_width_ = std::clamp(start_width_ + x - press_x_, s.min_width_, s.max_width_);
            if (full_drag_) Section(action_section_).SetWidth(track_width_);
            else update();
            emit SectionTrack(action_section_, track_width_, kTrackMove);
            return;
        }
        case Action::Press:
            // Shorter moves remain a press, so a slightly unsteady click still counts as one.
            if (drag_reorder_ && std::abs(x - press_x_) >= QApplication::startDragDistance()) action_ = Action::Drag;
            return;
        case Action::Drag:
            return;
        case Action::None:
            break;
    }
    setCursor(DividerAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    int hot = SectionAt(x);
    if (hot != hot_) {
        hot_ = hot;
        if (hot_track_) update();
    }
}

void TTntHeaderControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int x = event->position().toPoint().x();
    // Copies the action and clears it before any signal goes out, so that a listener that repaints
    // or changes the sections finds none in progress.
    const Action action = action_;
    const int section = action_section_;
    action_ = Action::None;
    action_section_ = -1;
    update();
    // Covers a release without an action, and sections deleted since the press.
    if (section < 0 || section >= SectionCount()) return;
    if (action == Action::Resize) {
        if (!full_drag_) Section(section).SetWidth(track_width_);
        emit SectionTrack(section, Section(section).width_, kTrackEnd);
        emit SectionResize(section);
    } else if (action == Action::Press) {
        if (SectionAt(x) == section && Section(section).allow_click_) emit SectionClick(section);
    } else if (action == Action::Drag) {
        int to = SectionAt(x);
        // Dropping beyond the left end means the first place, beyond the last section the last
        // one.
        if (to < 0) to = x < 0 ? 0 : SectionCount() - 1;
        bool allow = true;
        // A listener can refuse the move by setting the flag to false.
        if (to != section) emit SectionDrag(section, to, &allow);
        if (to != section && allow) {
            auto moved = std::move(sections_[static_cast<size_t>(section)]);
            sections_.erase(sections_.begin() + section);
            // The target is the index after removal: moving A to 2 in A B C D leaves B C D, then
            // gives B C A D.
            sections_.insert(sections_.begin() + to, std::move(moved));
        }
        // Sent after a refused move or a drop on the same place too.
        emit SectionEndDrag();
    }
}

void TTntHeaderControl::leaveEvent(QEvent*) {
    if (hot_ >= 0) {
        hot_ = -1;
        if (hot_track_) update();
    }
}

void TTntHeaderControl::resizeEvent(QResizeEvent*) { ShareWidths(); }
