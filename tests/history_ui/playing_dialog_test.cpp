#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "history/ui/playing_dialog.h"
#include "history_ui_env.h"
#include "platform/event_wait.h"

namespace {

class PlayingDialogTest : public HistoryUiTest {
protected:
    std::unique_ptr<TPlayingDialog> Start(std::initializer_list<const char16_t*> words, int tenths) {
        AppProfile().WriteInteger(u"History", u"Interval", tenths * 100);
        auto dialog = std::make_unique<TPlayingDialog>(nullptr);
        auto* list = new tnstrW_vec;
        for (const char16_t* w : words) list->Add(w);
        dialog->SetWords(list);
        dialog->show();
        dialog->Start();
        return dialog;
    }
};

TEST_F(PlayingDialogTest, PlaysEachWordAndClosesOneIntervalAfterTheLast) {
    main_.input = u"banana";
    auto dialog = Start({u"apple", u"banana", u"日本語"}, 1);
    auto* label = dialog->findChild<QLabel*>("lbWord");
    EXPECT_EQ(label->text(), "apple");  // the sound file link was played
    EXPECT_NE(dialog->findChild<QLineEdit*>("edInterval"), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kEventWaitMs);
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"play apple.mp3", "speak banana", "speak 日本語"}));
    EXPECT_EQ(label->text(), "apple");  // spoken words leave the label
    // The input already held banana: only the others went to it.
    EXPECT_EQ(main_.calls, (std::vector<std::string>{"input apple", "input banana", "input 日本語"}));
    EXPECT_EQ(AppProfile().ReadInteger(u"History", u"Interval", -1), 100);  // unchanged: not written again
}

TEST_F(PlayingDialogTest, StopEndsTheWaitAndAChangedIntervalIsStored) {
    auto dialog = Start({u"apple", u"banana"}, 20);
    dialog->findChild<QSpinBox*>("udInterval")->setValue(35);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    QTest::qWait(50);
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"play apple.mp3"}));
    EXPECT_EQ(AppProfile().ReadInteger(u"History", u"Interval", -1), 3500);
    // No pause at 0, and no active group stops at once.
    auto quick = Start({u"banana", u"cherry"}, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!quick->isVisible(), kEventWaitMs);
    main_.group = nullptr;
    auto none = Start({u"banana"}, 0);
    EXPECT_FALSE(none->PlayNext());
}

}  // namespace
