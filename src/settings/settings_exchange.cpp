#include "settings/settings_exchange.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "settings/batched_writes.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_ini.h"
#include "settings/reg_key_r.h"

__tnstrW SettingsTransferPath;

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (CharUpperW(a[i]) != CharUpperW(b[i])) return false;
    }
    return true;
}

// "#" values: decimal with an optional sign, or hexadecimal after "x".
int ParseTypedInt(const char16_t* text) {
    std::u16string_view t(text ? text : u"");
    uint32_t v = 0;
    if (!t.empty() && (t[0] == u'x' || t[0] == u'X')) {
        for (size_t i = 1; i < t.size() && HexDigit(t[i]) >= 0; ++i) v = v * 16 + static_cast<uint32_t>(HexDigit(t[i]));
        return static_cast<int>(v);
    }
    return ParseDecimalInt(text);
}

// The lines of a text file in any encoding the text input file knows;
// nothing when it cannot be opened or a read fails.
std::optional<std::vector<std::u16string>> ReadLines(const char16_t* path) {
    TIFile file;
    if (file.Open(path) < 0) return std::nullopt;
    std::vector<std::u16string> lines;
    std::u16string line;
    while (file.ReadLine(line) >= 0) lines.push_back(line);
    bool failed = file.ReadFailed();
    file.Close();
    if (failed) return std::nullopt;
    return lines;
}

std::vector<uint8_t> Utf16Bytes(const std::u16string& units) {
    std::vector<uint8_t> out;
    out.reserve(units.size() * 2);
    for (char16_t c : units) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}


}  // namespace

std::u16string UnescapeIniText(const char16_t* text) {
    std::u16string out;
    std::u16string_view t(text ? text : u"");
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != u'\\') {
            out.push_back(t[i]);
            continue;
        }
        if (++i >= t.size()) break;  // a backslash at the end is dropped
        switch (t[i]) {
        case u'n': out.push_back(u'\n'); break;
        case u'r': out.push_back(u'\r'); break;
        case u'0': out.push_back(u'\0'); break;
        case u'x': {
            // Two hexadecimal digits, or the sequence is dropped together
            // with what was examined.
            int hi = i + 1 < t.size() ? HexDigit(t[i + 1]) : -1;
            int lo = (hi >= 0 && i + 2 < t.size()) ? HexDigit(t[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char16_t>(hi * 16 + lo));
                i += 2;
            } else {
                i += hi < 0 ? 1 : 2;  // the loop then steps past them
            }
            break;
        }
        default: out.push_back(t[i]); break;
        }
    }
    return out;
}

bool Ini2Reg::WriteValue(TRegKey* key, const char16_t* name, const char16_t* text) {
    if (!key->WriteString(name, text)) write_failed_ = true;
    return true;
}

bool Setup2Reg::WriteValue(TRegKey* key, const char16_t* name, const char16_t* text) {
    bool ok = true;
    if (SameNoCase(section_.view(), u"Setup") && SameNoCase(name, u"SetupCode")) {
        int code = ParseTypedInt(text);
        if (code != 0) ok = key->WriteInteger(name, code);
        if (!ok) write_failed_ = true;
        return true;
    }
    const char16_t* rest = name + (name[0] ? 1 : 0);
    auto* raw = key->IsRegistry() ? static_cast<TRegKeyR*>(key) : nullptr;
    switch (name[0]) {
    case u'#':
        ok = key->WriteInteger(rest, ParseTypedInt(text));
        break;
    case u'%': {
        std::vector<uint8_t> bytes;
        for (const char16_t* p = text; p && HexDigit(p[0]) >= 0 && HexDigit(p[1]) >= 0; p += 2) {
            bytes.push_back(static_cast<uint8_t>(HexDigit(p[0]) * 16 + HexDigit(p[1])));
        }
        // Binary values exist only in the settings tree.
        if (raw) ok = raw->SetValue(rest, kRegBinary, bytes.data(), bytes.size());
        break;
    }
    case u'!':
        key->DeleteValue(rest);  // deleting what is not there is no failure
        break;
    case u'$': {
        std::u16string units = UnescapeIniText(text);
        units.push_back(u'\0');
        units.push_back(u'\0');
        std::vector<uint8_t> bytes = Utf16Bytes(units);
        if (raw) ok = raw->SetValue(rest, kRegMultiSz, bytes.data(), bytes.size());
        break;
    }
    default: {
        std::u16string value = UnescapeIniText(text);
        ok = key->WriteString(name, value.c_str());
        break;
    }
    }
    if (!ok) write_failed_ = true;
    return true;
}

bool Ini2Reg::Import(Ini2Reg* importer, const char16_t* path, TRegProfile* root) {
    if (!root->Open(nullptr, true)) return false;
    std::optional<std::vector<std::u16string>> lines = ReadLines(path);
    if (!lines) return false;
    importer->write_failed_ = false;
    // Writes of an import are collected and written once; the final flush
    // tells whether they reached the disk.
    TBatchedWrites batch(root->RootKey());
    std::unique_ptr<TRegKey> key;
    bool stopped = false;
    for (const std::u16string& line : *lines) {
        if (stopped) break;
        if (line.empty() || line[0] == u';') continue;
        if (line[0] == u'[') {
            size_t close = line.find(u']');
            std::u16string name = line.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
            key.reset();
            size_t sep = name.find_first_of(u"\\/");
            if (importer->nested_ && sep != std::u16string::npos) {
                std::u16string first = name.substr(0, sep);
                std::u16string below = name.substr(sep + 1);
                TRegKey* section = root->SelectSection(first.c_str());
                if (section) {
                    const char16_t want = section->IsRegistry() ? u'\\' : u'/';
                    for (char16_t& c : below) {
                        if (c == u'\\' || c == u'/') c = want;
                    }
                    key.reset(section->CreateKey(below.c_str()));
                }
            } else {
                importer->section_ = name.c_str();
                key.reset(root->CreateKey(name.c_str()));
            }
            continue;
        }
        size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) continue;
        if (importer->section_.IsEmpty() || !key) continue;
        std::u16string name = line.substr(0, eq);
        std::u16string value = line.substr(eq + 1);
        if (!importer->WriteValue(key.get(), name.c_str(), value.c_str())) stopped = true;
    }
    key.reset();
    bool flushed = batch.Finish();
    root->CloseSection();
    return !stopped && flushed && !importer->write_failed_;
}

