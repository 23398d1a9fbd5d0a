/*
 * Helpers for installing a dictionary from an archive: they turn library errors into the
 * installer's codes and message texts, test names before they become files or folders, and build
 * and read numbered settings values. TDicAutoConfigCommon holds the paths of one installation and
 * removes its temporary files when it is destroyed.
 */
#include "wizards/dic_auto_config.h"

#include <zip.h>

#include <filesystem>

#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "settings/reg_key.h"

namespace {

// Codes of conversion/zip_archive.h besides libzip's own.
constexpr int kZipNotOpen = 256;
// These numbers lie above libzip's own small codes, so both kinds can share one column of the
// table below.
constexpr int kZipNoLibrary = 257;
constexpr int kZipTargetWrite = 259;

struct ZipCodeRow {
    int zip;
    int code;
};

// libzip's codes as the installer's: opening and creating, memory,
// writing, a file that is no zip or an inconsistent one, damaged data
// (read errors, a CRC or inflate failure, an early end), an unsupported
// compression or encryption. Every other code is 15.
constexpr ZipCodeRow kZipCodes[] = {
    {ZIP_ER_OK, kAcOk},
    {ZIP_ER_OPEN, kAcCannotOpen},
    {ZIP_ER_TMPOPEN, kAcCannotOpen},
    {ZIP_ER_EXISTS, kAcCannotOpen},
    {ZIP_ER_NOENT, kAcCannotOpen},
    {ZIP_ER_MEMORY, kAcNoMemory},
    {ZIP_ER_WRITE, kAcWriteError},
    {ZIP_ER_CLOSE, kAcWriteError},
    {ZIP_ER_RENAME, kAcWriteError},
    {kZipTargetWrite, kAcWriteError},
    {ZIP_ER_NOZIP, kAcNotZip},
    {ZIP_ER_INCONS, kAcNotZip},
    {ZIP_ER_READ, kAcReadError},
    {ZIP_ER_SEEK, kAcReadError},
    {ZIP_ER_CRC, kAcReadError},
    {ZIP_ER_EOF, kAcReadError},
    {ZIP_ER_ZLIB, kAcReadError},
    {ZIP_ER_COMPRESSED_DATA, kAcReadError},
    {ZIP_ER_COMPNOTSUPP, kAcBadFormat},
    {ZIP_ER_ENCRNOTSUPP, kAcBadFormat},
    {kZipNoLibrary, kAcNoZipLibrary},
    {kZipNotOpen, kAcOther},
};

struct TextRow {
    int code;
    uint32_t id;
};

constexpr TextRow kErrorTexts[] = {
    {kAcNoZipLibrary, 0x1000015a}, {kAcCannotOpen, 0x10000160}, {kAcNoMemory, 0x100000d1},
    {kAcWriteError, 0x10000161},   {kAcNotZip, 0x10000163},     {kAcReadError, 0x10000164},
    {kAcBadFormat, 0x10000165},    {kAcNoConfig, 0x1000014f},   {kAcBadConfig, 0x10000166},
    {kAcNoReadMe, 0x10000167},     {kAcNoAddFile, 0x10000168},  {kAcReadMeCopy, 0x10000169},
    {kAcOther, 0x100000bb},
};

}  // namespace

// A code without a row becomes kAcOther. For example ZIP_ER_CRC gives kAcReadError, for which
// AutoConfigErrorTextId then gives 0x10000164.
int MapZipError(int zip_code) {
    for (const ZipCodeRow& row : kZipCodes)
        if (row.zip == zip_code) return row.code;
    return kAcOther;
}

// Answers 0 for a code without a text, which includes kAcOk.
uint32_t AutoConfigErrorTextId(int code) {
    for (const TextRow& row : kErrorTexts)
        if (row.code == code) return row.id;
    return 0;
}

// Cuts after the last backslash, slash or colon, whichever comes last: "C:\dir\a.cfg" gives
// "a.cfg". Null, or a path that ends in a separator, gives an empty name.
__tnstrW ConfigFileNamePart(const char16_t* path) {
    std::u16string_view p(path ? path : u"");
    size_t cut = p.find_last_of(u"\\/:");
    return __tnstrW(cut == std::u16string_view::npos ? p : p.substr(cut + 1));
}

// Accepts only a single path component. "..", "a/b" and "c:x" are refused, as are null, an empty
// name and control characters; "a..b" passes, because the dots matter only as the whole name.
bool IsBareFileName(const char16_t* name) {
    std::u16string_view n(name ? name : u"");
    if (n.empty() || n == u"." || n == u"..") return false;
    for (char16_t c : n)
        if (c < 0x20 || c == u'/' || c == u'\\' || c == u':') return false;
    return true;
}

bool IsSafeGroupFolder(const char16_t* name) { return IsStorableGroupName(name) && IsBareFileName(name); }

TDicAutoConfigCommon::TDicAutoConfigCommon(int kind, bool delete_config)
    : kind(kind), deleteConfig(delete_config ? 1 : 0) {}

// The two files go only when their flags are set, but the private folder goes whenever it is
// named, with all it holds. So privateFolder must never name a folder whose contents should stay.
TDicAutoConfigCommon::~TDicAutoConfigCommon() {
    if (deleteConfig && !configPath.IsEmpty()) Fio().Remove(PathToNative(configPath));
    if (deleteReadMe && !readMePath.IsEmpty()) Fio().Remove(PathToNative(readMePath));
    if (!privateFolder.IsEmpty()) {
        // With an error code remove_all reports a file system failure instead of throwing, and an
        // exception leaving a destructor would end the program. The result is ignored.
        std::error_code ec;
        std::filesystem::remove_all(PathToNative(privateFolder), ec);
    }
}

// A negative item means the plain name: "FontName" with -1 stays as it is, with 2 it becomes
// "FontName2". IndexedValueName has no such case and appends its number always.
__tnstrW FontValueName(const char16_t* prefix, int item) {
    __tnstrW name(prefix);
    if (item >= 0) name.tnstrAppend(__tnstrW(item).c_str());
    return name;
}

__tnstrW IndexedValueName(const char16_t* prefix, int index) {
    __tnstrW name(prefix);
    name.tnstrAppend(__tnstrW(index).c_str());
    return name;
}

// Answers 0 without a key or a face name, 1 for a face whose height is missing or zero, and 2 for
// a face with a height. A height stored without a face therefore counts as nothing.
int ReadFontKind(TRegKey* key, int item) {
    if (!key) return 0;
    __tnstrW face = key->ReadString(FontValueName(u"FontName", item), u"");
    if (face.IsEmpty()) return 0;
    return key->ReadInteger(FontValueName(u"FontHeight", item), 0) == 0 ? 1 : 2;
}
