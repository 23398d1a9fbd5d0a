// The driver's conversion dialogs, offscreen: the subbook dialog over the
// selection record (presets, cancel, refused and allowed closes, the
// record written on OK), the table path's Ctrl+Backspace, the option
// dialog's test conversion and its stop, the copyright and subbook choice
// dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "ui/ep_dialogs.h"
#include "ui_support/ui_env.h"
#include "yovu/book_writer.h"
#include "yovu/yovu_test_util.h"

using namespace yovu;
using namespace yovu_test;

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Runs `step` on the next modal dialog to show, once.
void OnNextModal(std::function<void(QWidget*)> step) {
    // The timer has no parent and deletes itself once it has run its step. If no dialog appears it
    // keeps polling, and would act on the next one shown.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Polling is needed because the call under test blocks until its dialog closes, so the step
    // can run only from the dialog's own event loop.
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        // Stopped before the step runs: the step may process events, and a live timer would then
        // run it a second time. Deletion is deferred because this code is still inside the timer's
        // signal.
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

class Dialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Opened once for all the tests, which compare captions and messages with what DriverText
        // returns.
        DriverTexts().Open(PathFromNative((std::string(QARN_BIN_DIR) + "/libyovu.txr").c_str()).c_str());
    }
    void WriteTwoSubbooks(int entries = 3) {
        WBook b;
        b.title = Jis("選択試験");
        b.subbooks = 2;
        const char* words[] = {"あい", "あお", "いえ", "うみ", "えき", "おか", "かさ", "きく", "くも", "けむり"};
        // Past the tenth, the words come again with a mark in front.
        const char* marks[] = {"", "か", "さ", "た"};
        for (int i = 0; i < entries; ++i) {
            // With i = 13 the mark is か and the word うみ, giving かうみ. Four marks and ten words make
            // 40 different headwords; from the 41st on they would repeat.
            std::string word = std::string(marks[i / 10 % 4]) + words[i % 10];
            b.entries.push_back({{Jis(word)}, Jis(word), Jis("本文")});
        }
        written_ = WriteBook(b, dir_.Path());
        catalog_ = U16(written_.catalog);
    }
    static DocumentSelection Record() {
        DocumentSelection s{};
        // The list of chosen subbooks ends at -1. Here only the second subbook, number 1, is
        // chosen.
        s.chosen[0] = 1;
        s.chosen[1] = -1;
        s.count = 2;
        std::u16string table = u"/old/table.tbl";
        // The copy brings no terminator. The zeros from the initialisation of `s` end the string.
        std::copy(table.begin(), table.end(), s.gaijiTable);
        s.options = 0x47 | EP_OPTION_CONVERT_ALL;
        return s;
    }

    TempDir dir_;
    WrittenBook written_;
    std::u16string catalog_;
};

