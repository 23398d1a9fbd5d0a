// Settings exchange between the settings tree and INI files: the export of
// the whole tree into an INI file, the import of such a file (or of an
// installer's "SETUP.INI") into the settings, and their escapes.
//
// Exchange file: "[Parent/Child]" sections ("\" counts like "/" on import),
// "name=text" lines, ';' comments. Typed names carry a prefix: "#" integer
// (decimal, or hexadecimal after "x"), "%" binary (hex pairs), "$"
// multi-string (items joined by "\0"), "!" delete the value. Strings escape
// "\\", "\n", "\r", "\0" and "\xHH".
//
// Ini2Reg: an importer over a settings root; WriteValue decides what one
// line becomes (strings only here). Setup2Reg applies the prefixes.
// Ownership: importers hold their root without owning it.
// Threads: the caller's; the profile's rules apply.
#pragma once

#include "foundation/strings.h"
#include "settings/reg_key.h"
#include "settings/reg_profile.h"

class Ini2Reg {
public:
    explicit Ini2Reg(TRegProfile* target) : target_(target) {}
    virtual ~Ini2Reg() = default;

    // True to go on, false to stop the import.
    virtual bool WriteValue(TRegKey* key, const char16_t* name, const char16_t* text);

    // Reads the file into the root. False when the file cannot be read, an
    // importer stopped it, or a value could not be written (the import then
    // still goes on to the end, so that as much as possible arrives).
    static bool Import(Ini2Reg* importer, const char16_t* path, TRegProfile* root);

protected:
    __tnstrW section_;
    bool nested_ = false;
    TRegProfile* target_;
    bool write_failed_ = false;
};

class Setup2Reg : public Ini2Reg {
public:
    explicit Setup2Reg(TRegProfile* target) : Ini2Reg(target) { nested_ = true; }
    bool WriteValue(TRegKey* key, const char16_t* name, const char16_t* text) override;
};

// Resolves the exchange escapes; the answer may hold NULs (multi-strings).
std::u16string UnescapeIniText(const char16_t* text);

// The file name last chosen for an export or import while the program runs.
extern __tnstrW SettingsTransferPath;

enum SettingsTransferResult {
    kTransferOk = 0,
    kTransferIniStorage,    // settings live in an INI file: nothing to export
    kTransferNoFile,        // cannot be created (export) or does not exist (import)
    kTransferFailed,        // the copy did not complete
    kTransferCancelled,     // the user said no (the caller may ask for another name)
};

// The export itself. A file named "QARN2.ini" (any case) becomes a settings
// file: UTF-16LE with its mark and untyped names; any other name is written
// typed, without a mark.
SettingsTransferResult ExportSettingsToIniFile(const char16_t* path);
SettingsTransferResult ImportSettingsFromIniFile(const char16_t* path);
// The commands of the settings-file page, for a name the user has chosen:
// they ask and tell through message boxes on `owner`, and a failure is
// never told as success.
SettingsTransferResult ExportSettingsToIni(void* owner, const char16_t* path);
SettingsTransferResult ImportSettingsFromIni(void* owner, const char16_t* path);

// Applies an installer INI ("SETUP.INI") once per rise of its SetupCode.
// Answers true when it was applied.
bool ImportSetupIni(const char16_t* fileName);
