/*
 * Drives the dialogs, the clipboard bridge and message posting as a user or a worker thread would.
 * A ScopedDialogRunner lambda takes the user's place: it receives the dialog, acts on its controls
 * and returns the dialog's answer. Controls are found by object names, many of them numeric ids,
 * so renaming a control breaks these tests. Clipboard access and the post target are shared by the
 * process, and tests that replace them set them back before they end.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <fstream>
#include <thread>

#include "foundation/message_box.h"
#include "foundation/ui/control_helpers.h"
#include "platform/ui/app_message.h"
#include "foundation/ui/choice_dialog.h"
#include "foundation/ui/comm_file_dialog.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/text_dialog.h"
#include "foundation/ui/window_helpers.h"
#include "platform/spawn_recorder.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

TEST(ChoiceDialog, ButtonsAnswerTheirIdsAndCancelAnswers2) {
    struct Case { const char* button; int expected; };
    // The runner lives for one pass of the loop, so each button gets a new dialog and its own
    // lambda.
    for (const Case& c : {Case{"161", 161}, Case{"162", 162}, Case{"163", kIdCancel}}) {
        ScopedDialogRunner runner([&](QDialog* d) {
            d->findChild<QPushButton*>(c.button)->click();
            return d->result();
        });
        EXPECT_EQ(ShowChoiceDialog(nullptr, u"t", u"m", u"Yes", u"No", 0), c.expected) << c.button;
    }
    ScopedDialogRunner escape([](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return d->result();
    });
    EXPECT_EQ(ShowChoiceDialog(nullptr, u"t", u"m", u"Yes", u"No", 0), kIdCancel);
}

TEST(ChoiceDialog, TildeDisablesAndHelpReplacesCancel) {
    RecordingSpawner spawner;
    // A leading tilde is removed from the label and disables the button. The last argument, 77, is
    // a help page; with 0, as in the test above, button 163 cancels instead.
    TChoiceDialog d(nullptr, "t", QU(u"保存しますか?"), "Now", "~Later", 77);
    auto* later = d.findChild<QPushButton*>("162");
    EXPECT_EQ(later->text(), "Later");
    EXPECT_FALSE(later->isEnabled());
    EXPECT_EQ(d.findChild<QLabel*>("542")->text(), QU(u"保存しますか?"));
    auto* help = d.findChild<QPushButton*>("163");
    EXPECT_EQ(help->text(), "Help");
    help->click();
    QTest::keyClick(&d, Qt::Key_F1);
    EXPECT_EQ(d.result(), 0);  // help does not end the dialog
    // One request comes from the button and one from F1.
    ASSERT_EQ(spawner.Count(), 2u);
    for (const SpawnRequest& r : spawner.Requests())
        EXPECT_EQ(r.argv, (std::vector<std::string>{"xdg-open", UiEnvironment::HelpPage("77.html")}));
}

TEST(WaitCursor, NestsAndNeverGoesBelowZero) {
    WaitCursor(true);
    WaitCursor(true);
    WaitCursor(false);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    WaitCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // One call too many must not count: at a depth of -1 the next WaitCursor(true) would only get
    // back to 0 and show nothing.
    WaitCursor(false);
    EXPECT_EQ(WaitCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

std::string MakeFiles(const char* name, std::initializer_list<const char*> files) {
    std::string dir = FreshFolder(name);
    // Each temporary stream closes at the end of its statement, so the files are complete on
    // return. Their content is their own name.
    for (const char* f : files) std::ofstream(dir + "/" + f) << f;
    return dir;
}

TEST(CommFileDialog, MultipleSelectionAnswersFolderThenNames) {
    std::string dir = MakeFiles("multi", {"a.txt", "b.txt", "c.txt"});
    __tnstrW result(Utf8ToU16(dir + "/").c_str());
    CommFileOpenDialog dialog(nullptr, result, u"open");
    dialog.AllowMultiSelect(8192);
    QFileDialog* d = dialog.Dialog();
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    // This is the object name Qt gives the name box in its own file dialog; a native dialog would
    // have no such child.
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText("\"a.txt\" \"b.txt\"");
    // TakeResult(true) collects the answer as after an accepted dialog, without running one. It
    // writes to the string handed to the constructor, which must therefore outlive the dialog.
    EXPECT_TRUE(dialog.TakeResult(true));
    EXPECT_EQ(result.ToUtf8(), dir + "|a.txt|b.txt");
    // The offset points at the first name: the folder's length plus one for the separator.
    EXPECT_EQ(dialog.FileOffset(), static_cast<int>(dir.size()) + 1);
}

// Sends the enter event before the drop, as in a real drag. sendEvent returns only after delivery,
// so the data may live on the stack.
void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST(CommFileDialog, OneDroppedFileFillsTheNameBoxTwoDoNot) {
    std::string dir = MakeFiles("drop", {"one.txt", "two.txt"});
    __tnstrW result(u"start.txt");
    CommFileOpenDialog dialog(nullptr, result, u"open");
    dialog.AcceptDroppedFiles();
    QFileDialog* d = dialog.Dialog();
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    QString before = edit->text();
    // Two files leave the name alone, while a single one replaces it with its full path, selected.
    Drop(d, {QUrl::fromLocalFile(QString::fromStdString(dir + "/one.txt")),
             QUrl::fromLocalFile(QString::fromStdString(dir + "/two.txt"))});
    EXPECT_EQ(edit->text(), before);
    Drop(d, {QUrl::fromLocalFile(QString::fromStdString(dir + "/one.txt"))});
    EXPECT_EQ(edit->text(), QString::fromStdString(dir + "/one.txt"));
    EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST(CommFileDialog, FilterEntriesKeepTheirPatterns) {
    __tnstrW result;
    CommFileOpenDialog dialog(nullptr, result, nullptr);
    // The text holds label and pattern pairs, split at the given character. A label without its
    // pattern gets it in brackets, with spaces for the semicolons. The filter index counts from 1.
    dialog.SetFilter(u"Text (*.txt)|*.txt|Files|*.a;*.b|", u'|');
    EXPECT_EQ(dialog.NameFilters(), (QStringList{"Text (*.txt)", "Files (*.a *.b)"}));
    dialog.SetFilterIndex(2);
    EXPECT_EQ(dialog.Dialog()->selectedNameFilter(), "Files (*.a *.b)");
}

TEST(CommFileDialog, CancelLeavesTheNameAsItWas) {
    __tnstrW result(u"/tmp/keep.txt");
    CommFileSaveDialog dialog(nullptr, result, u"save");
    ScopedDialogRunner runner([](QDialog*) { return QDialog::Rejected; });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(result.ToUtf8(), "/tmp/keep.txt");
}

TEST(TextFileSaveDialog, EncodingListShowsAndStoresTheCode) {
    std::string dir = FreshFolder("save");
    __tnstrW result(Utf8ToU16(dir + "/out.txt").c_str());
    TTextFileSaveDialog dialog(nullptr, result);
    dialog.SetEncoding(1201);
    ScopedDialogRunner runner([](QDialog* d) {
        auto* codes = d->findChild<QComboBox*>("1550");
        EXPECT_EQ(codes->count(), 4);
        // Code 1201 sits at item 2 and code 1 at item 0, so list position and code are different
        // numbers and need the two mapping functions.
        EXPECT_EQ(codes->currentIndex(), 2);
        codes->setCurrentIndex(0);
        return QDialog::Accepted;
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Encoding(), 1);
    EXPECT_EQ(result.ToUtf8(), dir + "/out.txt");
    for (int code : {0, 1, 1201, 65001})
        EXPECT_EQ(TTextFileSaveDialog::EncodingOfItem(TTextFileSaveDialog::ItemOfEncoding(code)), code);
}

TEST(TextDialog, Control120GetsTheTextAndAButtonItsId) {
    RegisterDialogTemplate("NOTICE", [](QWidget* owner) {
        auto* d = new QDialog(owner);
        (new QLabel(d))->setObjectName("120");
        (new QPushButton("Later", d))->setObjectName("7");
        return d;
    });
    ScopedDialogRunner runner([](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("120")->text(), "the notice");
        EXPECT_EQ(QString::fromUtf16(TextDialogText()), "the notice");
        d->findChild<QPushButton*>("7")->click();
        return d->result();
    });
    // The clicked button's object name, read as a number, becomes the answer. A name without a
    // registered template gives -1.
    EXPECT_EQ(ShowTextDialog(nullptr, "NOTICE", u"the notice"), 7);
    EXPECT_EQ(ShowTextDialog(nullptr, "MISSING", u"x"), -1);
}

}  // namespace

namespace {

TEST(QtClipboard, TheFoundationsClipboardReachesTheDesktopOne) {
    ClipboardAccess* previous = SetClipboardAccess(&QtClipboardAccess::Instance());
    // The length counts UTF-16 units, so only the first four characters are copied.
    EXPECT_TRUE(CopyTextToClipboard(nullptr, u"見出し語 and more", 4));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QU(u"見出し語"));
    QGuiApplication::clipboard()->setText("from the desktop");
    std::u16string text;
    EXPECT_TRUE(Clipboard().GetText(nullptr, &text));
    EXPECT_EQ(text, u"from the desktop");
    SetClipboardAccess(previous);
}

}  // namespace

namespace {

// Records the last AppMessage and leaves other events to QObject. wparam starts at 1 so that an
// expected 0 proves delivery, and code 0 means nothing has arrived.
class MessageSink : public QObject {
public:
    uint32_t code = 0;
    uintptr_t wparam = 1;
    intptr_t lparam = 0;
    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType()) return QObject::event(e);
        auto* m = static_cast<AppMessage*>(e);
        code = m->code;
        wparam = m->wParam;
        lparam = m->lParam;
        return true;
    }
};

TEST(PostTarget, PostsTheStoredMessageWithTheParameter) {
    MessageSink sink;
    EXPECT_FALSE(PostToTarget(1));  // no target yet
    SetPostTarget(&sink, 0x8123);
    std::thread worker([] { EXPECT_TRUE(PostToTarget(42)); });
    // Joining before the wait works because posting only queues the event; the sink receives it
    // once this thread handles events.
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sink.code != 0; }, kEventWaitMs));
    EXPECT_EQ(sink.code, 0x8123u);
    EXPECT_EQ(sink.wparam, 0u);
    EXPECT_EQ(sink.lparam, 42);
    // The target is cleared while the sink still exists, so later posts cannot reach a destroyed
    // object.
    SetPostTarget(nullptr, 0);
}

TEST(QtClipboard, AWorkersCallRunsOnTheGuiThread) {
    ClipboardAccess* previous = SetClipboardAccess(&QtClipboardAccess::Instance());
    std::atomic<int> done{0};
    std::u16string read;
    std::thread worker([&] {
        bool set = Clipboard().SetText(nullptr, u"from a worker");
        bool got = Clipboard().GetText(nullptr, &read);
        // Failure is stored as 2, not 0, so the wait below ends in either case.
        done = set && got ? 1 : 2;
    });
    // The wait must come before the join: the worker's calls need this thread to handle events,
    // and joining first would block both.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load() != 0; }, kEventWaitMs));
    worker.join();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(read, u"from a worker");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "from a worker");
    SetClipboardAccess(previous);
}

}  // namespace
