// Helpers of the converter tests: a private temporary folder, files written
// and read as bytes, and entries read whole from a format object.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/format_dictionary.h"

// One entry in standard strings, so that whole vectors of entries can be compared with EXPECT_EQ.
struct TestEntry {
    std::u16string word, trans, example, pron;
    int attr = 0;
    bool operator==(const TestEntry& o) const {
        return word == o.word && trans == o.trans && example == o.example && pron == o.pron && attr == o.attr;
    }
};

// gtest uses this operator when a comparison fails and so shows readable UTF-8 instead of code
// units.
inline std::ostream& operator<<(std::ostream& os, const TestEntry& e) {
    return os << "{" << U16ToUtf8(e.word) << "|" << U16ToUtf8(e.trans) << "|" << U16ToUtf8(e.example) << "|"
              << U16ToUtf8(e.pron) << "|" << e.attr << "}";
}

// The folder lives as long as the object; the destructor removes it with everything in it.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qarn-conv-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::u16string File16(const std::string& name) const { return Utf8ToU16(File(name)); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Writes by the string's length, so the zero bytes of UTF-16 samples reach the file.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads every entry; `error` receives the error number at the end.
inline std::vector<TestEntry> ReadAll(Dictionary& dic, int* error = nullptr) {
    std::vector<TestEntry> out;
    __tnstrW word;
    Japa japa;
    // Any non-zero answer ends the loop, whether the end was reached or reading failed. Only the
    // error number can tell the two apart, so pass `error` where that matters.
    while (dic.ReadNext(word, japa) == 0) {
        out.push_back({word.ToWideString(), japa.translation.ToWideString(), japa.example.ToWideString(),
                       japa.pronunciation.ToWideString(), japa.attribute});
        // Keeps the texts of this entry from showing up in a next one that lacks those fields.
        japa.Clear();
    }
    if (error) *error = dic.GetErrorCode();
    return out;
}

// When the dictionary cannot be created or opened the result is empty and `error` is not written,
// so the caller should give it a starting value.
inline std::vector<TestEntry> ReadFile(int format, const std::u16string& path, int* error = nullptr) {
    std::unique_ptr<Dictionary> dic(CreateFormatDictionary(format));
    if (!dic || dic->Open(path.c_str(), kDicModeRead) != 0) return {};
    return ReadAll(*dic, error);
}

// Stops at the first entry refused; entries before it may already be in the file.
inline bool WriteFile(int format, const std::u16string& path, const std::vector<TestEntry>& entries) {
    std::unique_ptr<Dictionary> dic(CreateFormatDictionary(format));
    if (!dic || dic->Open(path.c_str(), kDicModeCreate) != 0) return false;
    for (const TestEntry& e : entries) {
        Japa japa;
        japa.translation.AssignWideString(e.trans);
        japa.example.AssignWideString(e.example);
        japa.pronunciation.AssignWideString(e.pron);
        // The attribute is one byte: 35 is kept as it is, while 256 would become 0 and not compare
        // equal when read back.
        japa.attribute = static_cast<uint8_t>(e.attr);
        if (dic->Write(e.word.c_str(), japa) != 0) return false;
    }
    // The write counts as done only when Close succeeds too.
    return dic->Close() == 0;
}

struct FormatCase {
    const char* name;
    int format;
    const char* file;
    std::string bytes;
};

// Starts with the little-endian mark, then puts the low byte of each unit first: U+30C1 becomes C1
// 30. Characters beyond U+FFFF need no special care, as their two surrogates are written in turn.
inline std::string Utf16Le(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// One small file of each text format, with the features each format carries.
inline const FormatCase kTextSamples[] = {
    {"Kelm12", kFormatKelm12, "a.txt", "apple\r\nりんご\r\n\r\nbook\r\n本 / 書物\r\n"},
    {"ExtText", kFormatExtText, "b.txt", "apple /// りんご \\ 林檎\nbook /// 本\nlonely\n"},
    {"ExtTextUtf16", kFormatExtText, "c.txt", Utf16Le(u"käse /// チーズ \\ 乾酪\r\nx /// y\r\n")},
    {"ExtText2", kFormatExtText2, "d.txt", "apple /// りんご\nbare\n"},
    {"Csv", kFormatCsv, "e.csv",
     "\"a\",\"x\"\"y\",\"ex\",3,1,0,\"pr\"\n\"multi\",\"line1\nline2\",\"\",0,0,1,\"\"\nsolo\n"},
    {"Tsv", kFormatTsv, "f.tsv", "a\tb\\tc\\nd\tex\t5\t0\t1\tpr\nsolo\n"},
    {"Xml", kFormatXml, "g.xml",
     "<?xml version=\"1.0\"?><qarn-dictionary><entry attr=\"35\"><word>a&amp;b</word><trans>x&lt;y&#13;\nz</trans>"
     "<example>e</example><pron>p</pron></entry><entry attr=\"0\"><word>w</word></entry></qarn-dictionary>"},
};
