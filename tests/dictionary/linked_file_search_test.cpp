// The search inside linked and embedded files, through real processes: a
// fake converter in the test's program folder writes text, hangs, writes
// forever or is missing; the real dispatcher runs pdftotext on a real PDF;
// text files go through the code converter only; nothing but regular files
// is read, and every temporary file goes after its test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dic_test_util.h"
#include "dictionary/japa.h"
#include "dictionary/linked_file_search.h"
#include "dictionary/record_cursor.h"
#include "file_object_util.h"
#include "foundation/code_converter.h"
#include "foundation/folders.h"
#include "platform/event_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

// Puts the kind byte in front of the object's stored form, the layout SearchLinkedFileField reads:
// 2 is used here for a file link, 5 for an embedded file.
std::vector<uint8_t> Field(uint8_t kind, const std::vector<uint8_t>& form) {
    std::vector<uint8_t> f(form.size() + 1);
    f[0] = kind;
    std::copy(form.begin(), form.end(), f.begin() + 1);
    return f;
}

// Gives an empty string when the file cannot be opened; the process checks below rely on that.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileConverters, FindTheWholeExtensionIgnoringCase) {
    struct Case {
        const char16_t* ext;
        bool found;
    } cases[] = {{u"DOCX", true}, {u"do", false}, {u"doc", true}, {u"Pdf", true}, {u"eml", true},
                 {u"sxw", true},  {u"txt", false}, {u"", false},   {u"docxx", false}};
    for (const Case& c : cases) {
        __tnstrA charset;
        FileConverter* f = FindFileConverter(c.ext, &charset);
        EXPECT_EQ(f != nullptr, c.found) << U16ToUtf8(c.ext);
        if (f) {
            EXPECT_STREQ(charset.c_str(), "utf8");
        }
    }
}

