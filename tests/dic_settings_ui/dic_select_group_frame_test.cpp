// The group list frame: no groups, an initial index out of range, the
// notification on a change only, -1 as the first old index, and ownership
// of the notification object.
#include <QTreeWidget>

#include "dic_settings_ui/settings_fixture.h"
#include "groups/ui/dic_select_group_frame.h"

namespace {

// Checks which group the list frame selects and what it tells its notification object. Notify
// writes its Changed calls and its own destruction into a Calls object owned by the test, so the
// record outlives both the notifier and the frame. RefreshList has to come first, as it fills the
// list and applies the initial index. Choosing a group in the frame leaves the application's own
// selection at 1.
struct Calls {
    std::vector<std::pair<int, int>> changes;
    int deleted = 0;
};

class Notify : public TDicSelectGroupNotify {
public:
    explicit Notify(Calls* c) : c_(c) {}
    ~Notify() override { ++c_->deleted; }
    void Changed(int n, int old) override { c_->changes.emplace_back(n, old); }

private:
    Calls* c_;
};

class DicSelectGroupFrameTest : public SettingsTest {
protected:
    void ThreeGroups() {
        auto dic = MakeDic(folder_, "a.dic", {u"w"});
        // One dictionary serves all three groups, since only names and indexes matter here.
        for (const char16_t* g : {u"One", u"Two", u"Three"}) StoreGroup(g, {dic});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(1);
    }
};

TEST_F(DicSelectGroupFrameTest, WithoutGroupsNothingIsListedOrSelected) {
    AppGroups().ReadGroupDicList();
    TDicSelectGroupFrame frame(nullptr);
    frame.RefreshList();
    EXPECT_EQ(frame.lvGroupList->topLevelItemCount(), 0);
    EXPECT_EQ(frame.GetSelIndex(), -1);
    frame.SelectIndex(0);
    EXPECT_EQ(frame.GetSelIndex(), -1);
}

TEST_F(DicSelectGroupFrameTest, TheInitialIndexSelectsAndOneOutOfRangeSelectsNothing) {
    ThreeGroups();
    TDicSelectGroupFrame frame(nullptr);
    frame.RefreshList();
    EXPECT_EQ(frame.GetSelIndex(), 1);  // the application's selected group
    EXPECT_EQ(frame.lvGroupList->topLevelItem(2)->text(0), QStringLiteral("Three"));
    TDicSelectGroupFrame other(nullptr);
    // Three groups have the indexes 0 to 2, so 3 is the first one out of range.
    other.initialIndex = 3;
    other.RefreshList();
    EXPECT_EQ(other.GetSelIndex(), -1);
    EXPECT_EQ(AppGroups().GetSel(), 1);
}

TEST_F(DicSelectGroupFrameTest, NotificationsCarryTheOldIndexAndComeOnlyOnAChange) {
    ThreeGroups();
    Calls calls;
    {
        TDicSelectGroupFrame frame(nullptr);
        // The frame takes ownership, so the test never deletes a notifier itself.
        frame.SetNotify(new Notify(&calls));
        frame.initialIndex = 0;
        frame.RefreshList();
        frame.SelectIndex(2);
        frame.lvGroupListSelectItem(2, true);  // the current one again
        frame.lvGroupListSelectItem(0, false);  // a deselection
        // RefreshList gives (0, -1) and SelectIndex gives (2, 0); the two direct calls add
        // nothing.
        ASSERT_EQ(calls.changes.size(), 2u);
        EXPECT_EQ(calls.changes[0], std::make_pair(0, -1));
        EXPECT_EQ(calls.changes[1], std::make_pair(2, 0));
        EXPECT_EQ(AppGroups().GetSel(), 1);

        frame.SetNotify(new Notify(&calls));
        // Setting a second notifier deletes the first; the second goes with the frame at the end
        // of the block, which makes two.
        EXPECT_EQ(calls.deleted, 1);
    }
    EXPECT_EQ(calls.deleted, 2);
}

}  // namespace
