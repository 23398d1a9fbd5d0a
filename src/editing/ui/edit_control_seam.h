// TEditControlSeam: the foundation's edit-control files (TEditIFile,
// TRichEditIFile, TEditOFile) over one of the program's edit widgets. The
// widget is watched, not owned: once it is deleted the seam answers
// Exists() false and the files answer -1.
//
// Threads: the GUI thread.
#pragma once

#include "editing/ui/edit_helper.h"
#include "foundation/edit_control_file.h"

class TEditControlSeam : public EditControlSeam {
public:
    explicit TEditControlSeam(QWidget* control) : helper_(control) {}

    bool Exists() const override { return helper_.IsValid(); }
    int SelectionLength() const override;
    std::u16string SelectedText() const override { return helper_.SelectedText(); }
    void ReplaceSelection(std::u16string_view text) override { helper_.ReplaceSel(text); }
    void Empty() override { helper_.Clear(); }

private:
    mutable TEditHelper<QWidget> helper_;
};
