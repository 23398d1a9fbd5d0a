// The file and folder choosers that dialogs of every area share. A kind
// (low 7 bits) picks the initial pattern and the filter; flag 0x80 asks for
// the common open dialog even for kind 0, 0x100 adds the read-only state.
// Cancelling leaves the caller's path unchanged.
//
// Threads: the GUI thread.
#pragma once

#include <QString>

#include "foundation/strings.h"
#include "foundation/string_list.h"

class QWidget;
class CommFileDialog;

// What a kind sets up: the pattern ("" none), the filter text id and its
// 1-based index, and the default extension ("" none).
struct FileKindSetup {
    QString pattern;
    uint32_t filter_id = 0;
    int filter_index = 1;
    QString default_ext;
};
FileKindSetup FileKindOf(int kind, const char16_t* caller_text);

// Builds the dialog FileDialog shows (the caller owns it), for tests and
// for callers that add to it.
CommFileDialog* MakeFileDialog(QWidget* owner, int kind, __tnstrW& path, uint32_t title_id, int help_context,
                               bool multi, bool save, bool must_exist);

// The open dialog of dictionary files (kind 0 without 0x80), installed by
// the group dialogs at start-up; without one the plain open dialog shows.
using DicOpenDialogFactory = CommFileDialog* (*)(QWidget* owner, __tnstrW& path, const char16_t* title);
void SetDicOpenDialogFactory(DicOpenDialogFactory factory);

bool FileDialog(QWidget* owner, int kind, __tnstrW& path, int* name_offset, uint32_t title_id, int help_context,
                bool multi, bool save, bool must_exist);
bool OpenFileDialog(QWidget* owner, int kind, __tnstrW& path, uint32_t title_id, int help_context, bool save,
                    bool must_exist);
// Appends the chosen files' full paths to the list.
bool OpenFileDialogMulti(QWidget* owner, int kind, tnstrW_vec& list, uint32_t title_id, int help_context);
// The folder chooser; the title is the text of title_id (0: none).
bool BrowseForFolder(QWidget* owner, __tnstrW& path, uint32_t title_id);
