#include "editing/ui/edit_helper.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

std::u16string ToU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

// A QTextCursor selection as LF-separated text: the paragraph and line
// separators QTextCursor uses become LF, so the text keeps one unit per
// position.
std::u16string PlainSelection(const QTextCursor& cursor) {
    std::u16string text = ToU16(cursor.selectedText());
    for (char16_t& c : text)
        if (c == 0x2029) c = u'\n';
    return text;
}

}  // namespace

TEditHelperBase::TEditHelperBase(QWidget* control) : control_(control) {
    if (qobject_cast<QLineEdit*>(control)) kind_ = Kind::Line;
    else if (qobject_cast<QPlainTextEdit*>(control)) kind_ = Kind::Plain;
    else if (qobject_cast<QTextEdit*>(control)) kind_ = Kind::Rich;
}

TEditHelperBase::~TEditHelperBase() = default;

// Null for another kind as well as for a control that is gone, so callers need just this one test.
QLineEdit* TEditHelperBase::LineEdit() const { return kind_ == Kind::Line ? static_cast<QLineEdit*>(control_.data()) : nullptr; }

QTextDocument* TEditHelperBase::Document() const {
    if (!control_) return nullptr;
    if (kind_ == Kind::Plain) return static_cast<QPlainTextEdit*>(control_.data())->document();
    if (kind_ == Kind::Rich) return static_cast<QTextEdit*>(control_.data())->document();
    return nullptr;
}

QTextCursor TEditHelperBase::Cursor() const {
    if (!control_) return QTextCursor();
    if (kind_ == Kind::Plain) return static_cast<QPlainTextEdit*>(control_.data())->textCursor();
    if (kind_ == Kind::Rich) return static_cast<QTextEdit*>(control_.data())->textCursor();
    return QTextCursor();
}

void TEditHelperBase::SetCursor(const QTextCursor& cursor) {
    if (!control_) return;
    if (kind_ == Kind::Plain) {
        auto* e = static_cast<QPlainTextEdit*>(control_.data());
        e->setTextCursor(cursor);
        e->ensureCursorVisible();
    } else if (kind_ == Kind::Rich) {
        auto* e = static_cast<QTextEdit*>(control_.data());
        e->setTextCursor(cursor);
        e->ensureCursorVisible();
    }
}

// The scrolling edits paint on an inner viewport; any other control is its own.
QWidget* TEditHelperBase::Viewport() const {
    if (!control_) return nullptr;
    if (kind_ == Kind::Plain) return static_cast<QPlainTextEdit*>(control_.data())->viewport();
    if (kind_ == Kind::Rich) return static_cast<QTextEdit*>(control_.data())->viewport();
    return control_.data();
}

int TEditHelperBase::TextLength() const {
    if (QLineEdit* e = LineEdit()) return static_cast<int>(e->text().size());
    // The count includes the final paragraph separator: an empty document counts 1 and has length
    // 0.
    if (QTextDocument* d = Document()) return std::max(d->characterCount() - 1, 0);
    return 0;
}

int TEditHelperBase::LineFromChar(int index) { return LineOf(index); }

// The const form of LineFromChar, which lets LineText use it. A negative index means the
// selection's start, not the caret's end of it.
int TEditHelperBase::LineOf(int index) const {
    if (!IsValid()) return -1;
    if (index < 0) index = Document() ? Cursor().selectionStart() : 0;
    QTextDocument* d = Document();
    if (!d) return 0;
    // An index beyond the text is held to its end and so gives the last line.
    QTextBlock b = d->findBlock(std::min(index, TextLength()));
    return b.isValid() ? b.blockNumber() : d->blockCount() - 1;
}

void TEditHelperBase::GetSel(int* start, int* end) {
    int s = 0, e = 0;
    if (QLineEdit* line = LineEdit()) {
        // Without a selection QLineEdit gives -1 as its start, so the caret's position serves for
        // both ends.
        if (line->hasSelectedText()) {
            s = line->selectionStart();
            e = line->selectionEnd();
        } else {
            s = e = line->cursorPosition();
        }
    } else if (IsValid()) {
        QTextCursor c = Cursor();
        s = c.selectionStart();
        e = c.selectionEnd();
    }
    if (start) *start = s;
    if (end) *end = e;
}

void TEditHelperBase::SetSel(int start, int end) {
    if (!IsValid()) return;
    const int length = TextLength();
    if (start < 0) {  // no selection, the caret stays
        int caret = LineEdit() ? LineEdit()->cursorPosition() : Cursor().position();
        start = end = caret;
    }
    // A negative end means the end of the text: SetSel(0, -1) selects everything. This has to
    // follow the test for a negative start, which sets both ends itself.
    if (end < 0) end = length;
    // QTextCursor refuses a position outside the document, so both ends are brought into range
    // first.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (QLineEdit* line = LineEdit()) {
        if (start == end) line->setCursorPosition(start);
        else line->setSelection(start, end - start);
        return;
    }
    QTextCursor c = Cursor();
    c.setPosition(start);
    // The anchor stays at `start` and the caret goes to `end`, so in a document an `end` before
    // `start` selects backwards.
    c.setPosition(end, QTextCursor::KeepAnchor);
    SetCursor(c);
}

