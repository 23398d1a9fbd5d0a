// Removing an attached object and giving it a new title (DeleteObject,
// SetObjectTitle) on a real file: after each case the converter's check
// finds the file sound and a reopen reads the entry back; and a failing
// call of the file interface at any point of either operation leaves the
// entry as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "check_repair.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "fault_test_util.h"
#include "foundation/debug_trace.h"
#include "foundation/file_io.h"

namespace {

// A file link in the stored shape the engine gives such objects:
// identifier, title (BOCU-1 and a NUL), then the kind's own bytes. The
// file-link classes belong to the entry objects and are not linked here;
// this stands in for them under their kind byte (2).
class TitledLink : public JLink {
public:
    static constexpr uint8_t kKind = 2;
    TitledLink(DicOwner* d, uint32_t id, const char16_t* title = u"", std::string data = "")
        : JLink(kKind, d, id), data_(std::move(data)) {
        title_ = title;
    }
    uint32_t GetStoredSize() override { return 4 + TitleStoredSize() + static_cast<uint32_t>(data_.size()); }
    uint8_t* WriteStored(uint8_t* place, uint32_t capacity) override {
        if (capacity < GetStoredSize()) return nullptr;
        WriteLE32(place, id_);
        uint8_t* p = WriteTitle(place + 4, capacity - 4);
        if (!p) return nullptr;
        std::memcpy(p, data_.data(), data_.size());
        return p + data_.size();
    }
    bool ReadStored(const uint8_t* bytes, uint32_t count) override {
        if (count < 4) return false;
        id_ = ReadLE32(bytes);
        const size_t title = SetTitleFromBytes(bytes + 4, count - 4);
        data_.assign(reinterpret_cast<const char*>(bytes + 4 + title), count - 4 - title);
        return true;
    }
    JLink* CloneFor(DicOwner* d) override { return new TitledLink(d ? d : dictionary_, id_, title_.c_str(), data_); }
    const char16_t* GetDisplayName(__tnstrW& out) override {
        out = u"link";
        return out.c_str();
    }
    int CanOpen() override { return 1; }

private:
    std::string data_;
};

// id:title of each object, "?" for one of unknown kind.
std::string Describe(const Japa& e) {
    std::string s;
    for (int i = 0; i < e.objects.Count(); ++i) {
        JLink* link = e.objects.Get(i);
        if (!s.empty()) s += ' ';
        s += std::to_string(link->id()) + ':' + (link->kind() == TitledLink::kKind ? link->title().ToUtf8() : "?");
    }
    return s;
}

class ObjectEdits : public ::testing::Test {
protected:
    void SetUp() override {
        SetDebugTraceSink(nullptr);
        RegisterLinkMaker(TitledLink::kKind, [](DicOwner* d, uint8_t, bool lazy) -> JLink* {
            return lazy ? nullptr : new TitledLink(d, 0);
        });
        path_ = dir_.File("objects.dic");
        wide_ = ScratchFolder::Wide(path_);
        Qarn q;
        ASSERT_EQ(q.Create(wide_.c_str(), u"Objects", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        Japa pear;
        pear.translation = u"a fruit";
        pear.objects.Add(new TitledLink(&q, 7, u"photo", "pear.png"));
        pear.objects.Add(new TitledLink(&q, 8, u"\u5730\u56F3", "map.pdf"));
        const uint8_t unknown[] = {9, 0, 0, 0, 0, 0, 0, 0, 'x', 'y'};
        auto* ufo = new JLUFO(0x40, &q, 9);
        ufo->ReadStored(unknown, sizeof unknown);
        pear.objects.Add(ufo);
        ASSERT_EQ(q.Record(u"pear", &pear, false), 0) << q.error();
        Japa apple;
        apple.translation = u"another fruit";
        ASSERT_EQ(q.Record(u"apple", &apple, false), 0);
        q.Close();
        original_ = ReadBytes(path_);
    }
    void TearDown() override { RegisterLinkMaker(TitledLink::kKind, nullptr); }

    // The objects of "pear" and its translation, read after a reopen.
    std::string Reopened() {
        Qarn q;
        if (q.Open(wide_.c_str(), QarnBase::kReadOnly) != 0) return "no open";
        Japa e;
        if (q.FindWord(u"pear", &e) != 1) return "no pear";
        return Describe(e) + " / " + e.translation.ToUtf8();
    }

    ScratchFolder dir_;
    std::string path_;
    std::u16string wide_;
    std::vector<uint8_t> original_;
};

struct ObjectCase {
    const char* name;
    bool title;  // SetObjectTitle, else DeleteObject
    const char16_t* word;
    uint32_t id;
    int mode;
    int result;
    int error;
    const char* objects;  // of "pear" afterwards
};
void PrintTo(const ObjectCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kBefore = "7:photo 8:\xE5\x9C\xB0\xE5\x9B\xB3 9:?";

const ObjectCase kObjectCases[] = {
    {"DeleteThere", false, u"pear", 8, QarnBase::kReadWrite, 1, 0, "7:photo 9:?"},
    {"DeleteUnknownKind", false, u"pear", 9, QarnBase::kReadWrite, 1, 0, "7:photo 8:\xE5\x9C\xB0\xE5\x9B\xB3"},
    {"DeleteMissingWord", false, u"plum", 8, QarnBase::kReadWrite, 0, 0, kBefore},
    {"DeleteMissingId", false, u"pear", 5, QarnBase::kReadWrite, 0, 0, kBefore},
    {"DeleteReadOnly", false, u"pear", 8, QarnBase::kReadOnly, -1, 23, kBefore},
    {"TitleThere", true, u"pear", 7, QarnBase::kReadWrite, 1, 0, "7:a pear \xF0\x9F\x8D\x90 8:\xE5\x9C\xB0\xE5\x9B\xB3 9:?"},
    {"TitleMissingWord", true, u"plum", 7, QarnBase::kReadWrite, 0, 0, kBefore},
    {"TitleMissingId", true, u"pear", 5, QarnBase::kReadWrite, 0, 0, kBefore},
    {"TitleReadOnly", true, u"pear", 7, QarnBase::kReadOnly, -1, 23, kBefore},
    // Its stored form has no title to change.
    {"TitleUnknownKind", true, u"pear", 9, QarnBase::kReadWrite, -1, 20, kBefore},
};

class ObjectEditCases : public ObjectEdits, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObjectEditCases, ChangeOnlyTheirObjectAndKeepTheFileSound) {
    const ObjectCase& c = GetParam();
    {
        Qarn q;
        ASSERT_EQ(q.Open(wide_.c_str(), c.mode), 0) << q.error();
        kstr key(c.word, q.code_context());
        const int r = c.title ? q.SetObjectTitle(key.GetKey(), c.id, u"a pear \U0001F350")
                              : q.DeleteObject(key.GetKey(), c.id);
        EXPECT_EQ(r, c.result);
        if (r < 0) {
            EXPECT_EQ(q.error(), c.error);
        }
        // The object reads the change back before it is closed.
        Japa e;
        ASSERT_EQ(q.FindWord(u"pear", &e), 1);
        EXPECT_EQ(Describe(e), c.objects);
        q.Close();
    }
    EXPECT_EQ(CheckFile(wide_), CheckAnswer::kSound);
    EXPECT_EQ(Reopened(), std::string(c.objects) + " / a fruit");
    if (c.result <= 0) {
        EXPECT_TRUE(ReadBytes(path_) == original_) << "the file changed";
    }
    Qarn q;
    ASSERT_EQ(q.Open(wide_.c_str(), QarnBase::kReadOnly), 0);
    Japa apple;
    ASSERT_EQ(q.FindWord(u"apple", &apple), 1);
    EXPECT_EQ(apple.translation.ToUtf8(), "another fruit");
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectEditCases, ::testing::ValuesIn(kObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Objects the load filter leaves out of decoded entries are stored again
// all the same.
TEST_F(ObjectEdits, FilteredObjectsAreKept) {
    Qarn q;
    ASSERT_EQ(q.Open(wide_.c_str(), QarnBase::kReadWrite), 0);
    q.SetLoadFilter(0x04, true);  // file links and embedded files
    kstr key(u"pear", q.code_context());
    ASSERT_EQ(q.DeleteObject(key.GetKey(), 9), 1);
    q.Close();
    EXPECT_EQ(Reopened(), "7:photo 8:\xE5\x9C\xB0\xE5\x9B\xB3 / a fruit");
}

// Every read, write, seek, flush and truncation either operation makes is
// failed in turn: the call answers -1 with an I/O error and leaves the
// entry as it was, in the open object and in the file; otherwise it has
// made its change.
TEST_F(ObjectEdits, AFailingFileCallLeavesTheEntryAsItWas) {
    TimeBound bound(120);
    const unsigned ops = 1u << static_cast<int>(FileOp::Read) | 1u << static_cast<int>(FileOp::Write) |
                         1u << static_cast<int>(FileOp::Seek) | 1u << static_cast<int>(FileOp::Flush) |
                         1u << static_cast<int>(FileOp::Truncate);
    struct Edit {
        bool title;
        const char* after;
    };
    for (const Edit& edit : {Edit{false, "7:photo 9:?"}, Edit{true, "7:photo 8:new 9:?"}}) {
        int failed = 0;
        for (int64_t nth = 1;; ++nth) {
            WriteBytes(path_, original_);
            FaultInjectingFileIo faults;
            int r;
            std::string seen;
            {
                ScopedFileIo scope(&faults);
                Qarn q;
                ASSERT_EQ(q.Open(wide_.c_str(), QarnBase::kReadWrite), 0);
                kstr key(u"pear", q.code_context());
                faults.ArmMask(ops, nth, nth % 2 ? EIO : ENOSPC);
                r = edit.title ? q.SetObjectTitle(key.GetKey(), 8, u"new") : q.DeleteObject(key.GetKey(), 8);
                faults.Disarm();
                if (r < 0) {
                    EXPECT_TRUE(q.error() >= 4 && q.error() <= 6) << "error " << q.error();
                }
                Japa e;
                if (q.FindWord(u"pear", &e) == 1) seen = Describe(e);
                q.Close();
            }
            if (!faults.Fired()) {
                EXPECT_EQ(r, 1);
                EXPECT_EQ(Reopened(), edit.after + std::string(" / a fruit"));
                break;
            }
            const std::string expected = r < 0 ? kBefore : edit.after;
            EXPECT_EQ(r < 0 ? -1 : 1, r) << "call " << nth;
            EXPECT_TRUE(seen.empty() || seen == expected) << "call " << nth << ": " << seen;
            EXPECT_EQ(Reopened(), expected + std::string(" / a fruit")) << "call " << nth;
            failed += r < 0;
        }
        EXPECT_GT(failed, 0);
    }
}

}  // namespace
