// The client suite of the QN interface run on libqnapiw.so with 8-bit
// texts, and what only this library offers: the exported names, the
// 192-byte header record, the message texts, files of generations 2 to 4
// from the image writer, word sets in memory, EPWING references and the
// link records of the driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "api/legacy_calls.h"
#include "client/qn_client_suite.h"
#include "legacy_image.h"
#include "legacy_test_util.h"

namespace {

namespace li = legacy_image;

const std::string kLibrary = std::string(QARN_BIN_DIR) + "/libqnapiw.so";

// Tells the shared client suite how to use this library: its character type, its path, and how to
// turn ASCII texts and file names into its strings. With 8-bit texts both conversions are plain
// copies.
struct LegacyLibrary {
    using Ch = char;
    static std::string Path() { return kLibrary; }
    static std::string T(std::string_view ascii) { return std::string(ascii); }
    static std::string FileName(const std::string& utf8) { return utf8; }
};

// Generations 2 and 3: empty files of the image writer, opened.
template <uint16_t kVersion>
struct OlderLegacyLibrary : LegacyLibrary {
    // Generation 2 has no object fields.
    static constexpr bool kHoldsObjects = kVersion >= 0x0300;
    // Writes an image without entries for the suite to open and fill. The unit field differs by
    // generation: 16 stands for 256 bytes in generation 3, while generation 2 gives 1024 directly.
    // The large index room lets the suite add words.
    static void Prepare(const std::string& path) {
        li::Layout l;
        l.version = kVersion;
        l.unit_field = kVersion == 0x0300 ? 16 : 1024;
        l.index_room = 60000;
        WriteAll(path, li::Build(l));
    }
};

// The tests pass the client's record to the library through reinterpret_cast. A field shifted on
// one side would make the library read wrong pointers, so a difference in the size or in these two
// offsets stops the build.
static_assert(sizeof(qnclient::EntryRecord<char>) == sizeof(QNEntryRec) &&
                  offsetof(qnclient::EntryRecord<char>, attribute) == offsetof(QNEntryRec, attribute) &&
                  offsetof(qnclient::EntryRecord<char>, objects) == offsetof(QNEntryRec, objects),
              "the client's record is the interface's");

}  // namespace

namespace qnclient {
using LegacyLibraries = ::testing::Types<LegacyLibrary, OlderLegacyLibrary<0x0200>, OlderLegacyLibrary<0x0300>>;
// The whole suite runs once for each type in the list: with the library's own files, and with
// files of generations 2 and 3 made by Prepare.
INSTANTIATE_TYPED_TEST_SUITE_P(Legacy, QnClient, LegacyLibraries);
// Named header values and strings are the Unicode library's alone.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(QnClientUnicode);
}  // namespace qnclient

namespace {

using Record = qnclient::EntryRecord<char>;

// A fresh handle and folder for each test. The handle is kept as the untyped pointer the client
// calls use, and H() gives it the type the extra calls want.
class LegacyApi : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        ASSERT_TRUE(api.Load(kLibrary, &missing)) << missing;
        ASSERT_TRUE(x.Bind(api.lib, &missing)) << missing;
        h = api.CreateHandle();
        ASSERT_NE(h, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, so the handle may still be null here.
        if (h) api.DeleteHandle(h);
    }
    _QNC* H() const { return static_cast<_QNC*>(h); }
    // Two overloads, so that a constant record stays constant through the cast while calls that
    // fill one get a writable pointer.
    static const QNEntryRec* R(const Record* r) { return reinterpret_cast<const QNEntryRec*>(r); }
    static QNEntryRec* R(Record* r) { return reinterpret_cast<QNEntryRec*>(r); }
    int32_t Put(const char* word) {
        Record r;
        r.word = word;
        r.translation = "t";
        return api.RecordEntry(h, &r);
    }
    // Stores the image under a name in the test's folder and returns its path; an earlier file of
    // that name is replaced.
    std::string Make(const li::Layout& l, const char* name) {
        const std::string path = dir.File(name);
        WriteAll(path, li::Build(l));
        return path;
    }

