// TJapaFrame: the frame inside a pop-up result window that shows one entry
// (the pronunciation line with its inline audio objects, level marks, book
// references, translation, example and the other attached objects) top to
// bottom
// through the entry renderer in a vertically scrolling paint box. It finds
// the entry's links, opens a nested pop-up search for a link that is
// hovered (100 ms), clicked or chosen from the keyboard, toggles
// collapsible boxes (those open stay open when the entry is replaced), and
// measures the entry for the window's size.
//
// Coordinates: links and mouse points are in the drawn content's
// coordinates (origin at the entry's top-left as drawn).
//
// Measuring: the window's size loop measures the entry at several widths.
// Greedy line breaking lays the entry out alike at every width from its
// widest line (and the right margin) up to the width it was laid out at,
// so a measurement answers for that whole range; the last few are kept
// until the entry, the flags, the link states or the fonts change. Entries
// with attached objects are always measured anew, and so is a width while
// the links are still to be collected. Drawing and measuring share a
// layout cache, so the first paint at a width the frame was measured at
// only draws.
//
// Ownership: the frame owns its entry, its link list, its layouts and the
// word-capture object; the nested search it opens is handed to the
// window's search.
// Threads: GUI thread only.
#pragma once

#include <QImage>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "render/font_attr.h"
#include "render/hyper_link.h"
#include "render/layout_cache.h"

class IPopupSearch;
class Japa;
struct DrawContext;
struct DrawRect;
class JLink;
class TPopupMouse;

// A point to hit-test while measuring, and the attached object found there
// (index -1: none) with its top-left corner.
struct TJapaObjectHit {
    int x = 0;
    int y = 0;
    int index = -1;
    int left = 0;
    int top = 0;
};

// Whether an attached object is an audio or video file that plays in a
// media panel of the window (inline audio plays by itself).
bool HasMediaPanel(JLink* object);

class TJapaFrame : public QWidget {
    Q_OBJECT
public:
    explicit TJapaFrame(QWidget* parent);
    ~TJapaFrame() override;

    // Takes the entry and lays the frame out (without `layOut`, the caller
    // lays it out once the frame has its size); with `collectLinks` the
    // entry's links are found and placed by the first layout.
    void SetEntry(Japa* entry, bool collectLinks = false, bool layOut = true);
    const Japa* Entry() const { return entry_.get(); }
    void SetFrameFlags(uint32_t flags);
    uint32_t FrameFlags() const { return frameFlags_; }
    void SetViewFlags(uint32_t flags, uint32_t mask);
    uint32_t ViewFlags() const { return viewFlags_; }
    void SetOwnerControl(QObject* owner) { owner_ = owner; }
    void SetPopupSearch(IPopupSearch* search) { search_ = search; }
    IPopupSearch* PopupSearch() const { return search_; }

    int CollectLinks();
    // Draws (dc with a painter) or measures the entry in `rect`; answers
    // the height and leaves the widest line in *outWidth. A hit record
    // receives the attached object under its point.
    int Render(DrawContext* dc, const DrawRect& rect, bool measure, int* outWidth, TJapaObjectHit* hit);
    // The attached object drawn under a point of the content (-1: none),
    // with its top-left corner.
    int ObjectAt(int x, int y, int* left, int* top);
    // Opens an attached object (inline audio plays).
    void OpenObject(int index);
    // Measures the entry `width` pixels wide (see Measuring above).
    int Measure(int width, int* outWidth);
    // Layouts made for drawing or measuring (tests).
    int LayoutCount() const { return layoutCount_; }
    void Relayout();
    int LinkAt(int x, int y) const;
    std::u16string LinkTextAt(int x, int y) const;
    bool HasWordLink(bool select);
    void HandleScrollKey(int vk);
    void Wheel(Qt::KeyboardModifiers shift, int delta);
    IPopupSearch* GetChildSearch() const;
    bool HasChildOpen() const;
    void CloseChild();
    int CurrentLink() const { return currentLink_; }
    int LineHeight() const { return lineHeight_; }
    int ScrollPos() const;
    const THyperLinks& Links() const { return links_; }
    QScrollArea* Scroller() const { return scroller_; }
    QWidget* PaintBox() const { return paintBox_; }
    // Mouse input in content coordinates (the paint box's own).
    void MouseMove(const QPoint& p);
    void MousePress(const QPoint& p);
    void MouseRelease(const QPoint& p);
    // Opens the current link now (the link-open timer's tick).
    void OpenCurrentLink();
    void PaintContent(QPainter& painter, const QRect& clip);

    QTimer tmJWTimer;

protected:
    bool event(QEvent* e) override;

private:
    // Finds the entry's links; the next drawing or measurement places them.
    void FindLinks();
    // One measurement and the widths it answers for.
    struct Measured {
        int from = 0;  // the narrowest width laid out alike
        int width = 0;
        int height = 0;
        int widest = 0;
    };
    const char16_t* OwnerText(int owner) const;
    void OpenLink(int index, bool keyboard);
    // Forgets the measurements (the layout they stand for changed).
    void ForgetMeasured();
    // The fonts the entry's parts are drawn in, as measured.
    std::vector<TFontAttr> PartFonts() const;

    std::unique_ptr<Japa> entry_;
    THyperLinks links_;
    // The open boxes of the entry before, until the next layout's links
    // are collected.
    std::vector<THyperLink> savedBoxes_;
    uint32_t frameFlags_ = 0;
    uint32_t viewFlags_ = 0xFFFF;
    int margin_ = 0;
    int lineHeight_ = 0;
    bool needsRange_ = false;
    bool forwarding_ = false;
    int currentLink_ = -1;
    QObject* owner_ = nullptr;
    IPopupSearch* search_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    QWidget* paintBox_ = nullptr;
    std::unique_ptr<TPopupMouse> mouse_;
    QImage canvas_;  // what the paint box shows, kept between paints
    TextLayoutCache layouts_{16};
    std::vector<Measured> measured_;  // most recent last
    std::vector<TFontAttr> measuredFonts_;
    QFont measuredAppFont_;
    int layoutCount_ = 0;
};
