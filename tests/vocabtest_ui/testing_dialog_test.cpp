// The real testing dialog driven with QTest: the spelling checks and their
// allowance of wrong tries, letter hints, the listening test's translation,
// multiple choice, closing; and a whole test run by the engine over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/dic_group.h"
#include "history/history_main.h"
#include "popup/ui/japa_frame.h"
#include "ui_support/ui_env.h"
#include "vocabtest/ui/config_dialogs.h"
#include "vocabtest/ui/exec_word_test.h"
#include "vocabtest/ui/result_dialogs.h"
#include "vocabtest/ui/testing_dialog.h"
#include "vocabtest/vocabtest_env.h"

namespace {

// Puts questions to the live testing dialog through its model, clicks the buttons by object name
// and reads the outcome from the model's ModalResult. The buttons depend on the state: in the
// spelling and memorisation forms a first successful btn1 click only reveals the answer, and the
// second one gives the rating. Most tests share dialog_ and model_, which Open fills in; the
// multiple choice test builds its own model but still sets dialog_, because Find searches there.
// The last test starts ExecWordTest instead and answers from timer callbacks while that call is
// running. Process-wide hooks are put back before the locals they refer to go away.
QString Msg(uint32_t id) { return QString::fromUtf16(GetResTextDefault(id)); }

class TestingDialogTest : public VocabTest {
protected:
    // A dialog of the form with one question word shown through its model.
    TWordTestingStdModel* Open(int form, const std::u16string& word, const std::u16string& translation = u"訳",
                               uint32_t hidden = 0) {
        dialog_ = new TWordTestingDialog(nullptr, form, 0, hidden);
        // The assignment builds the new model before it destroys the old one, so tests that open
        // several dialogs reset model_ before they call Open again.
        model_ = std::make_unique<TWordTestingStdModel>(dialog_, 0, form, false, nullptr);
        Japa entry;
        entry.translation = translation.c_str();
        entry.pronunciation = u"pron";
        model_->SetWaiting(false);
        model_->SetWord(word, entry);
        return model_.get();
    }
    template <typename T>
    T* Find(const char* name) {
        T* w = dialog_->findChild<T*>(name);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    // Clears the field first, then sends key events, so the text passes through the same input
    // handling as a user's typing.
    void Type(const QString& text) {
        auto* ed = Find<QLineEdit>("edWord");
        ed->clear();
        QTest::keyClicks(ed, text);
    }
    // Asks for the parts the dialog means to show, not for what reached the screen; PaintedText
    // checks the pixels.
    bool Shown(uint32_t part) { return (dialog_->view_flags() & part) != 0; }

    TWordTestingDialog* dialog_ = nullptr;
    std::unique_ptr<TWordTestingStdModel> model_;
};

TEST_F(TestingDialogTest, SpellingAllowsMoreWrongTriesForLongerWords) {
    struct Case {
        int letters, allowed;
    };
    // Both sides of the two steps in the allowance. The figures fit letters / 15 + 1 in whole
    // numbers: 14 gives 1, 15 and 29 give 2, 30 gives 3.
    for (const Case c : {Case{14, 1}, Case{15, 2}, Case{29, 2}, Case{30, 3}}) {
        // Tries exactly the allowance, which must still end as known, and one more, which must end
        // as not known even though the final spelling is right.
        for (int wrong : {c.allowed, c.allowed + 1}) {
            SCOPED_TRACE(std::to_string(c.letters) + " letters, " + std::to_string(wrong) + " wrong");
            const std::u16string word(static_cast<size_t>(c.letters), u'a');
            Open(1, word);
            for (int i = 0; i < wrong; ++i) {
                Type(QStringLiteral("b"));
                Click("btn1");
                EXPECT_EQ(Find<QLabel>("lbStatus")->text(), Msg(0x1000008f));
            }
            Type(QString(c.letters, QChar('a')));
            Click("btn1");
            EXPECT_EQ(Find<QLabel>("lbStatus")->text(), Msg(0x1000008e));
            EXPECT_TRUE(Shown(TWordTestingDialog::kPartExample));
            // The right spelling only moves the dialog to its answer state. No result may be set
            // until the second click, or the question would end before the answer can be read.
            EXPECT_EQ(model_->ModalResult(), kWtNone);
            Click("btn1");
            EXPECT_EQ(model_->ModalResult(), wrong <= c.allowed ? kWtKnown : kWtNotKnown);
            model_.reset();
        }
    }
}

TEST_F(TestingDialogTest, HintsToTheLastLetterEndInTheGiveUpState) {
    Open(1, u"cat");
    // The first hint gives only the word's length, 3 for "cat", and no letter, so the hint count
    // is 0. The next clicks fill in "c", "ca" and "cat"; the fourth click in all completes the
    // word and leaves giving up as the way on.
    Click("btn2");
    EXPECT_EQ(Find<QLabel>("lbStatus")->text(), QString::fromUtf16(FormatMessageText(0x10000096, "i", 3).c_str()));
    EXPECT_EQ(model_->HintCount(), 0);
    Click("btn2");
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), QStringLiteral("c"));
    EXPECT_EQ(model_->HintCount(), 1);
    Click("btn2");
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), QStringLiteral("ca"));
    Click("btn2");
    EXPECT_EQ(Find<QLabel>("lbStatus")->text(), Msg(0x10000098));
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), QStringLiteral("cat"));
    EXPECT_EQ(Find<QPushButton>("btn3")->text(), Msg(0x10000042));
    EXPECT_TRUE(Find<QPushButton>("btn3")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btn1")->isEnabled());
    Click("btn3");
    EXPECT_EQ(model_->ModalResult(), kWtNotKnown);
    // Known after hints is answered 161 with a hint count above 0, which
    // the engine leaves missed.
    EXPECT_GT(model_->HintCount(), 0);
}

