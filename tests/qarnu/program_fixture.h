// The program as main() assembles it, over a private profile: the
// composition root's phases run in main()'s order on a main window, and the
// idle step the root installs applies the start-up parameters. A stored
// group "Fruit" (selected) holds fruit.dic. Modal dialogs that open while a
// test pumps are noted and closed (ModalWatch); message boxes are answered
// at the message-box seam.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/qarn_application.h"
#include "app/ui/shell/qarn_main.h"
#include "composition.h"
#include "foundation/message_box.h"
#include "groups/dic_group.h"
#include "program/ui/main_services.h"
#include "qarnu/composed_program.h"
#include "settings/initial_params.h"
#include "wordlist/ui/square_if.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

// Runs the GUI thread's event loop until `done` or the time is up. The loop
// waits between rounds as the program's does, which is when the program's
// idle step runs.
inline bool PumpUntil(const std::function<bool()>& done, int timeout_ms = kEventWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout_ms) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Notes every modal dialog that opens while it lives ("objectName" or,
// without one, the window title), lets `look` see it, and closes it
// (rejected, or as `look` leaves it).
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> look = {}) : look_(std::move(look)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_) return;
            last_ = modal;
            seen.push_back(modal->objectName().isEmpty() ? modal->windowTitle().toStdString()
                                                         : modal->objectName().toStdString());
            if (look_) look_(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
        });
        timer_.start();
    }
    bool WaitFor(size_t count, int timeout_ms = kEventWaitMs) {
        return PumpUntil([&] { return seen.size() >= count; }, timeout_ms);
    }
    std::vector<std::string> seen;

private:
    std::function<void(QWidget*)> look_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};

// Records the message boxes and answers from a script (else OK).
class BoxRecorder {
public:
    BoxRecorder() {
        previous_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t* caption, unsigned) -> int {
            texts.push_back(text);
            captions.push_back(caption);
            if (answers.empty()) return kIdOk;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(previous_); }
    std::vector<std::u16string> texts, captions;
    std::vector<int> answers;

private:
    MessageBoxHook previous_;
};

class ProgramTest : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        fruit_ = MakeDic(folder_, "fruit.dic", {u"apple", u"banana", u"cherry"});
        StoreGroup(u"Fruit", {fruit_});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
    }
    void TearDown() override {
        if (form_) DecomposeProgram();
        form_.reset();
        TakeCurrentInitialParams();
        FrameEnvTest::TearDown();
    }
    // Every phase of the root, in main()'s order; the start-up parameters
    // are the ones the start-up sequence would have left.
    void Compose(std::unique_ptr<TInitialParams> params = nullptr) { form_ = ComposeAsMainDoes(std::move(params)); }
    // Composes and lets the idle steps open the group.
    void Start(std::unique_ptr<TInitialParams> params = nullptr) {
        Compose(std::move(params));
        ASSERT_TRUE(PumpUntil([&] { return form_->FirstIdleDone() && form_->IsGroupOpen(); }));
    }
    TSquareIF* Page() const { return form_->ActivePage(); }

    std::u16string fruit_;
    std::unique_ptr<TQarnMain> form_;
};
