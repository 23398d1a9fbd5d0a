// The auxiliary files of libqnapiw.so as a program sees them: each text
// format written and read back through QNWriteAux and QNReadAux, the marked
// format read from a file made here, the modes and errors of QNOpenAux, and
// another dictionary as auxiliary file merged into entry by entry.
#include <gtest/gtest.h>

#include <fstream>

#include "api/legacy_calls.h"
#include "client/qn_client.h"
#include "legacy_test_util.h"

namespace {

using Record = qnclient::EntryRecord<char>;

// Each test gets its own library handle and its own temporary folder. The extra calls are bound
// from api.lib, so Load has to succeed before Bind. One handle serves both writing and reading: a
// test closes the auxiliary file before it looks at the bytes or opens the file again in another
// mode.
class Aux : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        ASSERT_TRUE(api.Load(std::string(QARN_BIN_DIR) + "/libqnapiw.so", &missing)) << missing;
        ASSERT_TRUE(x.Bind(api.lib, &missing)) << missing;
        h = static_cast<_QNC*>(api.CreateHandle());
    }
    void TearDown() override { api.DeleteHandle(h); }

    // The cast works only because both record types have the same layout, which
    // legacy_client_test.cpp asserts at compile time.
    static QNEntryRec* R(Record* r) { return reinterpret_cast<QNEntryRec*>(r); }
    // The record stores bare pointers, which is enough because the arguments outlive the call. The
    // result is handed back unchecked, as some tests expect 0.
    int32_t Write(const char* word, const char* translation, const char* example = nullptr, uint8_t attribute = 0,
                  const char* pronunciation = nullptr) {
        Record r;
        r.word = word;
        r.translation = translation;
        r.example = example;
        r.pronunciation = pronunciation;
        r.attribute = attribute;
        return x.QNWriteAux(h, R(&r));
    }
    // Binary mode keeps CR LF and 0x1A as they are, so the expectations compare exact bytes.
    std::string Text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the library opens it.
    void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    qnclient::Calls<char> api;
    legacy_api::Extra x;
    _QNC* h = nullptr;
    TempFolder dir;
};

TEST_F(Aux, OneLineTextJoinsLineBreaksAndSplitsThemBack) {
    const std::string path = dir.File("one.txt");
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_CREATE, QN_AUX_ONE_LINE), 1);
    ASSERT_EQ(Write("w", "first\r\nsecond\nthird", "ex"), 1);
    x.QNCloseAux(h);
    EXPECT_EQ(Text(path), "w /// first \\ second \\ third / ex\r\n");
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_READ, QN_AUX_ONE_LINE), 1);
    Record r;
    ASSERT_EQ(x.QNReadAux(h, R(&r)), 1);
    EXPECT_STREQ(r.word, "w");
    EXPECT_STREQ(r.translation, "first\r\nsecond\r\nthird / ex");
    // A result of 0 can mean the end or a failure; only the error code tells them apart.
    EXPECT_EQ(x.QNReadAux(h, R(&r)), 0);
    EXPECT_EQ(api.GetErrorCode(h), 0) << "the end of the input";
}

TEST_F(Aux, TwoLineTextAndAppendOverTheEndMark) {
    const std::string path = dir.File("two.txt");
    Put(path, "old\r\nt-old\r\n\x1A");
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_APPEND, QN_AUX_TWO_LINE), 1);
    // The first byte written takes the place of the final 0x1A, so the new entry follows the old
    // one without a stray mark between them.
    ASSERT_EQ(Write("new", "t-new", "e"), 1);
    x.QNCloseAux(h);
    EXPECT_EQ(Text(path), "old\r\nt-old\r\nnew\r\nt-new / e\r\n") << "the 0x1A is written over";
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_READ, QN_AUX_TWO_LINE), 1);
    Record r;
    // Entries are copied into strings, so the comparison does not depend on how long the record's
    // pointers stay good.
    std::vector<std::string> got;
    while (x.QNReadAux(h, R(&r)) == 1) got.push_back(std::string(r.word) + "=" + r.translation);
    EXPECT_EQ(got, (std::vector<std::string>{"old=t-old", "new=t-new / e"}));
}

TEST_F(Aux, CsvQuotesFieldsAndJoinsAFieldOverTwoLines) {
    const std::string path = dir.File("t.csv");
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_CREATE, QN_AUX_CSV), 1);
    // The attribute 0x23 is 0x20 + 3 and appears in the row as the numbers 3, 1 and 0, between the
    // example and the pronunciation. Quotes inside a field are doubled.
    ASSERT_EQ(Write("say \"hi\"", "t", "e", 0x23, "p"), 1);
    // A quoted field past the 40,000-byte buffer is refused with error 5.
    const std::string huge(40000, 'x');
    // The refused entry leaves no partial row: the file compared below holds the first row alone.
    EXPECT_EQ(Write("big", huge.c_str()), 0);
    EXPECT_EQ(api.GetErrorCode(h), 5);
    x.QNCloseAux(h);
    EXPECT_EQ(Text(path), "\"say \"\"hi\"\"\",\"t\",\"e\",3,1,0,\"p\"\r\n");
    // The line break inside the quotes belongs to the field, so the first record covers two lines.
    // The second row has one field and no quotes.
    Put(path, "\"a\",\"line one\nline two\",\"ex\"\r\nalone\r\n");
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_READ, QN_AUX_CSV), 1);
    Record r;
    ASSERT_EQ(x.QNReadAux(h, R(&r)), 1);
    EXPECT_STREQ(r.word, "a");
    EXPECT_STREQ(r.translation, "line one\nline two");
    EXPECT_STREQ(r.example, "ex");
    ASSERT_EQ(x.QNReadAux(h, R(&r)), 1);
    EXPECT_STREQ(r.word, "alone");
    EXPECT_STREQ(r.translation, "?") << "a headword alone";
}