TEST_F(TestingDialogTest, TheListeningTestShowsTheTranslationAtTheSecondHint) {
    std::vector<std::u16string> spoken;
    struct Speech : THistoryServices {
        std::vector<std::u16string>* out;
        int SpeakText(const char16_t* text, void*) override {
            out->push_back(text);
            return 0;
        }
    } speech;
    speech.out = &spoken;
    // Installed before Open, since the word is spoken while the question is being set.
    THistoryServices* previous = SetHistoryServices(&speech);
    Open(2, u"dog");
    // Without a sound the word is spoken at once.
    EXPECT_EQ(spoken, std::vector<std::u16string>{u"dog"});
    EXPECT_FALSE(Shown(TWordTestingDialog::kPartTranslation));
    Click("btn2");
    EXPECT_FALSE(Shown(TWordTestingDialog::kPartTranslation));
    Click("btn2");
    EXPECT_TRUE(Shown(TWordTestingDialog::kPartTranslation));
    // The model goes first, while the speech object is still installed; the old services must be
    // back before speech, a local, is destroyed.
    model_.reset();
    SetHistoryServices(previous);
}

TEST_F(TestingDialogTest, NextStaysDisabledUntilAChoiceIsClicked) {
    // Open builds the standard model, so this test creates the choice model itself and leaves
    // model_ empty.
    dialog_ = new TWordTestingDialog(nullptr, 3, 0, 0);
    auto model = std::make_unique<TWordTestingChoiceModel>(dialog_, nullptr);
    Japa entry;
    entry.translation = u"(n) right";
    model->SetWaiting(false);
    model->SetChoiceWord(u"word", entry, u"n", {u"(n) one", u"(n) two", u"(n) three"});
    QApplication::processEvents();
    auto* next = Find<QPushButton>("btnNext");
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btn1")->isVisible());
    // The position of the right answer among the four is not assumed; it is found by its text. The
    // next index, wrapping round, is then surely a wrong one: 3 gives 0.
    int right = -1;
    for (int i = 0; i < 4; ++i)
        if (Find<QRadioButton>(("choice" + std::to_string(i)).c_str())->text().contains("right")) right = i;
    ASSERT_GE(right, 0);
    const int wrong = (right + 1) % 4;
    // A radio button takes clicks on its indicator and text only.
    QTest::mouseClick(Find<QRadioButton>(("choice" + std::to_string(wrong)).c_str()), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // The result only says that the question is finished. Whether the choice was right comes
    // separately from AnswerRight.
    EXPECT_EQ(model->ModalResult(), kWtChoiceNext);
    EXPECT_FALSE(model->AnswerRight());
    QApplication::processEvents();
    dialog_->grab().save(QString::fromStdString(ScreenshotPath("wtest_choice.png")));
}

TEST_F(TestingDialogTest, TheCloseBoxEndsTheTest) {
    Open(0, u"word");
    EXPECT_TRUE(model_->WindowExists());
    dialog_->close();
    EXPECT_EQ(model_->ModalResult(), kWtEnd);
    EXPECT_FALSE(model_->WindowExists());
}

TEST_F(TestingDialogTest, TheMemorisationTestShowsTheAnswerThenRates) {
    Open(0, u"word");
    EXPECT_FALSE(Shown(TWordTestingDialog::kPartTranslation));
    EXPECT_TRUE(Shown(TWordTestingDialog::kPartPronunciation));
    Click("btn1");
    EXPECT_TRUE(Shown(TWordTestingDialog::kPartTranslation));
    EXPECT_EQ(model_->ModalResult(), kWtNone);
    Click("btn1");
    EXPECT_EQ(model_->ModalResult(), kWtKnown);
    // Takes back the first rating so that the same dialog can put a second question and the next
    // result is a fresh one.
    model_->SetModalResult(kWtNone);
    Japa next;
    model_->SetWord(u"next", next);
    // Opens a further pair of buttons in place of rating at once; btn22 of that pair rates the
    // word as unsure.
    Click("btn2");
    EXPECT_TRUE(Find<QPushButton>("btn21")->isVisible());
    Click("btn22");
    EXPECT_EQ(model_->ModalResult(), kWtUnsure);
}

TEST_F(TestingDialogTest, TheAnswerFieldTakesTheEditKeys) {
    Open(1, u"word");
    Type("one two");
    QTest::keyClick(Find<QLineEdit>("edWord"), Qt::Key_Backspace, Qt::ControlModifier);
    // The space before the deleted word stays.
    EXPECT_EQ(Find<QLineEdit>("edWord")->text(), QStringLiteral("one ")) << "Ctrl+Backspace deletes the word";
}

// What the entry view paints: dark pixels of its text, over the view's
// whole width.
struct Painted {
    int dark = 0;
    int right = 0;  // the rightmost dark column
};
// What the screen shows of the view (its last paint, not a fresh one).
Painted PaintedText(TJapaFrame* view) {
    // Lets pending layout and paint events run first, otherwise the capture could show an earlier
    // state.
    QApplication::processEvents();
    // The capture covers the whole window, so the view's corner is translated to window
    // coordinates to cut out its part.
    const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
    const QImage image = view->window()->windowHandle()->screen()->grabWindow(view->window()->winId())
                             .toImage()
                             .copy(QRect(at, view->size()));
    Painted p;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ++p.dark;
                // Stays 0 when nothing dark is found, so right only means something together with
                // a dark count above 0.
                p.right = std::max(p.right, x);
            }
    return p;
}

