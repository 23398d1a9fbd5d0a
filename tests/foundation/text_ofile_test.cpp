/*
 * Checks what the buffered writers put into a file, a string or the clipboard, byte by byte. Most
 * tests create a scratch file, choose a code page, write, and compare the bytes after Close,
 * because text may sit in the buffer until then. A fault-injecting file layer makes single
 * operations fail, to show which call reports the error. The string and clipboard classes are
 * checked for the same writing calls with another target, and the binary classes for plain bytes.
 */
#include "foundation/text_ofile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/clipboard.h"
#include "foundation/clipboard_file.h"
#include "foundation/file.h"
#include "foundation/file_io.h"
#include "foundation/scratch_folder.h"
#include "foundation/text_ifile.h"

namespace {

// answer is what WriteBOM must return, bytes the whole file afterwards. Code 1 has no mark, so the
// call answers -1 and the file stays empty.
struct BomCase {
    unsigned code;
    int answer;
    std::string bytes;
};

class TOFileBom : public ::testing::TestWithParam<BomCase> {};

TEST_P(TOFileBom, WritesTheMarkOfTheCode) {
    std::string leaf = "bom" + std::to_string(GetParam().code);
    TOFile f;
    ASSERT_EQ(f.Create(ScratchFolder::File(leaf)), 0);
    // The code page is set before the mark is written, because the mark depends on the code in
    // force.
    f.SetCodePage(GetParam().code);
    EXPECT_EQ(f.WriteBOM(), GetParam().answer);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(GetBytes(leaf), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Codes, TOFileBom,
                         ::testing::Values(BomCase{0, 0, "\xff\xfe"}, BomCase{1201, 0, "\xfe\xff"},
                                           BomCase{65001, 0, "\xef\xbb\xbf"}, BomCase{1, -1, ""}));

struct RoundTripCase {
    unsigned code;
    std::string expect;  // bytes of u"a\u00e9\U0001F600b" + WriteLine("x")
};

class TOFileCodes : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(TOFileCodes, EncodeTextAndLineEnds) {
    std::string leaf = "code" + std::to_string(GetParam().code);
    TOFile f;
    ASSERT_EQ(f.Create(ScratchFolder::File(leaf)), 0);
    f.SetCodePage(GetParam().code);
    EXPECT_EQ(f.Write(u"a\u00e9\U0001F600b"), 0);
    EXPECT_EQ(f.WriteLine(u"x"), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(GetBytes(leaf), GetParam().expect);
}

// U+1F600 is the pair D83D DE00, so code 0 writes 3D D8 00 DE and code 1201 writes D8 3D DE 00.
// Eight units, CR and LF included, make 16 bytes; the length is passed because the bytes contain
// NULs. The literals are split before "b", which would otherwise be read as another digit of the
// hex escape.
INSTANTIATE_TEST_SUITE_P(
    Codes, TOFileCodes,
    ::testing::Values(
        RoundTripCase{0, std::string("a\0\xe9\0\x3d\xd8\x00\xde" "b\0x\0\r\0\n\0", 16)},
        RoundTripCase{1201, std::string("\0a\0\xe9\xd8\x3d\xde\x00\0b\0x\0\r\0\n", 16)},
        RoundTripCase{65001, "a\xc3\xa9\xf0\x9f\x98\x80" "bx\r\n"}));

TEST(TOFile, FlushesAtAFullBufferAndKeepsTheRest) {
    TOFile f;
    ASSERT_EQ(f.Create(ScratchFolder::File("flush5000")), 0);
    std::u16string text(5000, u'z');
    EXPECT_EQ(f.WriteText(text.data(), 5000), 0);
    // The buffer holds 4096 units. The first 4096 go out as 8192 bytes, and 5000 - 4096 = 904 stay
    // behind.
    EXPECT_EQ(f.BufferedCount(), 904);
    EXPECT_EQ(GetBytes("flush5000").size(), 8192u);
    // Tell includes what is still buffered: 8192 bytes on disk plus 904 * 2 make 10000.
    EXPECT_EQ(f.Tell(), 10000);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(GetBytes("flush5000").size(), 10000u);
}

// Writes `text` in pieces of `piece` units and reads the file back.
std::u16string WriteAndReadBack(const std::string& leaf, unsigned code, const std::u16string& text, size_t piece) {
    TOFile f;
    EXPECT_EQ(f.Create(ScratchFolder::File(leaf)), 0);
    f.SetCodePage(code);
    // The mark tells the reader below that the file is UTF-8. The other codes get none, so there
    // the reader has to find the encoding itself.
    if (code == 65001) f.WriteBOM();
    for (size_t at = 0; at < text.size(); at += piece) {
        size_t n = std::min(piece, text.size() - at);
        EXPECT_EQ(f.WriteText(text.data() + at, static_cast<int>(n)), 0);
    }
    EXPECT_EQ(f.Close(), 0);
    TIFile in;
    EXPECT_EQ(in.Open(ScratchFolder::File(leaf)), 0);
    // Lines are joined without their ends, so the comparison only works for a text that contains
    // no line ends.
    std::u16string back;
    std::u16string line;
    while (in.ReadLine(line) >= 0) back += line;
    return back;
}

TEST(TOFile, SurrogatePairsSurviveEveryChunkBoundary) {
    // Pairs at every offset around the conversion step of UTF-8 (8190 bytes
    // at 3 a unit).
    std::u16string text;
    // Every seventh character is a pair, which puts 857 pairs into 6857 units.
    for (int i = 0; i < 6000; ++i) text += (i % 7 == 3) ? u"\U0001F600" : u"q";
    // 8190 / 3 = 2730 units fit one conversion step, hence the sizes just below, at and above it.
    // A piece of one unit cuts every pair in two, so the writer must hold back a first half until
    // the next call brings the second.
    for (size_t piece : {size_t(1), size_t(3), size_t(2729), size_t(2730), size_t(2731), text.size()}) {
        EXPECT_EQ(WriteAndReadBack("pairs", 65001, text, piece), text) << "piece " << piece;
    }
    // Halves without their partner become U+FFFD and take nothing with them.
    std::u16string lone = u"a\xD83D" u"b";
    // Written unit by unit: the first half is held back at the end of one call, and the "b" of the
    // next call shows that no partner is coming. The "b" itself must survive.
    EXPECT_EQ(WriteAndReadBack("lone", 65001, lone, 1), u"a\uFFFDb");
    std::u16string lone2 = u"a\xD83D\u00e9\xDE00x\xDE00";
    // In one call: a first half before an ordinary letter, a second half with nothing before it,
    // and another second half at the end of the text.
    EXPECT_EQ(WriteAndReadBack("lone2", 65001, lone2, lone2.size()), u"a\uFFFD\u00e9\uFFFDx\uFFFD");
}

TEST(TOFile, Utf8KeepsTheTextAfterANul) {
    TOFile f;
    ASSERT_EQ(f.Create(ScratchFolder::File("nul8")), 0);
    f.SetCodePage(65001);
    // The length is given, so the NUL is ordinary text and the two bytes of U+00E9 must follow it.
    EXPECT_EQ(f.WriteText(u"a\0\u00e9", 3), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(GetBytes("nul8"), std::string("a\0\xc3\xa9", 4));
}

TEST(TOFile, AnsiOutputRoundTrips) {
    std::u16string text;
    // The text alternates between a double-byte and a single-byte character. The odd piece size of
    // 777 makes the pieces begin with each kind in turn.
    for (int i = 0; i < 5000; ++i) text += u"\u65e5a";
    EXPECT_EQ(WriteAndReadBack("ansi", 1, text, 777), text);
}

TEST(TOFile, AppendingWritesOverAFinalCtrlZ) {
    // The final 0x1A at offset 3 is an old end-of-text mark. Open places the writer on it instead
    // of behind it, since text after the mark would be hidden from programs that stop there.
    PutBytes("ctrlz", "old\x1A");
    TOFileA f;
    ASSERT_EQ(f.Open(ScratchFolder::File("ctrlz")), 0);
    EXPECT_EQ(f.WriteLine("new"), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(GetBytes("ctrlz"), "oldnew\r\n");

    PutBytes("plain", "keep");
    TOFile g;
    ASSERT_EQ(g.Open(ScratchFolder::File("plain")), 0);
    // Without this the "+" would be written as a two-byte unit, the default of this class.
    g.SetCodePage(65001);
    g.Write(u"+");
    EXPECT_EQ(g.Close(), 0);
    EXPECT_EQ(GetBytes("plain"), "keep+");
}

TEST(TOFile, ReopeningAnOpenFileKeepsWhatItBuffered) {
    TOFileA f;
    ASSERT_EQ(f.Create(ScratchFolder::File("reopen")), 0);
    f.Write("kept", 4);
    // The second Open answers 0 and must neither drop "kept", which may still be in the buffer,
    // nor move back to the start of the file.
    EXPECT_EQ(f.Open(ScratchFolder::File("reopen")), 0);
    f.Write("+", 1);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(GetBytes("reopen"), "kept+");
}

TEST(TOFile, LineEndFlagOffWritesBareLineFeeds) {
    TOFileA f;
    ASSERT_EQ(f.Create(ScratchFolder::File("lf")), 0);
    f.SetCrLf(false);
    f.WriteLine("a");
    f.PutChar('b');
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(GetBytes("lf"), "a\nb");
}

// Every way a buffered write can fail must reach the caller.
TEST(TOFile, WriteFailuresReachTheCaller) {
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    // 9000 units are more than two full buffers of 4096, so WriteText has to write to the file
    // before it returns.
    std::u16string big(9000, u'x');
    {
        TOFile f;
        ASSERT_EQ(f.Create(ScratchFolder::File("enospc")), 0);
        faults.Arm(FileOp::Write, 1, ENOSPC);
        // Cleared so that the ENOSPC seen below can only come from this call.
        errno = 0;
        EXPECT_EQ(f.WriteText(big.data(), 9000), -1);  // the first full buffer
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(f.Close(), 0);  // nothing was left buffered
    }
    {
        TOFile f;
        ASSERT_EQ(f.Create(ScratchFolder::File("closefail")), 0);
        f.SetCodePage(65001);
        // The line fits into the buffer, so this answers 0 although nothing has reached the file.
        // The caller learns of the error only from Close, whose answer therefore has to be
        // checked.
        EXPECT_EQ(f.WriteLine(u"only buffered"), 0);
        faults.Arm(FileOp::Write, 1, EIO);
        EXPECT_EQ(f.Close(), -1);  // the flush at close failed
        EXPECT_EQ(GetBytes("closefail"), "");
    }
    {
        TOFile f;
        ASSERT_EQ(f.Create(ScratchFolder::File("flushfail")), 0);
        f.Write(u"abc");
        faults.Arm(FileOp::Write, 1, ENOSPC);
        EXPECT_EQ(f.Flush(), -1);
        // A failed flush discards the buffer, so the same text is not written a second time by a
        // later call.
        EXPECT_EQ(f.BufferedCount(), 0);
        faults.Arm(FileOp::Write, 1, ENOSPC);
        EXPECT_EQ(f.WriteBytes("zz", 2), -1);
        f.SetCodePage(1);
        f.Write(u"x");
        faults.Arm(FileOp::Write, 1, ENOSPC);
        // Buffered text belongs to the old code page and has to be written before the switch, so a
        // write error shows up in the answer of SetCodePage. Seek below flushes for the same
        // reason: the text belongs to the old position.
        EXPECT_EQ(f.SetCodePage(0), -1);
        f.Write(u"y");
        faults.Arm(FileOp::Write, 1, EIO);
        EXPECT_EQ(f.Seek(0), -1);
    }
    {
        TOFileA f;
        ASSERT_EQ(f.Create(ScratchFolder::File("afail")), 0);
        std::string bytes(5000, 'b');
        faults.Arm(FileOp::Write, 1, ENOSPC);
        EXPECT_EQ(f.Write(bytes.data(), 5000), -1);
    }
    {
        BOFile f;
        ASSERT_EQ(f.Create(ScratchFolder::File("bofail")), 0);
        faults.Arm(FileOp::Write, 1, ENOSPC);
        // Even three bytes fail at once, since BOFile passes them on without waiting for more. The
        // armed fault is used up by one failure, so the same call then succeeds.
        EXPECT_EQ(f.Write("abc", 3), -1);
        EXPECT_EQ(f.Write("abc", 3), 0);
    }
    {
        TOFile f;
        ASSERT_EQ(f.Create(ScratchFolder::File("closeerr")), 0);
        faults.Arm(FileOp::Close, 1, EIO);
        EXPECT_EQ(f.Close(), -1);
    }
}

TEST(TCharOFile, CollectsIntoTheString) {
    __tnstrW target(u"old");
    {
        TCharOFile f;
        // Create empties the string and keeps its address, so the target must outlive the writer.
        // Open further down keeps the content and appends.
        EXPECT_EQ(f.Create(&target), 0);
        std::u16string big(5000, u'w');
        f.WriteLine(u"first");
        f.WriteText(big.data(), 5000);
        EXPECT_EQ(f.Tell(), 0);
        // The cast reaches the base class's Open, which takes a file name. A writer into a string
        // has no file to open and refuses.
        EXPECT_EQ(static_cast<OFile&>(f).Open(u"x", false), -1);
    }  // the destructor flushes
    EXPECT_EQ(target.view(), u"first\r\n" + std::u16string(5000, u'w'));
    TCharOFile g;
    EXPECT_EQ(g.Open(&target), 0);
    g.Write(u"+");
    EXPECT_EQ(g.Close(), 0);
    EXPECT_EQ(target.view().substr(target.Length() - 2), u"w+");
}

TEST(ClipboardFiles, WriteThenReadTheClipboard) {
    {
        TCBOFile out;
        EXPECT_EQ(out.Create(static_cast<void*>(nullptr)), 0);
        out.WriteLine(u"one");
        out.Write(u"two \U0001F600");
        EXPECT_EQ(out.Tell(), 0);
        EXPECT_EQ(out.Close(), 0);
        // The first Close has finished the job; a second one finds nothing open.
        EXPECT_EQ(out.Close(), -1);
    }
    std::u16string text;
    ASSERT_TRUE(Clipboard().GetText(nullptr, &text));
    EXPECT_EQ(text, u"one\r\ntwo \U0001F600");

    TCBIFile in;
    ASSERT_EQ(in.Open(static_cast<void*>(nullptr)), 0);
    EXPECT_EQ(in.FileName(), std::u16string_view(u"Clipboard"));
    std::u16string line;
    EXPECT_EQ(in.ReadLine(line), 3);
    // The answer counts UTF-16 units: four for "two " and two for the pair.
    EXPECT_EQ(in.ReadLine(line), 6);
    EXPECT_EQ(line, u"two \U0001F600");
    EXPECT_EQ(in.ReadLine(line), -1);
    EXPECT_EQ(in.Tell(), 0);

    // With no text on the clipboard, Open fails instead of giving an empty file.
    Clipboard().Empty(nullptr);
    TCBIFile none;
    EXPECT_EQ(none.Open(static_cast<void*>(nullptr)), -1);
}

TEST(BinaryFiles, OpenKeepsCreateEmptiesReadEndsWithMinusOne) {
    PutBytes("bin", "0123456789");
    {
        BOFile f;
        // Open of a binary file starts at offset 0 and does not truncate, so "ab" replaces "01"
        // and the other eight bytes stay.
        ASSERT_EQ(f.Open(ScratchFolder::File("bin")), 0);
        EXPECT_FALSE(f.CrLf());
        EXPECT_EQ(f.Write("ab", 2), 0);
        EXPECT_EQ(f.Open(ScratchFolder::File("bin")), 0);  // already open
    }
    EXPECT_EQ(GetBytes("bin"), "ab23456789");
    char buf[16];
    {
        BIFile f;
        ASSERT_EQ(f.Open(ScratchFolder::File("bin")), 0);
        // A short read answers the number of bytes it got, 10 of 16. The end is -1, not 0, so a
        // loop must not wait for zero.
        EXPECT_EQ(f.Read(buf, 16), 10);
        EXPECT_EQ(f.Read(buf, 16), -1);
        EXPECT_EQ(f.Tell(), 10);
        EXPECT_EQ(f.Rewind(), 0);
        EXPECT_EQ(f.Read(buf, 2), 2);
        EXPECT_EQ(f.SeekEnd(), 10);
    }
    {
        BOFile f;
        // Nothing is written here: Create alone has to empty the existing file.
        ASSERT_EQ(f.Create(ScratchFolder::File("bin")), 0);
    }
    EXPECT_EQ(GetBytes("bin"), "");
    BIFile missing;
    EXPECT_EQ(missing.Open(ScratchFolder::File("absent")), -1);
    EXPECT_TRUE(missing.Error());
    EXPECT_EQ(missing.Close(), -1);
    BIFile unopened;  // destroying it does nothing
}

}  // namespace