TEST_F(Aux, MarkedTextNormalisesHeadwordsAndGathersExamples) {
    const std::string path = dir.File("feng.txt");
    // The marker, "ＣＡＴ", the ideographic comma, "ＤＯＧ", " : " and a text;
    // two "* " lines; then a second entry without " : ".
    Put(path,
        "preamble\r\n\x81\xA1\x82\x62\x82\x60\x82\x73\x81\x41\x82\x63\x82\x6E\x82\x66 : \x94\x4C\r\n"
        "* one\r\nignored\r\n* two\r\n\x81\xA1  lone\r\n");
    // The line ahead of the first marker and the line without "* " show up in neither entry read
    // below.
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_READ, QN_AUX_MARKED), 1);
    Record r;
    ASSERT_EQ(x.QNReadAux(h, R(&r)), 1);
    // Full-width letters are folded to ASCII and the ideographic comma becomes a plain one.
    EXPECT_STREQ(r.word, "CAT,DOG");
    EXPECT_STREQ(r.translation, "\x94\x4C");
    EXPECT_STREQ(r.example, "one / two");
    ASSERT_EQ(x.QNReadAux(h, R(&r)), 1);
    EXPECT_STREQ(r.word, "lone");
    EXPECT_STREQ(r.translation, "?");
    EXPECT_EQ(x.QNReadAux(h, R(&r)), 0);
    // The refusal shows in the result alone, because the error code stays 0.
    EXPECT_EQ(Write("w", "t"), 0);
    EXPECT_EQ(api.GetErrorCode(h), 0) << "the format is read only";
}

TEST_F(Aux, OpenAndCallErrors) {
    Record r;
    EXPECT_EQ(x.QNReadAux(h, R(&r)), 0);
    EXPECT_EQ(api.GetErrorCode(h), 256);
    EXPECT_EQ(x.QNOpenAux(h, dir.File("x").c_str(), 1, 6), 0);
    EXPECT_EQ(api.GetErrorCode(h), 257);
    EXPECT_EQ(x.QNOpenAux(h, dir.File("missing.txt").c_str(), QN_AUX_READ, QN_AUX_TWO_LINE), 0);
    EXPECT_EQ(api.GetErrorCode(h), 1);
    // A failed open still leaves an object on the handle, so the error is 5 and not the 256 of a
    // handle without one. Only after QNCloseAux does 256 come back.
    EXPECT_EQ(x.QNReadAux(h, R(&r)), 0) << "the failed object stays until closed";
    EXPECT_EQ(api.GetErrorCode(h), 5);
    x.QNCloseAux(h);
    EXPECT_EQ(x.QNReadAux(h, R(&r)), 0);
    EXPECT_EQ(api.GetErrorCode(h), 256);
}

TEST_F(Aux, ADictionaryIsReadInOrderAndMergedInto) {
    const std::string path = dir.File("aux.dic");
    const int32_t plain = 0;
    ASSERT_EQ(api.Create(h, path.c_str(), &plain), 1);
    Record r;
    r.word = "cat";
    r.translation = "neko";
    ASSERT_EQ(api.RecordEntry(h, &r), 1);
    // The dictionary is closed first, so that its file is free to be opened as the auxiliary one.
    api.Close(h);
    for (int mode : {0, QN_AUX_CREATE}) {
        // Neither mode may harm the existing file: the "neko" recorded above is still there at the
        // end.
        EXPECT_EQ(x.QNOpenAux(h, path.c_str(), mode, QN_AUX_DICTIONARY), 0) << "mode " << mode << " opens nothing";
        EXPECT_NE(api.GetErrorCode(h), 0);
    }
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_APPEND, QN_AUX_DICTIONARY), 1);
    EXPECT_EQ(Write("cat", "feline"), 1);
    // An empty translation is accepted and reads back as "?".
    EXPECT_EQ(Write("dog", ""), 1);
    // A merge that does not fit answers 0 with error 29: the entry was not
    // taken, and the stored one stays.
    const std::string long_text(2990, 'y');
    // The 2990 letters would have to join the "neko,feline" already stored, and the two together
    // are too long for one entry.
    EXPECT_EQ(Write("cat", long_text.c_str()), 0);
    EXPECT_EQ(api.GetErrorCode(h), 29);
    x.QNCloseAux(h);
    ASSERT_EQ(x.QNOpenAux(h, path.c_str(), QN_AUX_READ, QN_AUX_DICTIONARY), 1);
    std::vector<std::string> got;
    while (x.QNReadAux(h, R(&r)) == 1) got.push_back(std::string(r.word) + "=" + r.translation);
    EXPECT_EQ(api.GetErrorCode(h), 0);
    EXPECT_EQ(got, (std::vector<std::string>{"cat=neko,feline", "dog=?"}));
}

}  // namespace
