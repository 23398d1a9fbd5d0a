/*
 * Runs the batch edit of a dictionary from CSV files. Each test writes its files, passes their
 * paths as editor lines to BatchEditFromText, and checks the counters and then the dictionary
 * itself through an exact search.
 */
#include "psw_fixture.h"

#include "conversion/real_engine.h"
#include "popup/ui/ps_batch_edit.h"

#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "groups/dic_set.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"

namespace {

class PswBatchEdit : public PswTest {
protected:
    void SetUp() override {
        PswTest::SetUp();
        engine_ = std::make_unique<RealEngine>();
        group_ = std::make_unique<MultiQarn>();
        const std::u16string dic = U("batch.dic");
        Qarn q;
        ASSERT_EQ(q.Create(dic.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        // The new dictionary is closed before the group opens the same file.
        q.Close();
        ASSERT_EQ(group_->Open(-1, dic.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    }
    void TearDown() override {
        // Taken down in reverse order of SetUp, so the group goes before the engine.
        group_.reset();
        engine_.reset();
        PswTest::TearDown();
    }
    // Quotes aren't doubled, so no word or translation may contain one.
    void WriteCsv(const std::string& name, const std::vector<std::pair<std::u16string, std::u16string>>& records) {
        std::string text;
        for (const auto& [word, translation] : records)
            text += "\"" + U16ToUtf8(word) + "\",\"" + U16ToUtf8(translation) + "\"\n";
        Put(name, text);
    }
    std::u16string Translation(const std::u16string& word) {
        Japa e;
        TLangProc* proc = group_->GetLangProc();
        // The search needs the key form of the word when the group has a language processor;
        // otherwise the word is its own key.
        const __tnstrW key = proc ? proc->MakeKey(word.c_str()) : __tnstrW(word.c_str());
        if (group_->FindExactParam(key.c_str(), &e, DicSet::All(), nullptr) != 1) return u"(none)";
        return e.translation.ToWideString();
    }
    // The text holds one file path per line.
    TBatchEditState Run(const std::u16string& text) {
        QTextEdit editor;
        editor.setPlainText(QString::fromStdU16String(text));
        TBatchEditState state;
        BatchEditFromText(&editor, group_.get(), &state);
        return state;
    }

    std::unique_ptr<RealEngine> engine_;
    std::unique_ptr<MultiQarn> group_;
};

TEST_F(PswBatchEdit, AppliesEveryOperationAndSkipsTheBareMarks) {
    WriteCsv("one.csv", {{u"apple", u"a fruit"},
                         {u"apple", u"a red fruit"},
                         {u"pear", u"old"},
                         {u"+pear", u"merged"},
                         {u"-", u""},
                         {u"+", u""},
                         {u"*", u""},
                         {u"*pear", u""},
                         {u"*,x", u""},
                         {u"plum", u"p"},
                         {u"*plum,prune", u""},
                         {u"-apple", u""},
                         {u"-missing", u""}});
    // All thirteen records count as lines. "*pear" and "*,x" lack one of their two words and
    // change nothing, so pear stays "merged". "*plum,prune" carries "p" over to prune without
    // raising a counter, and "-missing" isn't counted as erased.
    const TBatchEditState s = Run(U("one.csv"));
    EXPECT_EQ(s.lines, 13);
    EXPECT_EQ(s.recorded, 3);  // apple, pear, plum
    EXPECT_EQ(s.updated, 2);   // apple again, +pear
    EXPECT_EQ(s.erased, 1);
    EXPECT_EQ(Translation(u"apple"), u"(none)");
    EXPECT_EQ(Translation(u"pear"), u"merged");
    EXPECT_EQ(Translation(u"prune"), u"p");
}

// The second file is readable, yet kiwi must not be recorded.
TEST_F(PswBatchEdit, AFirstFileThatCannotBeOpenedStopsTheRun) {
    WriteCsv("two.csv", {{u"kiwi", u"green"}});
    const TBatchEditState s = Run(U("absent.csv") + u"\n" + U("two.csv"));
    EXPECT_EQ(s.recorded, 0);
    EXPECT_EQ(Translation(u"kiwi"), u"(none)");
}

}  // namespace