// The path holds a space, a quote and shell characters, and must come out with no quoting added.
// Other percent signs stay as they are: in "%3%%1%" the "%3" and the next "%" are kept, "%1"
// becomes the path and the last "%" is kept, so "%%" is no escape.
TEST(FileConverters, ExpandInsideOneArgument) {
    struct Case {
        const char16_t* pattern;
        const char* want;
    } cases[] = {{u"%1", "/a b/it's;$(x).pdf"},
                 {u"--in=%1 --out=%2", "--in=/a b/it's;$(x).pdf --out=/t/o"},
                 {u"%3%%1%", "%3%/a b/it's;$(x).pdf%"},
                 {u"100%", "100%"},
                 {u"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ExpandConverterCommand(c.pattern, u"/a b/it's;$(x).pdf", u"/t/o").ToUtf8(), c.want);
}

// Acts on the first bytes of its input file. HANG starts a child process, notes its number and
// waits for it; LOOP turns the shell itself into an endless writer; other input is copied to the
// output. The path of the input is logged first, so a run that is killed later still counts as a
// call.
const char kFakeConverter[] =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "echo \"$1\" >> \"$here/calls.log\"\n"
    "case \"$(head -c 5 \"$1\")\" in\n"
    "  HANG*) sleep 30 & echo $! > \"$here/grandchild.pid\"; wait ;;\n"
    "  LOOP*) exec yes 'a needle in a line of filler' ;;\n"
    "  *) cat \"$1\" ;;\n"
    "esac\n";

// Gives each test its own program and link folders, a fake converter and a cursor set to find
// "needle". The program path, the code converter's library name and the converter limits are
// process-wide, so TearDown puts them back; a test may change them freely.
class LinkedFileSearch : public ::testing::Test {
protected:
    // The folders must exist before the converter is written, and the old path and library name
    // are saved before they are replaced. The program path names a file, "qarn-test", whose folder
    // is where the converter is put.
    void SetUp() override {
        program_ = temp_.File("program/");
        links_ = temp_.File("links/");
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(links_);
        InstallConverter();
        old_program_ = ProgramPath();
        SetProgramPath(U16(program_ + "qarn-test").c_str());
        old_nkf_ = NkfLibraryName();
        NkfLibraryName() = __tnstrW(QARN_BIN_DIR "/nkfu.dll", true);
        owner_ = std::make_unique<FolderOwner>(links_);
        ASSERT_TRUE(cursor_.Init(u"needle", kSelectFileContents, nullptr, nullptr));
    }
    void TearDown() override {
        SetProgramPath(old_program_.c_str());
        NkfLibraryName() = old_nkf_;
        SetConverterLimits(ConverterLimits{});
        // Every output and every copy went after its test.
        EXPECT_EQ(private_.Left(), std::vector<std::string>{});
    }
    void InstallConverter() {
        WriteFile(program_ + "qarn-doc2txt", kFakeConverter);
        // The script is started as a program, so it needs the execute bit, which a newly written
        // file does not get by itself.
        chmod((program_ + "qarn-doc2txt").c_str(), 0755);
    }
    // One line per run, in order. With no log file the list is empty, which the tests read as "the
    // converter never ran".
    std::vector<std::string> Calls() const {
        std::vector<std::string> lines;
        std::ifstream in(program_ + "calls.log");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // Searches a file link to `name` in the link folder.
    bool SearchLink(const std::string& name) {
        const std::vector<uint8_t> f = Field(2, FileForm(1, u"", 6, 100, 100, U16(name)));
        // 0x14 lacks the 0x40 bit that marks a compressed field, so the bytes are taken as they
        // stand.
        return SearchLinkedFileField(owner_.get(), &cursor_, f.data(), 0x14, static_cast<uint32_t>(f.size()));
    }
    bool SearchEmbedded(const std::u16string& name, const std::string& bytes) {
        const std::vector<uint8_t> f = Field(5, FileForm(1, u"", 6, 100, 100, name, bytes));
        return SearchLinkedFileField(owner_.get(), &cursor_, f.data(), 0x14, static_cast<uint32_t>(f.size()));
    }

    PrivateTemp private_;
    TempFolder temp_;
    std::string program_, links_;
    __tnstrW old_program_, old_nkf_;
    std::unique_ptr<FolderOwner> owner_;
    AllSearchParam cursor_;
};

TEST_F(LinkedFileSearch, TextFilesGoThroughTheCodeConverterOnly) {
    WriteFile(links_ + "hit.txt", "first line\nthe needle\n");
    WriteFile(links_ + "miss.TXT", "nothing here\n");
    WriteFile(links_ + "README", "a needle without an extension\n");
    EXPECT_TRUE(SearchLink("hit.txt"));
    EXPECT_FALSE(SearchLink("miss.TXT"));
    // The text does hold the needle: a file without an extension is not searched at all.
    EXPECT_FALSE(SearchLink("README"));
    EXPECT_FALSE(SearchLink("missing.txt"));
    // Shift_JIS text is decoded too.
    WriteFile(links_ + "sjis.txt", "\x82\xa0\x82\xa2 needle \x93\xfa\x96\x7b\n");
    EXPECT_TRUE(SearchLink("sjis.txt"));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LinkedFileSearch, OtherFilesGoThroughTheConverterAndItsOutputGoes) {
    WriteFile(links_ + "hit.pdf", "text with the needle");
    WriteFile(links_ + "miss.pdf", "text without it");
    EXPECT_TRUE(SearchLink("hit.pdf"));
    EXPECT_FALSE(SearchLink("miss.pdf"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{links_ + "hit.pdf", links_ + "miss.pdf"}));
    // State 1 follows a converter that ran; a missing one leaves -1, as a later test shows.
    EXPECT_EQ(FindFileConverter(u"pdf", nullptr)->state.load(), 1);
}

TEST_F(LinkedFileSearch, AHangingConverterIsKilledWithItsGroupAndGivesNoHit) {
    // The first limit, 300, is what ends this run. The child sleeps for 30 seconds, so finishing
    // within 5 shows that the search did not wait for it.
    SetConverterLimits(ConverterLimits{300, uint64_t{64} << 20, 20});
    WriteFile(links_ + "hang.pdf", "HANG needle");
    const auto start = Clock::now();
    EXPECT_FALSE(SearchLink("hang.pdf"));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // The converter's own child went with it.
    const int grandchild = std::stoi("0" + ReadAll(program_ + "grandchild.pid"));
    ASSERT_GT(grandchild, 0);
    // Polls because a killed process does not vanish at once. An empty stat file means it is gone;
    // state Z means it is dead and merely waits to be reaped, which is good enough here.
    EXPECT_TRUE(PollUntil([&] {
        const std::string stat = ReadAll("/proc/" + std::to_string(grandchild) + "/stat");
        return stat.empty() || stat.find(") Z") != std::string::npos;
    }));
}

TEST_F(LinkedFileSearch, AConverterThatWritesForeverIsStoppedAtTheOutputLimit) {
    // The output limit is 1 << 20, or 1048576 bytes, while the first limit is far above the 300 of
    // the hang test, so the output has to end the run. The lines written do hold the needle, yet a
    // run cut off this way gives no hit.
    SetConverterLimits(ConverterLimits{20000, uint64_t{1} << 20, 20});
    WriteFile(links_ + "loop.pdf", "LOOP");
    const auto start = Clock::now();
    EXPECT_FALSE(SearchLink("loop.pdf"));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

TEST_F(LinkedFileSearch, CancellingTheSearchStopsTheConverter) {
    WriteFile(links_ + "hang.pdf", "HANG needle");
    // Sets the flag from a second thread while the search blocks this one. The delay leaves the
    // converter time to start, and the join must come before the fixture goes, since the thread
    // uses cursor_.
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cursor_.fileTestCancel.store(true);
    });
    const auto start = Clock::now();
    EXPECT_FALSE(SearchLink("hang.pdf"));
    canceller.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(LinkedFileSearch, AMissingConverterIsNotTriedAgainUntilTheNextSearch) {
    std::filesystem::remove(program_ + "qarn-doc2txt");
    WriteFile(links_ + "a.pdf", "the needle");
    EXPECT_FALSE(SearchLink("a.pdf"));
    EXPECT_EQ(FindFileConverter(u"pdf", nullptr)->state.load(), -1);
    // The converter is back, but the remembered state still rules the current search: no hit and
    // no call. Init below starts a new search, and with it the converter is tried again.
    InstallConverter();
    EXPECT_FALSE(SearchLink("a.pdf"));
    EXPECT_TRUE(Calls().empty());
    ASSERT_TRUE(cursor_.Init(u"needle", kSelectFileContents, nullptr, nullptr));
    EXPECT_TRUE(SearchLink("a.pdf"));
    // A converter found on the PATH is never taken for the program's own.
    std::filesystem::remove(program_ + "qarn-doc2txt");
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (temp_.File("program") + ":" + path).c_str(), 1);
    ASSERT_TRUE(cursor_.Init(u"needle", kSelectFileContents, nullptr, nullptr));
    EXPECT_FALSE(SearchLink("a.pdf"));
    setenv("PATH", path.c_str(), 1);
}

TEST_F(LinkedFileSearch, AnEmbeddedDocumentIsCopiedUnderItsBareNameConvertedAndBothGo) {
    EXPECT_TRUE(SearchEmbedded(u"../../report.docx", "the needle in a document"));
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::filesystem::path copy(calls[0]);
    EXPECT_EQ(copy.filename(), "report.docx");
    // The copy lies in a folder of its own inside the private one. The "../../" of the stored name
    // has no effect on the place, and the folder must go along with the file.
    EXPECT_EQ(copy.parent_path().parent_path(), std::filesystem::path(private_.Folder()));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(copy.parent_path()));
    EXPECT_FALSE(SearchEmbedded(u"other.docx", "nothing"));
    // A stored name that names no file is refused before anything is run.
    EXPECT_FALSE(SearchEmbedded(u"..", "the needle"));
    EXPECT_FALSE(SearchEmbedded(u"dir/", "the needle"));
    // The two .docx files account for both calls; the refused names added none.
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(LinkedFileSearch, EmbeddedUtf16TextNeedsNoCodeConverter) {
    NkfLibraryName() = __tnstrW(temp_.File("no-such-library.dll").c_str(), true);
    ASSERT_TRUE(cursor_.Init(u"needle", kSelectFileContents, nullptr, nullptr));
    std::string utf16 = "\xFF\xFE";
    // Writes UTF-16LE after its byte order mark: the low byte first, then a zero high byte, which
    // is enough for ASCII.
    for (char c : std::string("line one\r\nthe needle")) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_TRUE(SearchEmbedded(u"u16.txt", utf16));
    // Dropping 4 bytes takes off two whole characters, so the text ends in "need" and is still
    // valid UTF-16.
    EXPECT_FALSE(SearchEmbedded(u"u16.txt", utf16.substr(0, utf16.size() - 4)));
    // UTF-8 text does need it: no library, no hit.
    EXPECT_FALSE(SearchEmbedded(u"u8.txt", "the needle"));
    NkfLibraryName() = __tnstrW(QARN_BIN_DIR "/nkfu.dll", true);
    // A new cursor starts with the real library already named, while cursor_ has searched under
    // the missing one.
    AllSearchParam fresh;
    ASSERT_TRUE(fresh.Init(u"needle", kSelectFileContents, nullptr, nullptr));
    const std::vector<uint8_t> f = Field(5, FileForm(1, u"", 6, 100, 100, u"u8.txt", "the needle"));
    EXPECT_TRUE(SearchLinkedFileField(owner_.get(), &fresh, f.data(), 0x14, static_cast<uint32_t>(f.size())));
}

TEST_F(LinkedFileSearch, OnlyRegularFilesAreReadAndNothingBlocks) {
    // Opening a pipe for reading normally blocks until a writer comes, and none does here.
    // /dev/zero never ends and is reached through a symbolic link, so the file behind the link is
    // what has to be judged. The pipe with the .pdf ending must be turned down before a converter
    // is started on it.
    ASSERT_EQ(mkfifo((links_ + "pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((links_ + "pipe.pdf").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((links_ + "dir.txt").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/zero", (links_ + "zero.txt").c_str()), 0);
    const auto start = Clock::now();
    for (const char* name : {"pipe.txt", "pipe.pdf", "dir.txt", "zero.txt"}) EXPECT_FALSE(SearchLink(name)) << name;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LinkedFileSearch, AtMost64MiBOfAFileAreRead) {
    std::string big(kMaxSearchedFileBytes, 'a');
    // A newline at 99, 199 and so on keeps the lines at 99 letters. In late.txt the needle's line
    // begins past the limit; early.txt is just as long but has it at the front, so a file that is
    // too large is still searched up to the limit.
    for (size_t i = 99; i < big.size(); i += 100) big[i] = '\n';
    WriteFile(links_ + "late.txt", big + "the needle\n");
    WriteFile(links_ + "early.txt", "the needle\n" + big);
    EXPECT_FALSE(SearchLink("late.txt"));
    EXPECT_TRUE(SearchLink("early.txt"));
}

TEST_F(LinkedFileSearch, ACompressedFieldIsExpandedBeforeItsKindIsRead) {
    Japa entry;
    entry.translation = u"w";
    entry.attribute = kAttrExtended;
    std::string text;
    // Repetitive filler, 3101 bytes with the last line, gives the compressor something to shrink.
    for (int i = 0; i < 200; ++i) text += "filler line " + std::to_string(i) + "\n";
    text += "the needle\n";
    auto* image = new JLFileImage(owner_.get(), nullptr, 1);
    const std::vector<uint8_t> form = FileForm(1, u"t", 6, 100, 100, u"big.txt", text);
    ASSERT_TRUE(image->ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    entry.objects.Add(image);
    std::vector<uint8_t> record(1 << 16);
    const int64_t n = entry.Encode(record.data(), record.size(), kEncodeCompress | kEncodeCompressObjects, 0x7FFFFFF);
    ASSERT_GT(n, 0);
    // "w", NUL, then the object's tag and 2-byte length.
    const uint8_t* tag = record.data() + 2;
    // 0x54 is the plain 0x14 with the compression bit 0x40 added. This makes sure the object
    // really was compressed, without which the searches below would prove nothing about expanding.
    ASSERT_EQ(*tag, 0x54);
    const uint32_t length = ReadLE16(tag + 1);
    EXPECT_TRUE(SearchLinkedFileField(owner_.get(), &cursor_, tag + 3, *tag & 0x40, length));
    // The same field must also be able to miss, so the hit above came from the text.
    ASSERT_TRUE(cursor_.Init(u"absent", kSelectFileContents, nullptr, nullptr));
    EXPECT_FALSE(SearchLinkedFileField(owner_.get(), &cursor_, tag + 3, *tag & 0x40, length));
}

// A one-page PDF showing `text` in Helvetica, with a correct cross-reference
// table.
std::string MakePdf(const std::string& text) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 144] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    // The text goes into a PDF string as it is, so it must hold no backslash or unbalanced
    // parenthesis.
    const std::string stream = "BT /F1 18 Tf 20 70 Td (" + text + ") Tj ET";
    // Object 4, at index 3, is filled in last because its dictionary states the length of the
    // stream.
    objects[3] = "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number.
        // The first one is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[32];
        // A cross-reference entry must be exactly 20 bytes, so the space before the newline
        // counts: offset 9 gives "0000000009 00000 n ", 19 bytes, and the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

TEST_F(LinkedFileSearch, ARealPdfGoesThroughTheShippedDispatcherAndPdftotext) {
    // Leaves the fixture's fake converter for the built one; TearDown restores the path.
    SetProgramPath(U16(QARN_BIN_DIR "/qarn-test").c_str());
    WriteFile(links_ + "paper.pdf", MakePdf("a needle in a real document"));
    WriteFile(links_ + "other.pdf", MakePdf("nothing to find here"));
    EXPECT_TRUE(SearchLink("paper.pdf"));
    EXPECT_FALSE(SearchLink("other.pdf"));
    EXPECT_TRUE(SearchEmbedded(u"copy.PDF", MakePdf("embedded needle")));
}

}  // namespace