    qnclient::Calls<char> api;
    legacy_api::Extra x;
    void* h = nullptr;
    TempFolder dir;
};

// Compares the whole set both ways: a missing name fails, and so does an extra one. A new export
// therefore has to be entered here too.
TEST_F(LegacyApi, ExportsExactlyTheInterface) {
    const std::set<std::string> expected = {
        "QNGetVersion", "QNIsQarn", "QNCreateHandle", "QNDeleteHandle", "QNOpen", "QNCreate", "QNClose",
        "QNCreateMem", "QNSetFastMode", "QNSetCodePage", "QNGetHeader", "QNGetFileName", "QNGetDicVersion",
        "QNGetWordNum", "QNGetIndexNum", "QNGetNumWord", "QNSetDivRatio", "QNGetErrorCode", "QNGetErrorMessage",
        "QNGetHeaderInfo", "QNInitSearch", "QNInitIncSearch", "QNSetAllSearch", "QNInitScan", "QNGetNextScan",
        "QNGetNextSearch", "QNGetPrevSearch", "QNJumpAS", "QNBSearch", "QNFind", "QNDirectJump", "QNGetPercent",
        "QNRecord", "QNUpdate", "QNErase", "QNRename", "QNChangeJapa", "QNChangeExp", "QNSetAttr", "QNChangeLevel",
        "QNAddLevel", "QNQueryRecord", "QNDicCheck", "QNOptimize", "QNOpenAux", "QNCloseAux", "QNReadAux", "QNWriteAux", "QNCreateObject",
        "QNDeleteObject", "QNGetObjectType", "QNGetObjectId", "QNGetObjTitle", "QNSetObjTitle", "QNGetDataFileLink",
        "QNGetFileLinkName", "QNSetDataFileLink", "QNSetFileLinkName", "QNSetDataPCMLINK", "QNGetLengthBinary",
        "QNGetDataBinary", "QNGetExtraData", "QNSetDataBinary", "QNGetOleObjParam", "QNGetOleObjData", "QNSetOleObj",
        "QNGetEPWingData", "QNSetEPWingData", "QNBitmapToDIB", "HyperLinkAdd"};
    const std::set<std::string> names = qnclient::ExportedNames(kLibrary);
    EXPECT_EQ(names, expected);
    for (const char* absent : {"QNOpenEx", "QNGetExtHeaderInt", "QNSetExtHeaderStr", "QNWaitNetUpdate",
                               "QNCreateString", "QNGetStringLength"})
        EXPECT_EQ(dlsym(api.lib, absent), nullptr) << absent;
}

// Message texts come from four slots used in turn. A pointer stays good for three further texts;
// the next one overwrites it, so callers that keep a text have to copy it.
TEST_F(LegacyApi, MessagesAreTheLibrarysOwnInCp932ThroughAFourSlotRing) {
    const char* opened = x.QNGetErrorMessage(19);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(std::strstr(opened, "%s"), nullptr);
    // "QARN" in ASCII, the rest double-byte CP932 (the first kana is 0x97 0x70).
    EXPECT_NE(std::strstr(opened, "QARN"), nullptr);
    EXPECT_EQ(std::string(x.QNGetErrorMessage(3)), "\x8E\xAB\x8F\x91\x82\xAA\x88\xEA\x94\x74\x82\xC9\x82\xC8\x82\xE8"
                                                     "\x82\xDC\x82\xB5\x82\xBD.");
    // Some numbers have no text, among them 256 and 257, which QNGetErrorCode can return. Callers
    // have to be ready for null.
    for (int none : {0, 22, 24, 32, 256, 257}) EXPECT_EQ(x.QNGetErrorMessage(none), nullptr) << none;
    const char* first = x.QNGetErrorMessage(1);
    // The first text and these three fill the four slots, so the next call is back at the first
    // address.
    for (int i = 0; i < 3; ++i) x.QNGetErrorMessage(5);
    EXPECT_EQ(x.QNGetErrorMessage(6), first) << "the fifth text reuses the first slot";
    // The call gives back the handle it was passed.
    EXPECT_EQ(x.QNSetCodePage(H(), 1, 2, 3, 4), H());
}

