/*
 * Runs the word editor's Edit and PasteImageToEntry on real dictionary files in a temporary
 * folder, with the dialog and the host scripted. A test opens its dictionaries and hands Run a
 * list of steps; each showing of the dialog takes the next step, which edits the record and
 * answers a modal result. Host gives the answers the controller asks for and logs what it was
 * told. The tests then compare the result code, the host's logs and the entries read back through
 * the group. Open has to come before Run, because it gives the host its group.
 */
#include "editing/word_editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/dic_header.h"
#include "dictionary/jlink_file.h"
#include "foundation/file_io.h"
#include "groups/multi_qarn.h"

namespace {

std::string Utf8(std::u16string_view s) { return __tnstrW(std::u16string(s)).ToUtf8(); }

// What the controller showed and reported, with scripted answers.
struct Host : TJEditorHost {
    MultiQarn* group = nullptr;
    bool markTexts = true;
    // 0 answers move and 1 answers copy. The read-only case sets -1, which is neither, because no
    // question is expected there.
    int moveOrCopy = 0;
    // Counts ChooseDic and ChoosePasteDic together, so 0 means that neither choice was offered.
    int chooseCalls = 0;
    int chooseIndex = 0;
    std::vector<int> changedTexts;
    std::vector<int> errors;  // 1: the group's error; else a code
    std::vector<std::u16string> notices;
    // The stored headword and the kind of record: the tests see 0 for an added entry and 2 for a
    // picture put into a stored one.
    std::vector<std::pair<std::u16string, int>> history;
    // By default the merge is accepted with the entry left as it was passed. Tests replace this to
    // edit the entry in place, or to write to the dictionary while the merge is under way.
    std::function<int(Japa*)> merge = [](Japa*) { return 1; };
    std::u16string confirmedDelete;
    int pasteChoice = -1;  // -1: cancel the choice
    bool pasteMakes = true;

