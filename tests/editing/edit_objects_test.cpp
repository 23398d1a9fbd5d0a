// What the editors keep about entry objects: the picture-name test that
// decides whether a pasted file is kept or linked, the pending command, and
// the list of objects opened in their server.
#include <gtest/gtest.h>

#include <memory>

#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "editing/edit_objects.h"

namespace {

class Counter : public DicOwner {
public:
    uint32_t IncModifyCount() override { return next++; }
    uint32_t next = 1;
};

TEST(EditObjects, PictureNamesAreJpgJpegPngAndBmpInAnyCase) {
    struct Case {
        const char16_t* path;
        bool image;
    };
    for (const Case& c : {Case{u"a.png", true}, Case{u"/x/Photo.PnG", true}, Case{u"b.JPEG", true},
                          Case{u"c.jpg", true}, Case{u"d.BMP", true}, Case{u"e.gif", false}, Case{u"README", false},
                          Case{u"/dir.png/file", false}, Case{u"png", false}, Case{u"", false}, Case{nullptr, false}})
        EXPECT_EQ(IsImageFileName(c.path), c.image) << (c.path ? U16ToUtf8(c.path) : "null");
}

TEST(EditObjects, APendingCommandIsTakenOnce) {
    SetPendingObjectCommand(5);
    EXPECT_EQ(GetPendingObjectCommand(), 5);
    EXPECT_EQ(TakePendingObjectCommand(), 5);
    EXPECT_EQ(TakePendingObjectCommand(), 0);
}

TEST(EditObjects, TheOpenListKeepsOwnCopiesAndRemovesByWordAndDictionary) {
    Counter one, other;
    JLFile a(&one, u"a.txt", 7), b(&other, u"b.txt", 8);
    EditObjList list;
    auto* first = new EditObj(u"word", &a);
    ASSERT_NE(first->object, nullptr);
    EXPECT_NE(first->object, &a);
    EXPECT_EQ(first->object->id(), 7u);
    EXPECT_EQ(first->flags, 0u);
    EXPECT_EQ(list.Add(first), 0);
    EXPECT_EQ(list.Add(new EditObj(u"word", &b)), 1);
    EXPECT_EQ(list.Add(new EditObj(u"else", &a)), 2);
    EXPECT_EQ(list.Add(first), 0);  // already listed
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindOle(nullptr), -1);
    list.RemoveClosed();  // no OLE objects: nothing goes
    EXPECT_EQ(list.Count(), 3);
    list.Remove(u"word", &other);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0), first);
    list.Remove(u"word", nullptr);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0)->word, u"else");
}

}  // namespace
