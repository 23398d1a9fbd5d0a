// The edit helpers: one interface over every edit control of the program -
// the one-line edits (QLineEdit, TTntImeEdit), the memos (QPlainTextEdit,
// TTntImeMemo) and the rich edit (QTextEdit). A helper refers to its
// control and never owns it; it is a local or a member of the form that
// owns the control. A control deleted meanwhile leaves the helper harmless:
// IsValid() turns false and every operation does nothing (reads answer
// empty texts, -1 lines and false).
//
// Positions are the control's character positions: a line break counts as
// one unit, and the texts the helpers hand out separate lines by LF. Lines
// are the control's paragraphs (QTextBlock); a one-line edit has line 0.
// Lines and selections of a memo or rich edit go through QTextCursor; a
// point given to CharFromPos is in the viewport's coordinates (the edit's
// own for a one-line edit).
//
// TEditHelperBase: the operations every helper has, in the order of the
// class tree's virtual table, and the plain operations built on them.
// TEditHelper<T>: the helper of one control type T (QWidget: any of them);
// TMemoHelper is the memo's. The word, search and file operations are on
// TEditFileHelper (edit_file_helper.h), the rich edit's on TRichEditHelper
// (rich_edit_helper.h).
//
// Threads: the GUI thread.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <string_view>
#include <type_traits>

class QTextDocument;

class TEditHelperBase {
public:
    explicit TEditHelperBase(QWidget* control);
    virtual ~TEditHelperBase();
    TEditHelperBase(const TEditHelperBase&) = delete;
    TEditHelperBase& operator=(const TEditHelperBase&) = delete;

    // The control, null once it was deleted (or when it is no edit).
    QWidget* Window() const { return kind_ == Kind::None ? nullptr : control_.data(); }
    bool IsValid() const { return Window() != nullptr; }

    // The line of a character position (-1: of the selection start).
    virtual int LineFromChar(int index = -1);
    // The selection, start <= end; both the caret without a selection.
    virtual void GetSel(int* start, int* end);
    // Selects from `start` (the anchor) to `end` (the caret) and scrolls
    // the caret into view; positions are kept inside the text, an end of
    // -1 means the end of the text, and a start of -1 only drops the
    // selection.
    virtual void SetSel(int start, int end);
    // The character position nearest to the point, and its line.
    virtual int CharFromPos(const QPoint& point, int* line);
    // Copies the selected text with its NUL when it fits into `capacity`
    // units; false (buffer untouched) when it does not.
    virtual bool GetSelText(char16_t* buffer, int capacity) = 0;
    // Empties the control, then ClearModified.
    virtual void Clear();
    virtual void ClearModified();
    virtual void SetModified();
    virtual bool IsModified();
    virtual void SetSelStartLength(int start, int length);
    virtual int GetSelStart();
    // Saving and loading are the rich edit's (TRichEditHelper): false with
    // error 2 here.
    virtual bool SaveFile(const char16_t* path, int* error);
    virtual bool LoadFile(const char16_t* path, int* error, int line, int column, int length);

    // Repaints the control at once.
    void Repaint();
    // The position where a line starts (-1: the selection start's line);
    // -1 for a line the control does not have.
    int LineIndex(int line = -1);
    int GetLineCount();
    // The units of a line without its break (-1: the selection start's).
    int LineLength(int line = -1);
    // Replaces the selection (inserts at the caret); the caret goes after
    // the new text. CR LF, CR and LF become line breaks of a memo or rich
    // edit.
    void ReplaceSel(std::u16string_view text);
    // Copies a line with its NUL, cut to the capacity; true when the whole
    // line fitted (capacity 1 gives an empty text).
    bool GetLine(char16_t* buffer, int capacity, int line);

    // What the operations above read: the selected text, one line's text
    // (-1: the selection start's), the length of the whole text.
    std::u16string SelectedText() const;
    std::u16string LineText(int line) const;
    int TextLength() const;

protected:
    enum class Kind { None, Line, Plain, Rich };
    QLineEdit* LineEdit() const;
    // The memo's or rich edit's document; null for a one-line edit.
    QTextDocument* Document() const;
    QTextCursor Cursor() const;
    void SetCursor(const QTextCursor& cursor);
    QWidget* Viewport() const;
    // The line of a position (-1: of the selection start).
    int LineOf(int index) const;

    QPointer<QWidget> control_;
    Kind kind_ = Kind::None;
};

template <class T>
class TEditHelper : public TEditHelperBase {
    static_assert(std::is_same_v<T, QWidget> || std::is_base_of_v<QLineEdit, T> || std::is_base_of_v<QPlainTextEdit, T> ||
                      std::is_base_of_v<QTextEdit, T>,
                  "an edit helper is made for a one-line edit, a memo or a rich edit");

public:
    explicit TEditHelper(T* control) : TEditHelperBase(control) {}
    T* Control() const { return static_cast<T*>(Window()); }

    bool GetSelText(char16_t* buffer, int capacity) override {
        std::u16string text = SelectedText();
        if (!buffer || capacity <= 0 || text.size() >= static_cast<size_t>(capacity)) return false;
        std::char_traits<char16_t>::copy(buffer, text.data(), text.size());
        buffer[text.size()] = 0;
        return true;
    }
};

using TMemoHelper = TEditHelper<QPlainTextEdit>;