TEST_F(LegacyApi, HeaderInfoDescribesEachGeneration) {
    struct Case {
        uint16_t version;
        uint16_t unit_field;
        uint32_t block_size;
    };
    // The same block size rule in two forms: 1024 is taken as it is in generation 2, while 16
    // means 16 * 16 = 256 bytes in generation 3.
    for (const Case& c : {Case{0x0200, 1024, 1024}, Case{0x0300, 16, 256}}) {
        SCOPED_TRACE(c.version);
        li::Layout l;
        l.version = c.version;
        l.unit_field = c.unit_field;
        l.object_counter = 77;
        l.index_room = 1000;
        l.blocks.push_back({{{"a", li::Plain(0, "t-a")}, {"b", li::Plain(0, "t-b")}}});
        const std::string path = Make(l, "info.dic");
        const std::vector<uint8_t> image = ReadAll(path);
        QNHeaderInfo info;
        // Filling the record with 0xEE first proves that the zeros found below were written by the
        // call.
        std::memset(&info, 0xEE, sizeof info);
        ASSERT_EQ(x.QNGetHeaderInfo(path.c_str(), &info), 1);
        EXPECT_EQ(info.version, c.version);
        EXPECT_EQ(info.blockSize, c.block_size);
        EXPECT_EQ(info.indexBytes, li::Get16(image, 152)) << "the index size from header offset 152";
        EXPECT_EQ(info.words, 2u);
        // Generation 2 reports 0 although the layout asked for 77.
        EXPECT_EQ(info.objectCounter, c.version >= 0x300 ? 77u : 0u);
        // ASSERT stops at the first wrong byte and spares a long list of failures.
        for (size_t i = 0; i < 140; ++i) ASSERT_EQ(reinterpret_cast<const uint8_t*>(&info)[i], 0) << i;
    }
    QNHeaderInfo untouched{};
    untouched.words = 5;
    EXPECT_EQ(x.QNGetHeaderInfo(dir.File("missing.dic").c_str(), &untouched), 0);
    // A failed call leaves the caller's record as it was.
    EXPECT_EQ(untouched.words, 5u);
}

// The records of generation-2, -3 and -4 files from the image writer are
// read, searched, scanned and changed through the exported calls.
TEST_F(LegacyApi, EveryGenerationOfTheWriterWorksThroughTheCalls) {
    // One handle goes through all three generations, so each round has to close its file before
    // the next opens another.
    for (uint16_t version : {0x0200, 0x0300, 0x0400}) {
        SCOPED_TRACE(version);
        li::Layout l;
        l.version = version;
        l.unit_field = version == 0x0300 ? 16 : 1024;
        l.index_room = 4000;
        l.blocks.push_back({{{"apple", li::Plain(1, "t-apple")}, {"banana", li::Plain(2, "t-banana")}}, 1});
        l.blocks.push_back({{{"cherry", li::Plain(3, "\x83\x4C\x83\x83")}}, 1});
        const std::string path = Make(l, ("g" + std::to_string(version) + ".dic").c_str());
        ASSERT_EQ(api.Open(h, path.c_str(), 0), 1) << api.GetErrorCode(h);
        EXPECT_EQ(api.GetWordNum(h), 3);
        Record r;
        ASSERT_EQ(api.Find(h, "cherry", &r), 1);
        EXPECT_STREQ(r.translation, "\x83\x4C\x83\x83") << "CP932 bytes come back as stored";
        // No word "b" exists; the search lands on the first word that follows it in order.
        EXPECT_EQ(api.BSearch(h, "b", &r), 1);
        EXPECT_STREQ(r.word, "banana");
        std::vector<std::string> scanned;
        ASSERT_EQ(api.InitScan(h), 1);
        // The loop ends on any result but 1, so the next check makes sure that the end answers -2.
        for (int n; (n = x.QNGetNextScan(H(), R(&r))) == 1;) scanned.push_back(r.word);
        EXPECT_EQ(scanned, (std::vector<std::string>{"apple", "banana", "cherry"}));
        EXPECT_EQ(x.QNGetNextScan(H(), R(&r)), -2);
        const std::string fresh = "\x82\xA0\x82\xA2";  // two kana
        Record put;
        put.word = fresh.c_str();
        put.translation = "new";
        ASSERT_EQ(api.RecordEntry(h, &put), 1) << api.GetErrorCode(h);
        ASSERT_EQ(api.Close(h), 1);
        // Reopening the file shows that the new entry was really stored and does not come from
        // memory.
        ASSERT_EQ(api.Open(h, path.c_str(), 1), 1);
        ASSERT_EQ(api.Find(h, fresh.c_str(), &r), 1);
        EXPECT_STREQ(r.translation, "new");
        // This byte is the low half of the version, which is 0 for each of the three even after
        // the library has written to the file.
        EXPECT_EQ(x.QNGetHeader(H())[140], version & 0xFF);
        api.Close(h);
    }
}

