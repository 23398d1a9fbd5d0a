// The search driver of a shown page over a real group: hits taken one per
// step and drawn first with the sixteenth, a short list drawn at the end
// of its fill, a second condition, output searches and their limit and
// nested loop, the group's errors while stepping, expression errors, and
// the search over history words.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/file_io.h"
#include "foundation/message_texts.h"
#include "foundation/regexp_binding.h"
#include "render/enph_text.h"
#include "wordlist/search_common.h"
#include "wordlist/squ_search_ids.h"
#include "wordlist/wordlist_test_env.h"
#include "wordlist_ui/search_fixture.h"

namespace {

constexpr uint32_t kTranslation = 2;
constexpr uint32_t kMsgRegExpCaption = 0x100002E8;

class SearchDriver : public SearchPageTest {
protected:
    int Search(const char16_t* text, SrchOutBase* sink = nullptr, std::unique_ptr<QarnRegExp> regExp = nullptr,
               uint32_t mode = kTranslation) {
        return page_->search(text, mode, DicSet::All(), std::move(regExp), sink, 0, 15, 0);
    }
    // Steps until `hits` hits were taken (steps that read blocks without a
    // hit answer 0 too).
    void TakeHits(int hits) {
        for (int guard = 0; page_->srch.count < hits && guard < 100000 && Running(); ++guard) page_->SearchStep(false);
        ASSERT_EQ(page_->srch.count, hits);
    }
};

TEST_F(SearchDriver, DrawsNothingUntilTheSixteenthHitThenPutsTheCursorOnTheBestMatch) {
    page_->incText = u"w013";
    ASSERT_EQ(Search(u"tw0"), 0);
    Flush();
    const int drawnBefore = page_->linesDrawn;
    TakeHits(15);
    Flush();
    EXPECT_FALSE(page_->shown);
    EXPECT_EQ(page_->pool.Count(), 15);
    EXPECT_EQ(page_->linesDrawn, drawnBefore) << "nothing is drawn before the first screen is full";
    TakeHits(16);
    EXPECT_TRUE(page_->shown);
    EXPECT_EQ(page_->top, 0);
    ASSERT_EQ(page_->cursor, 13);
    EXPECT_EQ(PoolWord(page_->top + page_->cursor), u"w013");
    Flush();
    EXPECT_GT(page_->linesDrawn, drawnBefore);
    const QImage first = Picture();
    first.save(QString::fromStdString(ScreenshotPath("wordlist_first_screen.png")));
    // The cursor bar stands on line 13: its band differs from the background.
    const int y = page_->LineTop(13) + 2;
    int marked = 0;
    for (int x = 0; x < first.width(); ++x) marked += first.pixel(x, y) != Background();
    EXPECT_GT(marked, 0);
    // The fill goes on in idle time, two hits per round.
    const int count = page_->srch.count;
    page_->Idle();
    EXPECT_LE(page_->srch.count, count + 2);
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(page_->pool.Count(), 100);
    EXPECT_EQ(ui_.LastStatusId(), 0) << "the end of a search with hits shows its count, no text";
}

TEST_F(SearchDriver, ListFillShorterThanAScreenIsDrawnAtItsEndWithTheCursorOnTheFirstLine) {
    page_->ResetList();
    ASSERT_EQ(page_->IncSearch(u"w01", DicSet::All()), 1);
    EXPECT_FALSE(page_->shown);
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_EQ(page_->pool.Count(), 10);
    EXPECT_EQ(PoolWord(0), u"w010");
    EXPECT_EQ(PoolWord(9), u"w019");
    EXPECT_TRUE(page_->shown);
    EXPECT_EQ(page_->cursor, 0);
    const int drawn = page_->linesDrawn;
    Flush();
    EXPECT_GT(page_->linesDrawn, drawn);
}

TEST_F(SearchDriver, ASearchWithFewerHitsThanTheFirstScreenIsDrawnAtItsEnd) {
    ASSERT_EQ(Search(u"tw00"), 0);
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_EQ(page_->pool.Count(), 10);
    EXPECT_TRUE(page_->shown);
    const int drawn = page_->linesDrawn;
    Flush();
    EXPECT_GT(page_->linesDrawn, drawn);
}

TEST_F(SearchDriver, AHitFailingTheSecondConditionIsDroppedAndTheNextStepGoesOn) {
    ASSERT_EQ(Search(u"tw0"), 0);
    // Odd words live in the dictionary whose translations end in "d1".
    page_->srch.SetSecond(u"d1", kTranslation, nullptr);
    // The first hit, w000, fails: the step that read it takes nothing.
    int answer = 1;
    for (int guard = 0; guard < 1000 && page_->pool.Count() == 0 && Running(); ++guard) {
        answer = page_->SearchStep(false);
        if (answer == 0 && page_->hitWord && page_->hitWord->view() == std::u16string_view(u"w000")) break;
    }
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(page_->pool.Count(), 0);
    EXPECT_EQ(page_->srch.count, 0);
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_EQ(page_->pool.Count(), 50);
    for (int i = 0; i < page_->pool.Count(); ++i) EXPECT_EQ(PoolWord(i), Word3(2 * i + 1)) << i;
}

struct LimitCase {
    const char* name;
    int maxHits;
    size_t written;
};

class OutputLimit : public SearchDriver, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(OutputLimit, WritesAtMostTheLimitAndEndsCleanly) {
    RecordingSink sink;
    sink.MaxHits = GetParam().maxHits;
    ASSERT_EQ(Search(u"tw0", &sink), 0);
    ASSERT_EQ(sink.words.size(), GetParam().written);
    for (size_t i = 0; i < sink.words.size(); ++i) EXPECT_EQ(sink.words[i], Word3(static_cast<int>(i)));
    EXPECT_EQ(sink.opens, 1);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_FALSE(Running());
    EXPECT_EQ(page_->outSink, nullptr);
    EXPECT_FALSE(page_->OutputSearchRunning());
    // The main window was disabled for the loop and enabled after it.
    const auto enables = ui_.Calls("EnableMain");
    ASSERT_GE(enables.size(), 2u);
    EXPECT_EQ(enables.front().value, 0);
    EXPECT_EQ(enables.back().value, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputLimit,
                         ::testing::Values(LimitCase{"limit_10", 10, 10}, LimitCase{"no_limit", -1, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchDriver, OutputSearchRefusesCommandsWhileItsLoopRunsAndEndsWhenItsDialogGoes) {
    RecordingSink sink;
    int refusedSearch = 0, refusedType = 0, refusedHistory = 0;
    bool couldClose = true;
    ui_.onProcess = [&](int n, ScriptedDialog& dialog) {
        if (n == 3) {
            refusedSearch = page_->search(u"tw1", kTranslation, DicSet::All(), nullptr, nullptr, 0, 15, 0);
            refusedType = page_->IncSearch(u"w2", DicSet::All());
            TSquHistoryRequest request;
            request.output = &sink;
            refusedHistory = page_->SearchHistoryWords(request);
            page_->StartSpecialSearch(u"w1");
            couldClose = page_->CanClose();
        }
        if (n == 5) dialog.stopped = true;  // the dialog goes
    };
    ASSERT_EQ(Search(u"tw0", &sink), 0);
    EXPECT_EQ(refusedSearch, -1);
    EXPECT_EQ(refusedType, -1);
    EXPECT_EQ(refusedHistory, -1);
    EXPECT_FALSE(couldClose);
    EXPECT_TRUE(page_->CanClose());
    // One hit a round; the round after the fifth finds the dialog gone.
    // The refused commands changed nothing in between.
    EXPECT_EQ(sink.words.size(), 6u);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_EQ(ui_.Calls("EnableMain").back().value, 1);
    EXPECT_EQ(page_->outSink, nullptr);
    EXPECT_FALSE(Running());
}

TEST_F(SearchDriver, AnOutputThatCannotOpenRefusesTheSearch) {
    RecordingSink sink;
    sink.failOpen = true;
    EXPECT_EQ(Search(u"tw0", &sink), -1);
    EXPECT_TRUE(sink.words.empty());
    EXPECT_EQ(page_->outSink, nullptr);
}

TEST_F(SearchDriver, AChangedDictionaryRepositionsAtTheEdgeWordAndTheSearchGoesOn) {
    ASSERT_EQ(Search(u"tw0"), 0);
    TakeHits(20);
    // A record written under the walk: the next step answers error 44.
    Japa added;
    added.translation = u"tw0 new";
    ASSERT_EQ(page_->group->Record(u"w0005", &added, 0), 0);
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(page_->pool.Count(), 100);
    for (int i = 0; i < page_->pool.Count(); ++i) EXPECT_EQ(PoolWord(i), Word3(i)) << i;
}

TEST_F(SearchDriver, AReadErrorStopsTheSearchAndClearsTheStatus) {
    // A dictionary larger than the walk's read window, so that the walk
    // reads the file again as it goes. The walk runs a batch of hits ahead
    // of the list and takes a view of the file once it reads on: a change
    // to the file after the first hits makes it read the file anew.
    const std::u16string path = Utf8ToU16(folder_ + "/big.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.Close();
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
        for (int i = 0; i < 1500; ++i) {
            Japa e;
            e.translation = (u"big " + std::u16string(800, static_cast<char16_t>(u'a' + i % 26))).c_str();
            ASSERT_EQ(q.Record((u"b" + Word3(i)).c_str(), &e, true), 0) << q.error();
        }
        q.Close();
    }
    ASSERT_EQ(page_->group->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    DicSet only{};
    only.Set(3, true);
    ASSERT_EQ(page_->search(u"big", kTranslation, only, nullptr, nullptr, 0, 15, 0), 0);
    TakeHits(3);
    Japa added;
    added.translation = u"added";
    ASSERT_EQ(page_->group->Record(u"a0000", &added, 3), 0);
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    faults.ArmMask((1u << static_cast<int>(FileOp::Read)) | (1u << static_cast<int>(FileOp::Map)), 1, EIO, true);
    for (int guard = 0; guard < 10000 && Running(); ++guard) page_->SearchStep(false);
    ASSERT_TRUE(faults.Fired());
    EXPECT_FALSE(Running());
    EXPECT_LT(page_->pool.Count(), 1500);
    // The status is cleared; what the end of the fill shows then carries
    // no text of a running search.
    const auto cleared = ui_.Calls("SetStatus");
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.back().text, u"");
    EXPECT_EQ(ui_.LastStatusId(), 0);
}

TEST_F(SearchDriver, AnEmptyResultShowsNotFoundWithTheElapsedTime) {
    ASSERT_EQ(Search(u"no such text"), 0);
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(page_->pool.Count(), 0);
    EXPECT_EQ(ui_.LastStatusId(), static_cast<int>(kMsgNotFound));
}

// An expression that fails to compile with error 15 (nothing to match).
class NothingToMatch : public TBregonig {
public:
    bool Compile(const char16_t*) override { return false; }
    int GetError() const override { return 15; }
};

struct ExpressionCase {
    const char* name;
    int kind;          // 0 not loaded, 1 bad pattern, 2 error 15
    int answer;
    int64_t boxText;   // -1: no box
};

class ExpressionErrors : public SearchDriver, public ::testing::WithParamInterface<ExpressionCase> {};

TEST_P(ExpressionErrors, ShowTheirBoxOrSearchWithoutTheExpression) {
    const ExpressionCase& c = GetParam();
    std::unique_ptr<QarnRegExp> expression;
    if (c.kind == 2) {
        expression = std::make_unique<NothingToMatch>();
        ASSERT_TRUE(expression->Load());
    } else {
        auto link = std::make_unique<TBregonig>();
        if (c.kind == 1) {
            ASSERT_TRUE(link->Load());
        }
        expression = std::move(link);
    }
    expression->SetPattern(c.kind == 1 ? u"tw0(" : u"tw0");
    BoxRecorder boxes;
    EXPECT_EQ(Search(u"tw0", nullptr, std::move(expression), kTranslation | 0x2000), c.answer);
    if (c.boxText < 0) {
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_TRUE(IdleUntilDone());
        EXPECT_EQ(page_->pool.Count(), 100) << "the text alone searched";
    } else {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, GetResText(static_cast<uint32_t>(c.boxText)));
        EXPECT_EQ(boxes.boxes[0].caption, GetResText(kMsgRegExpCaption));
        EXPECT_FALSE(Running());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpressionErrors,
                         ::testing::Values(ExpressionCase{"unavailable", 0, -1, 0x100002B6},
                                           // The binding reports every compile error as 9.
                                           ExpressionCase{"compile_error", 1, -1, 0x100002B7 + 9},
                                           ExpressionCase{"error_15", 2, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchDriver, APlainSearchAfterAnExpressionSearchEmphasisesItsOwnTerm) {
    auto expression = std::make_unique<TBregonig>();
    ASSERT_TRUE(expression->Load());
    expression->SetPattern(u"tw01");
    ASSERT_EQ(Search(u"tw01", nullptr, std::move(expression), kTranslation | kSearchRegExp), 0);
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_EQ(Search(u"tw02"), 0);
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(page_->pool.Count(), 10);
    // A translation holding both terms: only the one searched now is
    // emphasised, not the earlier search's.
    const char16_t text[] = u"tw012 tw025";
    EnphTextVec spans;
    page_->EmphasizeHits(&spans, text, 11, kTranslation, false);
    ASSERT_EQ(spans.Count(), 1);
    EXPECT_EQ(spans.Item(0).start, 6);
    EXPECT_EQ(spans.Item(0).end, 10);
}

// History words from a list the test gives (or none: unreadable).
class ListedHistory : public TWordHistorySource {
public:
    bool ReadWords(bool, int, std::vector<TWordFreq>* out) override {
        if (!readable) return false;
        *out = words;
        return true;
    }
    bool readable = true;
    std::vector<TWordFreq> words;
};

TEST_F(SearchDriver, HistoryWordsGoToTheOutputByFrequencyAndItsErrorsAreReported) {
    ListedHistory history;
    TWordHistorySource* old = SetWordHistorySource(&history);
    history.words = {{__tnstrW(u"w010"), 2}, {__tnstrW(u"nowhere"), 9}, {__tnstrW(u"w020"), 5}, {__tnstrW(u"w015"), 5}};
    RecordingSink sink;
    TSquHistoryRequest request;
    request.output = &sink;
    request.order = 1;
    EXPECT_EQ(page_->SearchHistoryWords(request), 3);
    EXPECT_EQ(sink.words, (std::vector<std::u16string>{u"w015", u"w020", u"w010"}));
    EXPECT_EQ(sink.values, (std::vector<int>{5, 5, 2}));
    EXPECT_EQ(sink.closes, 1);

    // An output that cannot open: -1 before anything is read.
    RecordingSink closed;
    closed.failOpen = true;
    request.output = &closed;
    EXPECT_EQ(page_->SearchHistoryWords(request), -1);

    // An unreadable history: its box, and nothing written.
    history.readable = false;
    RecordingSink third;
    request.output = &third;
    BoxRecorder boxes;
    EXPECT_EQ(page_->SearchHistoryWords(request), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetResText(kMsgHistoryUnreadable));
    EXPECT_EQ(boxes.boxes[0].caption, GetResText(kMsgHistoryCaption));
    EXPECT_TRUE(third.words.empty());
    SetWordHistorySource(old);
}

TEST_F(SearchDriver, SearchStateKeepsItsEndWordAndMovesItsExpressionsOnAssign) {
    SrchStat a;
    a.Set(SrchStat::kKindSearch, u"x", kTranslation, DicSet::All(), 2, 9, 1);
    a.SetEndWord(u"ignored");
    EXPECT_EQ(a.state, SrchStat::kJumpPending) << "no word is kept while not running";
    EXPECT_TRUE(a.endWord.IsEmpty());
    a.Start(false);
    a.SetEndWord(u"edge");
    a.SetStatus(nullptr);
    EXPECT_EQ(a.endWord.view(), u"edge");
    EXPECT_TRUE(a.state & SrchStat::kPaused);
    g_searchNow += 250;
    EXPECT_EQ(a.Elapsed(), 250);
    a.SetRegExp(std::make_unique<TBregonig>());
    QarnRegExp* expression = a.regExp.get();
    SrchStat b;
    b.Assign(a);
    EXPECT_EQ(b.regExp.get(), expression);
    EXPECT_EQ(a.regExp, nullptr);
    EXPECT_EQ(b.endWord.view(), u"edge");
    b.Reset();
    EXPECT_EQ(b.state, SrchStat::kRunning | SrchStat::kForward);
    EXPECT_EQ(b.kind, SrchStat::kKindList);
    EXPECT_EQ(b.levelMin, 0);
    EXPECT_EQ(b.levelMax, 15);
    EXPECT_EQ(b.markFilter, 0);
    b.SetRunningForward();
    EXPECT_EQ(b.state, SrchStat::kRunning | SrchStat::kForward);
}

}  // namespace

namespace {

TEST_F(SearchDriver, ChangingTheDictionaryNameDisplayReadsTheListAgain) {
    page_->jMerge = false;
    Fill(u"w000", 20);
    const std::u16string before(page_->pool.Item(0)->Entry()->translation.view());
    TViewConfig config;
    page_->GetViewConfig(&config);
    config.dispDicName = !page_->dispDicName;
    page_->SetViewConfig(config);
    ASSERT_EQ(page_->pool.Count(), 20);
    EXPECT_EQ(PoolWord(0), u"w000");
    const std::u16string after(page_->pool.Item(0)->Entry()->translation.view());
    EXPECT_NE(after, before) << "the merged entry names its dictionaries now";
    EXPECT_EQ(page_->lineHeights[0], 0) << "heights are measured again";
}

}  // namespace