TEST_F(TestingDialogTest, TheEntryViewPaintsTheTranslationOverItsWidthInTheStatesThatShowIt) {
    // Forty wide characters, enough for the text to pass the middle of the view if it is laid out
    // over the full width.
    const std::u16string translation(40, u'訳');
    Open(1, u"word", translation);
    dialog_->resize(689, 455);
    TJapaFrame* view = dialog_->entry_view();
    QApplication::processEvents();
    // The view's scroller fills the view, so the entry gets its width.
    EXPECT_EQ(view->Scroller()->geometry(), view->rect());
    const Painted spelling = PaintedText(view);
    EXPECT_GT(spelling.dark, 0) << "the spelling test shows the translation";
    EXPECT_GT(spelling.right, view->width() / 2) << "a long translation runs across the view";
    dialog_->grab().save(QString::fromStdString(ScreenshotPath("wtest_spelling_translation.png")));
    model_.reset();

    // The listening test shows nothing until the second hint, then the
    // translation.
    Open(2, u"word", translation);
    view = dialog_->entry_view();
    // Must be exactly zero: a single dark pixel would mean that part of the entry shows before the
    // hints ask for it.
    EXPECT_EQ(PaintedText(view).dark, 0);
    Click("btn2");
    Click("btn2");
    EXPECT_GT(PaintedText(view).dark, 0);
    model_.reset();

    // The memorisation test shows the translation with the answer.
    Open(0, u"word", translation);
    view = dialog_->entry_view();
    // Not zero here, because this form shows the pronunciation from the start. The test therefore
    // compares counts before and after the answer.
    const int before = PaintedText(view).dark;
    Click("btn1");
    EXPECT_GT(PaintedText(view).dark, before);
}