    MultiQarn* ActiveGroup() override { return group; }
    bool MarkChangedTexts() override { return markTexts; }
    int AskMoveOrCopy(void*) override { return moveOrCopy; }
    void ShowChanged(int text) override { changedTexts.push_back(text); }
    void ShowActiveError(void*) override { errors.push_back(1); }
    void ShowError(void*, int code, const char16_t*) override { errors.push_back(code); }
    // Agrees to each deletion and keeps the headword it was asked about, so a test can tell which
    // entry the question named.
    bool ConfirmDelete(void*, const char16_t* h, int) override {
        confirmedDelete = h;
        return true;
    }
    bool ChooseDic(void*, const char16_t*, int* index, int, bool*) override {
        ++chooseCalls;
        *index = chooseIndex;
        return true;
    }
    int Merge(void*, const char16_t*, int, Japa* entry) override { return merge(entry); }
    // The call is counted before the answer is worked out, so a cancelled choice counts too;
    // *index is then left alone.
    bool ChoosePasteDic(void*, const char16_t*, int* index) override {
        ++chooseCalls;
        if (pasteChoice < 0) return false;
        *index = pasteChoice;
        return true;
    }
    // Null plays a clipboard with nothing to paste. The host keeps no pointer to the object it
    // makes, so it is the caller's from here on.
    JLink* PasteClipboardObject(DicOwner* dic) override {
        return pasteMakes ? new JLFile(dic, u"/tmp/picture.png", 1) : nullptr;
    }
    void Notify(void*, const char16_t* h) override { notices.emplace_back(h); }
    void RecordHistory(const char16_t* h, int kind) override { history.emplace_back(h, kind); }
};

// One showing of the dialog: edits the record and the chosen dictionary and
// answers a modal result.
using Step = std::function<int(TJEditor&, int* chosen)>;

// Replaces the showing of the dialog by the next step in the list. When the steps have run out it
// answers 2, which ends the edit as a cancel. A controller that shows the dialog again after a
// refusal therefore comes to an end, and Edit returns 0.
class ScriptedEditor : public TJEditor {
public:
    ScriptedEditor(void* owner, Host* host, std::vector<Step> steps) : TJEditor(owner, host), steps_(std::move(steps)) {}
    int ShowDialog(MultiQarn*, int* index, bool* modified) override {
        // Taken before the step runs, so seen[n] holds what the controller put into the dialog for
        // that showing. The showing that finds no step left is kept as well: three refused steps
        // leave four items.
        seen.push_back({record().word->ToWideString(), record().keyword->ToWideString(),
                        record().translation->ToWideString(), state()});
        if (shown_ >= steps_.size()) return 2;
        *modified = true;
        // The record is reported as modified whatever the step does, also for Ok() with no text,
        // which touches no field.
        return steps_[shown_++](*this, index);
    }
    struct Seen {
        std::u16string word, keyword, translation;
        int state;
    };
    std::vector<Seen> seen;

private:
    std::vector<Step> steps_;
    size_t shown_ = 0;
};

// An empty translation leaves the field as the controller filled it, so this step cannot blank a
// text. A target of -1 leaves the chosen dictionary alone. The arguments are captured by copy
// because the step runs long after this call has returned.
Step Ok(std::u16string translation = u"", int target = -1) {
    return [=](TJEditor& e, int* chosen) {
        if (!translation.empty()) *e.record().translation = translation.c_str();
        if (target >= 0) *chosen = target;
        return kEditResultOk;
    };
}
// The keyword is emptied together with the change of word, and the headword then gets the word on
// both sides: shore is stored as "shore\tshore". A keyword left in the record would stay in front
// of the tab, as k does in "k\tPlum".
Step Rename(std::u16string word, std::u16string translation = u"") {
    return [=](TJEditor& e, int*) {
        *e.record().word = word.c_str();
        *e.record().keyword = u"";
        if (!translation.empty()) *e.record().translation = translation.c_str();
        return kEditResultOk;
    };
}

// The headword is given in its stored form: the keyword, a tab, then the word as displayed.
struct Entry {
    std::u16string headword, translation;
    uint8_t attr = 0;
};

// Gives each test a folder of its own, a group and a host. Stored is public because the
// write-failure test calls it through a WordEditorTest reference, and a class derived from the
// fixture may not reach protected members that way.
class WordEditorTest : public ::testing::Test {
public:
    // The stored translation, or "-" when the headword is not there.
    std::string Stored(const char16_t* headword, int dic, uint8_t* attr = nullptr) {
        Japa e;
        // An answer other than 1 counts as absent, so a failed read also gives "-". *attr is then
        // left untouched, which is why callers preset it.
        if (group_.ReadWordAt(headword, &e, dic) != 1) return "-";
        if (attr) *attr = e.attribute;
        return Utf8(e.translation.view());
    }

protected:
    void SetUp() override {
        // A writable array and not a pointer to a literal, since mkdtemp replaces the X's in
        // place.
        char pattern[] = "/tmp/qarn-edit-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        // These two live outside the fixture and outlast a test, so they are reset here to keep
        // the choice of dictionary independent of the order of the tests.
        FixedDicFlag = false;
        FixedDicIndex = 0;
    }
    void TearDown() override {
        // The files are closed before their folder is removed.
        group_.CloseAll();
        std::filesystem::remove_all(folder_);
    }
    // Three dictionaries; the third is opened read-only.
    void Open(const std::vector<std::vector<Entry>>& dics) {
        for (size_t i = 0; i < dics.size(); ++i) {
            std::u16string path = Utf8ToU16(folder_ + "/d" + std::to_string(i) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0);
            q.Close();
            // The entries are written through a handle of its own with write access, before the
            // group opens the file. That is how the third dictionary gets its contents although
            // the group may only read it.
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
            for (const Entry& w : dics[i]) {
                Japa e;
                e.translation = w.translation.c_str();
                e.attribute = w.attr;
                ASSERT_EQ(q.Record(w.headword.c_str(), &e, true), 0);
            }
            q.Close();
            ASSERT_EQ(group_.Open(-1, path.c_str(), nullptr, nullptr, nullptr, i == 2 ? kQarnReadOnly : 0, nullptr),
                      0);
        }
        // Reached only when each dictionary has opened, since a failed ASSERT returns before this.
        // A test that replaces host_ loses this pointer and has to call Open again.
        host_.group = &group_;
    }
    // Makes a new editor for each call, so seen covers the last Run only, while the logs in host_
    // run on from one call to the next. Index -1 names no dictionary; in these tests the word then
    // goes to dictionary 0 unless a step picks another. The owner is just a non-null address,
    // which Host ignores.
    int Run(const char16_t* word, std::vector<Step> steps, int index = -1, bool choose = false,
            bool withOwner = true) {
        editor_ = std::make_unique<ScriptedEditor>(withOwner ? this : nullptr, &host_, std::move(steps));
        return editor_->Edit(word, index, nullptr, choose);
    }

