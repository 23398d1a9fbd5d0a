// Causes the engine names: each failed open through the file seam gets the
// number of its cause (no such file, no permission to write or to read, a
// folder, a read-only file system); a read-only file system falls back to
// a read-only open; a journal that this process may not roll back is
// error 26 and leaves file and journal alone. And the entry decoder says
// when a record's bytes do not decode whole, instead of cutting a text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dictionary/file_buf.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "dictionary/rollback_journal.h"
#include "fault_test_util.h"
#include "foundation/debug_trace.h"
#include "foundation/encodings.h"
#include "foundation/file_io.h"
#include "unfinished_change.h"

namespace {

struct OpenCause {
    const char* name;
    int error;
    bool read_only;
    int number;
};

const OpenCause kOpenCauses[] = {
    {"MissingFile", ENOENT, false, 1},        {"MissingFileReading", ENOENT, true, 1},
    {"NoWritePermission", EACCES, false, 9},  {"NoReadPermission", EACCES, true, 24},
    {"NotPermitted", EPERM, true, 24},        {"Folder", EISDIR, true, 25},
    {"ReadOnlyFileSystem", EROFS, false, 23},
};

TEST(OpenCauses, EachFailedOpenNamesItsCause) {
    ScratchFolder dir;
    std::string path = dir.File("a.dic");
    WriteBytes(path, std::vector<uint8_t>(1024, 0));
    for (const OpenCause& c : kOpenCauses) {
        SCOPED_TRACE(c.name);
        FaultInjectingFileIo faults;
        ScopedFileIo use(&faults);
        faults.Arm(FileOp::Open, 1, c.error);
        int error = 0;
        FileBuf file(&error);
        EXPECT_EQ(c.read_only ? file.OpenReadOnly(ScratchFolder::Wide(path).c_str())
                              : file.OpenReadWrite(ScratchFolder::Wide(path).c_str()),
                  -1);
        EXPECT_EQ(error, c.number);
    }
}

TEST(OpenCauses, AReadOnlyFileSystemOpensTheDictionaryReadOnly) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    std::u16string path = ScratchFolder::Wide(dir.File("sample.dic"));
    FaultInjectingFileIo faults;
    ScopedFileIo use(&faults);
    faults.Arm(FileOp::Open, 1, EROFS);  // the read-write open
    auto_Qarn q(new Qarn());
    ASSERT_EQ(q->OpenWithReadOnlyFallback(path.c_str(), QarnBase::kReadWrite, false), 0) << q->error();
    EXPECT_EQ(q->open_mode(), QarnBase::kReadOnly);
    q->Close();
}

TEST(OpenCauses, AJournalOnlyAWriterCanRollBackIsNamedAndLeftAlone) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    std::string path = dir.File("sample.dic");
    std::u16string wide = ScratchFolder::Wide(path);
    LeaveUnfinishedChange(path);
    const std::vector<uint8_t> damaged = ReadBytes(path);
    const std::vector<uint8_t> journal = ReadBytes(RollbackJournal::JournalPath(path));
    {
        // A reader that may not write the file (as under EACCES or EROFS).
        FaultInjectingFileIo faults;
        ScopedFileIo use(&faults);
        faults.Arm(FileOp::Open, 1, EACCES);
        auto_Qarn q(new Qarn());
        EXPECT_EQ(q->Open(wide.c_str(), QarnBase::kReadOnly), -1);
        EXPECT_EQ(q->error(), 26);
    }
    {
        // A check that must not write: no roll-back even where one could.
        auto_Qarn q(new Qarn());
        q->set_roll_back_on_open(false);
        EXPECT_EQ(q->Open(wide.c_str(), QarnBase::kReadOnly), -1);
        EXPECT_EQ(q->error(), 26);
    }
    EXPECT_EQ(ReadBytes(path), damaged);
    EXPECT_EQ(ReadBytes(RollbackJournal::JournalPath(path)), journal);
    // A reader that may write rolls it back: the file as it was.
    auto_Qarn q(new Qarn());
    ASSERT_EQ(q->Open(wide.c_str(), QarnBase::kReadOnly), 0) << q->error();
    q->Close();
    EXPECT_EQ(ReadBytes(path), s.bytes);
}

std::vector<uint8_t> Bocu(const char16_t* text) {
    std::vector<uint8_t> out(3 * std::char_traits<char16_t>::length(text) + 4);
    out.resize(static_cast<size_t>(Bocu1Encode(text, nullptr, out.data())));
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct DecodeCase {
    const char* name;
    std::vector<uint8_t> body;
    uint8_t attribute;
    bool whole;
};

TEST(EntryDecoding, BytesThatDoNotDecodeWholeAreReported) {
    const std::vector<uint8_t> text = Bocu(u"translation of an entry");
    const std::vector<uint8_t> example = Bocu(u"an example");
    const std::vector<uint8_t> nul = {0}, end = {0x80};
    const DecodeCase cases[] = {
        {"Text", text, 0, true},
        {"TextWithExample", Join({text, nul, {0x01}, example, nul, end}), kAttrExtended, true},
        {"SequenceThatIsNotBocu1",
         Join({{text.begin(), text.begin() + 5}, {0xFB, 0x07}, {text.begin() + 5, text.end()}}), 0, false},
        {"SequenceCutAtTheEnd", Join({text, {0xFB}}), 0, false},
        {"NulInsideAText", Join({text, nul, text}), 0, false},
        {"TranslationWithoutItsNul", text, kAttrExtended, false},
        {"FieldLengthPastTheRecord", Join({text, nul, {0x14, 0xF0, 0x7F, 0x02}, end}), kAttrExtended, false},
        {"FieldLengthCutOff", Join({text, nul, {0x11, 0x05}}), kAttrExtended, false},
        {"ExampleThatIsNotBocu1", Join({text, nul, {0x01}, example, {0xFB, 0x07}, nul, end}), kAttrExtended, false},
        {"EpwingReferenceCutOff", Join({text, nul, {0x05, 1, 0, 2}}), kAttrExtended, false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Japa e;
        EXPECT_EQ(e.Decode(c.body.data(), static_cast<uint32_t>(c.body.size()), nullptr, false, c.attribute), c.whole);
        // What decodes is there; a damaged translation is never handed out as
        // if it were the whole text.
        if (c.whole) {
            EXPECT_EQ(e.translation.view(), u"translation of an entry");
        }
    }
}

}  // namespace
