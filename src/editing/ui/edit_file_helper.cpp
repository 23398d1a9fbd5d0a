/*
 * Builds word movement, search, look-up at the caret and file loading on the base helper's line
 * functions. The word and search functions read one line as a string, work in its columns and add
 * LineIndex to get the positions SetSel wants. The look-ups hand text to the group's language
 * processor, and the sentence collector fetches its lines back through GetLineText. A load clears
 * the control, gathers the file, sets the text in one step and selects last.
 */
#include "editing/ui/edit_file_helper.h"

#include <algorithm>
#include <new>
#include <string>

#include "foundation/text_ifile.h"
#include "foundation/text_matcher.h"
#include "foundation/ui/window_helpers.h"
#include "langproc/langproc.h"
#include "langproc/langproc_group.h"
#include "langproc/word_char.h"
#include "settings/qn_profile.h"

namespace {

// Gives the first index from `i` on that holds no word character, or t.size() at the end. In "ab
// cd", 0 leads to 2, and SkipNonWord leads from there to 3; callers must test for the end before
// using the index.
size_t SkipWord(const std::u16string& t, size_t i) {
    while (i < t.size() && IsWordChar(t[i])) ++i;
    return i;
}

size_t SkipNonWord(const std::u16string& t, size_t i) {
    while (i < t.size() && !IsWordChar(t[i])) ++i;
    return i;
}

// The code a text load leaves for the save: a pure-ASCII file is written
// back as UTF-8 (it is ASCII as long as nothing else is typed, and reads
// back as UTF-8 when something is).
int SaveCodeOf(const TIFile& file) { return file.Code() == 20127 ? 65001 : static_cast<int>(file.Code()); }

// Turns the control's redraw and the wait cursor off again on every way out.
class LoadScope {
public:
    explicit LoadScope(QWidget* control) : control_(control) {
        WaitCursor(true);
        if (control_) control_->setUpdatesEnabled(false);
    }
    ~LoadScope() { Finish(); }
    // Works once: a load calls it before its repaint, and the destructor's call then does nothing,
    // so each WaitCursor(true) is matched by one WaitCursor(false).
    void Finish() {
        if (done_) return;
        done_ = true;
        if (control_) control_->setUpdatesEnabled(true);
        WaitCursor(false);
    }

private:
    // A guarded pointer, so finishing after the control is gone skips the redraw but still resets
    // the cursor.
    QPointer<QWidget> control_;
    bool done_ = false;
};

// Replaces the whole text of the control at once; lines are separated by
// LF. The text loaded is where the undo history starts.
void SetWholeText(TEditHelperBase& helper, const QString& text) {
    QWidget* control = helper.Window();
    if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setPlainText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setPlainText(text);
    } else {
        // ReplaceSel inserts at the selection, so this replaces the whole text only in a control
        // that was cleared before.
        helper.ReplaceSel(text.toStdU16String());
    }
}

}  // namespace

void TEditFileHelper::Clear() {
    TEditHelperBase::Clear();
    code_ = AppProfile().GetTextFileCode();
    bom_ = AppProfile().GetTextFileBOM() != 0;
}

int TEditFileHelper::GetLineText(int line, __tnstrW& text, int extra_lines, bool need_char, int index) {
    if (!IsValid()) return -1;
    if (line < 0) line = LineFromChar(-1);
    if (line < 0 || line >= GetLineCount()) return -1;
    std::u16string joined = LineText(line);
    if (need_char && (index < 0 || static_cast<size_t>(index) >= joined.size())) return -1;
    const int last = std::min(GetLineCount() - 1, line + std::max(extra_lines, 0));
    for (int l = line + 1; l <= last; ++l) {
        joined += u'\n';
        joined += LineText(l);
    }
    text.AssignWideString(joined);
    return line;
}

void TEditFileHelper::NextWord(bool select) {
    if (!IsValid()) return;
    const int caret_line = LineFromChar(-1);
    const int column = GetSelStart() - LineIndex(caret_line);
    for (int line = caret_line, count = GetLineCount(); line < count; ++line) {
        std::u16string t = LineText(line);
        size_t i = 0;
        if (line == caret_line) {
            i = std::min(static_cast<size_t>(std::max(column, 0)), t.size());
            // A caret in or at the start of a word first passes that word: in "one two three",
            // column 5 leads to 7 and then to "three" at 8. Later lines are searched from column
            // 0.
            if (i < t.size() && IsWordChar(t[i])) i = SkipWord(t, i);
        }
        i = SkipNonWord(t, i);
        if (i < t.size()) {
            int start = LineIndex(line) + static_cast<int>(i);
            SetSel(start, select ? start + static_cast<int>(SkipWord(t, i) - i) : start);
            return;
        }
    }
}

