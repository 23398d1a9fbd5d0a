// The converter front end: the settings of section "Convert", the
// parameters of one conversion, the driver interface IQnconv through which a
// front end shows progress and results, and TUtyConvertBase, whose Convert
// runs one conversion through hooks that each front end fills (the console
// tool prints, the application shows dialogs).
//
// Convert refuses a target that is the source file itself (same device and
// inode) before anything is opened or created, because creating the target
// would destroy the source.
//
// Ownership: Convert owns the two format objects of a conversion (the
// dictionary pair) and the driver it makes; the settings are one process-wide
// record loaded once.
// Threads: one conversion at a time, on the caller's thread; TUtyConvert
// reads a text source on threads of its own during Run (ReadAheadSource),
// stopped before Run returns.
#pragma once

#include <cstdint>
#include <memory>

#include "conversion/conversion_target.h"
#include "conversion/format_dictionary.h"
#include "settings/string_lists.h"

class TRegKey;
class RegProfile2;

struct ConvertSettings {
    __tnstrW tables[4] = {u"CP932.TXT", u"SILIPA93.TXT", u"CP932.TXT", u"CP932.TXT"};
    int merge_mode = 0;
    int chk_kanji = 0;
    int cflags = 0;
    int cflags2 = 0;
    __tnstrW lbr = u"[";
    __tnstrW rbr = u"]";
    __tnstrW level_fmt = u"%d";
    __tnstrW delimiter = u",";
    int ratio = 0;
    int comp_policy = 1;
    __tnstrW comp_exp;
    int fast_db = 0;
    int trs_items = 0x7F;
    HistoryGroupArray history1{5};  // source files
    HistoryGroupArray history2{5};  // target files

    // Reads / writes the values of a "Convert" key; Write leaves the file
    // histories out unless asked.
    void Read(TRegKey* key);
    void Write(TRegKey* key, bool histories) const;
};

// The parameters of one conversion run, taken from the settings.
struct ConvertParam {
    __tnstrW tables[4];
    int merge_mode = 0;
    bool stop_at_non_ascii = false;
    __tnstrW log_path;
    int source_format = 0;
    int target_format = 0;
};

// The pair of format objects of one conversion: [0] source, [1] target;
// with `target_file`, the target is written into that scratch file, which
// a reset abandons unless it was committed.
struct DicPair {
    std::unique_ptr<Dictionary> side[2];
    std::unique_ptr<ConversionTarget> target_file;
    void Reset() {
        side[0].reset();
        side[1].reset();
        target_file.reset();
    }
};

class IQnconv {
public:
    virtual ~IQnconv() = default;
    virtual void Begin(const char16_t* target_name) = 0;
    virtual bool Run(bool stop_at_non_ascii, const char16_t* log_path, const char16_t* source_name) = 0;
    virtual void Finish() = 0;
    virtual bool Progress() = 0;
    virtual void End() = 0;
};

class TUtyConvertBase {
public:
    virtual ~TUtyConvertBase() = default;
    // Writes section "Convert" with the file histories.
    virtual void CommitSettings();
    // Runs one conversion; answers the driver's result. `converted` (may be
    // null) tells whether the conversion was started.
    virtual bool Convert(const char16_t* source, bool flag, int source_format, const char16_t* target,
                         int target_format, bool* converted = nullptr);
    virtual IQnconv* CreateDriver(void* owner, Dictionary* source, Dictionary* target) = 0;
    virtual void* GetOwner() { return nullptr; }
    virtual bool PrepareFiles(DicPair& pair, bool flag, int source_format, int target_format, ConvertParam& param);
    virtual void Converted(bool flag, const char16_t* target) {}
    virtual void Finished() {}
    virtual void ShowMessage(const char16_t* text, const char16_t* caption, int style) = 0;
    virtual void ShowError(int64_t code, const char16_t* text) = 0;

    // The process-wide settings: LoadSettings reads the profile's section
    // "Convert" once per process; SaveSettings writes it without the file
    // histories.
    static ConvertSettings& Settings();
    static void LoadSettings();
    static void SaveSettings();
    // Forgets that the settings were loaded (tests).
    static void ResetSettings();
};

// The four code tables named in a conversion's parameters, from the
// default code-table folder; a table that cannot be loaded stays null (its
// item then keeps the source's own code page).
ItemCodeTables LoadItemCodeTables(const __tnstrW (&names)[4]);

// The application's copy loop without a user interface: every entry of the
// source is written to the target; the source is closed when read. A source
// with 8-bit texts decodes them with the parameters' four code tables.
// True when every entry was converted.
class TUtyConvert {
public:
    explicit TUtyConvert(void* owner = nullptr) : owner_(owner) {}
    bool Run(const tnstrW_vec* files, const char16_t* target_name, const ConvertParam& param, Dictionary* source,
             Dictionary* target, bool flag);
    int count = 0;

private:
    void* owner_;
};

// True when both paths name one existing file (same device and inode).
bool IsSameFile(const char16_t* a, const char16_t* b);