    std::string folder_;
    MultiQarn group_;
    Host host_;
    // Declared after host_ and so destroyed before it, because the editor holds a pointer to the
    // host.
    std::unique_ptr<ScriptedEditor> editor_;
};

// Apart from the question mark, each text ends in the number of its dictionary, so a moved or
// copied entry shows where it came from. apple is in 0 and 1 and bank in 0 and 2, for the
// collisions; cherry is in 1 alone and shipped only in the read-only 2.
const std::vector<std::vector<Entry>> kThree = {
    {{u"apple\tapple", u"a0"}, {u"bank\tbank", u"b0"}, {u"what\twhat", u"?"}},
    {{u"apple\tapple", u"a1"}, {u"cherry\tcherry", u"c1"}},
    {{u"shipped\tshipped", u"s2"}, {u"bank\tbank", u"b2"}},
};

TEST_F(WordEditorTest, NewWordsAreStoredWithTheirKeywords) {
    Open(kThree);
    struct Case {
        const char16_t* word;
        std::u16string keyword;
        std::u16string stored;
    } cases[] = {
        {u"plum", u"", u"plum\tplum"},
        {u"Plum", u"k", u"k\tPlum"},
        // differs from "apple\tapple" in the display part only: still new
        {u"apple\tApple", u"", u"apple\tApple"},
    };
    for (const Case& c : cases) {
        int r = Run(c.word, {[&](TJEditor& e, int*) {
                        // An empty keyword in the case means the field stays as the controller
                        // filled it; only the second case types one.
                        if (!c.keyword.empty()) *e.record().keyword = c.keyword.c_str();
                        *e.record().translation = u"t";
                        return kEditResultOk;
                    }});
        EXPECT_EQ(r, kEditAdded) << Utf8(c.stored);
        EXPECT_EQ(editor_->seen.at(0).state, TJEditor::kNew);
        EXPECT_EQ(Stored(c.stored.c_str(), 0), "t") << Utf8(c.stored);
        // The log grows over the cases, so the last record is the one that belongs to this word.
        EXPECT_EQ(host_.history.back(), std::make_pair(c.stored, 0));
    }
    // Three dictionaries are open, but Run was called without asking for a choice.
    EXPECT_EQ(host_.chooseCalls, 0);
}

TEST_F(WordEditorTest, AQuestionMarkOpensEmptyAndOneDictionaryNeverAsks) {
    Open({kThree[0]});
    // A choice is asked for here, yet with a single dictionary open there is nothing to choose
    // from, and the count below stays 0.
    EXPECT_EQ(Run(u"what\twhat", {Ok(u"now")}, -1, true), kEditChanged);
    EXPECT_EQ(editor_->seen.at(0).translation, u"");
    EXPECT_EQ(host_.chooseCalls, 0);
    uint8_t attr = 0;
    EXPECT_EQ(Stored(u"what\twhat", 0, &attr), "now");
    // The entry was stored with attribute 0, so this bit comes from the change. It is set while
    // MarkChangedTexts answers true; the next test has it answer false.
    EXPECT_EQ(attr & 0x40, 0x40);
    EXPECT_EQ(host_.notices, std::vector<std::u16string>{u"what\twhat"});
}

TEST_F(WordEditorTest, OldJEditOffLeavesTheChangedMark) {
    Open({kThree[0]});
    host_.markTexts = false;
    // Without an owner no notice is sent, while the history is still written.
    EXPECT_EQ(Run(u"bank\tbank", {Ok(u"new")}, -1, false, /*withOwner=*/false), kEditChanged);
    EXPECT_TRUE(host_.notices.empty());
    EXPECT_EQ(host_.history.size(), 1u);
    // Preset to all ones so the check below cannot pass by accident: had Stored not filled it in,
    // 0xFF & 0x40 would be 0x40 and not 0.
    uint8_t attr = 0xFF;
    EXPECT_EQ(Stored(u"bank\tbank", 0, &attr), "new");
    EXPECT_EQ(attr & 0x40, 0);
}

TEST_F(WordEditorTest, ChangingTheDictionaryMovesOrCopies) {
    Open(kThree);
    host_.moveOrCopy = 0;  // move
    // No text is typed, so the c1 found in dictionary 0 is the one carried over from dictionary 1.
    EXPECT_EQ(Run(u"cherry\tcherry", {Ok(u"", 0)}, 1), kEditMoved);
    EXPECT_EQ(Stored(u"cherry\tcherry", 0), "c1");
    EXPECT_EQ(Stored(u"cherry\tcherry", 1), "-");

    host_.moveOrCopy = 1;  // copy
    // Relies on the move above: cherry is now in dictionary 0 alone and is copied back to 1, with
    // the source staying.
    EXPECT_EQ(Run(u"cherry\tcherry", {Ok(u"", 1)}, 0), kEditCopied);
    EXPECT_EQ(Stored(u"cherry\tcherry", 0), "c1");
    EXPECT_EQ(Stored(u"cherry\tcherry", 1), "c1");

    // A read-only source is copied without asking.
    host_.moveOrCopy = -1;
    EXPECT_EQ(Run(u"shipped\tshipped", {Ok(u"", 0)}, 2), kEditCopied);
    EXPECT_EQ(Stored(u"shipped\tshipped", 0), "s2");
    EXPECT_EQ(Stored(u"shipped\tshipped", 2), "s2");
}

TEST_F(WordEditorTest, AMoveOntoAStoredHeadwordGoesThroughTheChangeCheck) {
    Open(kThree);
    // apple of dictionary 1 onto apple of dictionary 0: the stored entry there
    // differs from the one read, so the change is shown and merged.
    host_.merge = [](Japa* e) {
        e->translation = u"a0,a1";
        return 1;
    };
    // The entry is read from dictionary 1 as a1, while dictionary 0 holds a0 under the same
    // headword. The result is kEditChanged and not kEditMoved, because a stored entry was
    // rewritten.
    EXPECT_EQ(Run(u"apple\tapple", {Ok(u"", 0)}, 1), kEditChanged);
    EXPECT_EQ(host_.changedTexts, std::vector<int>{0x10000231});
    EXPECT_EQ(Stored(u"apple\tapple", 0), "a0,a1");
    // The host's default answer is move, so the source is erased even though the text went through
    // a merge.
    EXPECT_EQ(Stored(u"apple\tapple", 1), "-");
}

TEST_F(WordEditorTest, RenamesKeepTheirTextsAndReplaceAStoredHeadword) {
    Open(kThree);
    EXPECT_EQ(Run(u"bank\tbank", {Rename(u"shore", u"b-new")}, 0), kEditChanged);
    EXPECT_EQ(Stored(u"bank\tbank", 0), "-");
    EXPECT_EQ(Stored(u"shore\tshore", 0), "b-new");

    // Starts from the entry the first rename left. No text is typed, so b-new travels along and
    // takes the place of apple's a0.
    EXPECT_EQ(Run(u"shore\tshore", {Rename(u"apple")}, 0), kEditChanged);
    EXPECT_EQ(Stored(u"shore\tshore", 0), "-");
    EXPECT_EQ(Stored(u"apple\tapple", 0), "b-new");
}

TEST_F(WordEditorTest, TwoChangesMeanwhileAreBothShown) {
    Open({kThree[0]});
    int merges = 0;
    // Writes to the dictionary through the group, behind the editor's back, as another user of the
    // same file would.
    auto change = [&](const char16_t* text) {
        Japa e;
        e.translation = text;
        ASSERT_EQ(group_.Update(u"bank\tbank", &e, 0), 0);
    };
    // The dialog opens on b0 and the step stores other-1, so OK finds a different text and merges.
    // That first merge stores other-2, which makes a second round with a text of its own. Only the
    // first merge writes, so after the second one the entry is as last read and merged can be
    // stored.
    host_.merge = [&](Japa* e) {
        if (++merges == 1) change(u"other-2");  // changed again while merging
        e->translation = u"merged";
        return 1;
    };
    EXPECT_EQ(Run(u"bank\tbank", {[&](TJEditor& e, int*) {
                  change(u"other-1");
                  *e.record().translation = u"mine";
                  return kEditResultOk;
              }}),
              kEditChanged);
    EXPECT_EQ(host_.changedTexts, (std::vector<int>{0x10000230, 0x1000022F}));
    EXPECT_EQ(Stored(u"bank\tbank", 0), "merged");
}

TEST_F(WordEditorTest, AnEntryGoneMeanwhileIsAddedBackOnTheNextOk) {
    Open({kThree[0]});
    int r = Run(u"bank\tbank", {[&](TJEditor& e, int*) {
                                    // Erased while the dialog is open. The first OK then writes
                                    // nothing: the dialog comes back as for a new word, with the
                                    // typed text still in it, and the second OK adds the entry.
                                    EXPECT_EQ(group_.Erase(u"bank\tbank", 0), 0);
                                    *e.record().translation = u"mine";
                                    return kEditResultOk;
                                },
                                Ok()});
    EXPECT_EQ(r, kEditAdded);
    // An ASSERT, because the lines below index the second showing.
    ASSERT_EQ(editor_->seen.size(), 2u);
    EXPECT_EQ(editor_->seen[1].translation, u"mine");
    EXPECT_EQ(editor_->seen[1].state, TJEditor::kNew);
    EXPECT_EQ(Stored(u"bank\tbank", 0), "mine");
}

TEST_F(WordEditorTest, DeleteErasesTheEntryTheDialogWasOpenedOn) {
    Open({kThree[0]});
    int r = Run(u"bank\tbank", {[](TJEditor& e, int*) {
                    *e.record().word = u"apple";  // the field now names another entry
                    return kEditResultDelete;
                }});
    EXPECT_EQ(r, kEditDeleted);
    EXPECT_EQ(host_.confirmedDelete, u"bank\tbank");
    EXPECT_EQ(Stored(u"bank\tbank", 0), "-");
    // apple is a stored entry, so deleting by the field's contents and not by the opened headword
    // would show here.
    EXPECT_EQ(Stored(u"apple\tapple", 0), "a0");
}

TEST_F(WordEditorTest, RefusedInputComesBackAsTyped) {
    Open(kThree);
    const std::u16string longWord(1100, u'x');
    // Three refusals in a row: an empty word, a headword that is too long, and a dictionary that
    // cannot be written. The translation is typed in the first step only, so finding it in the
    // later showings proves that the record survives each refusal.
    int r = Run(u"plum", {[](TJEditor& e, int*) {
                              *e.record().word = u"";
                              *e.record().translation = u"typed";
                              return kEditResultOk;
                          },
                          [&](TJEditor& e, int*) {
                              *e.record().word = longWord.c_str();
                              return kEditResultOk;
                          },
                          [](TJEditor& e, int* chosen) {
                              *e.record().word = u"plum";
                              *chosen = 2;  // read-only: the write fails
                              return kEditResultOk;
                          }});
    EXPECT_EQ(r, 0);  // cancelled after the refusals
    ASSERT_EQ(editor_->seen.size(), 4u);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(editor_->seen[i].translation, u"typed") << i;
    ASSERT_EQ(host_.errors.size(), 3u);
    // The third refusal comes from the group itself, through ShowActiveError. For the first two
    // only their number is checked.
    EXPECT_EQ(host_.errors[2], 1);
    EXPECT_TRUE(host_.history.empty());
    EXPECT_EQ(Stored(u"plum\tplum", 0), "-");
}

TEST_F(WordEditorTest, AFailedWriteComesBackWithTheTextsAndHalfOfNothing) {
    struct Case {
        const char* name;
        Step step;
        // Each predicate for a rename looks at both headwords. A file with both shore and bank, or
        // with neither, satisfies neither predicate, so a half-done rename is caught.
        std::function<bool(WordEditorTest&)> isNew, isOld;
    } cases[] = {
        {"change", Ok(u"typed"), [](WordEditorTest& t) { return t.Stored(u"bank\tbank", 0) == "typed"; },
         [](WordEditorTest& t) { return t.Stored(u"bank\tbank", 0) == "b0"; }},
        {"rename with a body", Rename(u"shore", u"typed"),
         [](WordEditorTest& t) { return t.Stored(u"shore\tshore", 0) == "typed" && t.Stored(u"bank\tbank", 0) == "-"; },
         [](WordEditorTest& t) { return t.Stored(u"shore\tshore", 0) == "-" && t.Stored(u"bank\tbank", 0) == "b0"; }},
        {"rename onto a stored headword", Rename(u"apple", u"typed"),
         [](WordEditorTest& t) { return t.Stored(u"apple\tapple", 0) == "typed" && t.Stored(u"bank\tbank", 0) == "-"; },
         [](WordEditorTest& t) { return t.Stored(u"apple\tapple", 0) == "a0" && t.Stored(u"bank\tbank", 0) == "b0"; }},
    };
    for (const Case& c : cases) {
        for (int error : {EIO, ENOSPC}) {
            int refused = 0;
            // Fails the first write of the edit, then the second, and so on, each time on freshly
            // made files. The loop ends with the first run in which the fault no longer fires,
            // when nth has gone past the last write.
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(std::string(c.name) + " errno " + std::to_string(error) + " write " + std::to_string(nth));
                group_.CloseAll();
                std::filesystem::remove_all(folder_);
                std::filesystem::create_directories(folder_);
                host_ = Host();
                // Filled before the faults are armed, so the count covers the writes of the edit
                // and not those of the setup.
                Open({kThree[0]});
                FaultInjectingFileIo faults;
                int r = 0;
                {
                    ScopedFileIo scoped(&faults);
                    faults.Arm(FileOp::Write, nth, error, true);
                    r = Run(u"bank\tbank", {c.step});
                }
                // Closed and opened again so that the predicates judge what the file holds, not
                // what the group had in memory.
                group_.CloseAll();
                ASSERT_EQ(group_.Open(-1, Utf8ToU16(folder_ + "/d0.dic").c_str(), nullptr, nullptr, nullptr, 0,
                                      nullptr),
                          0);
                if (!faults.Fired()) {
                    EXPECT_EQ(r, kEditChanged);
                    EXPECT_TRUE(c.isNew(*this));
                    break;
                }
                // A write may fail and the edit still report success; the new state must then be
                // in the file.
                if (r == kEditChanged) {
                    EXPECT_TRUE(c.isNew(*this));
                    continue;
                }
                EXPECT_EQ(r, 0);
                ++refused;
                EXPECT_TRUE(c.isOld(*this));
                // The step ran once, then the dialog came back with the typed text, found no step
                // left and was cancelled, hence the result 0.
                ASSERT_EQ(editor_->seen.size(), 2u);
                EXPECT_EQ(editor_->seen[1].translation, u"typed");
                EXPECT_EQ(host_.errors, std::vector<int>{1});
                // Bounds the loop should the refusals never come to an end.
                ASSERT_LT(nth, 200);
            }
            // Without this the test would also pass if no failed write were ever reported.
            EXPECT_GT(refused, 0) << c.name;
        }
    }
}

