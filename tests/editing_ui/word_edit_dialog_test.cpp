#include "editing/ui/word_edit_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct Fields {
    __tnstrW word, keyword;
    Japa entry;
    JEditRecord record;
    Fields() {
        word = u"apple";
        entry.translation = u"fruit";
        record.word = &word;
        record.keyword = &keyword;
        record.pronunciation = &entry.pronunciation;
        record.translation = &entry.translation;
        record.example = &entry.example;
        record.objects = &entry.objects;
        record.level = 3;
    }
};

// Runs `act` once the dialog's event loop is going.
int ExecWith(TJEditDialog& d, std::function<void()> act) {
    QTimer::singleShot(0, &d, act);
    return d.exec();
}

TEST(WordEditDialog, CaptionsAndDeleteFollowTheState) {
    Fields f;
    for (int state : {0, 1}) {
        TJEditDialog d(nullptr, nullptr);
        d.Setup(state, false, 0, &f.record, false);
        EXPECT_TRUE(d.windowTitle().endsWith(state == 0 ? QString::fromUtf8("新規") : QString::fromUtf8("修正")));
        EXPECT_EQ(d.findChild<QPushButton*>("btnDelete")->isHidden(), state == 0);
        EXPECT_EQ(d.findChild<QLineEdit*>("edWord")->text(), "apple");
        EXPECT_EQ(d.findChild<QComboBox*>("cbLevel")->currentIndex(), 3);
    }
}

TEST(WordEditDialog, OkWritesTheFieldsBackAndCancelAsksOnlyWhenChanged) {
    Fields f;
    {
        TJEditDialog d(nullptr, nullptr);
        d.Setup(1, false, 0, &f.record, false);
        int r = ExecWith(d, [&] {
            d.findChild<QPlainTextEdit*>("edJapa")->setPlainText(QString::fromUtf8("りんご"));
            d.findChild<QComboBox*>("cbLevel")->setCurrentIndex(7);
            QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        EXPECT_EQ(r, kEditResultOk);
        EXPECT_EQ(f.entry.translation.view(), u"りんご");
        EXPECT_EQ(f.record.level, 7);
    }
    {
        // Unchanged: Cancel closes at once.
        TJEditDialog d(nullptr, nullptr);
        d.Setup(1, false, 0, &f.record, false);
        EXPECT_EQ(ExecWith(d, [&] { d.reject(); }), QDialog::Rejected);
    }
    {
        // Modified in an earlier showing: Cancel asks; No keeps the dialog.
        TJEditDialog d(nullptr, nullptr);
        d.Setup(1, false, 0, &f.record, true);
        int asked = 0;
        int r = ExecWith(d, [&] {
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        ++asked;
                        box->button(QMessageBox::No)->click();
                    }
                QTimer::singleShot(0, &d, [&] { d.done(kEditResultDelete); });
            });
            d.reject();
        });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(r, kEditResultDelete);
    }
}

TEST(WordEditDialog, AnEmptyWordIsRefusedWithTheTextsKept) {
    Fields f;
    TJEditDialog d(nullptr, nullptr);
    d.Setup(0, false, 0, &f.record, false);
    int warned = 0;
    int r = ExecWith(d, [&] {
        d.findChild<QLineEdit*>("edWord")->clear();
        d.findChild<QPlainTextEdit*>("edJapa")->setPlainText("typed");
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ++warned;
                    box->accept();
                }
            QTimer::singleShot(0, &d, [&] {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.findChild<QPlainTextEdit*>("edJapa")->toPlainText(), "typed");
                d.findChild<QLineEdit*>("edWord")->setText("pear");
                d.done(kEditResultOk);
            });
        });
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(r, kEditResultOk);
    EXPECT_EQ(f.word.view(), u"pear");
    EXPECT_EQ(f.entry.translation.view(), u"typed");
}

}  // namespace
