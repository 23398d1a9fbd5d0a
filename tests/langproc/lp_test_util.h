// Shared helpers of the language-processor tests: a scratch folder, file
// writing, a test processor over a table file, and a fake profile.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/strings.h"
#include "langproc/langproc_base.h"
#include "settings/qn_profile.h"

namespace lptest {

inline std::string U8(std::u16string_view s) { return U16ToUtf8(s); }
inline std::u16string U16(std::string_view s) { return Utf8ToU16(s); }
// Copies the text out, so that gtest can compare and print it as a standard string.
inline std::u16string Str(const __tnstrW& s) { return std::u16string(s.view()); }

// Owns one folder with a unique name and deletes it, with all its contents, when the scope ends.
// Paths handed out by File and Write are of use only while the object lives.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lptestXXXXXX").string();
        // mkdtemp replaces the XXXXXX inside tmpl itself, so tmpl holds the real name afterwards;
        // if it fails, path_ is empty.
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        // The overload with an error code reports a failure through ec instead of throwing out of
        // the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    __tnstrW FileW(const std::string& name) const { return __tnstrW(File(name).c_str(), true); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps the bytes exactly as given.
        std::ofstream(File(name), std::ios::binary) << bytes;
        return File(name);
    }

private:
    std::string path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A running-text processor whose main table is a file chosen by the test.
class TestProc : public TLangProcBase {
public:
    explicit TestProc(std::string table = {}, std::string search = {}, bool by_word = false)
        : table_(std::move(table)) {
        // Only the path is set here; the table is read when a test calls LoadSearchTable.
        SetSearchTablePath(__tnstrW(search.c_str(), true).c_str());
        SetIrregularByWord(by_word);
    }
    // An empty path counts as opened without loading a table; otherwise the result of the load
    // decides.
    bool Open() override { return table_.empty() || LoadMainTable(__tnstrW(table_.c_str(), true).c_str()); }
    const char16_t* GetLocaleName() override { return u"xx-XX"; }
    // Both searches find nothing, as this class serves tests of key forming and tables.
    int SearchCandidates(COMPARE_STRUCT*, const char16_t*, int, char16_t*, MatchArray*) override { return 0; }
    int SearchLongest(TLangProcGroup*, const char16_t*, const char16_t*, int, uint32_t, MatchArray*) override {
        return 0;
    }
    using TLangProc::SetProfile;

private:
    std::string table_;
};

// Capitals to small letters, the hyphen dropped.
inline std::string LowerNoHyphenTable() {
    // Mapping a code to 0 drops it, which is how the hyphen disappears from keys.
    std::string t = "# Name: test\n0x2D 0\n";
    for (char c = 'A'; c <= 'Z'; ++c) {
        char line[32];
        // Small letters lie 32 above the capitals in ASCII, so A gives the line "0x41 0x61".
        snprintf(line, sizeof line, "0x%02X 0x%02X\n", c, c + 32);
        t += line;
    }
    return t;
}

// A test sets the public fields directly, and every getter reads them at the time of the call, so
// a change takes effect at the next query. The bool arguments of the path getters are ignored.
class FakeProfile : public TLangProcProfile {
public:
    std::string program, irreg1, irreg2, word_list;
    int code = 0;
    bool bom = true;

    __tnstrW GetProgramPath() override { return W(program); }
    __tnstrW GetIrregDicPath(bool) override { return W(irreg1); }
    __tnstrW GetIrregDicPath2(bool) override { return W(irreg2); }
    __tnstrW GetCzechWordListPath(bool) override { return W(word_list); }
    int GetTextFileCode() override { return code; }
    int GetTextFileBOM() override { return bom ? 1 : 0; }

private:
    static __tnstrW W(const std::string& s) { return __tnstrW(s.c_str(), true); }
};

}  // namespace lptest
