/*
 * Presents one section of an INI file as a settings key, with the key's path, joined by '/', as
 * the section name. A key object holds only the file and section names; values are read and
 * written through the shared IniStore, so several keys on one file work on the same data. Nesting
 * exists only in the names, which is why listing sub-keys means filtering the file's sections by
 * prefix. CopyFrom goes the other way round the tree: it walks another key's sub-keys and writes
 * each as a section, turning typed values into INI text.
 */
#include "settings/reg_key_ini.h"

#include <vector>

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "settings/reg_key_r.h"

namespace {

std::u16string U(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// A signed decimal 64-bit number; false when the text holds none.
bool ParseIniInt64(const std::u16string& text, int64_t* out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // Remembers where the digits start, so that a blank text or a lone sign is told apart from a
    // real 0.
    size_t first = i;
    uint64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10 + static_cast<uint64_t>(text[i] - u'0');
    if (i == first) return false;
    *out = static_cast<int64_t>(negative ? 0u - v : v);
    return true;
}

std::u16string Decimal(int64_t v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Two digits per byte, high half first: the bytes 10 and 255 give "0AFF".
std::u16string Hex(const std::vector<uint8_t>& data) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(2 * data.size());
    for (uint8_t b : data) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

}  // namespace

// Puts a value on a single INI line. A multi-string needs its length passed, because a negative
// length measures only to the first NUL. The units a, NUL, b, NUL, NUL end at the fourth unit and
// give "a\0b", with the inner NUL spelled out.
__tnstrW EscapeIniText(const char16_t* text, bool multi, int length) {
    std::u16string out;
    if (!text) return __tnstrW();
    size_t n = length < 0 ? SafeStrLen(text) : static_cast<size_t>(length);
    // The text ends at a NUL, or for a multi-string at a NUL that is
    // followed by another NUL (or the end).
    size_t end = 0;
    while (end < n && !(text[end] == 0 && (!multi || end + 1 >= n || text[end + 1] == 0))) ++end;
    for (size_t i = 0; i < end; ++i) {
        char16_t c = text[i];
        // Only the first and last characters are at risk, so blanks and quotes inside the text
        // stay readable: " a b " becomes "\x20a b\x20".
        bool edge = i == 0 || i + 1 == end;
        // The backslash itself is doubled, or a path such as "C:\new" would read back with a line
        // break in it.
        if (c == u'\\') out += u"\\\\";
        else if (c == u'\n') out += u"\\n";
        else if (c == u'\r') out += u"\\r";
        else if (c == 0) out += u"\\0";
        else if (edge && (c == u' ' || c == u'\t' || c == u'"' || c == u'\'')) {
            // An INI line loses blanks and quotes at its ends; "\xHH" keeps
            // them through a file that the import reads back.
            static const char16_t kHex[] = u"0123456789ABCDEF";
            out += u"\\x";
            // Only the four characters tested above get here, all below 0x80, so the index stays
            // within the sixteen digits.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(c);
        }
    }
    return __tnstrW(std::u16string_view(out));
}

// file_ is made from the ini_path_ member, not from the parameter, so ini_path_ must stay declared
// before file_ in the class.
TRegKeyIni::TRegKeyIni(const char16_t* iniPath, const char16_t* sectionPath)
    : ini_path_(iniPath), section_path_(sectionPath), file_(ini_path_.ToUtf8()) {}

__tnstrW TRegKeyIni::ChildSection(const char16_t* name) const {
    // The root key has an empty path and its children take their bare names, without a leading
    // '/'. "Fonts" below "Common" becomes "Common/Fonts".
    if (section_path_.IsEmpty()) return __tnstrW(name);
    __tnstrW s(section_path_);
    s.tnstrAppend(u"/");
    s.tnstrAppend(name);
    return s;
}

TRegKey* TRegKeyIni::CreateKey(const char16_t* name) { return OpenKey(name, false); }

// Nothing is looked up or written here, so the result is never null, even for a section that does
// not exist; KeyExists is the call that tells. readOnly has no effect, and writing through such a
// key works as usual.
TRegKey* TRegKeyIni::OpenKey(const char16_t* name, bool readOnly) {
    return new TRegKeyIni(ini_path_, ChildSection(name));
}

// Closing only flushes. The object keeps its names and can still be used afterwards.
void TRegKeyIni::Close() { Flush(); }

bool TRegKeyIni::Flush() { return IniStore::Instance().Flush(file_); }

bool TRegKeyIni::KeyExists(const char16_t* name) {
    return IniStore::Instance().SectionHasValues(file_, U(ChildSection(name)));
}

// Searches the listed names, so a section that cannot be listed counts as having no such value.
bool TRegKeyIni::ValueExists(const char16_t* name) {
    tnstrW_vec names;
    EnumValues(names);
    for (int i = 0; i < names.Count(); ++i) {
        if (U(names.Text(i)) == U(name)) return true;
    }
    return false;
}

bool TRegKeyIni::EnumKeys(tnstrW_vec& list) {
    list.Clear();
    std::vector<std::u16string> sections;
    if (!IniStore::Instance().SectionNames(file_, &sections)) return false;
    // The '/' at the end of the prefix keeps "Commonplace" from passing as a child of "Common".
    std::u16string prefix = section_path_.IsEmpty() ? std::u16string() : U(section_path_) + u"/";
    for (const std::u16string& s : sections) {
        // Section names ignore case, so "GROUP/x" is a child of "Group".
        if (s.size() <= prefix.size() || CompareNoCaseNW(s.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
        std::u16string rest = s.substr(prefix.size());
        // Only direct children are listed: below "Common", the section "Common/Fonts" gives
        // "Fonts", while "Common/Fonts/Big" is left to the key "Common/Fonts".
        if (rest.find(u'/') == std::u16string::npos) list.Add(rest.c_str());
    }
    return true;
}

bool TRegKeyIni::EnumValues(tnstrW_vec& list) {
    list.Clear();
    std::vector<std::u16string> names;
    if (!IniStore::Instance().KeyNames(file_, U(section_path_), &names)) return false;
    for (const std::u16string& n : names) list.Add(n.c_str());
    return true;
}

// Gives full section paths of every depth, and adds them to whatever the list already holds.
bool TRegKeyIni::EnumAllSections(tnstrW_vec& list) {
    std::vector<std::u16string> sections;
    if (!IniStore::Instance().SectionNames(file_, &sections)) return false;
    for (const std::u16string& s : sections) list.Add(s.c_str());
    return true;
}

bool TRegKeyIni::DeleteValue(const char16_t* name) {
    // A null value pointer makes the store remove the entry. Without a name the whole section
    // goes; sub-keys are sections of their own.
    if (name && name[0]) return IniStore::Instance().WriteString(file_, U(section_path_), name, nullptr);
    return IniStore::Instance().DeleteSection(file_, U(section_path_));
}

__tnstrW TRegKeyIni::ReadString(const char16_t* name, const char16_t* def) {
    std::u16string value;
    if (!IniStore::Instance().GetString(file_, U(section_path_), U(name), &value)) return __tnstrW(def);
    return __tnstrW(std::u16string_view(value));
}

// Null and empty differ: null removes the entry, while an empty text is stored through a pointer
// to an empty string.
bool TRegKeyIni::WriteString(const char16_t* name, const char16_t* text) {
    if (!text) return IniStore::Instance().WriteString(file_, U(section_path_), U(name), nullptr);
    std::u16string value(text);
    return IniStore::Instance().WriteString(file_, U(section_path_), U(name), &value);
}

int TRegKeyIni::ReadInteger(const char16_t* name, int def) {
    std::u16string value;
    if (!IniStore::Instance().GetString(file_, U(section_path_), U(name), &value)) return def;
    // The default serves only a value that cannot be fetched; one that is present but holds no
    // number gives 0.
    return ParseDecimalInt(value.c_str());
}

bool TRegKeyIni::WriteInteger(const char16_t* name, int value) {
    std::u16string text = Decimal(value);
    return IniStore::Instance().WriteString(file_, U(section_path_), U(name), &text);
}

int64_t TRegKeyIni::ReadInt64(const char16_t* name, int64_t def) {
    std::u16string value;
    int64_t v = def;
    // Unlike ReadInteger, an empty value gives the default here. A text without digits, such as
    // "abc", still gives 0.
    if (!IniStore::Instance().GetString(file_, U(section_path_), U(name), &value) || value.empty()) return def;
    return ParseIniInt64(value, &v) ? v : 0;
}

bool TRegKeyIni::WriteInt64(const char16_t* name, int64_t value) {
    std::u16string text = Decimal(value);
    return IniStore::Instance().WriteString(file_, U(section_path_), U(name), &text);
}

bool TRegKeyIni::DeleteSubKey(const char16_t* name) {
    // An empty name is refused because ChildSection would turn it into a path that names no child,
    // and for the root key into the root section itself.
    if (!name || !name[0]) return false;
    return IniStore::Instance().DeleteSection(file_, U(ChildSection(name)));
}

// Two outcomes are kept apart: a sub-key listing that fails ends the copy, while a failed write is
// only remembered. True needs both to have gone well.
bool TRegKeyIni::CopyFrom(TRegKey* source, bool typed) {
    bool write_failed = false;
    bool ok = CopyTree(source, typed, &write_failed);
    return ok && !write_failed;
}

// Copies what lies below source, not the values of source itself. With typed set, a mark before
// the name records the type: a 32-bit 5 named "Width" is written as "#Width" with the text 5.
bool TRegKeyIni::CopyTree(TRegKey* source, bool typed, bool* write_failed) {
    tnstrW_vec names;
    if (!source->EnumKeys(names)) return false;
    for (int i = 0; i < names.Count(); ++i) {
        TRegKey* child = source->CreateKey(names.Text(i));
        if (!child) continue;
        // Same file and same name below this key, so the sections mirror the source tree.
        TRegKeyIni target(ini_path_, ChildSection(names.Text(i)));
        tnstrW_vec values;
        child->EnumValues(values);
        auto* raw = child->IsRegistry() ? static_cast<TRegKeyR*>(child) : nullptr;
        for (int v = 0; v < values.Count(); ++v) {
            const char16_t* name = values.Text(v);
            uint32_t type = kRegSz;
            std::vector<uint8_t> data;
            std::u16string text;
            if (raw) {
                // The whole value, however long: nothing is left out.
                if (!raw->QueryValue(name, &type, &data)) continue;
            } else {
                // A source without types yields strings; turning them into bytes lets them share
                // the switch below as kRegSz.
                data = RegStringBytes(child->ReadString(name, u""));
            }
            std::u16string out_name = name;
            switch (type) {
            case kRegSz:
            case kRegExpandSz:
                // Both string types are written alike and without a mark, even in a typed copy.
                text = U(EscapeIniText(RegBytesString(data).c_str(), false));
                break;
            case kRegBinary:
                if (typed) out_name = u"%" + out_name;
                text = Hex(data);
                break;
            case kRegDword: {
                uint32_t d = 0;
                // Bytes are taken lowest first and missing ones count as 0, so the two bytes 1 and
                // 2 give 513.
                for (size_t b = 0; b < data.size() && b < 4; ++b) d |= static_cast<uint32_t>(data[b]) << (8 * b);
                if (typed) out_name = u"#" + out_name;
                // Written as signed, so 0xFFFFFFFF becomes -1, the form WriteInteger also
                // produces.
                text = Decimal(static_cast<int32_t>(d));
                break;
            }
            case kRegQword: {
                // Typed files have no 64-bit prefix: the 8 bytes go as binary,
                // which a 64-bit read takes back unchanged. Untyped files are
                // settings files, read as decimal text.
                if (typed) {
                    out_name = u"%" + out_name;
                    text = Hex(data);
                } else {
                    uint64_t q = 0;
                    for (size_t b = 0; b < data.size() && b < 8; ++b) q |= static_cast<uint64_t>(data[b]) << (8 * b);
                    text = Decimal(static_cast<int64_t>(q));
                }
                break;
            }
            case kRegMultiSz: {
                if (typed) out_name = u"$" + out_name;
                std::u16string units;
                // Two bytes make one unit, low byte first; an odd byte at the end is dropped.
                for (size_t b = 0; b + 1 < data.size(); b += 2) units.push_back(static_cast<char16_t>(data[b] | (data[b + 1] << 8)));
                // The length goes along because the units contain NULs, at which a measured length
                // would stop after the first string.
                text = U(EscapeIniText(units.c_str(), true, static_cast<int>(units.size())));
                break;
            }
            default:
                break;
            }
            // A failed write does not stop the copy, but the copy reports it.
            if (!target.WriteString(out_name.c_str(), text.c_str())) *write_failed = true;
        }
        // The child is released before the result is tested, so the early return does not leak it.
        bool nested = target.CopyTree(child, typed, write_failed);
        delete child;
        if (!nested) return false;
    }
    return true;
}
