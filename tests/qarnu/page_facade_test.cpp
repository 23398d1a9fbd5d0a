// The page operations the main window reaches through its actions and
// keys, one row each, run in the program as main() composes it: a file
// object opened and chosen by key, the first word link followed by Ctrl+F
// and offered by the Edit menu, back and next after the menu was open,
// Ctrl+C of text selected in the list, the Ctrl key's notices to the
// automatic links, the hover timers stopped by the entry editor and the
// mouse released when the window loses the focus. Only the start of the
// file's program (a recording spawner) stands in.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <fstream>
#include <functional>
#include <string>

#include "app/ui/shell/qarn_main_menus.h"
#include "dictionary/jlink_file.h"
#include "platform/spawn_recorder.h"
#include "qarnu/program_fixture.h"
#include "render/draw4_params.h"
#include "render/squ_font.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/ui/square_view.h"

namespace {

class PageFacade : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        const std::u16string path = Utf8ToU16(folder_ + "/linked.dic");
        for (const char* file : {"kiwi.pdf", "kiwi-seeds.pdf"}) std::ofstream(folder_ + "/" + file) << "%PDF-1.4\n";
        Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"L", 0, DicHeader::kTypeKeyCoding, -1), 0);
        q.Close();
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
        Japa kiwi;
        kiwi.translation = u"a fruit, see word:mango";
        kiwi.objects.Add(new JLFile(&q, Utf8ToU16(folder_ + "/kiwi.pdf").c_str(), 1));
        kiwi.objects.Add(new JLFile(&q, Utf8ToU16(folder_ + "/kiwi-seeds.pdf").c_str(), 2));
        ASSERT_EQ(q.Record(u"kiwi", &kiwi, true), 0);
        Japa mango;
        mango.translation = u"another fruit";
        ASSERT_EQ(q.Record(u"mango", &mango, true), 0);
        q.Close();
        StoreGroup(u"Fruit", {path});
        Start();
        form_->show();
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

public:
    // The rows reach these through the fixture they are given.
    QLineEdit* Input() const { return form_->WordBox()->lineEdit(); }
    QString Word() const { return form_->WordBox()->currentText(); }
    TSquareView* View() const { return Page()->View(); }
    Squre* Engine() const { return Page()->Engine(); }
    QAction* Action(const char* name) const { return form_->Menus()->Action(name); }

    // The cursor on kiwi, found by typing it, with the focus in the input.
    void TypeKiwi() {
        form_->SetWordAndSearch(u"kiwi", true);
        ASSERT_TRUE(PumpUntil([&] { return Page()->CursorOnEntry() && Page()->GetCurWord().view() == u"kiwi"; }));
        Input()->setFocus();
    }
    // A key pressed in the word input, where the window's keys work.
    void Keys(QKeyCombination key) { QTest::keyClick(Input(), key.key(), key.keyboardModifiers()); }
    // Opens the Edit menu as the user does, and closes it again.
    void OpenEditMenu(const std::function<void()>& whileOpen = {}) {
        QMenu* menu = form_->Menus()->Menu("miEdit");
        menu->popup(form_->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
        if (whileOpen) whileOpen();
        menu->hide();
        // The window is active again once the menu went (the window
        // manager's part, which the offscreen platform leaves out).
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        Input()->setFocus();
    }
    // A client point over the translation of the cursor's line.
    QPoint OverTranslation() {
        const int line = Engine()->cursor;
        const int top = Engine()->LineTop(line);
        for (int y = top + 1; y < top + 20; ++y)
            for (int x = 0; x < View()->PaintBox()->width(); ++x) {
                Draw4PosInfo r;
                InitHitInfo(&r, -1, x, y);
                Engine()->HitTestItem(line, &r, Squre::kLineExactHit);
                if (r.hitItem == kSquItemTrans && r.pos >= 2) return QPoint(x, y);
            }
        ADD_FAILURE() << "no point over the translation";
        return {};
    }
    std::string Opened() const {
        return spawner_.Count() == 0 ? std::string() : spawner_.Requests().back().argv.back();
    }

    RecordingSpawner spawner_;
    bool held_ = false;  // a press in the list held the pointer
};

struct FacadeRow {
    const char* operation;
    std::function<void(PageFacade&)> drive;
    // Empty when the operation did what it should; else what was seen.
    std::function<std::string(PageFacade&)> seen;
};

