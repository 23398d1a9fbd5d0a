// The word input's rules on a real combo box: the recent-word list, case
// cycling and the special characters before the caret; the recent-files
// menu.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/ui/shell/word_edit.h"
#include "desktop/ui/file_history_menu.h"
#include "settings/qn_profile.h"

namespace {

// Copies the list's texts from top to bottom, so one comparison checks order, count and duplicates
// together.
QStringList Items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

// Drives the word input on a bare combo box without a window. box_ must stay declared before
// edit_, which is built on its address and has to be destroyed first.
class WordEditTest : public ::testing::Test {
protected:
    // The lists here are the box's own: no search history behind them.
    WordEditTest() : edit_(&box_) {
        // A combo box has a line edit only while it is editable; Type() and the caret tests depend
        // on it.
        box_.setEditable(true);
        AppProfile().WriteInteger(u"Common", u"History", 0);
    }
    // The profile is shared beyond this fixture, so the setting changed in the constructor is set
    // again here, to the constant and not to a value read earlier.
    ~WordEditTest() override { AppProfile().WriteInteger(u"Common", u"History", kHistorySearchWords); }
    // Replaces the whole text at once and puts the caret at the end, since the special character
    // conversion looks at what stands before the caret.
    void Type(const QString& text) {
        box_.setEditText(text);
        box_.lineEdit()->setCursorPosition(static_cast<int>(text.size()));
    }
    QComboBox box_;
    IWordEdit edit_;
};

TEST_F(WordEditTest, RecentWords) {
    box_.addItem(QString());
    edit_.AddRecent(QStringLiteral("word"));
    EXPECT_EQ(Items(box_), QStringList({"word"}));  // the lone empty item went
    edit_.AddRecent(QStringLiteral("Word"));
    EXPECT_EQ(Items(box_), QStringList({"Word", "word"}));  // case counts
    edit_.AddRecent(QStringLiteral("word"));
    EXPECT_EQ(Items(box_), QStringList({"word", "Word"}));  // moved, not doubled
    // With a limit of 3, adding "a" gives a, word, Word; adding "b" then pushes out the oldest,
    // "Word".
    edit_.SetMaxHistory(3);
    edit_.AddRecent(QStringLiteral("a"));
    edit_.AddRecent(QStringLiteral("b"));
    EXPECT_EQ(Items(box_), QStringList({"b", "a", "word"}));

    // Commit() moves the typed text to the top of the list and empties the input, and
    // RecallNewest() brings it back from there.
    Type(QStringLiteral("typed"));
    edit_.Commit();
    EXPECT_TRUE(box_.currentText().isEmpty());
    EXPECT_EQ(Items(box_).front(), QStringLiteral("typed"));
    edit_.RecallNewest();
    EXPECT_EQ(box_.currentText(), QStringLiteral("typed"));
}

TEST_F(WordEditTest, KeyTextAndDisplayForm) {
    // The part after the tab is what the box shows, while the whole string is kept as the key
    // text. Once that is cleared, the key text falls back to the shown "shown", whose length is 5.
    edit_.SetText(u"key\tshown");
    EXPECT_EQ(box_.currentText(), QStringLiteral("shown"));
    EXPECT_EQ(edit_.GetKeyText().ToWideString(), u"key\tshown");
    edit_.ClearKeyText();
    EXPECT_EQ(edit_.GetKeyText().ToWideString(), u"shown");
    EXPECT_EQ(edit_.GetLength(), 5);
}

TEST_F(WordEditTest, CycleCase) {
    Type(QStringLiteral("word"));
    // The fourth step repeats the first, which proves that the cycle wraps around.
    const char* expected[] = {"Word", "WORD", "word", "Word"};
    for (const char* e : expected) {
        edit_.CycleCase();
        EXPECT_EQ(box_.currentText(), QString::fromLatin1(e));
    }
    Type(QString());
    edit_.CycleCase();
    EXPECT_TRUE(box_.currentText().isEmpty());
}

TEST_F(WordEditTest, SpecialCharacters) {
    Type(QStringLiteral("Mae"));
    EXPECT_TRUE(edit_.ConvertSpecial());
    EXPECT_EQ(box_.currentText(), QStringLiteral("M\u00E4"));
    // The caret is set behind the new character, at 2, because the way back also converts what
    // stands before it.
    box_.lineEdit()->setCursorPosition(2);
    EXPECT_TRUE(edit_.ConvertSpecial());
    EXPECT_EQ(box_.currentText(), QStringLiteral("Mae"));
    // Nothing with a selection, nothing without a pair.
    box_.lineEdit()->setSelection(1, 2);
    // The selection covers "ae", a pair that would convert without it, so the refusal comes from
    // the selection.
    EXPECT_FALSE(edit_.ConvertSpecial());
    Type(QStringLiteral("xyz"));
    EXPECT_FALSE(edit_.ConvertSpecial());

    struct Case {
        std::u16string text, replacement;
        int start;
    } cases[] = {{u"Oe", u"\u00D6", 0}, {u"Strass", u"\u00DF", 4}, {u"SS", u"\u1E9E", 0}, {u"\u1E9E", u"SS", 0}};
    // The function returns only the replacement, and start tells where it belongs: in "Strass", of
    // length 6, the pair "ss" begins at 4. Presetting start to -1 shows that the call really sets
    // it.
    for (const Case& c : cases) {
        int start = -1;
        EXPECT_EQ(ConvertSpecialChars(c.text, static_cast<int>(c.text.size()), &start), c.replacement);
        EXPECT_EQ(start, c.start);
    }
}

TEST(FileHistoryMenu, CaptionsNewestFirstAndEntries) {
    QMenu parent;
    QAction* clicked = nullptr;
    TFileHistoryMenu files(&parent, 12, [&](QAction* item) { clicked = item; }, nullptr);
    files.SetFlags(files.Flags() | TFileHistoryMenu::kWithPosition);
    // Eleven files go in, the path in capitals makes twelve, and the repeated "/d/f2.txt" only
    // moves, so the limit of 12 drops nothing. The order is then f2, F2, f11 down to f3, and f1.
    for (int i = 1; i <= 11; ++i) files.Add(Utf8ToU16("/d/f" + std::to_string(i) + ".txt").c_str(), i * 10, i * 100);
    // A path in another case is another file; the same path again is
    // moved to the top with its new position.
    files.Add(u"/D/F2.TXT", 1, 1);
    files.Add(u"/d/f2.txt", 7, 8);
    files.BuildMenu();
    const QList<QAction*> items = parent.actions();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 /d/f2.txt"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 /D/F2.TXT"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("&3 /d/f11.txt"));
    // The tenth entry takes the digit 0 as its mnemonic; the twelfth, checked next, has none.
    EXPECT_EQ(items[9]->text(), QStringLiteral("&0 /d/f4.txt"));
    EXPECT_EQ(items[11]->text(), QStringLiteral("/d/f1.txt"));

    int line = -1, offset = -1;
    EXPECT_EQ(files.GetEntry(items[0], &line, &offset).ToUtf8(), "/d/f2.txt");
    EXPECT_EQ(line, 7);
    EXPECT_EQ(offset, 8);
    EXPECT_EQ(files.GetEntry(items[11], &line, &offset).ToUtf8(), "/d/f1.txt");
    EXPECT_EQ(line, 10);
    EXPECT_EQ(offset, 100);
    // An action that the menu did not make yields an empty path.
    QAction stranger(QStringLiteral("x"));
    EXPECT_TRUE(files.GetEntry(&stranger, &line, &offset).IsEmpty());
    items[1]->trigger();
    EXPECT_EQ(clicked, items[1]);

    // Without positions the entry is the path alone.
    TFileHistoryMenu plain(&parent, 3, nullptr, nullptr);
    // This menu is built on the same parent, so the count of 1 also shows that building removes
    // the twelve earlier items. The tab belongs to the path here and stays in the caption.
    plain.Add(u"/a b\tc", 1, 2);
    plain.BuildMenu();
    ASSERT_EQ(parent.actions().size(), 1);
    EXPECT_EQ(parent.actions()[0]->text(), QStringLiteral("&1 /a b\tc"));
}

}  // namespace
