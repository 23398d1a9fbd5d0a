// TRegKeyIni: a settings key stored as one section of an INI file (through
// the INI engine of platform/ini_file.h). The key tree lives in section
// names: the sub-key "English" of the key "Group" is the section
// "Group/English"; the file's root (empty section path) holds no values of
// its own. Integers are signed decimal text; multi-strings are not stored.
//
// Ownership: the object owns its two paths; it holds nothing else, so keys
// on one file may be made and deleted freely.
// Threads: one thread at a time per object; the engine is thread-safe.
#pragma once

#include <string>

#include "settings/reg_key.h"

class TRegKeyIni : public TRegKey {
public:
    TRegKeyIni(const char16_t* iniPath, const char16_t* sectionPath);
    ~TRegKeyIni() override = default;

    bool IsRegistry() const override { return false; }
    TRegKey* CreateKey(const char16_t* name) override;
    TRegKey* OpenKey(const char16_t* name, bool readOnly) override;
    void Close() override;
    bool Flush() override;
    bool KeyExists(const char16_t* name) override;
    bool ValueExists(const char16_t* name) override;
    bool EnumKeys(tnstrW_vec& list) override;
    bool EnumValues(tnstrW_vec& list) override;
    bool DeleteValue(const char16_t* name) override;
    __tnstrW ReadString(const char16_t* name, const char16_t* def) override;
    bool WriteString(const char16_t* name, const char16_t* text) override;
    int ReadInteger(const char16_t* name, int def) override;
    bool WriteInteger(const char16_t* name, int value) override;
    int64_t ReadInt64(const char16_t* name, int64_t def) override;
    bool WriteInt64(const char16_t* name, int64_t value) override;
    bool DeleteSubKey(const char16_t* name) override;

    // Every section name of the file, unfiltered, in file order.
    bool EnumAllSections(tnstrW_vec& list);
    // Copies the sub-key tree of `source` below this key (values of the
    // source key itself are not copied). typed: names carry the exchange
    // prefixes "#" integer, "%" binary, "$" multi-string. Strings are
    // escaped (EscapeIniText). False when the tree cannot be walked or a
    // value could not be written (the copy still goes on to the end).
    bool CopyFrom(TRegKey* source, bool typed);

    const __tnstrW& IniPath() const { return ini_path_; }
    const __tnstrW& SectionPath() const { return section_path_; }

private:
    // False only when the tree cannot be walked; failed writes are counted
    // in *write_failed and do not stop the copy.
    bool CopyTree(TRegKey* source, bool typed, bool* write_failed);
    __tnstrW ChildSection(const char16_t* name) const;

    __tnstrW ini_path_;
    __tnstrW section_path_;
    std::string file_;  // ini_path_ as a file-system path
};

// The exchange escaping of a string: "\\" for a backslash, "\n", "\r"; with
// `multi`, a NUL between items becomes "\0" and a double NUL ends the text.
// A blank or quote at either end becomes "\xHH", since an INI line would
// lose it.
// `length` counts units (multi-strings hold NULs); -1 means up to the NUL.
__tnstrW EscapeIniText(const char16_t* text, bool multi, int length = -1);
