// SrchOut: the output sink of a page's search (srch_out_base.h), bound to
// the page engine whose window owns the clipboard and whose main-window
// adapter opens the Popup Search Window's editor for the edit-control mode.
// MaxHits starts at -1 (no limit).
//
// The edit-control mode reaches the editor through an EditControlSeam that
// the widget layer makes for the editor's widget (SetSquEditSeamMaker); the
// sink owns the seam while it is open.
//
// Ownership: the creator of a search owns its sink; the page is borrowed.
// Threads: GUI thread only.
#pragma once

#include <memory>

#include "foundation/edit_control_file.h"
#include "groups/srch_out_base.h"

class SrchOut : public SrchOutBase {
public:
    explicit SrchOut(TSearchSinkOwner* owner) { Owner = owner; MaxHits = -1; }
};

using SquEditSeamMaker = std::unique_ptr<EditControlSeam> (*)(QObject* editor);
SquEditSeamMaker SetSquEditSeamMaker(SquEditSeamMaker maker);
std::unique_ptr<EditControlSeam> MakeSquEditSeam(QObject* editor);