bool TEditFileHelper::PrevWord(bool select) {
    if (!IsValid()) return false;
    const int sel_start = GetSelStart();
    int line = LineFromChar(sel_start);
    int column = sel_start - LineIndex(line);
    while (line >= 0) {
        std::u16string t = LineText(line);
        // On an earlier line the column is -1 and becomes the line's length, so the line's last
        // word is taken.
        if (column < 0 || static_cast<size_t>(column) > t.size()) column = static_cast<int>(t.size());
        int best = -1, best_length = 0;
        // Keeps the last word starting at or before the column: in "one two" with column 5, first
        // 0, then 4.
        for (size_t i = SkipNonWord(t, 0); i < t.size() && static_cast<int>(i) <= column; i = SkipNonWord(t, i)) {
            size_t end = SkipWord(t, i);
            best = static_cast<int>(i);
            best_length = static_cast<int>(end - i);
            i = end;
        }
        if (best >= 0) {
            int start = LineIndex(line) + best;
            SetSel(start, select ? start + best_length : start);
            return true;
        }
        --line;
        column = -1;
    }
    return false;
}

void TEditFileHelper::SelectWordAtCaret() {
    if (!IsValid()) return;
    const int line = LineFromChar(-1);
    const int line_start = LineIndex(line);
    std::u16string t = LineText(line);
    // Inside a word the selection begins at the caret, not at the word's start: column 2 of
    // "hello" selects 2 to 5. With no word left on the line, the selection stays as it is.
    size_t i = SkipNonWord(t, std::min(static_cast<size_t>(std::max(GetSelStart() - line_start, 0)), t.size()));
    if (i < t.size()) SetSel(line_start + static_cast<int>(i), line_start + static_cast<int>(SkipWord(t, i)));
}

