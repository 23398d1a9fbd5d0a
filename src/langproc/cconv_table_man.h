// TCConvTableMan: the character-code tables (TCCTable) that lie in one
// folder, as the code-conversion wizard and the converter's settings offer
// them: their display names ("Name:" in a table's header), the file name
// behind a choice, and a chosen table loaded whole.
//
// Tables are the files of the folder whose extension is "tbl" or "txt" in
// any letter case and whose header (the directive lines before the first
// mapping line, at most 99 lines) names them; others are never listed.
// Listing reads only those headers; LoadTable builds the full table.
//
// DefaultCCTableFolder is the program folder, set once at start-up where
// the language processors are registered, before any manager exists; a
// manager made without a folder copies it then.
//
// Ownership: the manager owns its two parallel lists (entry i of both is
// one table); tables from LoadTable belong to the caller.
// Threads: one manager on one thread; the default folder is written once at
// start-up and only read afterwards.
#pragma once

#include <memory>

#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "langproc/cc_table.h"

extern __tnstrW DefaultCCTableFolder;

// An 8-bit sample decoded with the table of that file name in the default
// folder: a byte the table marks as a lead takes the next byte with it
// (a lead before the terminating NUL ends the text), codes that map to 0
// are dropped; at most one unit per byte. Empty when the table cannot be
// loaded.
__tnstrW DecodeSample(const char* text, const char16_t* tableFile);
// The same walk over a loaded table.
__tnstrW DecodeBytes(const char* text, const TCCTable& table);

class TCConvTableMan {
public:
    // folder null: DefaultCCTableFolder. A folder is kept with a trailing
    // separator (or empty).
    explicit TCConvTableMan(const char16_t* folder = nullptr);

    // Appends one entry to each list for every table of the folder, in name
    // order; clears nothing. A folder that cannot be listed appends nothing.
    void ListTables(tnstrW_vec& displayNames, tnstrW_vec& fileNames) const;
    // Clears the manager's own lists and lists the folder into them.
    void Refresh();

    int Count() const { return fileNames.Count(); }
    // The file name at the index; empty when the index is not below the count.
    __tnstrW GetFileName(int index) const;
    // The index of a stored file name (compared ignoring case), else 0.
    int IndexOfFile(const char16_t* fileName) const;
    // The table of that file name in the folder (the name alone with an
    // empty folder, so a full path works), read whole with every unmapped
    // code mapping to itself; null when it cannot be read.
    std::unique_ptr<TCCTable> LoadTable(const char16_t* fileName) const;

    const __tnstrW& Folder() const { return folder; }

    tnstrW_vec displayNames;
    tnstrW_vec fileNames;

private:
    __tnstrW folder;
};