TEST_F(Dialogs, OkWritesTheChoiceAndCancelLeavesTheRecord) {
    WriteTwoSubbooks();
    DocumentSelection record = Record();
    DocumentSelection before = record;
    OnNextModal([](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("DocList");
        ASSERT_EQ(list->count(), 2);
        // The record chose number 1, so the second row comes up selected and the first does not.
        EXPECT_FALSE(list->item(0)->isSelected());
        EXPECT_TRUE(list->item(1)->isSelected());
        EXPECT_TRUE(dialog->findChild<QCheckBox*>("cbConvertAll")->isChecked());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edGConv")->text(), "/old/table.tbl");
        EXPECT_FALSE(dialog->findChild<QPushButton*>("btnHelp")->isVisible());   // no help function
        EXPECT_FALSE(dialog->findChild<QPushButton*>("btnEdit")->isVisible());   // no gaiji parameters
        QTest::mouseClick(dialog->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    });
    // Cancel is reported as -1, which can't be mistaken for a number of chosen subbooks.
    EXPECT_EQ(SelectDocument(catalog_, &record, nullptr, nullptr, nullptr, nullptr), -1);
    // Comparing the raw bytes covers every field at once, including the unused rest of the arrays.
    EXPECT_EQ(memcmp(&record, &before, sizeof record), 0);

    OnNextModal([](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("AllSelectBtn"), Qt::LeftButton);
        dialog->findChild<QCheckBox*>("cbOnlyEnglish")->setChecked(true);
        // The two boxes exclude each other, so checking the second must clear the first without a
        // click on it.
        dialog->findChild<QCheckBox*>("cbOnlyJapanese")->setChecked(true);   // unchecks the other
        EXPECT_FALSE(dialog->findChild<QCheckBox*>("cbOnlyEnglish")->isChecked());
        dialog->findChild<QCheckBox*>("cbConvertAll")->setChecked(false);
        dialog->findChild<QLineEdit*>("edGConv")->setText("/new.tbl");
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    });
    // On OK the return value is the number of chosen subbooks. The same record could be used again
    // because Cancel left it as it was.
    EXPECT_EQ(SelectDocument(catalog_, &record, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(record.chosen[0], 0);
    EXPECT_EQ(record.chosen[1], 1);
    EXPECT_EQ(record.chosen[2], -1);
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(std::u16string(record.gaijiTable), u"/new.tbl");
    // The convert-all bit is gone with its box, and 0x10 is new: it comes from the Japanese-only
    // box, the only one newly left checked.
    EXPECT_EQ(record.options, 0x47 | 0x10);
}

TEST_F(Dialogs, PresetThreeSetsItsFlagsAndTheTableBesideTheProgram) {
    WriteTwoSubbooks();
    DocumentSelection record = Record();
    OnNextModal([](QWidget* dialog) {
        auto* presets = dialog->findChild<QComboBox*>("cbEasySelect");
        ASSERT_EQ(presets->count(), 5);
        EXPECT_EQ(presets->currentIndex(), 0);
        EXPECT_EQ(presets->itemText(3), Q(DriverText(0x10000004)));
        presets->setCurrentIndex(3);
        // Qt emits `activated` only when a user picks an item, not on setCurrentIndex, so the test
        // sends it by hand to make the preset take effect.
        emit presets->activated(3);
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    });
    ASSERT_EQ(SelectDocument(catalog_, &record, nullptr, nullptr, nullptr, nullptr), 1);
    // The preset replaces the table path that came with the record.
    EXPECT_EQ(std::u16string(record.gaijiTable), HostProgramFolder() + u"ROVEZ.TBL");
    // The preset's flags with this dialog's boxes (the record's text box
    // is still checked).
    EXPECT_EQ(record.options, 0x0FC6 | 1 | EP_OPTION_CONVERT_ALL);
}

TEST_F(Dialogs, ClosingWithItemsButNoneChosenIsRefused) {
    WriteTwoSubbooks();
    TEPDocList dialog(nullptr, catalog_, nullptr, nullptr, nullptr);
    dialog.AddTitle(u"一", 0);
    dialog.AddTitle(u"二", 1);
    DocumentSelection none{};
    // A -1 in the first place is an empty choice, so the dialog has two rows and none selected.
    none.chosen[0] = -1;
    dialog.Apply(none);
    dialog.show();
    QString shown;
    // The message box opens inside the click on OK below and blocks it. This step reads the text
    // and closes the box, so `shown` is filled when the click returns.
    OnNextModal([&shown](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(shown, Q(DriverText(0x10000008)));
    EXPECT_TRUE(dialog.isVisible());
    // A result of 0 with the dialog still visible means that the close was refused, not that the
    // dialog was rejected and hidden.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(Dialogs, ABookWithoutSubbooksShowsSoAndMayClose) {
    // There is no catalog at this path, so no titles can be listed and the dialog shows its text
    // for a book without subbooks.
    TEPDocList dialog(nullptr, u"/nonexistent/catalogs", nullptr, nullptr, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel*>("lbTitle")->text(), Q(DriverText(0x10000007)));
    EXPECT_FALSE(dialog.findChild<QListWidget*>("DocList")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("AllSelectBtn")->isEnabled());
    // With an empty list there is nothing to choose, so OK is accepted. Only a list that has rows
    // demands a choice.
    QTest::mouseClick(dialog.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// `caret` is the position before the first key press. The presses follow one another on the same
// text, each starting from what the last one left.
struct BackspaceCase {
    QString text;
    int caret;
    QStringList after;   // the text after each Ctrl+Backspace
};

TEST_F(Dialogs, CtrlBackspaceDeletesTheSpaceThenTheHyphenatedWord) {
    TEPDocList dialog(nullptr, u"", nullptr, nullptr, nullptr);
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>("edGConv");
    // A hyphen, an underscore or an apostrophe inside a word belongs to it, so my-table and b_c go
    // in one press, while a dot or a slash takes a press of its own. The last case holds the
    // full-width letter, the curly apostrophe and the long vowel mark to the same rule.
    const BackspaceCase cases[] = {
        {"dir my-table ", 13, {"dir my-table", "dir ", "dir", ""}},
        {"a/b_c.tbl", 9, {"a/b_c.", "a/b_c", "a/", "a"}},
        {"ｘ’s ー長", 6, {"ｘ’s ", "ｘ’s", ""}},
    };
    for (const BackspaceCase& c : cases) {
        edit->setText(c.text);
        edit->setCursorPosition(c.caret);
        for (const QString& expected : c.after) {
            QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
            EXPECT_EQ(edit->text(), expected) << c.text.toStdString();
        }
    }
    // A selection goes first, whole.
    edit->setText("one two");
    // Selects two characters from position 1, the "ne" of "one". Only they may go, not the word
    // before the caret.
    edit->setSelection(1, 2);
    QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "o two");
}

// The test conversion hands back each headword twice over.
int32_t TwiceOver(const char* headword, int32_t, int32_t, uint8_t*, EPTestOutputFunc output, intptr_t user) {
    // Two outputs for each headword make the target text twice as long as the source, so the test
    // can tell the two boxes' line counts apart.
    output(headword, 0, 0, user);
    output(headword, 0, 0, user);
    return 1;
}

TEST_F(Dialogs, ASecondClickStopsTheTestConversionAndALaterOneStartsAgain) {
    // Forty headwords leave enough work for the second click to arrive before the conversion is
    // through.
    WriteTwoSubbooks(40);
    // This setting outlives the dialog, so the test sets it back to null at its end. Otherwise
    // later tests would convert with this function.
    SetTestConversion(&TwiceOver);
    TEPOption option(nullptr);
    option.selection.chosen[0] = 0;
    option.selection.chosen[1] = -1;
    option.selection.count = 1;
    // Hands over the catalog, and the selection is filled in beforehand. Without a book the
    // convert button stays disabled.
    option.Prepare(catalog_, u"", nullptr, nullptr);
    option.show();
    auto* convert = option.findChild<QPushButton*>("btnConvert");
    auto* source = option.findChild<QPlainTextEdit*>("mmSource");
    auto* dest = option.findChild<QPlainTextEdit*>("mmDest");
    ASSERT_TRUE(convert->isEnabled());
    QString caption = convert->text();
    QString running;
    // Queued before the first click, because that click returns only when the conversion is over.
    // The step runs when the conversion lets events through, so its own click is the second one
    // and asks for the stop.
    QTimer::singleShot(0, [&] {
        running = convert->text();
        QTest::mouseClick(convert, Qt::LeftButton);
    });
    QTest::mouseClick(convert, Qt::LeftButton);
    EXPECT_EQ(running, Q(DriverText(0x10000016)));
    // The button's caption shows the state: another text while running, the old one again after a
    // stop.
    EXPECT_EQ(convert->text(), caption);
    EXPECT_FALSE(option.TestRunning());
    int stopped = source->blockCount();
    EXPECT_GE(stopped, 1);
    // Fewer than 40 lines show that the run was cut short. The lower bound says little, as even an
    // empty text box counts one block.
    EXPECT_LT(stopped, 40);
    QTest::mouseClick(convert, Qt::LeftButton);
    // Exactly 40 means that the new run cleared the lines of the stopped one and began at the
    // first headword instead of going on.
    EXPECT_EQ(source->blockCount(), 40);
    // 40 headwords, each given back twice.
    EXPECT_EQ(dest->blockCount(), 80);
    EXPECT_EQ(source->toPlainText().split('\n').first(), QString::fromUtf8("あい"));
    SetTestConversion(nullptr);
}

TEST_F(Dialogs, TheOptionDialogsBoxesHoldTheFlags) {
    TEPOption option(nullptr);
    // Six boxes are checked when it is made.
    EXPECT_EQ(option.Flags(), 1 | 0x4 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400);
    // The 1 is not passed in, yet Flags() still reports it: no box here stands for it. The boxes
    // checked at the start must all be cleared, as SetFlags replaces the flags and does not add to
    // them.
    option.SetFlags(0x1000 | 0x2000 | 0x2);
    EXPECT_EQ(option.Flags(), 1 | 0x1000 | 0x2000 | 0x2);
    // An empty catalog means there is no book to try. The convert button and the output box must
    // then be off, and the label shows a fixed text in place of a name.
    option.Prepare(u"", u"t.tbl", nullptr, nullptr);
    option.show();
    EXPECT_FALSE(option.findChild<QPushButton*>("btnConvert")->isEnabled());
    EXPECT_FALSE(option.findChild<QPlainTextEdit*>("mmDest")->isEnabled());
    EXPECT_EQ(option.findChild<QLabel*>("lbCatalogName")->text(), Q(DriverText(0x10000017)));
    EXPECT_EQ(option.findChild<QLabel*>("lbGConvName")->text(), "t.tbl");
    EXPECT_FALSE(option.findChild<QPushButton*>("btnHelp")->isVisible());
}

// Starts at -1 because 0 is a real topic, so a help call that never came can't pass for topic 0.
int g_help_topic = -1;
int32_t Help(void*, int32_t topic, intptr_t) {
    g_help_topic = topic;
    return 1;
}

TEST_F(Dialogs, HelpOpensTopicZeroAndOne) {
    TEPDocList list(nullptr, u"", &Help, nullptr, nullptr);
    list.show();
    // The key goes to the dialog itself, so F1 has to work without a click on the help button.
    QTest::keyClick(&list, Qt::Key_F1);
    EXPECT_EQ(g_help_topic, 0);
    TEPOption option(nullptr);
    option.Prepare(u"", u"", &Help, nullptr);
    option.show();
    QTest::mouseClick(option.findChild<QPushButton*>("btnHelp"), Qt::LeftButton);
    EXPECT_EQ(g_help_topic, 1);
}

TEST_F(Dialogs, CopyrightAndSubbookChoice) {
    TEPRightDlg right(nullptr, u"著作権\r\n二行目");
    // The text box keeps line ends as single newlines, so the CR LF pair comes back as one.
    EXPECT_EQ(right.findChild<QPlainTextEdit*>("mmCopyright")->toPlainText(), QString::fromUtf8("著作権\n二行目"));
    EXPECT_EQ(right.windowTitle(), QString::fromUtf8("著作権の表示"));
    TSelectDocDlg choice(nullptr);
    choice.DocList->addItems({"一", "二"});
    choice.show();
    // No row was chosen by the test: the dialog puts the current row on the first item by itself
    // when shown.
    EXPECT_EQ(choice.DocList->currentRow(), 0);
}

TEST_F(Dialogs, TheSubbookDialogAsTheUserSeesIt) {
    WriteTwoSubbooks();
    // A non-null pointer is enough to bring up the edit button, which stays hidden when null is
    // passed. The help button follows the help function in the same way.
    GaijiEditParam gaiji{};
    TEPDocList dialog(nullptr, catalog_, &Help, &gaiji, nullptr);
    dialog.AddTitle(u"選択試験", 0);
    dialog.AddTitle(u"第二の文書", 1);
    dialog.Apply(Record());
    dialog.show();
    dialog.adjustSize();
    // Lets pending layout and paint events run, so that the picture shows the dialog at its final
    // size.
    QApplication::processEvents();
    QImage shot = dialog.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is for people to look at. The test checks only that something was grabbed, not
    // how it looks or whether it was saved.
    shot.save(QString::fromStdString(ScreenshotPath("ep_doc_list.png")));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnEdit")->isVisible());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnHelp")->isVisible());
}

}  // namespace
