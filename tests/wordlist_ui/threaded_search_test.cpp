// A multi-threaded search filling a shown page: the dictionaries' workers
// find the hits, the related-word collection takes them, and the page
// inserts them in key order into its window while the view follows the
// search's start; after the user moved, a full window ends the fill; hits
// after a full window wait for the 500 ms throttle. The last test also
// runs under ThreadSanitizer while the GUI thread scrolls and types.
#include <gtest/gtest.h>

#include <string>

#include "dictionary/all_search_thread.h"
#include "dictionary/record_cursor.h"

#include <QScrollBar>

#include "wordlist_ui/scroll_bar_point.h"
#include "wordlist_ui/search_fixture.h"

namespace {

constexpr uint32_t kTranslation = 2;

std::u16string Word(char letter, int i) {
    char w[16];
    std::snprintf(w, sizeof w, "%c%03d", letter, i);
    return Utf8ToU16(w);
}

class ThreadedSearch : public SearchPageTest {
protected:
    // Dictionary 0 holds b000..b299, dictionary 1 a000..a299 (when asked):
    // the workers deliver both at once, and every a-word sorts before
    // every b-word.
    void MakeGroup() override {
        for (int d = 0; d < 2; ++d) {
            if (d == 1 && !twoDictionaries_) break;
            const std::u16string path = Utf8ToU16(folder_ + "/t" + std::to_string(d) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (int i = 0; i < 300; ++i) {
                Japa e;
                e.translation = (u"hit " + Word(d == 0 ? 'b' : 'a', i)).c_str();
                ASSERT_EQ(q.Record(Word(d == 0 ? 'b' : 'a', i).c_str(), &e, true), 0) << q.error();
            }
            q.Close();
            ASSERT_EQ(page_->group->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
    }
    void SetUp() override {
        SearchPageTest::SetUp();
        SetSearchMT(true);
    }
    int Search() { return page_->search(u"hit", kTranslation, DicSet::All(), nullptr, nullptr, 0, 15, 0); }
    bool SubRunning() const { return (page_->subSrch.state & SrchStat::kRunning) != 0; }

    bool twoDictionaries_ = true;
};

TEST_F(ThreadedSearch, HitsBeforeTheLastEntryOfAFullWindowAreInsertedAndDropItsEnd) {
    ASSERT_EQ(Search(), 0);
    ASSERT_TRUE(page_->searchState->threaded);
    ASSERT_TRUE(page_->subSearchState->threaded);
    EXPECT_TRUE(page_->followSearch);
    ASSERT_TRUE(IdleUntil([&] { return !SubRunning(); }));
    IdleUntilDone();
    // Whatever order the workers took, the window holds the first 256 keys.
    ASSERT_EQ(page_->pool.Count(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(PoolWord(i), Word('a', i)) << i;
    EXPECT_TRUE(page_->srch.state & SrchStat::kForward) << "more entries follow the window";
    EXPECT_EQ(page_->top, 0);
    EXPECT_TRUE(page_->shown);
}

TEST_F(ThreadedSearch, AfterTheUserMovedAFullWindowEndsTheFill) {
    ASSERT_EQ(Search(), 0);
    ASSERT_TRUE(IdleUntil([&] { return page_->pool.Count() >= 256; }));
    Flush();
    // The user scrolls down one line with the scroll bar's arrow.
    page_->ShowScrollBar(true);
    QTest::mouseClick(view_->ScrBar(), Qt::LeftButton, {}, ScrollBarPartCentre(view_->ScrBar(), QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(page_->top, 1);
    EXPECT_FALSE(page_->followSearch);
    g_searchNow += 501;  // past a throttle the window may have set
    page_->Idle();
    EXPECT_FALSE(Running());
    EXPECT_TRUE(page_->srch.state & SrchStat::kForward);
    EXPECT_EQ(page_->pool.Count(), 256);
}

class ThreadedOneDictionary : public ThreadedSearch {
protected:
    void SetUp() override {
        twoDictionaries_ = false;
        ThreadedSearch::SetUp();
    }
};

TEST_F(ThreadedOneDictionary, HitsAfterAFullWindowAreRetriedEvery500ms) {
    ASSERT_EQ(Search(), 0);
    // In key order from one worker: b256 is the first hit after the window.
    ASSERT_TRUE(IdleUntil([&] { return page_->throttleTick != 0; }));
    ASSERT_EQ(page_->pool.Count(), 256);
    EXPECT_EQ(PoolWord(255), u"b255");
    const int first = page_->throttleTick;
    EXPECT_EQ(first, static_cast<int>(g_searchNow));
    const int count = page_->srch.count;
    g_searchNow += 400;
    for (int i = 0; i < 20; ++i) page_->Idle();
    EXPECT_EQ(page_->throttleTick, first) << "no step within 500 ms";
    EXPECT_EQ(page_->srch.count, count);
    g_searchNow += 101;
    page_->Idle();
    EXPECT_EQ(page_->throttleTick, static_cast<int>(g_searchNow)) << "tried again, deferred again";
    EXPECT_EQ(page_->pool.Count(), 256);
    EXPECT_EQ(PoolWord(255), u"b255");
}

TEST_F(ThreadedSearch, FillsThePageWhileTheGuiThreadScrollsAndTypes) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(Search(), 0);
        page_->ShowScrollBar(true);
        QScrollBar* bar = view_->ScrBar();
        for (int i = 0; i < 200; ++i) {
            page_->Idle();
            if (i % 7 == 0) page_->CursorDown();
            if (i % 11 == 0) page_->WheelDown();
            if (i % 13 == 0)
                QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollBarPartCentre(bar, QStyle::SC_ScrollBarSubLine));
            if (i % 17 == 0)
                QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollBarPartCentre(bar, QStyle::SC_ScrollBarAddLine));
            if (i % 50 == 0) Flush();
        }
        // Typing stops the threaded search, whose workers end, and lists
        // the headwords.
        TMultiAllSearchParam* workers = page_->subSearchState;
        word_.SetText(u"a1");
        EXPECT_EQ(page_->IncSearch(u"a1", DicSet::All()), 1);
        const auto ended = [&] {
            for (int d = 0; d < workers->Count(); ++d) {
                const AllSearchParam* cursor = workers->Cursor(d);
                if (cursor->worker && !cursor->worker->Finished()) return false;
            }
            return true;
        };
        EXPECT_TRUE(IdleUntil(ended, 10));
        ASSERT_TRUE(IdleUntilDone());
        EXPECT_EQ(PoolWord(0), u"a100");
    }
    ASSERT_EQ(Search(), 0);
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(page_->pool.Count(), 256);
}

}  // namespace
