// InstallQarnEngine: connects the dictionary engine to the language
// processors and to the converter, for the whole process. It installs
//   - the converter's native engine (InstallQarnNativeEngine);
//   - the processor lookup of IndexData: a dictionary takes the processor
//     that TLangProcMan registered under its header's identifier (else the
//     last one with the same low 8 bits), with one reference, and its code
//     context; a dictionary whose identifier matches none fails to open
//     with error 39;
//   - the identifier a dictionary created with language -1 gets: the
//     registry's first (TLangProcMan::GetFirstId);
//   - the mirror converter of text dictionaries (TDicConverter, with
//     GetDicFileType telling the text type), which lets CreateQarn with
//     flag 0x10 open CSV, TSV and one-line text files through native
//     mirrors and write their edits back;
//   - the makers of the OLE objects, file links and embedded files of
//     entries (kinds 1, 2 and 5), so that they decode into their classes
//     and the load-filter bits 0x02 and 0x04 apply to them, and the
//     global link folder from the setting Common\FileLinkPath (read from
//     the profile, which must be open by then).
//
// Call it once at start-up, after the language processors are registered
// (InitLangProc) and before any dictionary is opened. With no processor
// registered it installs the native engine and the mirror converter only
// (dictionaries then open without a processor, as before) and answers
// false.
//
// Threads: call before other threads use dictionaries; the hooks it sets
// are read atomically by every open.
#pragma once

bool InstallQarnEngine();