// Follows one handle from a failed open through a file dictionary to a word set in memory. The set
// accepts the same calls, but it keeps words only, without texts, header or objects.
TEST_F(LegacyApi, AWordSetInMemoryKeepsSortedWordsWithoutBodies) {
    const int32_t plain = 0;
    // The failure is provoked so that the handle has an old error for the successful create to
    // clear.
    EXPECT_EQ(api.Open(h, dir.File("missing.dic").c_str(), 0), 0);
    EXPECT_EQ(api.GetErrorCode(h), 1);
    ASSERT_EQ(api.Create(h, dir.File("before.dic").c_str(), &plain), 1);
    EXPECT_EQ(api.GetErrorCode(h), 0) << "a successful create leaves no old error behind";
    // Called while a dictionary is open on the handle; the second handle then proves that the file
    // was released.
    ASSERT_EQ(x.QNCreateMem(H(), 0, 0), 1);
    // The file dictionary was closed, not left open behind the word set.
    _QNC* other = static_cast<_QNC*>(api.CreateHandle());
    EXPECT_EQ(api.Open(other, dir.File("before.dic").c_str(), 0), 1) << "the file is free again";
    api.DeleteHandle(other);
    EXPECT_EQ(x.QNCreateMem(nullptr, 0, 0), 0);
    // All three calls succeed, but the repeated "b" adds nothing, so two words remain.
    for (const char* w : {"b", "a", "b"}) EXPECT_EQ(this->Put(w), 1);
    EXPECT_EQ(api.GetWordNum(h), 2);
    Record r;
    EXPECT_EQ(api.Find(h, "c", &r), 0);
    ASSERT_EQ(api.Find(h, "a", &r), 1);
    EXPECT_STREQ(r.translation, "") << "no bodies are kept";
    // "aa" lies between "a" and "b", so the search answers with the later word.
    ASSERT_EQ(api.BSearch(h, "aa", &r), 1);
    EXPECT_STREQ(r.word, "b");
    EXPECT_EQ(x.QNRename(H(), "missing", "c"), 1);
    EXPECT_EQ(api.GetWordNum(h), 3) << "renaming a missing word adds the new one";
    // A search can be started on a word set, yet stepping through it answers -2 at once, and the
    // error code stays 0.
    EXPECT_EQ(api.InitSearch(h, "", 4), 1);
    EXPECT_EQ(api.GetNextSearch(h, &r), -2);
    EXPECT_EQ(api.InitIncSearch(h, "a"), 1);
    EXPECT_EQ(api.GetPrevSearch(h, &r), -2);
    EXPECT_EQ(api.GetErrorCode(h), 0);
    // There is no header to point to, nor can objects be made, so both calls answer null.
    EXPECT_EQ(x.QNGetHeader(H()), nullptr);
    EXPECT_EQ(api.CreateObject(h, 0), nullptr);
    EXPECT_EQ(api.Erase(h, "a"), 1);
    EXPECT_EQ(api.GetWordNum(h), 2);
    EXPECT_EQ(api.Close(h), 1);
    // After closing, the handle has no words left and the count is 0.
    EXPECT_EQ(api.GetWordNum(h), 0);
}

