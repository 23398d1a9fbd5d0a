// The shared libraries as a host sees them: dlopen, Init, and the entry
// points of the record, over a book of the test writer with two subbooks.
#include <dlfcn.h>
#include <limits.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <string>
#include <vector>

#include "book_writer.h"
#include "yovu.h"
#include "yovu_test_util.h"

using namespace yovu_test;

// The tests pass its address as the list argument of SearchAutoLink, and HyperLinkAdd below casts
// the void pointer straight back, so nothing else may be passed there. That function fills links
// and leaves autoCalls alone.
struct TestLinks {
    std::vector<EPHyperLink> links;
    int autoCalls = 0;
};

// The test program's own HyperLinkAdd, exported (exe_host.exports) as the
// application exports its one: the driver finds it for an executable host.
namespace {
// Tells apart which HyperLinkAdd was bound: a host library's one would also leave one entry in the
// list, but only the function below raises this counter.
int g_program_links = 0;
}
// C linkage keeps the name unmangled and default visibility keeps it exported, so a lookup by the
// plain name finds it. The result points into the vector; the caller writes the link's fields
// through it.
extern "C" __attribute__((visibility("default"))) EPHyperLink* HyperLinkAdd(void* list) {
    ++g_program_links;
    auto* links = static_cast<TestLinks*>(list);
    // Reserving all 16 places before the first push means no later push moves the elements, so
    // pointers handed out earlier stay valid. The 17th call gets null instead of forcing a
    // reallocation.
    links->links.reserve(16);
    if (links->links.size() >= 16) return nullptr;
    links->links.push_back(EPHyperLink{});
    return &links->links.back();
}

namespace {

// An entry with a line end and a reference (0x1F42 ... 0x1F63 + position).
WBook TwoSubbookBook() {
    WBook book;
    book.title = Jis("試験");
    book.subbooks = 2;
    // The reference leads to byte 2048, which is page 2, offset 0, written as the BCD bytes 00 00
    // 00 02 00 00. That is where this same entry's text starts, as texts are packed from page 2.
    // The text is 26 bytes plus a 2-byte end code, so the second entry's text begins at 2076.
    book.entries.push_back({{Jis("あ")}, Jis("あ"), Jis("あの本文") + "\x1F\x0A" + "\x1F\x42" + Jis("参照") + "\x1F\x63" +
                                                     BcdPosition(2048) + Jis("終")});
    book.entries.push_back({{Jis("い")}, Jis("い"), Jis("いの本文")});
    return book;
}

// Gives each test its own folder, book, record and book object. The library is loaded and Init has
// run before a test body starts, so tests can call through rec_ at once.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        written_ = WriteBook(TwoSubbookBook(), dir_.Path());
        catalog_ = U16(written_.catalog);
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so its entry points are
        // reached through dlsym or the record. RTLD_NOW makes an unresolved symbol fail here and
        // not in the middle of a test.
        module_ = dlopen(YOVU_LIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        auto init = reinterpret_cast<EPInitFunc>(dlsym(module_, "Init"));
        ASSERT_NE(init, nullptr);
        host_path_ = U16(YOVU_HOST_LIB);
        // The record only holds a pointer, so the string is a member and lives as long as rec_.
        rec_.hostModulePath = host_path_.c_str();
        // Start values that Init has to replace: the first test expects the version word and a
        // cleared flag, which zeros in both fields would not fully show.
        rec_.version = -1;
        rec_.autoLink = 1;
        ASSERT_EQ(init(module_, nullptr, &rec_, 0, nullptr), 1);
        book_ = rec_.CreateEPObject();
    }
    // Runs even when an ASSERT ended SetUp early, hence the two null checks. The object has to go
    // first, since DeleteEPObject is code inside the library that dlclose may unmap.
    void TearDown() override {
        if (book_) rec_.DeleteEPObject(book_);
        if (module_) dlclose(module_);
    }

    TempDir dir_;
    WrittenBook written_;
    std::u16string catalog_;
    std::u16string host_path_;
    void* module_ = nullptr;
    EPWingDriverIF rec_{};
    void* book_ = nullptr;
};

}  // namespace