int TEditFileHelper::FindText(TTextMatcher& search, int position) {
    if (!IsValid()) return 0;
    try {
        const int first = LineFromChar(std::max(position, 0));
        const int column = std::max(position - LineIndex(first), 0);
        // Each line is matched alone, so a match cannot span a line break.
        for (int line = first, count = GetLineCount(); line < count; ++line) {
            std::u16string t = LineText(line);
            int from = line == first ? std::min(column, static_cast<int>(t.size())) : 0;
            int offset = 0, length = 0;
            if (search.Match(t, from, &offset, &length)) {
                // The match offset counts from `from`: a line at 100, searched from column 5 with
                // offset 3, gives 108. A match that reports no length is selected with the
                // pattern's length.
                int start = LineIndex(line) + from + offset;
                SetSel(start, start + (length > 0 ? length : search.PatternLength()));
                return 1;
            }
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

bool TEditFileHelper::GetCaretWord(__tnstrW& text, uint32_t parameter, unsigned flags, int* word_offset,
                                   int* caret_offset, TLangProcGroup* group, int* length) {
    if (!IsValid()) return false;
    int sel_start = 0, sel_end = 0;
    GetSel(&sel_start, &sel_end);
    // A selection is answered before the group is looked at, so it works with a null group.
    // `caret_offset` is not written on this way out.
    if (sel_start != sel_end) {
        text.AssignWideString(SelectedText());
        if (word_offset) *word_offset = 0;
        if (length) *length = -1;
        return true;
    }
    TLangProc* proc = group ? group->GetLangProc() : nullptr;
    if (!proc) return false;
    // A parameter of 0x00020010 means a limit of 16 and 2 extra lines.
    const int limit = static_cast<int>(parameter & 0xFFFF);
    int extra = static_cast<int>(parameter >> 16);
    if (extra == 0) extra = flags & 1 ? 1 : 0;
    const int line = LineFromChar(sel_start);
    const int column = sel_start - LineIndex(line);
    __tnstrW lines;
    if (GetLineText(line, lines, extra, false, 0) < 0) return false;
    std::u16string_view t = lines.view();
    // A caret at the end of its line passes only if a following line was joined, because it then
    // stands on the LF.
    if (column < 0 || static_cast<size_t>(column) >= t.size()) return false;
    size_t i = flags & 2 ? static_cast<size_t>(column) : 0;
    if (flags & 4)
        while (i < t.size() && (t[i] == u'\r' || t[i] == u'\n')) ++i;
    const int from = static_cast<int>(i);
    int start = 0, end = 0, context = 0;
    // The processor's offsets count from `from`. Skipping line breaks can move `from` beyond the
    // caret, hence the floor of 0 for the caret's offset.
    if (!proc->GetWordRange(lines.c_str() + from, std::max(0, column - from), &start, &end, &context, flags & 1,
                            limit, true))
        return false;
    // The text starts at the context, not at the word: context 2, start 5 and end 9 give 7 units
    // with the word at offset 3.
    text.tnstrAssign(lines.c_str() + from + context, static_cast<size_t>(end - context));
    if (word_offset) *word_offset = start - context;
    if (caret_offset) *caret_offset = column - from - start;
    if (length) *length = end - context;
    return true;
}

bool TEditFileHelper::GetSentenceAtCaret(__tnstrW& sentence, int* position, TLangProcGroup* group) {
    TLangProc* proc = group ? group->GetLangProc() : nullptr;
    if (!proc || !IsValid()) return false;
    const int caret = GetSelStart();
    // The collector wants the caret relative to its line: caret 57 on a line that starts at 40 is
    // passed as 17.
    TGetSentenceEditControl collector(proc, &sentence, caret - LineIndex(LineFromChar(caret)), this);
    if (!collector.GetSentence()) return false;
    if (position) *position = collector.position;
    return true;
}

bool TEditFileHelper::LoadTextFile(const char16_t* path, int* error, int line, int column, int length) {
    int dummy = 0;
    if (!error) error = &dummy;
    *error = 0;
    TIFile file;
    // Failing here leaves the control's text untouched; the later errors leave it empty.
    if (!IsValid() || file.Open(path, 0) < 0) {
        *error = 2;
        return false;
    }
    LoadScope scope(Window());
    // The base version leaves code_ and bom_ alone, so a failed load, or a file without a line,
    // keeps the earlier values.
    TEditHelperBase::Clear();
    try {
        if (progress_) progress_->ReadStart();
        // The whole text is gathered first and goes into the control in one
        // step: inserting it piece by piece through the cursor costs a
        // document change, its layout bookkeeping and an undo step for each
        // piece. A failed read or an exhausted memory then leaves the
        // control empty without having filled it first.
        QString whole;
        bool any = false;
        std::u16string_view text;
        while (file.ReadLineView(text) >= 0) {
            any = true;
            if (progress_) progress_->LineRead(static_cast<int>(text.size()));
            whole.append(QStringView(text.data(), static_cast<qsizetype>(text.size())));
            whole.append(QLatin1Char('\n'));
        }
        if (!file.ReadFailed()) SetWholeText(*this, whole);
        if (file.ReadFailed()) {
            TEditHelperBase::Clear();
            *error = 4;
            return false;
        }
        if (any) {
            bom_ = file.Bom() != 0;
            code_ = SaveCodeOf(file);
        }
    } catch (const std::bad_alloc&) {
        TEditHelperBase::Clear();
        *error = 5;
        return false;
    }
    file.Close();
    // -1 is caught here because LineIndex would take it as the current line. A line beyond the end
    // also gives -1, and the selection then goes to the start.
    int start = line == -1 ? -1 : LineIndex(line);
    if (start < 0) SetSel(0, 0);
    else SetSel(start + column, start + column + length);
    // Comes after the text is set, since inserting through ReplaceSel marks the control as
    // modified.
    ClearModified();
    // Updates must be on again before the repaint, which Qt ignores while they are off.
    scope.Finish();
    Repaint();
    return true;
}

// Answers the number of the line actually read, which resolves an index of -1. On failure `line`
// keeps its content.
int TGetSentenceEditControl::GetLine(int index, std::u16string& line) {
    __tnstrW text;
    int n = helper_ ? helper_->GetLineText(index, text, 0, false, 0) : -1;
    if (n >= 0) line = text.ToWideString();
    return n;
}