// Separates what an EPWING object accepts in memory from what survives storing: its two numbers
// do, the book cut to 16 bits, while its title and id do not.
TEST_F(LegacyApi, EpwingReferencesKeepTheirNumbersAndOnlyThem) {
    const int32_t plain = 0;
    ASSERT_EQ(api.Create(h, dir.File("ep.dic").c_str(), &plain), 1);
    void* ep = api.CreateObject(h, QN_OBJECT_EPWING);
    void* ole = api.CreateObject(h, QN_OBJECT_OLE);
    ASSERT_TRUE(ep && ole);
    EXPECT_EQ(api.GetObjectType(ep), 7);
    // The starting values differ from the expected zeros, so a call that wrote nothing would be
    // noticed.
    int32_t book = -1;
    uint32_t position = 1;
    ASSERT_EQ(x.QNGetEPWingData(static_cast<QNObject*>(ep), &book, &position), 1);
    EXPECT_EQ(book, 0);
    EXPECT_EQ(position, 0u);
    // The book number is too large for 16 bits on purpose: 70000 - 65536 = 4464 is what the file
    // gives back.
    ASSERT_EQ(x.QNSetEPWingData(static_cast<QNObject*>(ep), 70000, 123456), 1);
    EXPECT_EQ(x.QNSetEPWingData(static_cast<QNObject*>(ole), 5, 5), 0);
    // An OLE object refuses both the setting and the reading of these numbers.
    EXPECT_EQ(x.QNGetEPWingData(static_cast<QNObject*>(ole), &book, &position), 0);
    EXPECT_EQ(api.SetObjTitle(ep, "a title"), 1);
    Record r;
    r.word = "w";
    r.translation = "t";
    r.objectCount = 1;
    r.objects[0] = ep;
    ASSERT_EQ(api.RecordEntry(h, &r), 1);
    // The objects are deleted before the dictionary is closed; the recorded entry does not need
    // them any more.
    EXPECT_EQ(api.DeleteObject(ep), 1);
    EXPECT_EQ(api.DeleteObject(ole), 1);
    api.Close(h);
    // Opening the file again makes the search below build its object from the stored numbers.
    ASSERT_EQ(api.Open(h, dir.File("ep.dic").c_str(), 1), 1);
    Record back;
    ASSERT_EQ(api.Find(h, "w", &back), 1);
    ASSERT_EQ(back.objectCount, 1);
    ASSERT_EQ(x.QNGetEPWingData(static_cast<QNObject*>(back.objects[0]), &book, &position), 1);
    EXPECT_EQ(book, 4464) << "the low 16 bits of 70000";
    EXPECT_EQ(position, 123456u);
    EXPECT_EQ(api.GetObjectId(back.objects[0]), 0) << "the record field holds the numbers only";
    EXPECT_EQ(api.GetObjTitle(back.objects[0], nullptr), 0);
}

TEST_F(LegacyApi, LinkRecordsAreZeroAndJoinTheCallersList) {
    // The list starts without an array and grows in steps of 2, so five records take its capacity
    // from 0 through 2 and 4 to 6.
    QNLinkList list{nullptr, 0, 0, 2};
    THyperLink* made[5];
    for (THyperLink*& link : made) {
        link = x.HyperLinkAdd(&list);
        ASSERT_NE(link, nullptr);
    }
    ASSERT_EQ(list.count, 5);
    EXPECT_EQ(list.capacity, 6) << "grown by its step";
    // The list holds pointers, so records handed out earlier keep their addresses when the array
    // grows.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.items[i], made[i]);
    static const THyperLink kZero{};
    // The last record is compared because it was made after the list had grown.
    EXPECT_EQ(std::memcmp(made[4], &kZero, sizeof kZero), 0);
    THyperLink* loose = x.HyperLinkAdd(nullptr);
    ASSERT_NE(loose, nullptr) << "without a list the record is still made";
    std::free(loose);
    // The caller owns everything here: each record is freed on its own, then the array that
    // pointed to them, all with free.
    for (int i = 0; i < list.count; ++i) std::free(list.items[i]);
    std::free(list.items);
}

}  // namespace
