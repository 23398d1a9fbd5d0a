// The commands on a selected attached object over a real dictionary: delete
// asks first, and on Yes the object leaves the dictionary's record and the
// shown entry; No changes nothing.
#include "dictionary/jlink_file.h"
#include "foundation/message_box.h"
#include "wordlist/mouse_capture.h"
#include "wordlist_ui/page_fixture.h"

namespace {

class ObjectCommandsTest : public PageTest {
protected:
    // The file is created, closed and reopened for writing before the record goes in, then closed
    // again so that the group opens a finished dictionary.
    void MakeGroup() override {
        path_ = Utf8ToU16(folder_ + "/objects.dic");
        Qarn q;
        ASSERT_EQ(q.Create(path_.c_str(), u"O", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.Close();
        ASSERT_EQ(q.Open(path_.c_str(), QarnBase::kReadWrite), 0) << q.error();
        Japa e;
        e.translation = u"with two files";
        e.objects.Add(new JLFile(&q, u"one.txt", 1));
        e.objects.Add(new JLFile(&q, u"two.txt", 2));
        ASSERT_EQ(q.Record(u"beta", &e, true), 0) << q.error();
        q.Close();
        ASSERT_EQ(page_->group->Open(-1, path_.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    }

    // The hook captures locals of the test by reference, so it is removed before the rest is torn
    // down.
    void TearDown() override {
        SetMessageBoxHook({});
        PageTest::TearDown();
    }

    // Reads the record afresh from the dictionary, so the count is independent of the entry on
    // show.
    int StoredObjects() {
        Japa stored;
        EXPECT_EQ(page_->group->Dic(0)->FindWord(u"beta", &stored), 1);
        return stored.objects.Count();
    }

    std::u16string path_;
};

TEST_F(ObjectCommandsTest, DeleteAsksAndRemovesTheObjectFromTheFileAndTheLine) {
    Fill(u"beta", -1);
    ASSERT_EQ(page_->pool.Count(), 1);
    page_->SetCursor(0, false);
    int asked = 0;
    int reply = kIdNo;
    // The reply is captured by reference, so the test can switch from No to Yes without installing
    // a new hook.
    SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned flags) {
        ++asked;
        EXPECT_EQ(flags & kMbYesNo, kMbYesNo);
        return reply;
    });
    // Selects object n on the first line by setting the capture directly; objects are parts
    // numbered from 16, so object 1 is part 17.
    auto select = [&](int n) {
        TMouseCapture* capture = page_->Capture();
        capture->item = 0;
        capture->part = 16 + n;
    };
    select(0);
    page_->Command(252);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(StoredObjects(), 2);
    EXPECT_EQ(page_->pool.Item(0)->Entry()->objects.Count(), 2);

    reply = kIdYes;
    select(1);
    page_->Command(252);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(StoredObjects(), 1);
    Japa* shown = page_->pool.Item(0)->Entry();
    ASSERT_EQ(shown->objects.Count(), 1);
    // Object 1 was deleted, the one with id 2, so id 1 must remain.
    EXPECT_EQ(shown->objects.Get(0)->id(), 1u);  // the other one stayed

    // Without a selected object nothing is asked.
    page_->CancelCapture();
    page_->Command(252);
    EXPECT_EQ(asked, 2);
}

}  // namespace
