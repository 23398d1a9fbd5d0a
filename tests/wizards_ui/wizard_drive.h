// Driving the dictionary wizard in tests: message boxes answered and
// recorded, controls found on the page shown first (pages reuse names),
// clicks and typing, a screenshot into the build's test output, and
// RunWizard, which starts ExecDicWizard and hands the shown wizard to a
// driver (a wizard the driver leaves open is closed afterwards).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "wizards/ui/dic_wzd_dialog.h"
#include "platform/event_wait.h"

struct Boxes {
    explicit Boxes(int answer) {
        old = SetMessageBoxHook([this, answer](void*, const char16_t* text, const char16_t*, unsigned) {
            texts.push_back(text ? text : u"");
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxHook(old); }
    bool Saw(uint32_t id) const {
        for (const auto& t : texts)
            if (t == GetResText(id)) return true;
        return false;
    }
    std::vector<std::u16string> texts;
    MessageBoxHook old;
};

// Waits (processing events) until the condition holds, at most 5 s; the
// answer goes to an EXPECT, so a wait that ends without it fails the test
// (QTest's own QTRY macros report to QTest, not to gtest).
template <class F>
bool WaitUntil(F condition, int ms = kEventWaitMs) {
    return QTest::qWaitFor(condition, ms);
}

inline QString Res(uint32_t id) { return QString::fromStdU16String(GetResText(id)); }

template <class T>
T* Child(QWidget* w, const char* name) {
    T* c = nullptr;
    if (auto* wizard = qobject_cast<TWzdBaseDialog*>(w); wizard && wizard->CurrentFrame())
        c = wizard->CurrentFrame()->findChild<T*>(QString::fromLatin1(name));
    if (!c) c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void Click(QWidget* w, const char* name) { QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton); }

// A radio button answers clicks on its mark and caption only.
inline void ClickRadio(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

inline void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void Shot(QWidget* w, const char* name) {
    QDir().mkpath(QStringLiteral(QARN_TEST_OUTPUT_DIR));
    w->grab().save(QStringLiteral(QARN_TEST_OUTPUT_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Answers whether a wizard was shown.
inline bool RunWizardFrom(const std::function<void()>& start, const std::function<void(TDicWzdDialog*)>& drive) {
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TDicWzdDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        poll.stop();
        shown = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d, kEventWaitMs));
        drive(d);
        if (d->isVisible()) d->done(QDialog::Accepted);
    });
    poll.start();
    start();
    return shown;
}
inline bool RunWizard(int mode, const std::map<std::u16string, std::u16string>* keys, const char16_t* file,
                      const std::function<void(TDicWzdDialog*)>& drive) {
    return RunWizardFrom([&] { ExecDicWizard(nullptr, mode, keys, file); }, drive);
}
inline bool RunWizard(const std::function<void(TDicWzdDialog*)>& drive) { return RunWizard(0, nullptr, nullptr, drive); }
