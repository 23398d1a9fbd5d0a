/*
 * The highlighter and the mouse handling use the same URL scanner separately: one paints the
 * addresses of a block when its text changes, the other rescans the block under the mouse for each
 * mouse event it handles. No link positions are stored, so a reported range fits the text of that
 * moment. On a link, a press, release or double click is emitted as a signal, and the receiver's
 * answer becomes the event filter's answer.
 */
#include "editing/ui/auto_url.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextEdit>

#include "foundation/url_scan.h"

namespace {

class UrlHighlighter : public QSyntaxHighlighter {
public:
    UrlHighlighter(QTextDocument* document, QColor colour) : QSyntaxHighlighter(document) {
        format_.setFontUnderline(true);
        format_.setForeground(colour);
    }

protected:
    void highlightBlock(const QString& text) override {
        const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
        const size_t n = static_cast<size_t>(text.size());
        UrlSpan span;
        // Each search resumes at the end of the last span. A block is scanned alone, so an address
        // does not run over a paragraph break.
        for (size_t from = 0; FindNextUrl(units, n, from, &span); from = span.start + span.length)
            setFormat(static_cast<int>(span.start), static_cast<int>(span.length), format_);
    }

private:
    QTextCharFormat format_;
};

}  // namespace

TAutoUrl::TAutoUrl(QTextEdit* edit)
    : QObject(edit), edit_(edit), viewport_(edit->viewport()), highlighter_(new UrlHighlighter(edit->document(), edit->palette().link().color())) {
    setObjectName("autoUrl");
    // The base constructor made the document the parent; from here on the highlighter is deleted
    // with this object.
    highlighter_->setParent(this);
    // Without tracking, Qt reports moves just while a button is held, and the hand would not
    // appear on hovering.
    viewport_->setMouseTracking(true);
    viewport_->installEventFilter(this);
}

TAutoUrl* TAutoUrl::Of(QTextEdit* edit) {
    return edit ? edit->findChild<TAutoUrl*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TAutoUrl* TAutoUrl::Enable(QTextEdit* edit) {
    if (!edit) return nullptr;
    if (TAutoUrl* existing = Of(edit)) return existing;
    return new TAutoUrl(edit);
}

bool TAutoUrl::LinkAt(const QPoint& viewport_point, int* start, int* end) const {
    // The layout counts from the top of the document: with the view scrolled down by 300, y 20
    // means 320.
    QPointF at(viewport_point.x() + edit_->horizontalScrollBar()->value(),
               viewport_point.y() + edit_->verticalScrollBar()->value());
    // An exact hit gives -1 beside the text, so the blank space after a link does not count as the
    // link.
    const int position = edit_->document()->documentLayout()->hitTest(at, Qt::ExactHit);
    if (position < 0) return false;
    QTextBlock block = edit_->document()->findBlock(position);
    if (!block.isValid()) return false;
    const QString text = block.text();
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t offset = static_cast<size_t>(position - block.position());
    UrlSpan span;
    for (size_t from = 0; FindNextUrl(units, static_cast<size_t>(text.size()), from, &span);
         from = span.start + span.length) {
        // Spans come in ascending order, so one that starts beyond the offset ends the search. A
        // span at 4 of length 10 covers offsets 4 to 13.
        if (offset < span.start) break;
        if (offset < span.start + span.length) {
            if (start) *start = block.position() + static_cast<int>(span.start);
            if (end) *end = block.position() + static_cast<int>(span.start + span.length);
            return true;
        }
    }
    return false;
}

bool TAutoUrl::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport is touched before the event is known to be a mouse
    // event: the edit may be part way through its destruction here.
    const QEvent::Type type = event->type();
    if (watched != viewport_) return false;
    if (type == QEvent::Leave && hand_) {
        viewport_->setCursor(saved_);
        hand_ = false;
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    int start = 0, end = 0;
    const bool on_link = LinkAt(mouse->position().toPoint(), &start, &end);
    // The cursor changes just when the mouse crosses a link's edge. saved_ is taken on entering,
    // before the hand is set, so it does not pick up the hand itself.
    if (on_link != hand_) {
        if (on_link) saved_ = viewport_->cursor();
        viewport_->setCursor(on_link ? QCursor(Qt::PointingHandCursor) : saved_);
        hand_ = on_link;
    }
    if (!on_link || type == QEvent::MouseMove) return false;
    TLinkNotify notify;
    notify.control = edit_;
    notify.event = type;
    notify.button = mouse->button();
    notify.start = start;
    notify.end = end;
    // The notification lives on this stack frame and its result is read on the next line, so a
    // receiver has to be connected directly, not queued.
    emit LinkNotify(&notify);
    return notify.result;
}
