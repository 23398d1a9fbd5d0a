// Text files over an edit control: TEditIFile reads the control's selected
// text line by line like a TIFile, TRichEditIFile does the same for a rich
// edit, and TEditOFile writes into the control at its selection like a
// TOFile. Their file name is "Edit Control". Like the clipboard files they
// have no position: Seek and SeekEnd do nothing, Tell answers 0, and the
// opens by name answer -1.
//
// The foundation has no widgets, so the files reach the control through
// EditControlSeam, which the user-interface layer implements over its edit
// widgets (editing/ui/edit_control_seam.h). A control that was deleted
// meanwhile answers Exists() false; every file then answers -1 instead of
// touching it.
//
// Ownership: the seam is the caller's and must outlive the open file; the
// input file owns its copy of the text. Threads: the thread that owns the
// control (the GUI thread).
#pragma once

#include <string>
#include <string_view>

#include "foundation/clipboard_file.h"
#include "foundation/text_ofile.h"

inline constexpr char16_t kEditControlFileName[] = u"Edit Control";

// What the edit-control files need of a control. Line breaks in the texts
// are LF; lengths and positions count a line break as one unit, so the
// selected text is as long as the selection.
class EditControlSeam {
public:
    virtual ~EditControlSeam() = default;
    // False once the control has been deleted.
    virtual bool Exists() const = 0;
    // Units selected (0 without a selection).
    virtual int SelectionLength() const = 0;
    virtual std::u16string SelectedText() const = 0;
    // Replaces the selection (or inserts at the caret) and puts the caret
    // after the new text.
    virtual void ReplaceSelection(std::u16string_view text) = 0;
    // Empties the control.
    virtual void Empty() = 0;
};

class TEditIFile : public TCBIFile {
public:
    TEditIFile() = default;
    // Takes the control's selected text; -1 when the control is gone or
    // nothing is selected. The lines then read as UTF-16 with CR LF as the
    // file's line end.
    int Open(EditControlSeam* control);
    // An edit-control file never reads the clipboard.
    int Open(void*) override { return -1; }
    int Open(const char16_t*) override { return -1; }

protected:
    // The most units kept of the selected text: the buffer of the selection
    // length and its terminator.
    virtual int TextLimit(int selection_length) const { return selection_length + 1; }
};

class TRichEditIFile : public TEditIFile {
protected:
    // A rich edit's text is cut at the selection length.
    int TextLimit(int selection_length) const override { return selection_length; }
};

class TEditOFile : public TMemoryOFile {
public:
    TEditOFile() = default;
    ~TEditOFile() override;
    // Attach to the control (-1 when it is gone); Create empties it first.
    int Open(EditControlSeam* control);
    int Create(EditControlSeam* control);
    using TMemoryOFile::Open;
    using TMemoryOFile::Create;
    // Flushes into the control and detaches; -1 when nothing was attached
    // or the control went away before the last text reached it.
    int Close() override;

protected:
    // Inserts the buffered units at the control's selection.
    int WriteOut(const uint8_t* bytes, int n) override;

private:
    EditControlSeam* control_ = nullptr;
};
