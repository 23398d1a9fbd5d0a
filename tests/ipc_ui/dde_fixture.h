// The application's DDE service over a real main window: two stored groups
// ("Fruit": fruit.dic and nuts.dic, selected; "Nuts": nuts.dic), the
// service installed as the program installs it, and a scripted client
// (dde_script) in another process.
#pragma once

#include <QProcess>
#include <QElapsedTimer>
#include <QTest>

#include "app/ui/shell/qarn_main.h"
#include "groups/dic_group.h"
#include "ipc/ui/ipc_install.h"
#include "ipc/ui/qarn_dde.h"
#include "platform/child_process.h"
#include "platform/ui/winmsg_pump.h"
#include "program/ui/main_services.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

struct Step {
    std::string line;      // the script line (TAB-separated)
    std::string expected;  // what the client prints for it
};

class QarnDdeTest : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        InstallWindowMessagePump();
        // Headwords in their key form ("key TAB word"), as the program stores them.
        fruit_ = MakeDic(folder_, "fruit.dic", {u"apple\tapple", u"banana\tbanana", u"cat\tcat", u"sat\tsat"});
        nuts_ = MakeDic(folder_, "nuts.dic", {u"almond\talmond", u"pecan\tpecan"});
        StoreGroup(u"Fruit", {fruit_, nuts_});
        StoreGroup(u"Nuts", {nuts_});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
        form_ = std::make_unique<TQarnMain>(nullptr, Utf8ToU16(folder_ + "/backup/").c_str());
        form_->FormCreate();
        form_->show();
        form_->FirstIdle();
        for (int i = 0; i < 1000 && !form_->Idle(); ++i) QCoreApplication::processEvents();
        InstallInterProcessServices(form_.get());
        ASSERT_NE(TheQarnDde(), nullptr);
    }
    void TearDown() override {
        StopInterProcessServices();
        form_.reset();
        SetMainWindowServices(MainWindowServices());
        FrameEnvTest::TearDown();
    }
    // Runs the steps in one client process, pumping this GUI thread.
    void Run(const std::vector<Step>& steps) {
        QProcess p;
        p.start(QString::fromStdString(BinProgram("dde_script")), {"QARNU"});
        ASSERT_TRUE(p.waitForStarted(5000));
        std::string script;
        for (const Step& s : steps) script += s.line + "\n";
        p.write(script.data(), static_cast<qint64>(script.size()));
        p.closeWriteChannel();
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < kEventWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            p.waitForFinished(2);
        }
        ASSERT_EQ(p.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string got = static_cast<int>(i) < lines.size() ? lines[static_cast<int>(i)].toStdString() : "<missing>";
            EXPECT_EQ(got, steps[i].expected) << "step " << i << ": " << steps[i].line;
        }
    }

    std::u16string fruit_, nuts_;
    std::unique_ptr<TQarnMain> form_;
};


// Pumps the GUI thread until `done` or the time is up.
template <typename F>
bool PumpUntil(F done, int timeout_ms = kEventWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