TEST_F(PageFacade, EveryOperationReachesThePageFromTheWindowsActionsAndKeys) {
    const std::string kiwiPdf = folder_ + "/kiwi.pdf";
    const std::string seedsPdf = folder_ + "/kiwi-seeds.pdf";
    const std::vector<FacadeRow> rows = {
        // First, while the history is empty.
        {"ForwardLink (test) and CanLinkMove: the Edit menu offers next on a link, back only with history",
         [](PageFacade&) {},
         [](PageFacade& t) {
             std::string out;
             t.OpenEditMenu([&] {
                 if (!t.Action("miEditNext")->isEnabled()) out += "next disabled on a word link; ";
                 if (t.Action("miEditBack")->isEnabled()) out += "back enabled without history; ";
             });
             return out;
         }},
        {"PlayObject: オブジェクトの実行 opens the entry's first object",
         [](PageFacade& t) { t.Action("miEditPlayerObject")->trigger(); },
         [&](PageFacade& t) { return t.Opened() == kiwiPdf ? "" : "opened '" + t.Opened() + "'"; }},
        {"SelectObject: the object chosen by key is the one Alt+Enter opens",
         [](PageFacade& t) {
             t.Keys(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Right);
             t.Keys(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Right);
             t.Keys(Qt::AltModifier | Qt::Key_Return);
         },
         [&](PageFacade& t) { return t.Opened() == seedsPdf ? "" : "opened '" + t.Opened() + "'"; }},
        {"ForwardLink: Ctrl+F follows the entry's first word link",
         [](PageFacade& t) { t.Keys(Qt::ControlModifier | Qt::Key_F); },
         [](PageFacade& t) {
             return PumpUntil([&] { return t.Word() == "mango"; }) ? "" : "word " + t.Word().toStdString();
         }},
        {"CanLinkMove: Alt+Left and Alt+Right step the history after the Edit menu was open",
         [](PageFacade& t) {
             t.OpenEditMenu();
             t.Keys(Qt::ControlModifier | Qt::Key_F);
             PumpUntil([&] { return t.Word() == "mango"; });
             t.Input()->setFocus();
             t.Keys(Qt::AltModifier | Qt::Key_Left);
         },
         [](PageFacade& t) {
             if (!PumpUntil([&] { return t.Word() == "kiwi"; })) return "back gave " + t.Word().toStdString();
             t.Input()->setFocus();
             t.Keys(Qt::AltModifier | Qt::Key_Right);
             return PumpUntil([&] { return t.Word() == "mango"; }) ? std::string()
                                                                     : "next gave " + t.Word().toStdString();
         }},
        {"HasSelection: Ctrl+C in the input copies the text selected in the list",
         [](PageFacade& t) {
             QGuiApplication::clipboard()->setText(QStringLiteral("before"));
             TMouseCapture* c = t.Engine()->Capture();
             c->item = t.Engine()->cursor;
             c->part = kSquItemTrans;
             c->anchor = 2;
             c->end = 7;
             t.Keys(Qt::ControlModifier | Qt::Key_C);
         },
         [](PageFacade& t) {
             const QString clip = QGuiApplication::clipboard()->text();
             return clip == "fruit" ? "" : "clipboard '" + clip.toStdString() + "'";
         }},
        {"CtrlDown and CtrlUp: the Ctrl key's press and release start the hover checks",
         [](PageFacade& t) { QTest::keyPress(t.Input(), Qt::Key_Control, Qt::ControlModifier); },
         [](PageFacade& t) {
             std::string out;
             if (!t.View()->TimerActive(kTimerHoverCheck)) out += "no hover check on the press; ";
             QTest::keyRelease(t.Input(), Qt::Key_Control);
             if (!t.View()->TimerActive(kTimerHoverCtrlUp)) out += "no hover check on the release; ";
             return out;
         }},
        {"StopTimers: the entry editor stops the page's link timers",
         [](PageFacade& t) {
             t.View()->SetTimer(kTimerLinkConfirm, 60000);
             ModalWatch watch;
             t.Keys(Qt::ControlModifier | Qt::Key_Return);
             watch.WaitFor(1);
         },
         [](PageFacade& t) { return t.View()->TimerActive(kTimerLinkConfirm) ? "the offer's timer still runs" : ""; }},
        {"ReleaseMouse: a press held in the list ends when another window takes the focus",
         [](PageFacade& t) {
             QTest::mousePress(t.View()->PaintBox(), Qt::LeftButton, {}, t.OverTranslation());
             t.held_ = !t.Engine()->Capture()->IsIdle();
             auto* other = new QWidget;
             other->setAttribute(Qt::WA_DeleteOnClose);
             other->show();
             QApplication::setActiveWindow(other);
             EXPECT_TRUE(QTest::qWaitForWindowActive(other));
             other->close();
         },
         [](PageFacade& t) {
             if (!t.held_) return "the press held nothing";
             return t.Engine()->Capture()->IsIdle() ? "" : "the press still holds the pointer";
         }},
    };
    for (const FacadeRow& row : rows) {
        SCOPED_TRACE(row.operation);
        QApplication::setActiveWindow(form_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        TypeKiwi();
        spawner_.Clear();
        row.drive(*this);
        EXPECT_EQ(row.seen(*this), "") << row.operation;
    }
}

}  // namespace
