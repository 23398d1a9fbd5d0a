// The first idle of the composed program applies the start-up parameters
// the start-up sequence left: the About box after a version change, the
// Popup Search Window (with the command line's file in a tab), the
// question when the default dictionary could not be had, and the settings
// it reads back; and the command line's "-v" reaches the word list.
#include <QCloseEvent>
#include <QTextEdit>

#include <fstream>

#include "app/command_line.h"
#include "foundation/message_texts.h"
#include "program/ui/main_commands.h"
#include "qarnu/program_fixture.h"
#include "render/draw4_params.h"
#include "wordlist/view_switches.h"

namespace {

std::unique_ptr<TInitialParams> Params(uint32_t flags, const std::string& file = std::string()) {
    auto params = std::make_unique<TInitialParams>();
    params->flags = flags;
    params->fileToOpen = Utf8ToU16(file).c_str();
    return params;
}

QTextEdit* PopupSearchEditor() { return qobject_cast<QTextEdit*>(MainCommandServices().PopupSearchWindowEditor()); }

// Notes the close requests of a window.
class CloseCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) ++closes;
        return false;
    }
    int closes = 0;
};

using FirstIdle = ProgramTest;

TEST_F(FirstIdle, AVersionChangeShowsTheAboutBoxAndTheGroupOpensAfterIt) {
    ModalWatch watch;
    Start(Params(TInitialParams::kVersionChanged | TInitialParams::kSelectGroup));
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0], "About");
    EXPECT_EQ(CurrentInitialParams(), nullptr) << "given back, which frees the start-up lock";
}

TEST_F(FirstIdle, ThePopupSearchWindowOpensWithTheCommandLinesFileOrSaysTheNameIsNoFile) {
    const std::string notes = folder_ + "/notes.txt";
    std::ofstream(notes) << "first line\nsecond line\n";
    Start(Params(TInitialParams::kOpenPopupSearch, notes));
    ASSERT_TRUE(IsPopupSearchWindowVisible());
    ASSERT_NE(PopupSearchEditor(), nullptr);
    EXPECT_EQ(PopupSearchEditor()->toPlainText().toStdString(), "first line\nsecond line\n");
    DeletePopupSearchWindow();
}

TEST_F(FirstIdle, APlainWordThatNamesNoFileOpensTheWindowAndSaysSo) {
    const std::string missing = folder_ + "/apple";
    Compose(Params(TInitialParams::kOpenPopupSearch, missing));
    BoxRecorder boxes;
    ASSERT_TRUE(PumpUntil([&] { return form_->FirstIdleDone(); }));
    EXPECT_TRUE(IsPopupSearchWindowVisible());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(Utf8ToU16(missing)), std::u16string::npos);
    DeletePopupSearchWindow();
}

TEST_F(FirstIdle, TheMissingDefaultDictionaryQuestionClosesOnCancelAndOpensTheSettingsOnOk) {
    struct Case {
        std::vector<int> answers;  // the question's, then the wizard's own on its cancel
        bool closes;
        std::vector<std::string> dialogs;
    };
    for (const Case& c : {Case{{kIdCancel}, true, {}}, Case{{kIdOk, kIdYes}, false, {"DicWzdDialog"}}}) {
        SCOPED_TRACE(c.answers[0]);
        Compose(Params(TInitialParams::kConfirmProblem | TInitialParams::kSelectGroup));
        BoxRecorder boxes;
        boxes.answers = c.answers;
        CloseCounter closes;
        form_->installEventFilter(&closes);
        ModalWatch watch;
        ASSERT_TRUE(PumpUntil([&] { return form_->FirstIdleDone(); }));
        PumpUntil([&] { return closes.closes > 0; }, 300);
        ASSERT_EQ(boxes.texts.size(), c.answers.size());
        EXPECT_EQ(boxes.texts[0], std::u16string(GetResText(TQarnMain::kMsgNoDefaultDictionary)));
        EXPECT_EQ(boxes.captions[0], std::u16string(GetResText(TQarnMain::kMsgStartupQuestion)));
        EXPECT_EQ(closes.closes > 0, c.closes);
        EXPECT_EQ(watch.seen, c.dialogs);
        // Cancel applies nothing more: the parameters stay for the end.
        EXPECT_EQ(CurrentInitialParams() != nullptr, c.closes);
        EXPECT_EQ(form_->IsGroupOpen(), !c.closes);
        form_->removeEventFilter(&closes);
        DecomposeProgram();
        form_.reset();
        TakeCurrentInitialParams();
    }
}

TEST_F(FirstIdle, BoxOpenAlwaysIsReadBackIntoTheViewsSetting) {
    for (int stored : {1, 0}) {
        AppProfile().WriteInteger(u"Common", u"BoxOpenAlways", stored);
        GetDraw4Params().boxOpenAlways = static_cast<uint8_t>(1 - stored);
        Start();
        EXPECT_EQ(GetDraw4Params().boxOpenAlways, stored);
        DecomposeProgram();
        form_.reset();
    }
}

TEST_F(FirstIdle, TheCommandLinesFileLinkSwitchReachesTheWordList) {
    for (bool on : {true, false}) {
        FollowFileLinkFlag = on;
        SquSwitches().followFileLinks = !on;
        Compose();
        EXPECT_EQ(SquSwitches().followFileLinks, on);
        DecomposeProgram();
        form_.reset();
    }
    FollowFileLinkFlag = false;
}

}  // namespace
