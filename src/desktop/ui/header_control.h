// TTntHeaderControl: a row of column headers (the item bar of the word-list
// view). Each section has a text, a width kept between its minimum and
// maximum, an alignment, a style (text, or drawn by the owner through
// DrawSection), allow-click, auto-size and an image from the control's
// images. The user clicks a section (SectionClick; ignored when the
// section does not allow clicks), drags a divider to resize the section on
// its left (SectionTrack while dragging - live with full drag, else at the
// release - then SectionResize), and with drag reorder on drags a section
// to another place (SectionDrag may refuse, SectionEndDrag follows). When
// the control is resized the free width goes to the auto-size sections
// (ShareHeaderWidths, header_widths.h).
//
// The sections belong to the control; references to them stay valid until
// the section is deleted.
//
// Threads: the GUI thread.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class TTntHeaderControl;

class TTntHeaderSection {
public:
    enum Style { kText, kOwnerDraw };

    const QString& Text() const { return text_; }
    void SetText(const QString& text);
    int Width() const { return width_; }
    // Kept between the minimum and the maximum.
    void SetWidth(int width);
    int MinWidth() const { return min_width_; }
    // Kept between 0 and the maximum.
    void SetMinWidth(int width);
    int MaxWidth() const { return max_width_; }
    // Kept between the minimum and 10000.
    void SetMaxWidth(int width);
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    Style SectionStyle() const { return style_; }
    void SetStyle(Style style);
    bool AllowClick() const { return allow_click_; }
    void SetAllowClick(bool allow) { allow_click_ = allow; }
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool on);
    int ImageIndex() const { return image_index_; }
    void SetImageIndex(int index);
    int Index() const;

private:
    friend class TTntHeaderControl;
    explicit TTntHeaderSection(TTntHeaderControl* owner) : owner_(owner) {}
    void Changed();

    TTntHeaderControl* owner_;
    QString text_;
    int width_ = 50;
    int min_width_ = 0;
    int max_width_ = 10000;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    Style style_ = kText;
    bool allow_click_ = true;
    bool auto_size_ = false;
    int image_index_ = -1;
};

class TTntHeaderControl : public QWidget {
    Q_OBJECT
public:
    enum Style { kButtons, kFlat };
    enum TrackState { kTrackBegin, kTrackMove, kTrackEnd };
    Q_ENUM(TrackState)

    explicit TTntHeaderControl(QWidget* parent = nullptr);
    ~TTntHeaderControl() override;

    TTntHeaderSection& AddSection(const QString& text = QString(), int width = 50);
    int SectionCount() const { return static_cast<int>(sections_.size()); }
    TTntHeaderSection& Section(int index) { return *sections_.at(static_cast<size_t>(index)); }
    void DeleteSection(int index);
    void ClearSections();

    Style HeaderStyle() const { return style_; }
    void SetStyle(Style style);
    bool FullDrag() const { return full_drag_; }
    void SetFullDrag(bool on) { full_drag_ = on; }
    bool HotTrack() const { return hot_track_; }
    void SetHotTrack(bool on);
    bool DragReorder() const { return drag_reorder_; }
    void SetDragReorder(bool on) { drag_reorder_ = on; }
    void SetImages(std::vector<QIcon> images);

    // The section at a horizontal position, -1 past the last.
    int SectionAt(int x) const;
    QRect SectionRect(int index) const;
    QSize sizeHint() const override;

signals:
    void SectionClick(int index);
    void SectionResize(int index);
    void SectionTrack(int index, int width, TTntHeaderControl::TrackState state);
    // Before a section moves from `from` to `to`; clearing `allow` keeps it.
    void SectionDrag(int from, int to, bool* allow);
    void SectionEndDrag();
    void DrawSection(QPainter* painter, int index, const QRect& rect, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TTntHeaderSection;
    void SectionChanged();
    void ShareWidths();
    // The section whose right edge is within reach of x, -1 when none.
    int DividerAt(int x) const;

    std::vector<std::unique_ptr<TTntHeaderSection>> sections_;
    std::vector<QIcon> images_;
    Style style_ = kButtons;
    bool full_drag_ = true;
    bool hot_track_ = false;
    bool drag_reorder_ = false;
    bool sharing_ = false;

    enum class Action { None, Press, Resize, Drag };
    Action action_ = Action::None;
    int action_section_ = -1;
    int press_x_ = 0;
    int start_width_ = 0;
    int track_width_ = 0;
    int hot_ = -1;
};
