// The converter's commands with their dialogs: a conversion set up in the
// conversion settings dialog, and a merge into a dictionary set up in the
// merge settings dialog, each run through TUtyConvert over every source
// named (several joined by "|") - or, for an EPWING book, through
// ConvertEPWing - the settings and file histories kept in section
// "Convert", and the new native dictionary checked and optimised
// afterwards when that was asked for.
//
// The destination is written into a scratch file beside it and takes its
// place only when every source was converted (ConversionTarget; a book's
// conversion does the same, and keeps what it converted when cancelled):
// a failure is shown and leaves the destination as it was.
//
// InstallConversionCommands gives the group settings dialog its merge and
// batch-editing utilities (SetDicUtilities) over these commands, keeping
// its built-in ones for the rest.
//
// Threads: GUI thread only.
#pragma once

#include "foundation/strings.h"
#include "groups/ui/dic_utilities.h"

class QWidget;

// The group settings dialog's utilities over these commands: merge and
// batch editing (the dictionary's entries written out through the
// conversion settings with the dictionary as the fixed source); the
// built-in ones for the rest.
class TConversionUtilities : public BuiltInDicUtilities {
public:
    bool HasMerge() override { return true; }
    bool HasExtract() override { return true; }
    int Merge(QWidget* owner, int index, const char16_t* file, const char16_t* langProc) override;
    int Extract(QWidget* owner, const char16_t* file) override;
};

// Nonzero when a dictionary was changed. `source` (may be null) fixes the
// source side.
int UtyConvertDictionary(QWidget* owner, const char16_t* source);
// Merges chosen sources into `target` (fixed, native); nonzero when it was
// changed. `targetOut` (may be null) receives the target's name.
int UtyMergeDictionary(QWidget* owner, int index, const char16_t* target, void* reserved, __tnstrW* targetOut,
                       const char16_t* langProc);
// The check and optimisation of a native dictionary; false when it found
// faults it could not mend or the rewrite failed (the file is then as it
// was).
bool CheckAndOptimize(const char16_t* path);

void InstallConversionCommands();