TEST_F(Driver, InitFillsTheRecordAndClearsTheAutoLinkFlag) {
    EXPECT_EQ(rec_.version, YOVU_VERSION_WORD);
    EXPECT_EQ(rec_.autoLink, 0);
    // Reads the record's function pointers as an array, which holds only while 21 of them follow
    // each other without a gap, beginning with Init. A field of another kind put between them
    // would break this loop.
    void* const* entries = reinterpret_cast<void* const*>(&rec_.Init);
    for (int i = 0; i < 21; ++i) EXPECT_NE(entries[i], nullptr) << "entry point " << i;
    EXPECT_EQ(reinterpret_cast<void*>(rec_.Init), dlsym(module_, "Init"));
    EXPECT_EQ(reinterpret_cast<void*>(rec_.GaijiEdit), dlsym(module_, "GaijiEdit"));
}

TEST_F(Driver, ReferencesReachTheHostsLinkListAndAutoLinkTextRunsOnlyWhenAsked) {
    ASSERT_NE(rec_.Open(book_, catalog_.c_str(), 0, nullptr), nullptr);
    TestLinks links;
    // Subbook 0 is the one opened above, and the position is that of the first entry, the only one
    // with a reference in its text.
    EXPECT_EQ(rec_.SearchAutoLink(book_, 0, int32_t(written_.textPositions[0]), &links), 16);
    ASSERT_EQ(links.links.size(), 1u);
    EXPECT_EQ(links.links[0].kind, 16);
    EXPECT_EQ(links.links[0].owner, 0);
    EXPECT_EQ(links.links[0].target, 2048);
    // The length comes to 1 + 4 + 1 = 6: each of the two characters of 参照 counts as two, and each
    // bracket that encloses the reference in the output counts as one.
    EXPECT_EQ(links.links[0].length, int32_t(strlen("<") + 4 + strlen(">")));
    EXPECT_EQ(links.autoCalls, 0);
    // Init cleared the flag, so the call above ran without it. Setting it in the same record is
    // expected to work from the next call on, with no second Init.
    rec_.autoLink = 1;
    rec_.SearchAutoLink(book_, 0, int32_t(written_.textPositions[0]), &links);
    EXPECT_GT(links.autoCalls, 0);
}

TEST_F(Driver, AHostWithoutSearchAutoLinkTextStillBinds) {
    std::u16string min_host = U16(YOVU_HOST_MIN_LIB);
    EPWingDriverIF rec{};
    rec.hostModulePath = min_host.c_str();
    // The module was already set up with the full host in SetUp; this second Init goes through the
    // fixture's record but fills the local one with another host path.
    ASSERT_EQ(rec_.Init(module_, nullptr, &rec, 0, nullptr), 1);
    // Has to follow Init, which clears the flag. With it set, a count of zero below shows that the
    // missing function was passed over and not merely left unasked for.
    rec.autoLink = 1;
    void* book = rec.CreateEPObject();
    ASSERT_NE(rec.Open(book, catalog_.c_str(), 0, nullptr), nullptr);
    TestLinks links;
    rec.SearchAutoLink(book, 0, int32_t(written_.textPositions[0]), &links);
    EXPECT_EQ(links.links.size(), 1u);   // HyperLinkAdd was bound
    EXPECT_EQ(links.autoCalls, 0);
    rec.DeleteEPObject(book);
}

TEST_F(Driver, ARelativeHostNameIsNeverLookedUpInTheCurrentFolder) {
    std::string host = YOVU_HOST_LIB;
    // Splits the library's path at its last slash, so the path must contain one. The folder part
    // becomes the current folder and the bare file name becomes the host path.
    std::string folder = host.substr(0, host.rfind('/'));
    std::u16string bare = U16(host.substr(host.rfind('/') + 1));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    EPWingDriverIF rec{};
    rec.hostModulePath = bare.c_str();
    // An EXPECT and not an ASSERT: a failure here still goes on to the chdir back, so later tests
    // don't run in the wrong folder. Init is expected to succeed although no host gets bound.
    EXPECT_EQ(rec_.Init(module_, nullptr, &rec, 0, nullptr), 1);
    ASSERT_EQ(chdir(cwd), 0);
    void* book = rec.CreateEPObject();
    ASSERT_NE(rec.Open(book, catalog_.c_str(), 0, nullptr), nullptr);
    TestLinks links;
    rec.SearchAutoLink(book, 0, int32_t(written_.textPositions[0]), &links);
    // The host file does lie in the current folder during Init, so a lookup relative to it would
    // have bound HyperLinkAdd and left one link here.
    EXPECT_TRUE(links.links.empty());
    rec.DeleteEPObject(book);
}

