/*
 * Exercises the search dialogs without a modal loop: a test shows a dialog, finds its widgets by
 * object name, changes them, clicks OK or Cancel, and compares the caller's settings, the stored
 * profile values and the recorded message boxes. A refused OK is expected to leave the dialog open
 * with a message recorded, and edited values reach the caller's objects when an OK goes through.
 * The fixture's pattern slots point into its settings object, so a dialog given both works on the
 * same lists and parts.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QAction>
#include <QTest>

#include "groups/ui/label_menu.h"
#include "groups/ui/search_adv_dialogs.h"
#include "platform/ui/app_message.h"
#include "groups/ui/search_word_dialogs.h"
#include "groups_ui_env.h"

namespace {

class SearchDialogsTest : public GroupsUiTest {
protected:
    void SetUp() override {
        GroupsUiTest::SetUp();
        // The settings must exist before the slots are filled, since the slots keep raw pointers
        // into them. Replacing settings_ later would leave the slots dangling unless they are set
        // again.
        settings_ = std::make_unique<SearchWordSettings>();
        slots_[0].list = &settings_->list1;
        slots_[0].part = &settings_->parts[0];
        slots_[1].list = &settings_->list2;
        slots_[1].part = &settings_->parts[1];
    }
    // findChild matches type and name together, so a widget of another type counts as missing.
    // That is reported by name, and the null pointer still goes back to the caller.
    template <typename T = QWidget>
    static T* Child(QWidget* d, const char* name) {
        T* w = d->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Type(QWidget* d, const char* box, const QString& text) {
        auto* combo = Child<QComboBox>(d, box);
        combo->setEditText(text);
    }
    // Clicks OK; true when the dialog closed.
    static bool ClickOk(QDialog* d) {
        QTest::mouseClick(Child<QPushButton>(d, "btnOk"), Qt::LeftButton);
        // The dialogs run by show() and not exec(), so being hidden is the sign of a close. The
        // dialog has to be visible before the click, or this would answer true for one that never
        // closed.
        return !d->isVisible();
    }
    // An editable combo box passes its focus to the line edit inside it, so a focused descendant
    // counts as well. The dialog's own focusWidget() is asked, which does not need the window to
    // be the active one.
    static bool Focused(QWidget* d, const char* name) {
        QWidget* focus = d->focusWidget();
        QWidget* named = d->findChild<QWidget*>(QString::fromLatin1(name));
        return focus && named && (focus == named || named->isAncestorOf(focus));
    }

    std::unique_ptr<SearchWordSettings> settings_;
    SearchPatternSlot slots_[2];
};

TEST_F(SearchDialogsTest, SimpleDialogNeedsSomePatternAndPositionSevenUsesOnlyTheFirst) {
    TSearchWordConfigDialog dialog(nullptr, *settings_);
    dialog.show();
    EXPECT_FALSE(ClickOk(&dialog));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"検索文字列を入力してください");
    EXPECT_TRUE(Focused(&dialog, "cbPattern"));
    EXPECT_EQ(settings_->list3.Count(), 0) << "a refused close stores nothing";

    // Position 7 takes a single pattern, so choosing it in the first box disables the other rows,
    // and leaving it enables them again.
    Child<QComboBox>(&dialog, "cbPart1")->setCurrentIndex(7);
    EXPECT_FALSE(Child<QComboBox>(&dialog, "cbPattern2")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(&dialog, "cbPart3")->isEnabled());
    Child<QComboBox>(&dialog, "cbPart1")->setCurrentIndex(1);
    EXPECT_TRUE(Child<QComboBox>(&dialog, "cbPattern3")->isEnabled());
    // Seven entries are positions 0 to 6, so position 7 cannot be picked here.
    EXPECT_EQ(Child<QComboBox>(&dialog, "cbPart2")->count(), 7) << "only the first box lists position 7";

    // The first two patterns stay empty: one pattern in any row is enough, and it goes into the
    // history list of its own row, list3.
    Type(&dialog, "cbPattern3", QString::fromUtf16(u"辞書"));
    Child<QComboBox>(&dialog, "cbPart3")->setCurrentIndex(3);
    EXPECT_TRUE(ClickOk(&dialog));
    EXPECT_EQ(std::u16string_view(settings_->list3.Newest()), u"辞書");
    // The parts are stored as item constants and not as box positions: position 3 becomes
    // kItemPronunciation. The first row keeps its position 1, kItemTranslation, although its
    // pattern is empty.
    EXPECT_EQ(settings_->parts[2], kItemPronunciation);
    EXPECT_EQ(settings_->parts[0], kItemTranslation);
}

// The verbs are positions in the verb boxes. "ab" and "cd" both at verb 1 are refused when joined
// by "and", because no text begins with both, while "or" lets them pass. An empty second pattern
// leaves nothing to contradict, and an empty first one is refused with its own message instead of
// the one for a bad combination.
TEST_F(SearchDialogsTest, ExtendedDialogRefusesContradictoryPatternsInOrder) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        int verb1, verb2;
        bool orJoin;
        bool accepted;
    } cases[] = {
        {u"ab", u"cd", 1, 1, false, false},  // two different begin-withs
        {u"ab", u"cd", 2, 2, false, false},
        {u"ab", u"cd", 1, 1, true, true},    // but either may begin
        {u"ab", u"ab", 1, 1, false, true},
        {u"ab", u"ab", 0, 3, false, false},  // contains and lacks itself
        {u"ab", u"ab", 2, 5, false, false},
        {u"ab", u"ab", 3, 0, false, true},   // the other order is left alone
        {u"ab", u"", 1, 1, false, true},
        {u"", u"ab", 0, 0, false, false},    // no first pattern
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << U16ToUtf8(c.first) << "/" << U16ToUtf8(c.second) << " " << c.verb1 << ","
                                        << c.verb2 << (c.orJoin ? " or" : " and"));
        // Fresh settings for each case, so that a pattern stored by an accepted case can neither
        // prefill the next dialog nor upset the count of 0 expected after a refusal.
        SearchWordSettings settings;
        SearchPatternSlot slotPair[2] = {{&settings.list1, &settings.parts[0]}, {&settings.list2, &settings.parts[1]}};
        TSearchWordConfigExDialog dialog(nullptr, slotPair, settings, kItemTranslation);
        dialog.show();
        Type(&dialog, "cbPattern1", QString::fromUtf16(c.first));
        Type(&dialog, "cbPattern2", QString::fromUtf16(c.second));
        Child<QComboBox>(&dialog, "cbVerb1")->setCurrentIndex(c.verb1);
        Child<QComboBox>(&dialog, "cbVerb2")->setCurrentIndex(c.verb2);
        Child<QRadioButton>(&dialog, c.orJoin ? "rbOr" : "rbAnd")->setChecked(true);
        // The recorder belongs to the fixture and collects over all cases; clearing it lets the
        // size check below count this case alone.
        boxes_.boxes.clear();
        EXPECT_EQ(ClickOk(&dialog), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(boxes_.boxes.empty());
            EXPECT_EQ(slotPair[0].verb, c.verb1);
            // The verb is stored even where the second pattern is empty, as in the case with "ab"
            // and an empty text.
            EXPECT_EQ(slotPair[1].verb, c.verb2);
            EXPECT_EQ(slotPair[1].orFlag, c.orJoin);
            EXPECT_EQ(std::u16string_view(settings.list1.Newest()), c.first);
        } else {
            ASSERT_EQ(boxes_.boxes.size(), 1u);
            const bool empty = !*c.first;
            EXPECT_EQ(boxes_.boxes[0].text, empty ? u"検索文字列を入力してください" : u"検索条件の組み合わせが正しくありません");
            EXPECT_TRUE(Focused(&dialog, empty ? "cbPattern1" : "cbVerb2"));
            EXPECT_EQ(settings.list1.Count(), 0);
        }
    }
}

TEST_F(SearchDialogsTest, ExtendedDialogNeedsADictionaryAndCancelStoresNothing) {
    // With allDics off the set decides. It is not empty, but it holds none of the bits 0 to 2 that
    // the group has, so OK must treat it as no dictionary chosen.
    settings_->allDics = false;
    settings_->dics = DicSet();
    settings_->dics.Set(5, true);  // beyond the group's three
    // Taken before the dialog is built, so a write at any point of its life would show in the
    // comparison.
    const auto stored = Values(u"Search");
    {
        // The inner scope destroys the dialog before the checks, which therefore also cover
        // whatever its destructor does.
        TSearchWordConfigExDialog dialog(nullptr, slots_, *settings_);
        dialog.show();
        Type(&dialog, "cbPattern1", "apple");
        EXPECT_FALSE(ClickOk(&dialog));
        EXPECT_EQ(boxes_.boxes.at(0).text, u"辞書を選択してください");
        EXPECT_TRUE(Focused(&dialog, "btnDicSelect"));
        // These edits come after the refusal, to give Cancel something to drop.
        Child<QCheckBox>(&dialog, "cbCaseSense")->setChecked(true);
        Child<QComboBox>(&dialog, "cbVerb1")->setCurrentIndex(2);
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnCancel"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(settings_->list1.Count(), 0);
    EXPECT_FALSE(settings_->dist);
    EXPECT_EQ(slots_[0].verb, 0);
    EXPECT_EQ(Values(u"Search"), stored);
}

TEST_F(SearchDialogsTest, PartBoxesFollowEachOtherToAndFromPositionSevenAndCaseExcludesFuzzy) {
    TSearchWordConfigExDialog dialog(nullptr, slots_, *settings_, kItemExample);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"全文検索"));
    auto* part1 = Child<QComboBox>(&dialog, "cbPart1");
    auto* part2 = Child<QComboBox>(&dialog, "cbPart2");
    EXPECT_EQ(part1->currentIndex(), 2) << "the initial part";
    // Position 7 is shared by both boxes: choosing it in one pulls the other along, from 2 to 7
    // here.
    part2->setCurrentIndex(7);
    EXPECT_EQ(part1->currentIndex(), 7);
    part1->setCurrentIndex(3);
    EXPECT_EQ(part2->currentIndex(), 3) << "the other box follows out of position 7";
    part1->setCurrentIndex(1);
    EXPECT_EQ(part2->currentIndex(), 3) << "outside position 7 the boxes are free";

    // The part actions select in the focused pattern's box.
    Child<QComboBox>(&dialog, "cbPattern2")->setFocus();
    dialog.findChild<QAction*>("actItemSelectWord")->trigger();
    EXPECT_EQ(part2->currentIndex(), 0);
    EXPECT_EQ(part1->currentIndex(), 1);

    auto* caseBox = Child<QCheckBox>(&dialog, "cbCaseSense");
    auto* fuzzy = Child<QCheckBox>(&dialog, "cbFuzzy");
    // The two options exclude each other and the later click wins: ticking fuzzy clears case, and
    // ticking case again clears fuzzy.
    QTest::mouseClick(caseBox, Qt::LeftButton);
    QTest::mouseClick(fuzzy, Qt::LeftButton);
    EXPECT_FALSE(caseBox->isChecked());
    EXPECT_TRUE(fuzzy->isChecked());
    QTest::mouseClick(caseBox, Qt::LeftButton);
    EXPECT_FALSE(fuzzy->isChecked());

    // The simple dialog's options frame follows the same rule.
    TSearchWordConfigDialog simple(nullptr, *settings_);
    simple.show();
    QTest::mouseClick(Child<QCheckBox>(&simple, "cbFuzzy"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(&simple, "cbCase"), Qt::LeftButton);
    EXPECT_FALSE(Child<QCheckBox>(&simple, "cbFuzzy")->isChecked());
}

// Keeps the number of widgets last acquired, back to 0 on release. Item 3 has a full-width text;
// other numbers give an empty string, which the dialog must take as no item.
struct Labels : TLabelMenuSource {
    void Acquire(QWidget* const*, int count) override { acquired = count; }
    void Release() override { acquired = 0; }
    __tnstrW FindLabelMenuItem(int number) override { return number == 3 ? __tnstrW(u"ＡＢ１") : __tnstrW(); }
    int acquired = 0;
};

TEST_F(SearchDialogsTest, ALabelMenuItemGoesIntoTheFocusedPatternSelected) {
    Labels labels;
    TLabelMenuSource* old = SetLabelMenuSource(&labels);
    // Zen2Han is a global that the loop changes, so its value is kept and put back at the end.
    const uint32_t oldZen = Zen2Han;
    for (bool fold : {false, true}) {
        // Zen2Han is tested as a set of item parts: with the dialog's part in it, the full-width
        // label is folded to "AB1" on insertion, and with 0 it goes in as it is.
        Zen2Han = fold ? kItemTranslation : 0;
        TSearchWordConfigExDialog dialog(nullptr, slots_, *settings_, kItemTranslation);
        dialog.show();
        EXPECT_EQ(labels.acquired, 2);
        auto* second = Child<QComboBox>(&dialog, "cbPattern2");
        second->setEditText("x");
        second->setFocus();
        SendAppMessage(&dialog, kMsgLabelMenuItem, 3);
        SendAppMessage(&dialog, kMsgLabelMenuItem, 4);  // no such item: nothing
        EXPECT_EQ(second->currentText(), fold ? QString("xAB1") : QString::fromUtf16(u"xＡＢ１"));
        // Three characters are selected in either case: the inserted label, without the "x" that
        // stood before it.
        EXPECT_EQ(second->lineEdit()->selectedText().size(), 3);
        EXPECT_TRUE(Child<QComboBox>(&dialog, "cbPattern1")->currentText().isEmpty());
        dialog.hide();
        // Checked while the dialog still exists, so hiding it must be enough to release the
        // widgets.
        EXPECT_EQ(labels.acquired, 0);
    }
    Zen2Han = oldZen;
    // `labels` is a local object, so the old source has to be back before it goes out of scope.
    SetLabelMenuSource(old);
}

TEST_F(SearchDialogsTest, OutputFrameEnablesByTargetAndFormatAndNamesWhatIsMissing) {
    SearchAdvanced values;
    values.output.target = SearchOutputChoice::kFile;
    values.output.format = 7;  // not one of the listed ones: the template position
    TSearchWordAdvConfigDialog dialog(nullptr, values);
    dialog.show();
    auto* target = Child<QComboBox>(&dialog, "cbOutput");
    auto* format = Child<QComboBox>(&dialog, "cbOutputFormat");
    EXPECT_EQ(format->currentIndex(), 3);
    // Both numbers are box positions, not stored codes. Target 2 alone takes a file name. Target 0
    // switches the format box off, so the template controls stay off too, although the format is
    // at the template position 3; with targets 1 and 3 the same position turns them on.
    struct Case {
        int target, format;
        bool file, formatOn, templ;
    } cases[] = {
        {0, 3, false, false, false}, {1, 3, false, true, true}, {2, 0, true, true, false},
        {3, 3, false, true, true},   {4, 1, false, true, false},
    };
    for (const Case& c : cases) {
        target->setCurrentIndex(c.target);
        format->setCurrentIndex(c.format);
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Child<QLineEdit>(&dialog, "edOutputFileName")->isEnabled(), c.file);
        EXPECT_EQ(Child<QPushButton>(&dialog, "btnBrowse")->isEnabled(), c.file);
        EXPECT_EQ(format->isEnabled(), c.formatOn);
        EXPECT_EQ(Child<QComboBox>(&dialog, "cbUserTemp")->isEnabled(), c.templ);
        EXPECT_EQ(Child<QPushButton>(&dialog, "btnEdit")->isEnabled(), c.templ);
    }
    // Template names count from 1 and box positions from 0, so position 8 shows number 9.
    EXPECT_EQ(Child<QComboBox>(&dialog, "cbUserTemp")->itemText(8), QString::fromUtf16(u"テンプレート9"));

    target->setCurrentIndex(2);
    Child<QLineEdit>(&dialog, "edOutputFileName")->clear();
    EXPECT_FALSE(ClickOk(&dialog));
    EXPECT_EQ(boxes_.boxes.back().text, u"ファイル名を入力してください");
    EXPECT_TRUE(Focused(&dialog, "edOutputFileName"));
    // Target 1 leaves the format box enabled but does not accept format position 0, so the
    // conflict comes out at OK, with the focus on the format.
    target->setCurrentIndex(1);
    format->setCurrentIndex(0);
    EXPECT_FALSE(ClickOk(&dialog));
    EXPECT_EQ(boxes_.boxes.back().text, u"この出力先には別の形式を選んでください");
    EXPECT_TRUE(Focused(&dialog, "cbOutputFormat"));
    EXPECT_EQ(values.output.target, SearchOutputChoice::kFile) << "nothing stored";
    format->setCurrentIndex(2);
    EXPECT_TRUE(ClickOk(&dialog));
    EXPECT_EQ(values.output.target, SearchOutputChoice::kClipboard);
    // Format position 2 is stored as code 5.
    EXPECT_EQ(values.output.format, 5);
}

TEST_F(SearchDialogsTest, CtrlDigitLoadsAndCtrlShiftDigitSavesPresets) {
    SearchAdvanced values;
    TSearchWordAdvConfigDialog dialog(nullptr, values);
    dialog.show();
    auto* status = Child<QLabel>(&dialog, "lbMemStatus");
    Child<QCheckBox>(&dialog, "cbLevel")->setChecked(true);
    Child<QSpinBox>(&dialog, "udLevel1")->setValue(4);
    // Digit 3 with Ctrl+Shift writes the dialog's current values to the key M03 below Search,
    // without waiting for OK.
    QTest::keyClick(&dialog, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(status->text(), QString::fromUtf16(u"検索条件を保存しました"));
    std::unique_ptr<TRegKey> search(AppProfile().CreateKey(u"Search"));
    std::unique_ptr<TRegKey> preset(search->OpenKey(u"M03", true));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->ReadInteger(u"LevelFlag", -1), 1);
    EXPECT_EQ(preset->ReadInteger(u"Level1", -1), 4);

    // The reset clears the widgets first, so the level 4 seen at the end can only have come from
    // the stored preset.
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnReset"), Qt::LeftButton);
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "cbLevel")->isChecked());
    EXPECT_TRUE(status->text().isEmpty());
    // Preset 4 was never saved, so loading it reports that there is none.
    QTest::keyClick(&dialog, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(status->text(), QString::fromUtf16(u"検索条件がありません"));
    QTest::keyClick(&dialog, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(status->text(), QString::fromUtf16(u"検索条件を読み込みました"));
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "cbLevel")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(&dialog, "udLevel1")->value(), 4);
    EXPECT_FALSE(values.levelFlag) << "the record waits for OK";
}

TEST_F(SearchDialogsTest, HistoryDialogRefusesTheScreenAndStoresOnlyOnOk) {
    HistorySearchSettings settings;
    const auto before = Values(u"SrchHist");
    TSearchHistoryDialog dialog(nullptr, true, settings);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"単語帳の単語を検索"));
    EXPECT_EQ(Child<QRadioButton>(&dialog, "rbOrder2")->text(), QString::fromUtf16(u"新しい順"));
    EXPECT_FALSE(ClickOk(&dialog));
    EXPECT_EQ(boxes_.boxes.back().text, u"出力先を選んでください");
    // The mask 0xF0 picks the icon out of the message-box flags, so the check does not depend on
    // the buttons.
    EXPECT_EQ(boxes_.boxes.back().flags & 0xF0, static_cast<unsigned>(kMbIconWarning));
    EXPECT_FALSE(Child<QComboBox>(&dialog, "cbOutputFormat")->isEnabled());
    Child<QComboBox>(&dialog, "cbOutput")->setCurrentIndex(4);
    Child<QComboBox>(&dialog, "cbOutputFormat")->setCurrentIndex(3);
    Child<QRadioButton>(&dialog, "rbOrder3")->setChecked(true);
    // Compared after a refused OK and several edits, to show that neither touches the stored
    // values.
    EXPECT_EQ(Values(u"SrchHist"), before);
    EXPECT_TRUE(ClickOk(&dialog));
    EXPECT_EQ(settings.order, 3);
    EXPECT_EQ(settings.advanced.output.target, SearchOutputChoice::kBrowser);
    EXPECT_EQ(settings.advanced.output.format, 8);
    // Saving and loading into a fresh object sends the values through the profile: order 3 and
    // format code 8, which was position 3 in the box, must come back unchanged.
    ASSERT_TRUE(SaveHistorySearchSettings(settings));
    HistorySearchSettings again;
    ASSERT_TRUE(LoadHistorySearchSettings(again));
    EXPECT_EQ(again.order, 3);
    EXPECT_EQ(again.advanced.output.format, 8);
}

TEST_F(SearchDialogsTest, LevelDialogNeedsADictionary) {
    TLevelChoice choice;
    // With allDics off and no dictionary set, the choice starts out empty, which OK has to refuse.
    choice.allDics = false;
    TSearchLevelDialog dialog(nullptr, choice);
    dialog.show();
    EXPECT_FALSE(ClickOk(&dialog));
    EXPECT_EQ(boxes_.boxes.back().text, u"辞書を選択してください");
    EXPECT_TRUE(Focused(&dialog, "lbDicList"));
    Child<QSpinBox>(&dialog, "udLevel1")->setValue(3);
    // Ctrl+2 checks the second dictionary, index 1, so the stored mask is 1 << 1 = 2.
    QTest::keyClick(Child<QWidget>(&dialog, "lbDicList"), Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(ClickOk(&dialog));
    EXPECT_EQ(choice.low, 3);
    EXPECT_FALSE(choice.allDics);
    EXPECT_EQ(choice.dics.bits[0], 2u);
}

}  // namespace
