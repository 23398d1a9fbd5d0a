#include "conversion/file_types.h"

#include <string>

#include "conversion/dll_dictionary.h"
#include "conversion/table_formats.h"
#include "conversion/text_dictionary.h"
#include "dictionary/dic_header.h"
#include "dictionary/rollback_journal.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"

namespace {

// 0 a native dictionary, 28 one of an unsupported type, else 19 or 6.
// A header that carries this generation's marks (version high byte 6 at
// offset 141, type mark 0x20 at 167) is a native dictionary even when its
// other checks fail: the native open then names the damage (19, 5, 31...),
// where the text tests would take the bytes for lines of text. A file cut
// before the type mark is one when it begins with the engine's banner.
int NativeHeaderCheck(const char16_t* path) {
    const std::string native = __tnstrW(path).ToUtf8();
    int fd = Fio().Open(native, kFioRead);
    if (fd < 0) return 1;
    // A change left unfinished beside it: the header may be half written,
    // and the native open rolls it back (or says that a writer must).
    if (RollbackJournal::Pending(native)) {
        Fio().Close(fd);
        return 0;
    }
    DicHeader header;
    size_t got = 0;
    while (got < DicHeader::kSize) {
        ssize_t n = Fio().Read(fd, header.bytes() + got, DicHeader::kSize - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    Fio().Close(fd);
    const bool marked = got > DicHeader::kTypeMark ? header.bytes()[DicHeader::kVersion + 1] == 6 &&
                                                         header.bytes()[DicHeader::kTypeMark] == DicHeader::kTypeMarkValue
                                                   : DicHeader::StartsWithBanner(header.bytes(), got);
    if (got < DicHeader::kSize || header.HeaderSize() != DicHeader::kSize) return marked ? 0 : 19;
    int rc = header.Validate(DicHeader::kKindQarn, true);
    if (rc == 9 || (marked && rc != 28)) rc = 0;
    return rc;
}

bool Contains(std::u16string_view s, std::u16string_view what) { return s.find(what) != std::u16string_view::npos; }

bool StartsWithDigit(std::u16string_view s) { return !s.empty() && s[0] >= u'0' && s[0] <= u'9'; }

bool HasControl(std::u16string_view s) {
    for (char16_t c : s)
        if (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') return true;
    return false;
}

bool IsPartOfSpeech(std::u16string_view line) {
    size_t colon = line.rfind(u':');
    if (colon == std::u16string_view::npos) return false;
    std::u16string_view tail = line.substr(colon + 1);
    return tail == u"名詞" || (tail.size() == 3 && tail[2] == u'詞');
}

bool CsvTrial(const char16_t* path) {
    CSVFile csv;
    if (csv.Open(path, kDicModeRead) != 0) return false;
    int good = 0;
    for (; good < 4; ++good) {
        __tnstrW word;
        Japa japa;
        if (csv.ReadNext(word, japa) != 0) return good > 0 && csv.GetErrorCode() == 0;
        // A line with a single field is plain text, not a record.
        if (word.IsEmpty() || japa.translation.IsEmpty() || csv.LastFieldCount() < 2) return false;
        if (word.c_str()[0] == u'■' && word.c_str()[1] == u'"') return false;
    }
    return true;
}

}  // namespace

int GetDicFileTypeEx(const char16_t* path, int* second) {
    if (second) *second = -1;
    if (!path || !path[0]) return kTypeUnknown;
    if (const char16_t* ext = GetFileExtPtr(path)) {
        if (CompareNoCaseW(ext, u"csv") == 0) return kFormatCsv;
        if (CompareNoCaseW(ext, u"tsv") == 0) return kFormatTsv;
        if (CompareNoCaseW(ext, u"xml") == 0) return kFormatXml;
        if (CompareNoCaseW(ext, u"qni") == 0) return kTypeConfig;
    }
    int native = NativeHeaderCheck(path);
    if (native == 0) return kFormatQarn;
    if (native == 28) {
        if (second) *second = 0;
        return kTypeUnknown;
    }
    // A header of an older generation: read through an access library when
    // the program has them, else no known type, never text.
    if (native == 6 || HasOlderHeader(path)) {
        for (int older : {kFormatQarnAnsi, kFormatQarnUni})
            if (OpensThroughAccessLibrary(path, older)) return older;
        return kTypeUnknown;
    }
    TIFile file;
    if (file.Open(path, 0) != 0) return kTypeUnreadable;
    std::u16string line1, line2;
    bool has1 = file.ReadLine(line1) >= 0;
    bool has2 = file.ReadLine(line2) >= 0;
    file.Close();
    if (!has1) line1.clear();
    if (!has2) line2.clear();
    if (Contains(line1, u" /// ") && (line2.empty() || Contains(line2, u" /// "))) return kFormatExtText;
    if (Contains(line1, u"\t") && Contains(line2, u"\t")) {
        if (IsPartOfSpeech(line1)) return kTypeWordList;
        if (line1.find(u'\t') != line1.rfind(u'\t')) return kFormatTsv;
        if (StartsWithDigit(line1) && StartsWithDigit(line2)) return kTypeLevelList;
        if (Contains(line1, u",") && Contains(line2, u",")) return kTypeLevelList;
    }
    if (CsvTrial(path)) return kFormatCsv;
    if (!line1.empty() && line1[0] == u'■') return kFormatFeng;
    const char16_t* name = GetFileNamePtr(path);
    if (name && CompareNoCaseNW(name, u"catalog", 7) == 0 && !GetFileExtPtr(path)) return kTypeEpwing;
    if (!HasControl(line1)) return kFormatKelm12;
    return kTypeUnknown;
}

int GetDicFileType(const char16_t* path) { return GetDicFileTypeEx(path, nullptr); }

bool IsMirroredTextType(const char16_t* path) {
    int type = GetDicFileType(path);
    return type == kFormatCsv || type == kFormatExtText || type == kFormatTsv;
}

Dictionary* NewTextFormat(const char16_t* path, int type) {
    if (path) {
        int tested = GetDicFileType(path);
        if (!(tested == kFormatKelm12 && type != 0)) type = tested;
    }
    switch (type) {
        case kFormatCsv: return new CSVFile();
        case kFormatExtText: {
            auto* text = new ExtQarnText();
            text->options |= 1;
            return text;
        }
        case kFormatTsv: return new TSVFile();
        case kFormatExtText2: return new ExtQarnText2();
        default: return nullptr;
    }
}
