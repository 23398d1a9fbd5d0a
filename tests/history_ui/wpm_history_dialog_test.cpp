#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "history/custom_history.h"
#include "history/ui/wpm_history_dialog.h"
#include "history_ui_env.h"
#include "platform/event_wait.h"

namespace {

TEST_F(HistoryUiTest, ReadingSpeedOrdersTheStoredSortAndTheChosenFile) {
    WpmHistory().Enable(true);
    Put(Work("WpmHistory.txt"), "2024/01/02 03:04\t/t/c.txt\t1300\r\n2024/01/03 03:04\t/t/a.txt\tfast\r\n"
                                "broken line\r\n2024/01/04 03:04\t/t/b.txt\t120\r\n");
    struct SortCase {
        int index;
        const char* rows;
    };
    const SortCase cases[] = {
        {0, "/t/b.txt 120 | /t/a.txt 0 | /t/c.txt 1,300 | "},
        {1, "/t/a.txt 0 | /t/b.txt 120 | /t/c.txt 1,300 | "},
        {2, "/t/a.txt 0 | /t/b.txt 120 | /t/c.txt 1,300 | "},
    };
    for (const SortCase& c : cases) {
        AppProfile().WriteInteger(u"WpmHistory", u"ViewSort", c.index);
        TWpmHistoryDialog dialog(nullptr);
        dialog.show();
        auto* list = dialog.findChild<QTreeWidget*>("lvHist");
        std::string rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows += list->topLevelItem(i)->text(0).toStdString() + " " + list->topLevelItem(i)->text(1).toStdString() +
                    " | ";
        EXPECT_EQ(rows, c.rows) << c.index;
        EXPECT_EQ(dialog.findChild<QLabel*>("lbCount")->text(), "3");
        EXPECT_EQ(dialog.findChild<QComboBox*>("cbSort")->currentIndex(), c.index);
        if (c.index == 2) {
            dialog.findChild<QComboBox*>("cbSort")->setCurrentIndex(1);
            list->setCurrentItem(list->topLevelItem(2));
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kEventWaitMs));
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_EQ(dialog.result().ToUtf8(), "/t/c.txt");
            EXPECT_EQ(AppProfile().ReadInteger(u"WpmHistory", u"ViewSort", -1), 1);
        }
    }
    WpmHistory().Enable(false);
}

}  // namespace