SettingsTransferResult ExportSettingsToIniFile(const char16_t* path) {
    QnProfile& profile = AppProfile();
    if (!profile.IniPath().IsEmpty()) return kTransferIniStorage;
    std::string file = __tnstrW(path).ToUtf8();
    int fd = Fio().Open(file, kFioWrite | kFioCreate | kFioTruncate, 0600);
    if (fd < 0) return kTransferNoFile;
    Fio().Close(fd);
    bool typed = true;
    if (SameNoCase(GetFileNamePtr(path), u"QARN2.ini")) {
        TRegProfile marker(u"");
        marker.SetIniPath(path);
        marker.Open(nullptr, true);
        marker.Close();
        typed = false;
    }
    TRegKey* source = profile.RootKey();
    if (!source && profile.Open(nullptr, true)) source = profile.RootKey();
    if (!source) return kTransferFailed;
    bool ok;
    {
        IniStore::DeferCommits batch;
        TRegKeyIni target(path, u"");
        ok = target.CopyFrom(source, typed);
        ok = IniStore::Instance().Flush(file) && ok;
    }
    return ok ? kTransferOk : kTransferFailed;
}

SettingsTransferResult ImportSettingsFromIniFile(const char16_t* path) {
    if (!FileExists(path)) return kTransferNoFile;
    Setup2Reg importer(&AppProfile());
    const bool imported = Ini2Reg::Import(&importer, path, &AppProfile());
    AppProfile().NoteSettingsChanged();
    return imported ? kTransferOk : kTransferFailed;
}

SettingsTransferResult ExportSettingsToIni(void* owner, const char16_t* path) {
    SettingsTransferPath = path;
    if (AppProfile().IniPath().IsEmpty() && FileExists(path) &&
        ShowMessageBox(owner, GetResText(0x10000127), GetResText(0x1000030F), kMbYesNo | kMbIconQuestion) != kIdYes) {
        return kTransferCancelled;
    }
    SettingsTransferResult r = ExportSettingsToIniFile(path);
    switch (r) {
    case kTransferIniStorage:
        ShowMessageBox(owner, GetResText(0x100002A7), GetResText(0x1000030F), kMbOk | kMbIconWarning);
        break;
    case kTransferNoFile:
        ShowMessageBox(owner, GetResText(0x1000021D), GetResText(0x1000030F), kMbOk | kMbIconError);
        break;
    case kTransferOk:
        ShowMessageBox(owner, GetResText(0x100000BC), GetResText(0x1000030F), kMbOk | kMbIconInformation);
        break;
    case kTransferFailed:
        ShowMessageBox(owner, GetResText(0x100000BD), GetResText(0x1000030F), kMbOk | kMbIconError);
        break;
    case kTransferCancelled:
        break;
    }
    return r;
}

SettingsTransferResult ImportSettingsFromIni(void* owner, const char16_t* path) {
    SettingsTransferPath = path;
    if (!FileExists(path)) {
        ShowMessageBox(owner, GetResText(0x1000021D), GetResText(0x10000310), kMbOk | kMbIconError);
        return kTransferNoFile;
    }
    if (ShowMessageBox(owner, GetResText(0x1000028B), GetResText(0x10000310), kMbYesNo | kMbIconQuestion) != kIdYes) {
        return kTransferCancelled;
    }
    SettingsTransferResult r = ImportSettingsFromIniFile(path);
    // A failed import is told as a failure, never with the closing message.
    if (r == kTransferOk) {
        ShowMessageBox(owner, GetResText(0x1000028C), GetResText(0x10000310), kMbOk | kMbIconInformation);
    } else {
        ShowMessageBox(owner, GetResText(0x100000BD), GetResText(0x10000310), kMbOk | kMbIconError);
    }
    return r;
}

bool ImportSetupIni(const char16_t* fileName) {
    __tnstrW path(fileName);
    if (!HasFolderPart(fileName)) {
        path = ProgramFolder();
        path.tnstrAppend(fileName);
    }
    if (!FileExists(path)) return false;
    TRegKeyIni setup(path, u"Setup");
    __tnstrW setup_key = setup.ReadString(u"SetupKey", u"");
    setup_key.tnstrTruncate(199);
    int code = setup.ReadInteger(u"SetupCode", -1);
    if (code == -1) return false;
    QnProfile& profile = AppProfile();
    const char16_t* stored_name = setup_key.IsEmpty() ? u"SetupCode" : setup_key.c_str();
    int stored = profile.ReadInteger(u"Setup", stored_name, -1);
    if (!(stored == -1 || code == 0 || stored < code)) return false;
    Setup2Reg importer(&profile);
    if (!Ini2Reg::Import(&importer, path, &profile)) {
        ShowMessageBox(nullptr, GetResText(0x10000244), GetResText(0x100000B9), kMbOk | kMbIconError);
    }
    if (!setup_key.IsEmpty()) profile.WriteInteger(u"Setup", setup_key, code);
    profile.NoteSettingsChanged();
    return true;
}
