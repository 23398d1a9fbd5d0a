/*
 * Walks through a whole session in the order its calls are needed: start, first idle, idle flush,
 * stop. One item is queued in each of the four histories, and each must reach its own file.
 */
#include <gtest/gtest.h>

#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "history/history_session.h"
#include "history/que_history.h"
#include "history_env.h"

namespace {

class SessionTest : public HistoryTest {};

TEST_F(SessionTest, TheMainWindowsCallsWriteEverythingQueued) {
    StartHistory();
    // The queue is shared by the process, so words left from before would spoil the line counts
    // below.
    QarnHistory().Clear();
    HistoryFirstIdle();
    EXPECT_EQ(BookmarkMan().GetFileName().ToUtf8(), Work("Bookmark.txt"));
    RecordWordHistory(u"queued", nullptr);
    EditHistory().Record(u"edited", TEditHistory::kNew);
    WpmHistory().Add(u"/t/a.txt", 250);
    BookmarkMan().Add(u"marked", true);
    EXPECT_TRUE(HistoryIdleFlush());
    EXPECT_EQ(Lines(Work("History.txt")).size(), 1u);
    EXPECT_EQ(Lines(Work("EditHistory.txt")).size(), 1u);
    EXPECT_EQ(Lines(Work("WpmHistory.txt")).size(), 1u);
    EXPECT_EQ(Lines(Work("Bookmark.txt")).size(), 1u);
    // What is still queued at close reaches the files too.
    RecordWordHistory(u"at close", nullptr);
    EditHistory().Record(u"closing", TEditHistory::kDelete);
    EXPECT_TRUE(StopHistory());
    EXPECT_EQ(Lines(Work("History.txt")).size(), 2u);
    EXPECT_EQ(Lines(Work("EditHistory.txt")).size(), 2u);
    // Both logs outlive this test, so they are switched off again for those that follow.
    EditHistory().Enable(false);
    WpmHistory().Enable(false);
}

}  // namespace