// Parts the main window's list does not show never show in the test.
TEST_F(TestingDialogTest, PartsTheListHidesStayHidden) {
    // The flags follow the state and this mask, not the entry's content: Open sets no example, yet
    // the spelling test sees kPartExample. Their absence after the answer is thus the mask's
    // doing.
    Open(0, u"word", u"訳", TWordTestingDialog::kPartPronunciation | TWordTestingDialog::kPartExample);
    EXPECT_FALSE(Shown(TWordTestingDialog::kPartPronunciation));
    Click("btn1");  // the answer: every part the list shows
    EXPECT_TRUE(Shown(TWordTestingDialog::kPartTranslation));
    EXPECT_FALSE(Shown(TWordTestingDialog::kPartPronunciation));
    EXPECT_FALSE(Shown(TWordTestingDialog::kPartExample));
}

// A whole group test through the program's entry point: the settings
// dialog confirmed, two memorisation questions answered with the real
// buttons (the second with a new mark and level), the result dialog.
TEST_F(TestingDialogTest, AGroupTestRunsOverTheRealDialogAndStoresItsSettings) {
    Group({MakeDic("a.dic", {{u"alpha", u"a"}, {u"beta", u"b"}})});
    WordTestGroupProvider old_provider =
        SetWordTestGroupProvider([this] { return TWordTestGroup{group_.get(), u"G1"}; });
    QWidget owner;
    owner.show();
    int results = 0;
    QString rate;
    // Takes the place of running dialogs modally and sorts them by type: the settings dialog is
    // filled in and accepted, the result dialog is counted and its rate read, and others get 0. It
    // captures locals by reference, so the old runner is put back below.
    DialogRunner old_runner = SetDialogRunner([&](QDialog* d) {
        if (auto* config = qobject_cast<TWordTestConfigDialog*>(d)) {
            d->show();
            d->findChild<QSpinBox*>("udNum")->setValue(2);
            d->findChild<QCheckBox*>("cbUniq")->setChecked(true);
            config->accept();
            return d->result();
        }
        if (qobject_cast<TWordTestResDialog*>(d)) {
            ++results;
            rate = d->findChild<QLabel*>("lbRate")->text();
            return 1;
        }
        return 0;
    });
    int answered = 0;
    // ExecWordTest returns only after the run, so the answers have to come from the event loop.
    // The step posts itself again after 5 ms until a visible testing dialog has btn1 enabled, then
    // answers one question. It is a named std::function so that it can refer to itself.
    std::function<void()> step = [&] {
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "WordTestingDialog" && top->isVisible()) w = top;
        if (!w || !w->findChild<QPushButton*>("btn1")->isEnabled()) {
            QTimer::singleShot(5, step);
            return;
        }
        // True on the second question only. The mark and level are set before the clicks, so that
        // the rating stores them.
        if (answered == 1) {
            w->findChild<QCheckBox*>("cbMemory")->setChecked(true);
            w->findChild<QSpinBox*>("udLevel")->setValue(7);
            w->grab().save(QString::fromStdString(ScreenshotPath("wtest_memorise.png")));
        }
        // The first click shows the answer and the second rates the word as known, so two
        // questions give 100%.
        QTest::mouseClick(w->findChild<QPushButton*>("btn1"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>("btn1"), Qt::LeftButton);
        // Stops posting after the second answer; a further step would poll for a dialog that is
        // gone.
        if (++answered < 2) QTimer::singleShot(5, step);
    };
    // Must be queued before ExecWordTest, which does not come back until the test is over.
    QTimer::singleShot(0, step);
    GroupTestSetting().TestForm = 0;
    ExecWordTest(&owner, false, nullptr);
    SetDialogRunner(old_runner);
    SetWordTestGroupProvider(old_provider);
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(rate, QStringLiteral("100%"));
    EXPECT_TRUE(owner.isEnabled());
    // One of the two words got the mark and level 7 in the dictionary.
    EXPECT_EQ((Attr(0, u"alpha") | Attr(0, u"beta")), 0x20 | 7);
    // cbUniq put the settings under the group.
    std::unique_ptr<TRegKey> group(OpenGroupKey(u"G1", nullptr));
    // A missing group key becomes a null section, so the assertion below reports it before
    // anything is read.
    std::unique_ptr<TRegKey> section(group ? group->OpenKey(u"WTest", true) : nullptr);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->ReadInteger(u"Number", -1), 2);
}

}  // namespace
