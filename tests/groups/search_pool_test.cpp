/*
 * Checks a pool that holds sorted words and their entries side by side, and a parser that turns
 * one line of text into an entry. Fill appends words whose entries carry a text made from the
 * word, so ExpectInStep can tell after an edit whether a word and its entry have been parted. The
 * link test puts a recording link list into new items through a shared factory, which has to be
 * set back to null before the recorded log goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "groups/search_pool.h"

namespace {

// The entry has no owner here; the pool call it is passed to takes it over, even when that call
// refuses the index.
Japa* Entry(const char16_t* translation, const char16_t* example = u"", const char16_t* pronunciation = u"") {
    auto* entry = new Japa;
    entry->translation = translation;
    entry->example = example;
    entry->pronunciation = pronunciation;
    return entry;
}

// Fills a pool with words in the given (sorted) order; each entry's
// translation is "t:" + word and its tag the word's position.
void Fill(Pool& pool, const std::vector<std::u16string>& words) {
    // Add appends without sorting, so the caller's order must already match the pool's key
    // context, or BSearch would look in the wrong half.
    for (size_t i = 0; i < words.size(); ++i)
        ASSERT_EQ(pool.Add(new __tnstrW(words[i].c_str()), Entry((u"t:" + words[i]).c_str()), int(i)), 0);
}

// Every word still travels with its own entry.
void ExpectInStep(const Pool& pool, const std::vector<std::u16string>& words) {
    ASSERT_EQ(pool.Count(), int(words.size()));
    for (int i = 0; i < pool.Count(); ++i) {
        EXPECT_EQ(std::u16string(pool.Word(i)), words[i]);
        ASSERT_NE(pool.Item(i), nullptr);
        EXPECT_EQ(std::u16string(pool.Item(i)->Entry()->translation.c_str()), u"t:" + words[i]);
    }
    EXPECT_EQ(pool.Item(pool.Count()), nullptr);
}

uint32_t FoldAsciiCase(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

TEST(PoolSearch, FindsEqualKeysAndInsertionPlaces) {
    Pool pool;
    EXPECT_EQ(pool.BSearch(u"anything"), 0);
    Fill(pool, {u"b", u"d", u"f", u"h", u"j"});
    // The index alone doesn't tell a hit from a miss: "c" and "d" both give 1, the first as the
    // place to insert before "d", the second as the match. A key above all words gives 5, the
    // count.
    struct {
        const char16_t* word;
        int index;
    } cases[] = {{u"a", 0}, {u"b", 0}, {u"c", 1}, {u"d", 1}, {u"f", 2}, {u"g", 3},
                 {u"j", 4}, {u"k", 5}, {u"", 0}, {u"ba", 1}, {u"\x65E5", 5}};
    for (const auto& c : cases) EXPECT_EQ(pool.BSearch(c.word), c.index) << int(c.word[0]);
}

TEST(PoolSearch, ComparesKeyBytesInTheKeyContext) {
    Pool pool;
    Fill(pool, {u"Apple", u"apple", u"banana"});  // key order of the default context
    EXPECT_EQ(pool.BSearch(u"apple"), 1);
    EXPECT_EQ(pool.BSearch(u"APPLE"), 0);  // 'P' sorts below 'p'

    static const CodeContext folding{FoldAsciiCase, nullptr};
    Pool folded;
    // Set before the words go in, since they are sorted only under folding: by plain code "Banana"
    // (B is 0x42) would come before "apple" (a is 0x61). "BAZ" folds to "baz", past "banana" and
    // before "cherry", hence 2.
    folded.SetKeyContext(&folding);
    Fill(folded, {u"apple", u"Banana", u"cherry"});
    EXPECT_EQ(folded.BSearch(u"APPLE"), 0);
    EXPECT_EQ(folded.BSearch(u"banana"), 1);
    EXPECT_EQ(folded.BSearch(u"BAZ"), 2);
    folded.SetKeyContext(nullptr);
    EXPECT_EQ(folded.KeyContext(), DefaultCodeContext());
}

TEST(PoolEdits, KeepWordsAndItemsInStep) {
    Pool pool;
    Fill(pool, {u"b", u"d"});
    Japa kept;
    kept.translation = u"t:a";
    ASSERT_EQ(pool.InsertCopy(0, u"a", kept, 7), 0);
    EXPECT_EQ(std::u16string(kept.translation.c_str()), u"t:a");  // the caller's entry stays
    EXPECT_EQ(pool.Item(0)->Tag(), 7);
    ASSERT_EQ(pool.Insert(2, new __tnstrW(u"c"), Entry(u"t:c"), 8), 0);
    ASSERT_EQ(pool.Insert(4, new __tnstrW(u"e"), Entry(u"t:e"), 9), 0);  // at the end
    // The same object is changed and used again; the first entry must still read "t:a" afterwards,
    // so InsertCopy has to keep its own copy.
    kept.translation = u"t:f";
    ASSERT_EQ(pool.AddCopy(u"f", kept, 10), 0);
    ExpectInStep(pool, {u"a", u"b", u"c", u"d", u"e", u"f"});

    // Refused indexes take ownership and change nothing (ASan sees leaks).
    EXPECT_EQ(pool.Insert(-1, new __tnstrW(u"x"), Entry(u"t:x"), 0), -1);
    // With six entries, 6 is still a valid place to insert (the end), so 7 is the first index
    // refused above the range. For Delete, 6 is already outside.
    EXPECT_EQ(pool.Insert(7, new __tnstrW(u"x"), Entry(u"t:x"), 0), -1);
    pool.Delete(-1);
    pool.Delete(6);
    ExpectInStep(pool, {u"a", u"b", u"c", u"d", u"e", u"f"});

    pool.Delete(0);
    ExpectInStep(pool, {u"b", u"c", u"d", u"e", u"f"});
    pool.DeleteRange(1, 1);  // first equal to last: one entry
    ExpectInStep(pool, {u"b", u"d", u"e", u"f"});
    pool.DeleteRange(2, 99);  // cut to the pool
    ExpectInStep(pool, {u"b", u"d"});
    pool.DeleteRange(1, 0);
    ExpectInStep(pool, {u"b", u"d"});
    pool.Clear();
    ExpectInStep(pool, {});
    EXPECT_EQ(pool.BSearch(u"b"), 0);
}

TEST(PoolEdits, FillsTheWindowWithoutGrowing) {
    Pool pool;
    for (int i = 0; i < Pool::kWindow; ++i) ASSERT_EQ(pool.AddCopy(u"w", Japa(), i), 0);
    EXPECT_EQ(pool.Count(), Pool::kWindow);
    EXPECT_EQ(pool.Item(Pool::kWindow - 1)->Tag(), Pool::kWindow - 1);
}

TEST(PoolText, AnswersEachPartOfAnEntry) {
    Pool pool;
    ASSERT_EQ(pool.Add(new __tnstrW(u"word"), Entry(u"tr", u"ex", u"pr"), 0), 0);
    ASSERT_EQ(pool.Add(new __tnstrW(u"bare"), Entry(u""), 1), 0);
    // An empty part answers with an empty string, while an unknown kind or an index outside the
    // pool answers null, so callers can tell the two apart.
    struct {
        int index;
        int kind;
        const char16_t* text;  // null: no text
    } cases[] = {
        {0, kPartTranslation, u"tr"}, {0, kPartExample, u"ex"}, {0, kPartPronunciation, u"pr"},
        {0, kPartHeadword, u"word"},  {1, kPartExample, u""},   {1, kPartHeadword, u"bare"},
        {0, 4, nullptr},              {0, 0, nullptr},          {2, kPartHeadword, nullptr},
        {-1, kPartTranslation, nullptr},
    };
    for (const auto& c : cases) {
        const char16_t* text = pool.GetText(c.index, c.kind);
        if (!c.text) {
            EXPECT_EQ(text, nullptr) << c.index << "/" << c.kind;
        } else {
            ASSERT_NE(text, nullptr) << c.index << "/" << c.kind;
            EXPECT_EQ(std::u16string(text), c.text) << c.index << "/" << c.kind;
        }
    }
}

// Records what an item asks of its link list.
class RecordingLinks : public PoolLinks {
public:
    // Static because the factory takes no arguments, so a new list has no other way to reach the
    // test's vector.
    static std::vector<std::u16string>* log;
    void Clear() override {
        log->push_back(u"clear");
        count = 0;
    }
    int FindLinks(int part, const char16_t* text) override {
        // The part is written as one digit, which is enough for the codes 1, 2 and 8 seen here. A
        // text starting with '<' counts as one link, so the test sets the total by its texts.
        log->push_back(std::u16string(1, char16_t(u'0' + part)) + u":" + text);
        int found = text[0] == u'<' ? 1 : 0;
        count += found;
        return found;
    }
    int AddObjectReferences(const Japa&) override {
        log->push_back(u"objects");
        return 0;
    }
    int Count() const override { return count; }
    int count = 0;
};
std::vector<std::u16string>* RecordingLinks::log = nullptr;

TEST(PoolLinksTest, CollectedWhenTheItemEntersAndOnRefresh) {
    std::vector<std::u16string> log;
    RecordingLinks::log = &log;
    SetPoolLinksFactory([]() -> PoolLinks* { return new RecordingLinks; });
    Pool pool;
    ASSERT_EQ(pool.Add(new __tnstrW(u"w"), Entry(u"<t", u"e", u"<p"), 3), 0);
    // A pass empties the list first, so that a refresh doesn't add to the old count, and then
    // takes pronunciation, translation, example and objects in this order.
    const std::vector<std::u16string> one_pass = {u"clear", u"8:<p", u"1:<t", u"2:e", u"objects"};
    EXPECT_EQ(log, one_pass);
    EXPECT_EQ(pool.Item(0)->Links()->Count(), 2);

    log.clear();
    pool.Item(0)->Entry()->example = u"<x";
    EXPECT_EQ(pool.RefreshItemLinks(0), 3);
    EXPECT_EQ(pool.RefreshItemLinks(1), -1);
    EXPECT_EQ(log.size(), one_pass.size());
    // The log is a local of this test, so the factory must not outlive it. Items added from here
    // on get no link list, and refreshing them gives 0, not the -1 of a bad index.
    SetPoolLinksFactory(nullptr);

    ASSERT_EQ(pool.AddCopy(u"x", Japa(), 0), 0);
    EXPECT_EQ(pool.Item(1)->Links(), nullptr);
    EXPECT_EQ(pool.RefreshItemLinks(1), 0);
}

TEST(OneLineSeparators, AreTheTextFormsTexts) {
    EXPECT_EQ(std::u16string(kOneLineFieldSeparator), u" /// ");
    EXPECT_EQ(std::u16string(kMergeSeparator), u",");
}

TEST(SetJapaText, SplitsAndBreaksAsAsked) {
    // Only a backslash with a space on both sides becomes a line break, and the break goes into
    // the entry, not into the caller's text. Without a separator the old example is kept, while "
    // / " alone sets it to empty.
    struct {
        const char16_t* text;
        bool split;
        bool breaks;
        const char16_t* translation;
        const char16_t* example;  // "old" when left as it was
        const char16_t* cut;      // the caller's text afterwards
    } cases[] = {
        {u"tr / ex", true, false, u"tr", u"ex", u"tr"},
        {u"tr / ex", false, false, u"tr / ex", u"old", u"tr / ex"},
        {u"only", true, false, u"only", u"old", u"only"},
        {u"a / b / c", true, false, u"a", u"b / c", u"a"},
        {u"l1 \\ l2 / e1 \\ e2", true, true, u"l1\r\nl2", u"e1\r\ne2", u"l1 \\ l2"},
        {u"l1 \\ l2 / e1", true, false, u"l1 \\ l2", u"e1", u"l1 \\ l2"},
        {u"x\\y \\", false, true, u"x\\y \\", u"old", u"x\\y \\"},
        {u" / ", true, false, u"", u"", u""},
        {u"", true, true, u"", u"old", u""},
    };
    for (const auto& c : cases) {
        // Each case needs a writable copy, because SetJapaText cuts the text in place at the first
        // " / ". Reading it back through c_str() stops at that cut: "a / b / c" becomes "a" while
        // the example gets "b / c".
        std::u16string text = c.text;
        Japa entry;
        entry.translation = u"previous";
        entry.example = u"old";
        SetJapaText(text.data(), entry, c.split, c.breaks);
        EXPECT_EQ(std::u16string(entry.translation.c_str()), c.translation);
        EXPECT_EQ(std::u16string(entry.example.c_str()), c.example);
        EXPECT_EQ(std::u16string(text.c_str()), c.cut);
    }
}

}  // namespace
