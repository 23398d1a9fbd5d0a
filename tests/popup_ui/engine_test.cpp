// The pop-up search over a real group: what the longest-word search pops
// up, where a launch starts and places its window, stepping over words and
// hits, link kinds, the not-found paths and the refusal while a search
// waits for its worker.
#include <gtest/gtest.h>

#include <fstream>

#include "dictionary/jlink_file.h"
#include "platform/spawn_recorder.h"
#include "popup/popup_text.h"
#include "popup/popup_worker.h"
#include "popup_fixture.h"
#include "platform/event_wait.h"

namespace {

// The text handed to the launcher and the headword its first window has to show.
struct PopCase {
    std::u16string text;
    std::u16string headword;
};

class PopsUp : public PopupTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(PopsUp, TheHeadwordOfTheLongestWord) {
    std::u16string shown;
    // The step runs while the pop-up is open, and false ends the launch, so the headword has to be
    // read inside it.
    Launch([&] { return LaunchPopupSearch(nullptr, GetParam().text, 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               shown = Shown(s);
               return false;
           });
    EXPECT_EQ(shown, GetParam().headword);
}

// The cases cover regular endings (cities to city), an irregular form (went to go), a headword of
// two words that wins over its first word, and Japanese, where no blank marks the end of the word.
INSTANTIATE_TEST_SUITE_P(Words, PopsUp,
                         ::testing::Values(PopCase{u"stopped the car", u"stop"}, PopCase{u"carried it", u"carry"},
                                           PopCase{u"cities of old", u"city"}, PopCase{u"went home", u"go"},
                                           PopCase{u"colour of it", u"colour"},
                                           PopCase{u"New York is big", u"New York"},
                                           PopCase{u"辞書を引く", u"辞書"}));

TEST_F(PopupTest, NewYorkIsOneHitOverBothWordsAndItsEntryIsLoaded) {
    std::u16string matched;
    std::u16string translation;
    Launch([&] { return LaunchPopupSearch(nullptr, u"New York is big", 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               // This is the stretch of the text that the hit covers, which may differ from the
               // headword shown.
               matched = s->MatchedWord();
               const Japa* e = s->ActiveAdapter()->GetEntry();
               translation = e ? e->translation.ToWideString() : u"";
               // The window's own entry is asked when the adapter has none or its translation is
               // empty.
               auto* w = dynamic_cast<TPopupWindow*>(s->ActiveAdapter()->Form());
               if (w && !translation.size()) translation = w->Entry() ? w->Entry()->translation.ToWideString() : u"";
               return false;
           });
    EXPECT_EQ(matched, u"New York");
    EXPECT_EQ(translation, u"a city of the United States");
}

TEST(LaunchText, WordLauncherStartsBehindTheLeadingWord) {
    EXPECT_EQ(LaunchWordStart(u"cat"), -1);        // one word: the whole text alone
    // The result is an index into the text: two blanks put "cat" at 2, and in "the cat" the second
    // word starts at 4.
    EXPECT_EQ(LaunchWordStart(u"  cat dog"), 2);   // leading blanks: the first word
    EXPECT_EQ(LaunchWordStart(u"the cat"), 4);     // two words: the second
    // Blanks at the end do not begin a second word, so this counts as one word.
    EXPECT_EQ(LaunchWordStart(u"cat   "), -1);
}

TEST(LaunchText, PointIsClampedOnlyAtTheRightAndBottom) {
    const PopupRect window{100, 100, 300, 200};
    struct Case {
        int cx, cy, x, y;
    };
    // The point is moved by 8 on both axes and then held to the rectangle's right and bottom: 500
    // + 8 = 508 becomes 300 across, and 150 + 8 stays 158. A point left of or above the rectangle
    // is not pulled in, so 10 gives 18 and not 100.
    for (const Case& c : {Case{10, 10, 18, 18}, Case{500, 150, 300, 158}, Case{150, 500, 158, 200},
                          Case{500, 500, 300, 200}, Case{150, 150, 158, 158}}) {
        int x = 0, y = 0;
        PlaceLaunchPoint(c.cx, c.cy, &window, &x, &y);
        EXPECT_EQ(x, c.x) << c.cx;
        EXPECT_EQ(y, c.y) << c.cy;
    }
    int x = 0, y = 0;
    // Without a rectangle there is no limit, so 500 + 8 stays 508.
    PlaceLaunchPoint(500, 500, nullptr, &x, &y);
    EXPECT_EQ(x, 508);
}

TEST_F(PopupTest, WordLauncherSearchesTheSecondWordWithTheWholeTextAsContext) {
    std::vector<std::u16string> shown;
    Launch([&] { return LaunchPopupSearchWord(nullptr, u"the cat", 0, kPoint, nullptr, nullptr, 0); },
           [&](TPopupSearch* s) {
               shown.push_back(Shown(s));
               // The search keeps the whole text and just starts at offset 4, so the words before
               // it remain as context.
               EXPECT_EQ(s->Position().Whole(), u"the cat");
               EXPECT_EQ(s->Position().Start(), 4);
               return false;
           });
    EXPECT_EQ(shown, std::vector<std::u16string>{u"cat"});
    shown.clear();
    // With leading blanks the first word is the one searched, so "fox" is found although no second
    // word follows.
    Launch([&] { return LaunchPopupSearchWord(nullptr, u"  fox", 0, kPoint, nullptr, nullptr, 0); },
           [&](TPopupSearch* s) {
               shown.push_back(Shown(s));
               return false;
           });
    EXPECT_EQ(shown, std::vector<std::u16string>{u"fox"});
}

TEST_F(PopupTest, SentenceLauncherTakesTheWordAtThePositionAndItsSentence) {
    struct Case {
        std::u16string text;
        int position;
        std::u16string shown;
    };
    // Offset 13 is the "i" of "quick", so a position inside a word finds the whole word. With -1
    // the position comes from the number in front of the comma and counts from behind it: 17 is
    // the "f" of "fox" in "Go on. The brown fox."
    for (const Case& c : {Case{u"Go on. The quick fox ran.", 13, u"quick"}, Case{u"17,Go on. The brown fox.", -1, u"fox"}}) {
        std::u16string shown, sentence;
        Launch([&] { return LaunchPopupSearchSentence(nullptr, c.text, 0, c.position, kPoint, nullptr, nullptr, 0, u""); },
               [&](TPopupSearch* s) {
                   shown = Shown(s);
                   sentence = s->GetSentence();
                   return false;
               });
        EXPECT_EQ(shown, c.shown);
        EXPECT_NE(sentence.find(u"fox"), std::u16string::npos);
        // The sentence must hold the words around the hit but not the sentence before it.
        EXPECT_EQ(sentence.find(u"Go on"), std::u16string::npos);
    }
    // Starts at -1 so that the 0 expected below has to come from the launcher.
    int answer = -1;
    // Offset 3 lies one past the last letter of "fox", so there is no word to search.
    Launch([&] { return LaunchPopupSearchSentence(nullptr, u"fox", 0, 3, kPoint, nullptr, nullptr, 0, u""); },
           [](TPopupSearch*) { return false; }, &answer);
    EXPECT_EQ(answer, 0);  // at the end of the text
}

TEST_F(PopupTest, NextWordStepsOnAndStopsAtTheEnds) {
    // quick brown fox: next, next, next (ignored at the last), previous x3
    // (the last ignored at the first).
    std::vector<std::u16string> shown;
    int step = 0;
    // 1 asks for the next word and 2 for the previous one.
    const int requests[] = {1, 1, 1, 2, 2, 2};
    Launch([&] { return LaunchPopupSearch(nullptr, u"quick brown fox", 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               shown.push_back(Shown(s));
               // The first window comes up before any request, so six requests give seven calls.
               // An ignored request still leads to another call, which is why "fox" and the last
               // "quick" appear twice.
               if (step == 6) return false;
               s->ActiveAdapter()->SetNavigationRequest(requests[step++]);
               return true;
           });
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"quick", u"brown", u"fox", u"fox", u"brown", u"quick", u"quick"}));
}

TEST_F(PopupTest, ALinkPopupIgnoresWordStepsAndSearchesItsTitle) {
    // A link pop-up has no text position of its own: next word leaves it
    // as it is; "search the title" looks its word up.
    int step = 0;
    bool stayed = false;
    std::u16string searched;
    Launch([&] { return LaunchPopupSearch(nullptr, u"kitten", 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               // The form is fetched anew on every call, because the search may have put another
               // one in place since the last.
               auto* w = dynamic_cast<TPopupWindow*>(s->ResultAdapter() ? s->ResultAdapter()->Form() : nullptr);
               if (step == 0) {
                   ++step;
                   w->FollowFirstLink();
                   // The step goes on only when the link's own search is open, as the request
                   // below is meant for that child and not for s.
                   EXPECT_TRUE(QTest::qWaitFor([&] { return s->GetChild() && s->GetChild()->IsOpen(); }, kEventWaitMs));
                   auto* link = dynamic_cast<TPopupSearch*>(s->GetChild());
                   link->ActiveAdapter()->SetNavigationRequest(1);
                   return true;
               }
               if (step == 1) {
                   ++step;
                   // The child is looked up again and checked for null, since it may have closed
                   // between two calls.
                   auto* link = dynamic_cast<TPopupSearch*>(s->GetChild());
                   stayed = link && link->IsOpen() && Shown(link) == u"cat";
                   // Request 4 searches the title of the link window.
                   if (link) link->ActiveAdapter()->SetNavigationRequest(4);
                   return true;
               }
               // The title's search shows its result in the outer search, so the word is read from
               // s and not from the child.
               searched = Shown(s);
               return false;
           });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(searched, u"cat");
}

TEST_F(PopupTest, NextHitWrapsAndOneHitReloads) {
    std::vector<std::u16string> words;
    Launch([&] { return LaunchPopupSearch(nullptr, u"cats sleep", 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               const int n = s->Hits().Count();
               words.push_back(Shown(s));
               // n steps through n hits lead back to the first, so words holds n + 1 entries and
               // its front equals its back. Two hits give three entries, the least the check below
               // accepts.
               for (int i = 0; i < n; ++i) {
                   s->NextHit(false);
                   words.push_back(Shown(s));
               }
               return false;
           });
    ASSERT_GE(words.size(), 3u);  // "cats" and "cat"
    EXPECT_EQ(words.front(), words.back());
    EXPECT_NE(words[0], words[1]);

    words.clear();
    Launch([&] { return LaunchPopupSearch(nullptr, u"fox", 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               EXPECT_EQ(s->Hits().Count(), 1);
               words.push_back(Shown(s));
               // With a single hit the next hit is the same one, so it is shown again and the
               // window does not close.
               s->NextHit(false);
               words.push_back(Shown(s));
               return false;
           });
    EXPECT_EQ(words, (std::vector<std::u16string>{u"fox", u"fox"}));
}

TEST_F(PopupTest, MailLinkOpensWithoutAWindow) {
    // Collects the requests to start a program, so the test can read the command line that the
    // link produced.
    RecordingSpawner spawner;
    TPopupSearch search;
    // The kind has to be set before ShowLinkTarget(), which takes its way of opening the target
    // from it.
    search.linkKind = kPsLinkMail;
    search.ShowLinkTarget(nullptr, u"someone@example.org", false);
    EXPECT_FALSE(search.IsOpen());
    ASSERT_EQ(spawner.Count(), 1u);
    const auto argv = spawner.Requests()[0].argv;
    EXPECT_EQ(argv.back(), "mailto:someone@example.org");
}

TEST(TextFileLink, ReadsAtMostTwentyBoundedLines) {
    const std::string path = FreshFolder("popup_textlink") + "/notes.txt";
    {
        std::ofstream out(path);
        for (int i = 0; i < 30; ++i) out << "line " << i << "\n";
        out << std::string(10000, 'x') << "\n";
    }
    __tnstrW text;
    ASSERT_TRUE(ReadTextFileLines(Utf8ToU16(path).c_str(), 25, text));
    // Five lines and the long one cut to 4,096; the file ended early, so
    // every line ends with CR LF.
    const std::u16string t = text.ToWideString();
    EXPECT_EQ(t.substr(0, 9), u"line 25\r\n");
    EXPECT_EQ(t.size(), 5 * 9 + 4096 + 2u);
    ASSERT_TRUE(ReadTextFileLines(Utf8ToU16(path).c_str(), 0, text));
    int breaks = 0;
    // Moving on by 2 steps over the break just found; without it the loop would find the same one
    // for ever.
    for (size_t p = 0; (p = text.ToWideString().find(u"\r\n", p)) != std::u16string::npos; p += 2) ++breaks;
    EXPECT_EQ(breaks, 19);  // twenty lines, the twentieth without CR LF
    // The file has 31 lines, so a start at 40 is past its end and the call fails instead of
    // returning an empty text. A huge start number ends the same way.
    EXPECT_FALSE(ReadTextFileLines(Utf8ToU16(path).c_str(), 40, text));
    EXPECT_FALSE(ReadTextFileLines(Utf8ToU16(path).c_str(), 2000000000, text));
    EXPECT_FALSE(ReadTextFileLines(u"/no/such/file", 0, text));
}

TEST_F(PopupTest, TextFileLinkShowsItsLines) {
    const std::string path = folder_ + "/short.txt";
    std::ofstream(path) << "one\ntwo\nthree\n";
    TPopupSearch search;
    search.linkKind = kPsLinkTextFile;
    // The number behind the bar counts from 1, unlike the index of ReadTextFileLines(): "|2"
    // begins at "two".
    search.ShowLinkTarget(nullptr, Utf8ToU16(path + "|2"), false);
    ASSERT_TRUE(search.IsOpen());
    auto* w = dynamic_cast<TPopupWindow*>(search.ResultAdapter()->Form());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Entry()->translation.ToWideString(), u"two\r\nthree\r\n");
}

// A file link shows the file as an object of the dictionary whose folders
// hold it; a file no dictionary holds is still shown, under its own name.
TEST_F(PopupTest, FileLinkShowsTheFileOfTheDictionaryThatHoldsIt) {
    // The file is put into the folder of the group's dictionaries, which is how the first two
    // targets come to have an owner.
    std::ofstream(folder_ + "/note.wav") << "RIFF";
    const struct {
        std::u16string target;
        int owner;  // index in the group, -1: none
        std::u16string name;
    } cases[] = {
        {u"note.wav", 0, u"note.wav"},
        {Utf8ToU16(folder_ + "/note.wav"), 0, u"note.wav"},
        {u"/no/such/file.wav", -1, u"/no/such/file.wav"},
    };
    for (const auto& c : cases) {
        TPopupSearch search;
        search.linkKind = kPsLinkFile;
        search.ShowLinkTarget(nullptr, c.target, false);
        ASSERT_TRUE(search.IsOpen());
        auto* w = dynamic_cast<TPopupWindow*>(search.ResultAdapter()->Form());
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Entry()->objects.Count(), 1);
        auto* file = dynamic_cast<JLFile*>(w->Entry()->objects.Get(0));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->file_name().ToWideString(), c.name);
        __tnstrW full;
        // A full path can be had just for a file that a dictionary holds.
        EXPECT_EQ(file->GetFullPath(full), c.owner >= 0);
        if (c.owner >= 0) {
            EXPECT_EQ(full.ToWideString(), Utf8ToU16(folder_ + "/note.wav"));
        }
    }
}

TEST_F(PopupTest, NotFoundWithNoMenuShowsNothingAndRegisterHandsTheTextOn) {
    // The step is called when something is shown, so a count that stays 0 means that neither a
    // window nor a menu came up.
    int steps = 0;
    Launch([&] { return LaunchPopupSearch(nullptr, u"zzzz qqqq", 0, 0, nullptr, kPoint, nullptr, nullptr, kLaunchNoMenu, u"", u"", 0); },
           [&](TPopupSearch*) {
               ++steps;
               return false;
           });
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(TPopupBaseWindow::ShownCount(), 0);

    std::vector<std::u16string> registered;
    // Takes the place of the program's word registration and keeps the texts it is given.
    PopupServices().registerWord = [&](const std::u16string& t) { registered.push_back(t); };
    Launch([&] { return LaunchPopupSearch(nullptr, u"zzzz qqqq", 0, 0, nullptr, kPoint, nullptr, nullptr, kLaunchRegister, u"", u"", 0); },
           [&](TPopupSearch*) {
               ++steps;
               return false;
           });
    EXPECT_EQ(steps, 0);
    // The whole text is handed on, not just its first word.
    EXPECT_EQ(registered, std::vector<std::u16string>{u"zzzz qqqq"});
}

TEST_F(PopupTest, NotFoundShowsTheMenu) {
    int items = 0;
    Launch([&] { return LaunchPopupSearch(nullptr, u"zzzz", 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               // Without a menu the count stays 0, so the comparison below fails and no null
               // pointer is used.
               if (s->MenuAdapter()) items = s->MenuAdapter()->GetItemCount();
               return false;
           });
    EXPECT_EQ(items, 6);  // the word, to the main window, copy, edit, speech, settings
}

// Matches the signature of the worker's search function and finds nothing. Its 150 ms leave the
// first search waiting when the timer of the next test fires at 30 ms.
int SlowSearch(MultiQarn*, const char16_t*, const char16_t*, int, uint32_t, uint32_t, MatchArray*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return 0;
}

TEST_F(PopupTest, ASecondRequestWhileOneWaitsIsRefused) {
    // The function is shared by the whole program, so the previous one is kept and put back once
    // the search is over.
    auto previous = PrePopupSearchThread::SetSearchFunction(&SlowSearch);
    int second = -1;
    // The timer can fire while DoSearch() below has not returned, because that call handles events
    // as it waits for the worker. The second request is turned away with 0 and is not queued.
    QTimer::singleShot(30, [&] {
        EXPECT_TRUE(TPopupSearch::Busy());
        TPopupSearch other;
        PopupSearchRequest r;
        r.text = u"fox";
        second = other.DoSearch(nullptr, nullptr, r, 0, 0, u"");
    });
    TPopupSearch search;
    PopupSearchRequest r;
    r.text = u"zzzz";
    // The slow search finds nothing, so without this flag the candidate menu could come up.
    search.flags = kPsNoMenu;
    search.DoSearch(nullptr, nullptr, r, 0, 0, u"");
    PrePopupSearchThread::SetSearchFunction(previous);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(TPopupSearch::Busy());
}

TEST(PopupFlags, DefaultsOfANewProgram) {
    TPopupOptions options;
    EXPECT_EQ(GetPopupSearchFlags(options), 0x0804F5F0u);
    EXPECT_EQ(GetPopupDisplayFlags(options), 0x0080040Du);
    options.Deutch = true;
    // The option adds its bits with OR and clears none. The 0x9000 part is set by default already,
    // so the result is 0x0FC4F5F0.
    EXPECT_EQ(GetPopupSearchFlags(options), 0x0804F5F0u | 0x07C09000u);
}

TEST_F(PopupTest, WorkerPutsTheOptionBitsBackAndUnregistersOnEveryWay) {
    MatchArray hits;
    // SetLoadFilter() returns the state from before the call. This loop switches the bits off, and
    // the loop after the search reads through the same return value whether they are off again.
    for (int i = 0; i < group_->Count(); ++i) group_->Dic(i)->SetLoadFilter(0x3E, false);
    EXPECT_GT(LongestWordSearch(group_.get(), u"stopped", nullptr, 0, GetPopupSearchFlags() | 0x20F, 0, &hits), 0);
    for (int i = 0; i < group_->Count(); ++i) EXPECT_FALSE(group_->Dic(i)->SetLoadFilter(0x3E, false));
    // A second search must be able to register again (each ThreadUp was
    // given back).
    EXPECT_GT(LongestWordSearch(group_.get(), u"carried", nullptr, 0, GetPopupSearchFlags() | 0x20F, 0, &hits), 0);
    // Without a group there is nothing to search, and the answer is 0 hits.
    EXPECT_EQ(LongestWordSearch(nullptr, u"carried", nullptr, 0, 0, 0, &hits), 0);
}

TEST_F(PopupTest, WorkerWaitsForTheSemaphoreAndRunsWithoutItAfterTheTimeOut) {
    // The test takes the semaphore itself, so the worker below cannot get it and has to run into
    // its time-out of 20.
    ASSERT_TRUE(PrePopupSearchThread::AcquireSemaphore(0));
    MatchArray hits;
    PrePopupSearchThread thread;
    PrePopupSearchThread::Request r;
    r.group = group_.get();
    r.text = u"fox";
    r.search_flags = GetPopupSearchFlags() | 0x20F;
    r.hits = &hits;
    thread.Start(r, nullptr, 20);
    // The worker must know that it does not hold the semaphore, or it would give back one that
    // belongs to the test. The hits below show that it searched all the same.
    EXPECT_FALSE(thread.HeldSemaphore());
    EXPECT_GT(thread.Result(), 0);
    // Pairs with the acquire at the top; otherwise later searches in this program would have to
    // wait for their time-out too.
    PrePopupSearchThread::ReleaseSemaphore();
}

}  // namespace
