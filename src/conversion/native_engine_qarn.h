// The native engine of the converter over the dictionary object (Qarn):
// QarnNativeFile is one open native dictionary as the converter and the
// check services use it; InstallQarnNativeEngine makes it the engine behind
// OpenNativeDic / CreateNativeDic (the console tool and the program call it
// at start-up, before any conversion).
//
// Writing merges: a headword that is not there is added (new count), one
// that is there gets the incoming entry merged into the stored one and is
// rewritten only when the merge changed it (modified count); an entry the
// engine refuses counts as rejected. A read-write file runs with deferred
// flushing; Close flushes, writes the header and commits.
//
// The checks read the file's own bytes (header counts, index, data blocks,
// free chain) and change the dictionary only when the link check is asked
// to repair (native_link_repair.h). The optimisation streams the records,
// block by block in index order, into a temporary file beside the
// dictionary (title, identifier, language, type flags and the named values
// of the extended header carried over), keeping every record that can be
// read (SalvageWalker goes on behind a damaged record), and replaces the
// file with it by a rename; a failed or stopped rewrite leaves the file as
// it was. Memory stays bounded by one data block and the new index. The
// rewrite depends only on the records, so optimising its result again
// gives the same bytes.
//
// Ownership: a QarnNativeFile holds one reference to its Qarn. Threads: one
// thread at a time per file.
#pragma once

#include "conversion/native_engine.h"

class Qarn;

// Makes the Qarn engine the installed native engine (idempotent).
void InstallQarnNativeEngine();

// A native file over a dictionary that is open already (the mirror copies
// work on the open mirror this way); its Close flushes what it changed and
// leaves the dictionary open, with the caller's reference. Null when the
// dictionary is not open.
NativeDicFile* NewQarnNativeView(Qarn* q, bool writable);
