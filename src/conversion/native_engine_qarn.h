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
// Reading walks the records in key order; an entry whose bytes do not
// decode whole is passed over and counted as defected, and a walk that met
// such entries, met damage, or found fewer records than the header counts
// ends with error 31, so that no conversion reports a damaged dictionary
// as converted.
//
// The checks read the file's own bytes (header counts, index, data blocks,
// free chain, every entry decoded) and change the dictionary only when the
// link check is asked to repair (native_blocks.h). The optimisation streams
// the records, block by block in index order, into a file of its own
// beside the dictionary (FileReplacement: links followed, mode, owner and
// group kept, several hard links refused; title, identifier, language,
// type flags, the named values of the extended header and the update
// count + 1 carried over), keeping every record that reads whole: behind a
// damaged record (SalvageWalker), in a run cut short by the end of the
// file or mis-counted by its count word, under a damaged long mark. What
// it could not keep is reported (DicRepairRecord code 14 and its counts).
// The new file replaces the old by a rename; a failed or stopped rewrite
// leaves the file as it was. Memory stays bounded by one data block and
// the new index. The rewrite depends only on the records, so optimising
// its result again gives the same bytes but the update count.
//
// A compressed distribution dictionary is checked through its expansions:
// the link check also requires every run inside the data area and every
// stored area and its records whole, so that a damaged stored block never
// passes as sound; the repairing link check and the rewrite answer 9 and
// leave it as it is, since it opens only for reading.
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
