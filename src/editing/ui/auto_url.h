// TAutoUrl: automatic links of a rich edit. The bare web addresses of its
// text (the foundation's URL scanner, foundation/url_scan.h) are shown as
// links - underlined in the palette's link colour, with the pointing hand
// over them - by a syntax highlighter, so the document itself, its
// modified state and its undo history stay untouched and a save never
// writes the look of a link as formatting. Mouse presses, releases and
// double clicks on a link are told as link notifications; a receiver that
// sets `result` keeps the click from the edit (TRichEditHelper::OnLinkNotify
// opens the address). Made once per edit by TRichEditHelper::EnableAutoUrl,
// as a child of the edit.
//
// Threads: the GUI thread.
#pragma once

#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>

class QSyntaxHighlighter;
class QTextEdit;

// One link notification: which control, which mouse event and button, and
// the link's character range [start, end).
struct TLinkNotify {
    QObject* control = nullptr;
    QEvent::Type event = QEvent::None;
    Qt::MouseButton button = Qt::NoButton;
    int start = 0;
    int end = 0;
    bool result = false;  // set by the receiver that handled it
};

class TAutoUrl : public QObject {
    Q_OBJECT
public:
    // The edit's link detector, made on first use.
    static TAutoUrl* Enable(QTextEdit* edit);
    // The one an edit has, or null.
    static TAutoUrl* Of(QTextEdit* edit);

    // The link under a point of the viewport, as a character range.
    bool LinkAt(const QPoint& viewport_point, int* start, int* end) const;

signals:
    void LinkNotify(TLinkNotify* notify);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TAutoUrl(QTextEdit* edit);
    QTextEdit* edit_;
    QWidget* viewport_;  // the edit's viewport, a child of the edit as this object is
    QSyntaxHighlighter* highlighter_;
    bool hand_ = false;
    QCursor saved_;  // the viewport's cursor while the hand shows
};