int TEditHelperBase::CharFromPos(const QPoint& point, int* line) {
    int index = -1;
    if (QLineEdit* e = LineEdit()) {
        index = e->cursorPositionAt(point);
    } else if (kind_ == Kind::Plain && control_) {
        index = static_cast<QPlainTextEdit*>(control_.data())->cursorForPosition(point).position();
    } else if (kind_ == Kind::Rich && control_) {
        index = static_cast<QTextEdit*>(control_.data())->cursorForPosition(point).position();
    }
    // LineFromChar would read -1 as the selection's line, so a missing index is answered with line
    // -1 directly.
    if (line) *line = index < 0 ? -1 : LineFromChar(index);
    return index;
}

void TEditHelperBase::Clear() {
    if (QLineEdit* e = LineEdit()) {
        e->clear();
    } else if (kind_ == Kind::Plain && control_) {
        static_cast<QPlainTextEdit*>(control_.data())->clear();
    } else if (kind_ == Kind::Rich && control_) {
        auto* e = static_cast<QTextEdit*>(control_.data());
        e->document()->clear();
        // Resets the format for typing too, or new text could take on the look of what was
        // cleared.
        e->setCurrentCharFormat(QTextCharFormat());
    }
    // Has to come last, because clearing the text can itself change the modified state.
    ClearModified();
}

void TEditHelperBase::ClearModified() {
    if (QLineEdit* e = LineEdit()) e->setModified(false);
    else if (QTextDocument* d = Document()) d->setModified(false);
}

void TEditHelperBase::SetModified() {
    if (QLineEdit* e = LineEdit()) e->setModified(true);
    else if (QTextDocument* d = Document()) d->setModified(true);
}

bool TEditHelperBase::IsModified() {
    if (QLineEdit* e = LineEdit()) return e->isModified();
    if (QTextDocument* d = Document()) return d->isModified();
    return false;
}

// Without the floor, start 0 and length -1 would pass an end of -1, which SetSel takes as the end
// of the text.
void TEditHelperBase::SetSelStartLength(int start, int length) { SetSel(start, start + std::max(length, 0)); }

int TEditHelperBase::GetSelStart() {
    int start = 0;
    GetSel(&start, nullptr);
    return start;
}

// The base refuses every save with error 2 and touches nothing; LoadFile does the same.
bool TEditHelperBase::SaveFile(const char16_t*, int* error) {
    if (error) *error = 2;
    return false;
}

bool TEditHelperBase::LoadFile(const char16_t*, int* error, int, int, int) {
    if (error) *error = 2;
    return false;
}

void TEditHelperBase::Repaint() {
    if (QWidget* v = Viewport()) v->repaint();
}

int TEditHelperBase::LineIndex(int line) {
    if (!IsValid()) return -1;
    if (line < 0) line = LineFromChar(-1);
    QTextDocument* d = Document();
    if (!d) return line == 0 ? 0 : -1;
    QTextBlock b = d->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

int TEditHelperBase::GetLineCount() {
    if (!IsValid()) return 0;
    QTextDocument* d = Document();
    return d ? d->blockCount() : 1;
}

int TEditHelperBase::LineLength(int line) { return static_cast<int>(LineText(line).size()); }

std::u16string TEditHelperBase::LineText(int line) const {
    if (!IsValid()) return {};
    if (line < 0) line = LineOf(-1);
    if (QLineEdit* e = LineEdit()) return line == 0 ? ToU16(e->text()) : std::u16string();
    QTextBlock b = Document()->findBlockByNumber(line);
    return b.isValid() ? ToU16(b.text()) : std::u16string();
}

void TEditHelperBase::ReplaceSel(std::u16string_view text) {
    QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    if (QLineEdit* e = LineEdit()) {
        // QLineEdit applies its own length limit and validator, so less than the given text may
        // arrive.
        e->insert(s);
        return;
    }
    if (!IsValid()) return;
    QTextCursor c = Cursor();
    c.insertText(s);
    // Puts the caret after the inserted text and scrolls it into view.
    SetCursor(c);
}

bool TEditHelperBase::GetLine(char16_t* buffer, int capacity, int line) {
    if (!buffer || capacity <= 0) return false;
    std::u16string text = LineText(line);
    // One unit is kept for the terminating zero: a capacity of 4 turns "hello" into "hel" and
    // answers false, while "abc" fits and answers true.
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::char_traits<char16_t>::copy(buffer, text.data(), n);
    buffer[n] = 0;
    return n == text.size();
}

std::u16string TEditHelperBase::SelectedText() const {
    if (QLineEdit* e = LineEdit()) return ToU16(e->selectedText());
    if (!IsValid()) return {};
    return PlainSelection(Cursor());
}
