// The conversion settings dialog and the merge settings dialog driven with
// QTest on a private profile: several sources joined by "|" with the format
// of the first, the enabling rule for a CSV destination, the optimisation
// only for a native destination, JoinTexts, the refusal of a file of the
// advanced list that is also a source, and a merge of a TSV file into a
// native dictionary run through UtyMergeDictionary, checked and optimised
// afterwards.
#include "conversion/ui/convert_config_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "conversion/engine_install.h"
#include "conversion/qarn2.h"
#include "conversion/ui/conversion_commands.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "wizards/wizard_env.h"
#include "platform/event_wait.h"

namespace {

// Answers every message box with one fixed button and keeps the texts, so that no box blocks the
// test. The hook captures this object's address, so a copy would not receive the texts, and its
// destructor would put the old hook back too early.
struct Boxes {
    explicit Boxes(int answer) {
        old = SetMessageBoxHook([this, answer](void*, const char16_t* text, const char16_t*, unsigned) {
            texts.push_back(text ? text : u"");
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxHook(old); }
    // Compares with the resource text, so a test can name a message by its id.
    bool Saw(uint32_t id) const { return std::find(texts.begin(), texts.end(), GetResText(id)) != texts.end(); }
    std::vector<std::u16string> texts;
    MessageBoxHook old;
};

void Fill(tnstrW_vec& out, std::initializer_list<const char16_t*> items) {
    for (const char16_t* s : items) out.Add(s);
}

class ConvertConfigTest : public ::testing::Test {
protected:
    // The profile comes into use first, so that what follows works on the private one. The
    // conversion settings are static and outlive a dialog, hence the reset both here and in
    // TearDown. The options hold only pointers to the fixture's members, through which a test can
    // read back what a dialog stored.
    void SetUp() override {
        profile_ = std::make_unique<Profile>(std::string("cvcfg_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        profile_->Use();
        InstallQarnEngine();  // false: no language processor is registered here
        TUtyConvertBase::ResetSettings();
        options_.SourceHistory = &sources_;
        options_.DestinationHistory = &targets_;
        options_.Advanced = &advanced_;
        options_.ItemMask = &mask_;
    }
    void TearDown() override { TUtyConvertBase::ResetSettings(); }
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = profile_->DicFolder() + "/" + name;
        WriteFileBytes(path, text);
        return path;
    }
    // Options go in before the window is shown. Waiting for exposure makes the later isVisible
    // checks meaningful.
    void Show(TConvertConfigDialog& d) {
        d.SetOptions(&options_);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kEventWaitMs));
    }
    // Takes a row of the combo, not a format number: row 2 of the destination list is format 4. Qt
    // emits activated only for a user's choice, so setCurrentIndex alone would not run what the
    // dialog hangs on that signal.
    static void ChooseFormat(QComboBox* combo, int item) {
        combo->setCurrentIndex(item);
        emit combo->activated(item);
    }

    std::unique_ptr<Profile> profile_;
    HistoryGroupArray sources_{5}, targets_{5};
    TAdvancedConvertSettings advanced_;
    int mask_ = 0x7F;
    TConvertOptions options_;
};

TEST(JoinTextsTest, EmptyItemsOnlyBeforeTheFirstTextAreDropped) {
    struct Case {
        // The list's backing array lives as long as the cases only because Case is an aggregate
        // initialised with braces. With a constructor added, the array would be gone before the
        // loop reads it.
        std::initializer_list<const char16_t*> items;
        const char* joined;
    };
    // A separator goes in only once there is text before it: "", "a", "b" gives "a|b", while "a",
    // "", "b" keeps its gap as "a||b".
    const Case cases[] = {{{}, ""}, {{u"", u"a", u"b"}, "a|b"}, {{u"a", u"", u"b"}, "a||b"}, {{u"a"}, "a"}};
    for (const Case& c : cases) {
        tnstrW_vec items;
        Fill(items, c.items);
        EXPECT_EQ(JoinTexts(items, u"|").ToUtf8(), c.joined);
    }
}

TEST_F(ConvertConfigTest, SeveralSourcesAreJoinedAndTheFirstGivesTheFormat) {
    const std::string a = File("a.csv", "apple,りんご\nbanana,バナナ\n");
    const std::string b = File("b.tsv", "one\tword\t1\n");
    const std::string c = File("c.txt", "x /// y\n");
    TConvertConfigDialog d(nullptr, nullptr);
    Show(d);
    tnstrW_vec chosen;
    Fill(chosen, {U16(a).c_str(), U16(b).c_str(), U16(c).c_str()});
    d.SourcesChosen(chosen);
    EXPECT_EQ(d.cbFile1->currentText().toStdString(), a + "|" + b + "|" + c);
    // Format 4 is CSV, from a.csv; the .tsv and .txt files behind it do not change it.
    EXPECT_EQ(d.GetFormat(0), 4);
}

TEST_F(ConvertConfigTest, ACsvDestinationAndTheOptimisation) {
    TConvertConfigDialog d(nullptr, nullptr);
    options_.DestinationFormat = 0;
    Show(d);
    // Ticked once and not touched again: the CSV destination must hide the box and cancel the
    // request, and the return to the native format at the end must bring the request back.
    d.cbOptimizeAfterConv->setChecked(true);
    EXPECT_TRUE(d.cbOptimizeAfterConv->isVisible());
    EXPECT_TRUE(d.OptimizeRequested());
    ChooseFormat(d.cbFormat2, 2);  // CSV
    ASSERT_EQ(d.GetFormat(1), 4);
    EXPECT_TRUE(d.btnItems->isEnabled());
    EXPECT_FALSE(d.cbJMerge->isEnabled());
    EXPECT_FALSE(d.lbJMerge->isEnabled());
    EXPECT_FALSE(d.cbOptimizeAfterConv->isVisible());
    EXPECT_FALSE(d.OptimizeRequested());
    // QPixmap::save does not create folders. The picture is for looking at; nothing checks it.
    QDir().mkpath(QStringLiteral(QARN_TEST_OUTPUT_DIR));
    d.grab().save(QStringLiteral(QARN_TEST_OUTPUT_DIR "/convert_config_csv.png"));
    ChooseFormat(d.cbFormat1, 4);  // an EPWING source, destination CSV
    EXPECT_TRUE(d.btnAdv->isEnabled());
    ChooseFormat(d.cbFormat1, 0);
    ChooseFormat(d.cbFormat2, 0);
    EXPECT_TRUE(d.cbJMerge->isEnabled());
    EXPECT_TRUE(d.OptimizeRequested());
}

TEST_F(ConvertConfigTest, AFileOfTheAdvancedListThatIsASourceIsRefused) {
    const std::string source = File("words.tsv", "one\tword\t1\n");
    const std::string target = profile_->DicFolder() + "/out.dic";
    // The same file stands in the advanced list and in the source field, which makes the first OK
    // fail.
    advanced_.Files.Add(U16(source).c_str());
    DicPair pair;
    TConvertConfigDialog d(nullptr, &pair);
    Show(d);
    d.cbFile1->setEditText(QString::fromStdString(source));
    d.cbFile2->setEditText(QString::fromStdString(target));
    ChooseFormat(d.cbFormat2, 0);
    Boxes boxes(kIdOk);
    d.btnOK->click();
    EXPECT_TRUE(boxes.Saw(0x1000021C));
    // A refusal keeps the dialog open and hands over no dictionaries, so the user can correct the
    // input and press OK again.
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(pair.side[0]);
    EXPECT_FALSE(pair.side[1]);
    advanced_.Files.Clear();
    d.btnOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(pair.side[0] && pair.side[1]);
    // Two clicks but one history entry.
    EXPECT_EQ(sources_.Count(), 1);
}

TEST_F(ConvertConfigTest, MergeAddsTheSourcesEntriesToTheFixedDictionary) {
    const std::string target = profile_->DicFolder() + "/main.dic";
    ASSERT_TRUE(MakeDictionary(target, {u"apple"}));
    const std::string source = File("more.tsv", "banana\tバナナ\t\ncherry\tさくらんぼ\t\n");
    bool shown = false;
    // UtyMergeDictionary blocks in a modal dialog, so the steps are queued beforehand and run from
    // the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TMergeConfigDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The assertion above leaves only this lambda when it fails; the flag lets the test body
        // see whether the steps went on.
        shown = true;
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("辞書マージの設定"));
        EXPECT_FALSE(d->cbFile2->isEnabled());
        EXPECT_FALSE(d->cbFormat2->isEnabled());
        EXPECT_EQ(d->cbFile2->currentText().toStdString(), target);
        d->cbFile1->setEditText(QString::fromStdString(source));
        // 20 is the TSV format, which the dialog takes from the typed name without a choice in the
        // format combo.
        EXPECT_EQ(d->GetFormat(0), 20);
        // The merged dictionary is checked and optimised afterwards; a
        // failure there would show a box.
        d->cbOptimizeAfterConv->setChecked(true);
        EXPECT_TRUE(d->OptimizeRequested());
        d->btnOK->click();
    });
    // In place before the timer can fire, since events run only once the call below opens its
    // dialog.
    Boxes boxes(kIdOk);
    __tnstrW out;
    EXPECT_EQ(UtyMergeDictionary(nullptr, 0, U16(target).c_str(), nullptr, &out, nullptr), 1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.texts.empty()) << U16ToUtf8(boxes.texts.empty() ? u"" : boxes.texts[0]);
    EXPECT_EQ(out.ToUtf8(), target);
    Qarn2 dic;
    ASSERT_EQ(dic.Open(U16(target).c_str(), kDicModeRead), 0);
    std::vector<std::string> words;
    __tnstrW word;
    Japa japa;
    while (dic.ReadNext(word, japa) == 0) words.push_back(word.ToUtf8());
    // "apple" was there before the merge, so the list shows that the old entry survived and both
    // new ones arrived.
    EXPECT_EQ(words, (std::vector<std::string>{"apple", "banana", "cherry"}));
}

}  // namespace
