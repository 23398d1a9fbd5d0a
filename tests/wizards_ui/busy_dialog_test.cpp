// The waiting window: Cancel is hidden until asked for and pressing it
// makes the window go, which is how a waiting caller learns to stop.
#include "wizards/ui/busy_dialog.h"
#include "platform/event_wait.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

TEST(BusyDialog, CancelHidesTheWindowForTheWaitingCaller) {
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TBusyDialog busy(&owner);
    busy.SetText(QStringLiteral("Waiting"), QStringLiteral("Reading the list..."));
    busy.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&busy, kEventWaitMs));
    EXPECT_EQ(busy.windowTitle(), QStringLiteral("Waiting"));
    EXPECT_EQ(busy.findChild<QLabel*>("lbMessage")->text(), QStringLiteral("Reading the list..."));
    auto* cancel = busy.findChild<QPushButton*>("btnCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    busy.ShowCancel(true);
    EXPECT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(busy.isVisible());
}