TEST_F(Driver, AnExecutableHostBindsThroughTheProgramsOwnSymbols) {
    char self[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
    std::u16string program = U16(self);
    // Two ways to name the program as host: its real path and no path at all. The cast gives both
    // list elements one type, without which the braced list could not be deduced.
    for (const char16_t* path : {program.c_str(), static_cast<const char16_t*>(nullptr)}) {
        EPWingDriverIF rec{};
        rec.hostModulePath = path;
        ASSERT_EQ(rec_.Init(module_, nullptr, &rec, 0, nullptr), 1);
        void* book = rec.CreateEPObject();
        ASSERT_NE(rec.Open(book, catalog_.c_str(), 0, nullptr), nullptr);
        TestLinks links;
        // Reset in each pass, so the count of 1 belongs to this pass alone.
        g_program_links = 0;
        rec.SearchAutoLink(book, 0, int32_t(written_.textPositions[0]), &links);
        EXPECT_EQ(links.links.size(), 1u);
        EXPECT_EQ(g_program_links, 1) << (path ? "the program's path" : "no path");
        rec.DeleteEPObject(book);
    }
}

TEST_F(Driver, SlotsGrowOnOpenAndCloseAllSkipsEmptySlots) {
    // Subbook 1 is opened while subbook 0 never is, which leaves an empty slot in front of it for
    // the close of all (-1) to pass over.
    void* second = rec_.Open(book_, catalog_.c_str(), 1, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(rec_.Open(book_, catalog_.c_str(), 7, nullptr), nullptr);   // no such subbook
    EXPECT_EQ(rec_.Close(book_, -1), 1);
    // A slot number beyond those in use is accepted and answered with 1 like any other close.
    EXPECT_EQ(rec_.Close(book_, 99), 1);
    // The closed reader finds nothing until it is opened again.
    EBData hits{};
    char16_t* texts[4] = {};
    int32_t positions[4] = {};
    // The capacity must not exceed the length of the two arrays, both 4 here, since the search has
    // no other way to know their size.
    hits.capacity = 4;
    hits.texts = texts;
    hits.positions = positions;
    EXPECT_EQ(rec_.IndexSearch(second, Sjis("あ").c_str(), 0, &hits), 1);
    EXPECT_EQ(hits.count, 0);
}

TEST_F(Driver, TextOfAnUnopenedSubbookOpensItFromTheStoredPaths) {
    ASSERT_NE(rec_.Open(book_, catalog_.c_str(), 0, nullptr), nullptr);
    char16_t* text = nullptr;
    // Only subbook 0 was opened. Both subbooks share one text file, so the second entry's position
    // holds for subbook 1 as well.
    ASSERT_EQ(rec_.GetText(book_, 1, int32_t(written_.textPositions[1]), &text), 1);
    EXPECT_EQ(U8(text), "いの本文");
    // Appending onto an empty text gives the entry's text alone.
    char16_t* appended = nullptr;
    // The last argument goes in and out: null at first, then the text so far. The second call gets
    // the first one's result and leaves a pointer to the doubled text, so only the final pointer
    // is freed.
    ASSERT_EQ(rec_.CopyClipboardAppend(book_, 1, int32_t(written_.textPositions[1]), &appended), 1);
    EXPECT_EQ(U8(appended), "いの本文");
    ASSERT_EQ(rec_.CopyClipboardAppend(book_, 1, int32_t(written_.textPositions[1]), &appended), 1);
    EXPECT_EQ(U8(appended), "いの本文いの本文");
    free(text);
    free(appended);
    // The book has subbooks 0 and 1, so 2 is the first number out of range.
    EXPECT_EQ(rec_.GetText(book_, 2, 2048, &text), 0);
}

TEST_F(Driver, ClipboardTextEndsLinesWithCrLf) {
    ASSERT_NE(rec_.Open(book_, catalog_.c_str(), 0, nullptr), nullptr);
    ASSERT_EQ(rec_.CopyClipboard(book_, nullptr, 0, int32_t(written_.textPositions[0])), 1);
    // The clipboard belongs to the Qt application object, so one must exist before this test runs.
    // The same line end code in the book becomes CR LF here and a lone CR in GetText below.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "あの本文\r\n<参照>終");
    char16_t* text = nullptr;
    rec_.GetText(book_, 0, int32_t(written_.textPositions[0]), &text);
    EXPECT_EQ(U8(text), "あの本文\r<参照>終");
    free(text);
}

TEST_F(Driver, CatalogCallsAndTheSecondStepsPlaceholders) {
    EXPECT_EQ(rec_.GetDocumentNum(book_, catalog_.c_str()), 2);
    EXPECT_EQ(rec_.GetDocumentNum(book_, u"/nonexistent/CATALOGS"), 0);
    char16_t* title = nullptr;
    ASSERT_EQ(rec_.GetDocumentTitle(book_, catalog_.c_str(), 1, &title), 1);
    // The writer gives every subbook the same title, so subbook 1 answers with the book's own.
    EXPECT_EQ(U8(title), "試験");
    free(title);
    EXPECT_EQ(rec_.SelectDocument(catalog_.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(rec_.MakeEPWingIndex(0, catalog_.c_str(), nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(rec_.AddVerbMenu(nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(Driver, DrawOfAnEmptyListIsZero) {
    ASSERT_NE(rec_.Open(book_, catalog_.c_str(), 0, nullptr), nullptr);
    EBData none{};
    EPRect rect{0, 0, 300, 200};
    // One call has a rectangle and a list with no hits, the next has neither rectangle nor list;
    // both draw nothing and return 0.
    EXPECT_EQ(rec_.Draw(book_, nullptr, &rect, 0, &none, 1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(rec_.Draw(book_, nullptr, nullptr, 0, nullptr, 1, nullptr, nullptr, 0), 0);
}

// Stands outside the fixture because it loads another library, whose Init takes its arguments in
// another form; it therefore creates and releases everything itself.
TEST(LegacyDriver, FourArgumentInitBindsTheHostsHyperLinkAdd) {
    TempDir dir;
    WrittenBook written = WriteBook(TwoSubbookBook(), dir.Path());
    void* module = dlopen(YOVW_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto init = reinterpret_cast<EPInitWFunc>(dlsym(module, "Init"));
    auto set_func = reinterpret_cast<EPSetFuncAddressFunc>(dlsym(module, "SetFuncAddress"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(set_func, nullptr);
    EPWingDriverIF rec{};
    std::string host = YOVU_HOST_LIB;   // 8-bit path
    // The field takes 8-bit and UTF-16 strings alike, so the compiler won't catch a mix-up: this
    // library's Init is given 8-bit text, the other one's UTF-16. The catalog path for Open stays
    // UTF-16 in both.
    rec.hostModulePath = host.c_str();
    rec.autoLink = 1;
    ASSERT_EQ(init(module, &rec, "EPWing", nullptr), 1);
    EXPECT_EQ(rec.version, YOVU_VERSION_WORD);
    EXPECT_EQ(rec.autoLink, 0);
    void* book = rec.CreateEPObject();
    std::u16string catalog = U16(written.catalog);
    ASSERT_NE(rec.Open(book, catalog.c_str(), 0, nullptr), nullptr);
    TestLinks links;
    rec.SearchAutoLink(book, 0, int32_t(written.textPositions[0]), &links);
    EXPECT_EQ(links.links.size(), 1u);
    rec.DeleteEPObject(book);
    void* table[29];
    memset(table, 0xAB, sizeof table);
    EXPECT_EQ(set_func(module, table), 1);
    for (void* slot : table) EXPECT_NE(slot, nullptr) << "every entry of the OLE service";
    dlclose(module);
}