TEST_F(WordEditorTest, APastedPictureJoinsTheEntryOrMakesOne) {
    Open(kThree);
    // -1 for a headword that is not there, to tell it from 0, an entry without objects.
    auto objects = [&](const char16_t* h, int dic) {
        Japa e;
        return group_.ReadWordAt(h, &e, dic) == 1 ? e.objects.Count() : -1;
    };
    // Pasting is called directly and not through Run. With no steps, a showing of the dialog would
    // be answered as a cancel.
    ScriptedEditor editor(this, &host_, {});
    // Into the stored entry of the dictionary given: its texts stay.
    EXPECT_TRUE(editor.PasteImageToEntry(0, u"bank", false));
    EXPECT_EQ(objects(u"bank\tbank", 0), 1);
    EXPECT_EQ(Stored(u"bank\tbank", 0), "b0");
    // A word not stored yet gets an entry of its own in the one picked.
    host_.pasteChoice = 1;
    // The last argument asks for a choice, and the picked dictionary 1 wins over the 0 that was
    // passed.
    EXPECT_TRUE(editor.PasteImageToEntry(0, u"plum", true));
    EXPECT_EQ(objects(u"plum\tplum", 1), 1);
    EXPECT_EQ(host_.history, (std::vector<std::pair<std::u16string, int>>{{u"bank\tbank", 2}, {u"plum\tplum", 0}}));
    EXPECT_EQ(host_.notices, (std::vector<std::u16string>{u"bank\tbank", u"plum\tplum"}));
    // Cancelled choice, or nothing on the clipboard: nothing written.
    host_.pasteChoice = -1;
    EXPECT_FALSE(editor.PasteImageToEntry(0, u"apple", true));
    host_.pasteMakes = false;
    EXPECT_FALSE(editor.PasteImageToEntry(0, u"apple", false));
    EXPECT_EQ(objects(u"apple\tapple", 0), 0);
    // A read-only dictionary refuses: the error is shown, nothing recorded.
    host_.pasteMakes = true;
    // The answer is true although the write is refused. The failure shows in the error and in the
    // missing history record, so the return value alone does not tell that the picture was stored.
    EXPECT_TRUE(editor.PasteImageToEntry(2, u"bank", false));
    EXPECT_EQ(host_.errors, std::vector<int>{1});
    EXPECT_EQ(objects(u"bank\tbank", 2), 0);
    EXPECT_EQ(host_.history.size(), 2u);
}

}  // namespace
