/*
 * Runs a tabbed text editor window from its construction to its close. Menu actions and key events
 * look up the editor of the current tab at the moment they fire and pass the work to it, while the
 * window itself looks after tabs, files and the recent list. Replacing or closing a text goes
 * through QuerySave, which may lead to SaveFile, and a false result stops the chain of callers, up
 * to closeEvent. The recent list is made in the first showEvent and is null until then. Keys meant
 * for an open pop-up are caught in eventFilter, ahead of the menu shortcuts.
 */
#include "popup/ui/ps_main_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QTextEdit>

#include <memory>

#include "desktop/ui/file_dialogs.h"
#include "desktop/ui/file_history_menu.h"
#include "desktop/ui/find_word_dialog.h"
#include "desktop/ui/line_edit_dialog.h"
#include "editing/ui/rich_edit_helper.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "foundation/ui/comm_file_dialog.h"
#include "foundation/ui/form_position.h"
#include "groups/multi_qarn.h"
#include "popup/ps_bookmark.h"
#include "popup/ps_bookmark_utils.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/popup_config_dialog.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/ps_batch_edit.h"
#include "popup/ui/ps_bookmark_dialogs.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_window.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

// Set by the constructor and cleared by the destructor, so it goes back to null whether the window
// is deleted here or by its owner.
TPSMainForm* g_form = nullptr;
constexpr int kRecentMax = 10;

// Cuts after the last backslash, slash or colon: both "C:\docs\a.txt" and "C:a.txt" give "a.txt".
// A name without any of them comes back whole, and one ending in a separator gives an empty
// string.
std::u16string FilePart(const std::u16string& name) {
    const size_t cut = name.find_last_of(u"\\/:");
    return cut == std::u16string::npos ? name : name.substr(cut + 1);
}

// Packs the modifiers into one number for HandPopupKey, a bit for each: Ctrl with Shift gives
// 0x4000 | 0x2000 = 0x6000. Other modifiers, such as the keypad flag, are dropped.
int ModifierCode(Qt::KeyboardModifiers m) {
    int code = 0;
    if (m & Qt::ShiftModifier) code |= 0x2000;
    if (m & Qt::ControlModifier) code |= 0x4000;
    if (m & Qt::AltModifier) code |= 0x8000;
    return code;
}

}  // namespace

// --- adapter ------------------------------------------------------------

bool TUIPSMainImp::IsFormActive() { return form_->isActiveWindow(); }
void TUIPSMainImp::ShowConfig() { ShowPopupConfigDialog(form_, 1); }
bool TUIPSMainImp::IsAutoPopup() { return form_->IsAutoPopup(); }
void TUIPSMainImp::UpdateCaption() { form_->UpdateTabCaption(); }
// The adapter's interface returns nothing here, so the caller does not learn whether the user
// cancelled.
void TUIPSMainImp::SaveAs() { form_->SaveAs(); }

// --- process-wide -------------------------------------------------------

TPSMainForm* GetPSMainForm() { return g_form; }

// When the window already exists, the owner argument is ignored and the existing window is brought
// forward. A window that was closed is only hidden, so it is shown again and not built anew.
TPSMainForm* ShowPSMainForm(QWidget* owner) {
    if (g_form) {
        if (!g_form->isVisible()) g_form->show();
        g_form->raise();
        g_form->activateWindow();
        return g_form;
    }
    auto* form = new TPSMainForm(owner);
    form->show();
    return form;
}

bool IsPSMainFormVisible() { return g_form && g_form->isVisible(); }

// Does nothing when there is no window, since deleting null is allowed. The destructor resets
// g_form, so a second call is harmless too.
void DeletePSMainForm() { delete g_form; }

// Shared by the whole process and created on the first call. A hook left empty means that the real
// dialog is used.
TPSMainForm::Dialogs& TPSMainForm::DialogsOf() {
    static Dialogs dialogs;
    return dialogs;
}

// --- construction -------------------------------------------------------

TPSMainForm::TPSMainForm(QWidget* owner) : QMainWindow(owner), adapter_(std::make_unique<TUIPSMainImp>(this)) {
    setObjectName(QStringLiteral("PSMainForm"));
    setWindowTitle(QStringLiteral("Popup Search Window"));
    // Closing must hide the window and not delete it, because g_form and later calls of
    // ShowPSMainForm go on using the same object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    pgcEdit_ = new QTabWidget(this);
    pgcEdit_->setObjectName(QStringLiteral("pgcEdit"));
    setCentralWidget(pgcEdit_);
    BuildMenus();
    // Installed on the application so that key events for child widgets are seen as well. This
    // comes after the tab widget is built, because the filter may ask for the active editor, which
    // reads pgcEdit_.
    qApp->installEventFilter(this);
    // Set before ShowPSMainForm calls show, so code that runs during the first showEvent can
    // already find the window.
    g_form = this;
}

TPSMainForm::~TPSMainForm() {
    // Taken off first, so that no event enters the filter while the members are being destroyed.
    qApp->removeEventFilter(this);
    if (g_form == this) g_form = nullptr;
}

// Makes one menu entry. An empty key sequence leaves it without a shortcut, and an empty function
// leaves it unconnected. The window is the context of the connection, so the connection ends with
// the window.
QAction* TPSMainForm::AddItem(QMenu* menu, const char* name, const char16_t* caption, const QKeySequence& keys,
                              std::function<void()> run) {
    QAction* a = menu->addAction(QString::fromUtf16(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) a->setShortcut(keys);
    if (run) connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

void TPSMainForm::BuildMenus() {
    auto editor = [this] { return GetActiveEditor(); };
    // Wraps a command so that the editor is looked up when the action fires, not when the menu is
    // built. The command therefore works on whichever tab is current then, and does nothing when
    // there is no tab.
    auto withEditor = [editor](auto f) {
        return [editor, f] {
            if (TPopEditFrame* e = editor()) f(e);
        };
    };
    using K = QKeySequence;

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("miFile"));
    AddItem(file, "miNewFile", u"新規(&N)", K(Qt::CTRL | Qt::Key_N), [this] { NewFile(); });
    AddItem(file, "miOpen", u"&開く(&O)...", K(Qt::CTRL | Qt::Key_O), [this] { OpenFile(nullptr, -1, 0); });
    AddItem(file, "miFileSave", u"保存(&S)", K(Qt::CTRL | Qt::Key_S), [this] { Save(); });
    AddItem(file, "miFileSaveAs", u"名前を付けて保存(&A)...", {}, [this] { SaveAs(); });
    miReopen_ = file->addMenu(QString::fromUtf16(u"開き直す(&R)"));
    miReopen_->setObjectName(QStringLiteral("miReopen"));
    AddItem(file, "miClose", u"閉じる(&C)", K(Qt::CTRL | Qt::Key_W), [this] {
        // CloseTab returns false when the user cancels, so the window stays. Closing the last tab
        // closes the window with it.
        if (CloseTab() && TabCount() == 0) close();
    });
    AddItem(file, "miExit", u"終了(&X)", K(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    // Until the first show there is no recent list, so the pointer is tested before its count.
    connect(file, &QMenu::aboutToShow, this, [this] { miReopen_->setEnabled(recent_ && recent_->Count() > 0); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("miEdit"));
    QAction* undo = AddItem(edit, "miEditUndo", u"元に戻す(&U)", K(Qt::CTRL | Qt::Key_Z),
                            withEditor([](TPopEditFrame* e) { e->Editor()->undo(); }));
    QAction* cut = AddItem(edit, "miEditCut", u"切り取り(&T)", K(Qt::CTRL | Qt::Key_X),
                           withEditor([](TPopEditFrame* e) { e->Editor()->cut(); }));
    QAction* copy = AddItem(edit, "miEditCopy", u"コピー(&C)", K(Qt::CTRL | Qt::Key_C),
                            withEditor([](TPopEditFrame* e) { e->Editor()->copy(); }));
    QAction* paste = AddItem(edit, "miEditPaste", u"貼り付け(&P)", K(Qt::CTRL | Qt::Key_V),
                             withEditor([](TPopEditFrame* e) { e->Editor()->paste(); }));
    AddItem(edit, "miSelectAll", u"すべて選択(&A)", K(Qt::CTRL | Qt::Key_A),
            withEditor([](TPopEditFrame* e) { e->Editor()->selectAll(); }));
    AddItem(edit, "miGotoLine", u"指定行へ(&G)", K(Qt::CTRL | Qt::Key_L), [this] { ShowGotoLine(); });
    QAction* replace = AddItem(edit, "miReplaceCB", u"クリップボードと置換(&R)", {}, withEditor([](TPopEditFrame* e) {
                                   e->Editor()->clear();
                                   e->Editor()->paste();
                               }));
    AddItem(edit, "miSpeak", u"人工音声再生", K(Qt::CTRL | Qt::Key_R), withEditor([](TPopEditFrame* e) { e->Speak(); }));
    AddItem(edit, "miBookmark", u"ブックマーク(&B)", K(Qt::CTRL | Qt::Key_D),
            withEditor([](TPopEditFrame* e) { e->AddBookmark(); }));
    // States are worked out afresh each time the menu opens. With no editor, ro is true, which
    // turns off undo, cut, paste and replace together, and selected is false, which turns off
    // copy.
    connect(edit, &QMenu::aboutToShow, this, [=, this] {
        TPopEditFrame* e = GetActiveEditor();
        const bool ro = !e || e->IsReadOnly();
        const bool selected = e && e->Editor()->textCursor().hasSelection();
        undo->setEnabled(e && e->Editor()->document()->isUndoAvailable() && !ro);
        cut->setEnabled(selected && !ro);
        copy->setEnabled(selected);
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        paste->setEnabled(!ro && clip && clip->hasText());
        replace->setEnabled(!ro);
    });

    QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
    search->setObjectName(QStringLiteral("miSearch"));
    AddItem(search, "miDoPopup", u"ポップアップ検索(&P)", K(Qt::CTRL | Qt::Key_Space),
            withEditor([](TPopEditFrame* e) { e->PopupSearchAtCaret(); }));
    // The flag autoPopup_ holds the real state. The check mark is copied from it when the menu
    // opens, so a change through SetAutoPopup shows up there as well.
    QAction* autoPopup = AddItem(search, "miAutoPopup", u"ポップアップ検索を有効(&E)", K(Qt::CTRL | Qt::Key_E),
                                 [this] { autoPopup_ = !autoPopup_; });
    autoPopup->setCheckable(true);
    AddItem(search, "miSearchMain", u"QARN本体で検索(&M)", K(Qt::CTRL | Qt::Key_Return),
            withEditor([](TPopEditFrame* e) { e->SearchInMainWindow(); }));
    AddItem(search, "miGoogleTrans", u"G&oogle翻訳", K(Qt::CTRL | Qt::SHIFT | Qt::Key_Space),
            withEditor([](TPopEditFrame* e) { e->TranslateAtCaret(); }));
    AddItem(search, "miFind", u"文字列の検索(&F)", K(Qt::CTRL | Qt::Key_F), [this] { ShowFind(); });
    QAction* findNext = AddItem(search, "miFindNext", u"次を検索(&N)", K(Qt::Key_F3), [this] { FindNext(); });
    AddItem(search, "miFont", u"フォント(&F)...", {}, withEditor([](TPopEditFrame* e) { e->ChooseFont(); }));
    AddItem(search, "miViewHistory", u"検索履歴の表示(&H)", {}, [this] { MainCommandServices().ShowHistoryDialog(this); });
    AddItem(search, "miViewBookmark", u"ブックマークの一覧(&B)", K(Qt::CTRL | Qt::SHIFT | Qt::Key_B),
            [this] { ShowBookmarkList(); });
    AddItem(search, "miIncFontSize", u"文字を大きく(&I)", K(Qt::CTRL | Qt::Key_Plus),
            withEditor([](TPopEditFrame* e) { e->SetFontSize(e->FontSize() + 1); }));
    AddItem(search, "miDecFontSize", u"文字を小さく(&D)", K(Qt::CTRL | Qt::Key_Minus),
            withEditor([](TPopEditFrame* e) { e->SetFontSize(e->FontSize() - 1); }));
    connect(search, &QMenu::aboutToShow, this, [this, autoPopup, findNext] {
        // setChecked does not emit triggered, so bringing the mark up to date does not flip the
        // flag again.
        autoPopup->setChecked(autoPopup_);
        const HistoryArray& patterns = FindSettings().patterns;
        // Uses the same test as RunFind, so the item is greyed when the search would have nothing
        // to look for.
        const char16_t* last = patterns.Count() > 0 ? patterns.Text(patterns.Count() - 1) : nullptr;
        findNext->setEnabled(last && *last);
    });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("miTools"));
    AddItem(tools, "miSpellCheck", u"スペルチェック(&S)", K(Qt::Key_F9), withEditor([](TPopEditFrame* e) { e->SpellCheck(); }));
    AddItem(tools, "miRecOneWord", u"単語登録(&E)...", K(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
            withEditor([](TPopEditFrame* e) { e->RegisterWord(); }));
    QAction* recWords = AddItem(tools, "miRecWords", u"複数行登録(&M)...", {}, withEditor([this](TPopEditFrame* e) {
        // A batch needs a target group with at least one dictionary. Without one the user gets an
        // error and the text is not touched.
        MultiQarn* group = GetActiveDicGroup();
        if (!group || group->Count() < 1) {
            ShowMessageBox(this, GetResText(0x10000139), u"", kMbIconError);
            return;
        }
        // The override cursor is a stack in Qt, so this call must be paired with the restore below
        // on any path added between them.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        BatchEditFromText(e->Editor(), group);
        QApplication::restoreOverrideCursor();
    }));
    QAction* wpm = AddItem(tools, "miTestWPM", u"&Words Per Minuteの計測", {},
                           withEditor([](TPopEditFrame* e) { e->SetWpmMeasuring(!e->IsWpmMeasuring()); }));
    wpm->setCheckable(true);
    AddItem(tools, "miViewWPMHistory", u"Words Per Minuteの履歴(&H)", {}, [this] { ShowWpmHistory(); });
    AddItem(tools, "miMarkHistWord", u"履歴単語のマーク", K(Qt::Key_F7),
            withEditor([](TPopEditFrame* e) { e->MarkHistoryWords(); }));
    QAction* markWords = AddItem(tools, "miMarkWords", u"N個の連語をマーク", K(Qt::Key_F8),
                                 withEditor([](TPopEditFrame* e) { e->MarkCollocations(); }));
    AddItem(tools, "miConfig", u"ポップアップ検索の設定(&G)", K(Qt::CTRL | Qt::Key_G), [this] { adapter_->ShowConfig(); });
    connect(tools, &QMenu::aboutToShow, this, [this, wpm, markWords, recWords] {
        TPopEditFrame* e = GetActiveEditor();
        // The editor holds the measuring state, so the mark follows the current tab and is off
        // when there is none.
        wpm->setChecked(e && e->IsWpmMeasuring());
        // Read again at each opening of the menu, so a change of the profile value takes effect
        // without rebuilding the window. The value 0, also the default, hides both items.
        const bool debug = AppProfile().ReadInteger(u"Common", u"Debug", 0) != 0;
        markWords->setVisible(debug);
        recWords->setVisible(debug);
    });

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("miWindow"));
    AddItem(window, "miToMainWindow", u"メインウィンドウへ(&M)", K(Qt::ALT | Qt::Key_PageDown), [] {
        if (TUIMain* main = UIMain()) main->BringToFront();
    });
    QAction* web = AddItem(window, "miWebWindow", u"&Web検索ウィンドウへ", K(Qt::ALT | Qt::Key_PageUp), [] { OpenWebWindow(nullptr); });
    connect(window, &QMenu::aboutToShow, this, [web] {
        if (!WebWindowOn()) web->setVisible(false);
    });
    AddItem(window, "miNewTab", u"新しいタブ(&N)", K(Qt::CTRL | Qt::Key_T), [this] { NewTab(); });
    AddItem(window, "miNextTab", u"タブ切り替え(&E)", K(Qt::CTRL | Qt::Key_Tab), [this] { NextTab(false); });
    AddItem(window, "miCloseTab", u"タブを閉じる(&C)", K(Qt::ALT | Qt::Key_C), [this] {
        if (CloseTab() && TabCount() == 0) close();
    });

    // The help item stands on the menu bar itself.
    QAction* helpItem = menuBar()->addAction(QString::fromUtf16(u"ヘルプ"));
    helpItem->setObjectName(QStringLiteral("miHelpContent"));
    helpItem->setShortcut(K(Qt::Key_F1));
    connect(helpItem, &QAction::triggered, this, [this] { ShowHelp(); });

    auto* prevTab = new QAction(this);
    prevTab->setObjectName(QStringLiteral("actPrevTab"));
    // Qt reports Tab with Shift held as Key_Backtab, hence this key and not Key_Tab.
    prevTab->setShortcut(K(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
    connect(prevTab, &QAction::triggered, this, [this] { NextTab(true); });
    // This action is in no menu. It has to be added to the window itself, or its shortcut would
    // never fire.
    addAction(prevTab);
    auto* copyPath = new QAction(this);
    copyPath->setObjectName(QStringLiteral("actCopyPath"));
    copyPath->setShortcut(K(Qt::SHIFT | Qt::ALT | Qt::Key_C));
    connect(copyPath, &QAction::triggered, this, withEditor([](TPopEditFrame* e) { e->CopyPath(); }));
    addAction(copyPath);
}

// --- tabs ---------------------------------------------------------------

TPopEditFrame* TPSMainForm::EditorAt(int page) const {
    // An index outside the pages, such as the -1 of an empty tab widget, gives a null page and so
    // a null editor. The search looks at direct children only, which relies on NewTab making the
    // frame a child of the page.
    QWidget* w = pgcEdit_->widget(page);
    return w ? w->findChild<TPopEditFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TPopEditFrame* TPSMainForm::GetActiveEditor() const { return EditorAt(pgcEdit_->currentIndex()); }

int TPSMainForm::TabCount() const { return pgcEdit_->count(); }

// Finds an editor to put a text in. Free means that it has no file name; whether it holds text is
// not looked at. The active tab is preferred, then the leftmost free one, and a new tab is made
// when all have files.
TPopEditFrame* TPSMainForm::GetFreeEditor() {
    TPopEditFrame* active = GetActiveEditor();
    if (active && active->FileName().empty()) return active;
    for (int i = 0; i < TabCount(); ++i)
        if (EditorAt(i)->FileName().empty()) return EditorAt(i);
    return NewTab();
}

TPopEditFrame* TPSMainForm::NewTab() {
    // The number is a running counter, not the tab's position. With Page1 to Page3 open and Page2
    // closed, the next one is Page4, so names stay unique among the open tabs.
    const int n = tabCounter_ + 1;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page%1").arg(n));
    auto* frame = new TPopEditFrame(page);
    frame->setObjectName(QStringLiteral("Edit%1").arg(n));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // The frame gets the adapter before its page joins the tab widget, so it can reach the window
    // by the time the tab becomes current.
    frame->AttachWindow(adapter_.get());
    const int index = pgcEdit_->addTab(page, QStringLiteral("Page%1").arg(n));
    pgcEdit_->setCurrentIndex(index);
    frame->Editor()->setFocus();
    frame->LoadAppearance();
    ++tabCounter_;
    return frame;
}

// Returns false only when the user keeps the text open through QuerySave. With no active editor
// there is nothing to close and the answer is true.
bool TPSMainForm::CloseTab() {
    TPopEditFrame* e = GetActiveEditor();
    if (!e) return true;
    if (!QuerySave()) return false;
    // The name and the caret position are read from the editor, so they must be stored before the
    // page is deleted.
    RememberFile(e, e->FileName(), true);
    const int index = pgcEdit_->currentIndex();
    QWidget* page = pgcEdit_->widget(index);
    // Chooses the neighbour before the removal: the tab to the left, or the last one when the
    // first is closed. With three tabs and index 0, tab 2 becomes current, and it is tab 1 after
    // the removal.
    pgcEdit_->setCurrentIndex(index > 0 ? index - 1 : TabCount() - 1);
    pgcEdit_->removeTab(index);
    // removeTab takes the page out without deleting it. Deleting it here also destroys the frame,
    // so the pointer e must not be used below.
    delete page;
    if (TPopEditFrame* now = GetActiveEditor()) now->Editor()->setFocus();
    if (TabCount() == 0) tabCounter_ = 0;
    return true;
}

void TPSMainForm::NextTab(bool backwards) {
    const int n = TabCount();
    if (n == 0) return;
    // Going back is written as n - 1 steps forward, so the sum never turns negative: with three
    // tabs at index 0 it gives (0 + 2) % 3 = 2. The early return above keeps n from being zero
    // here.
    pgcEdit_->setCurrentIndex((pgcEdit_->currentIndex() + (backwards ? n - 1 : 1)) % n);
}

// Rebuilds the label of the current tab from the editor's state. A changed, read-only a.txt is
// shown as "* [R] a.txt", and an editor without a file gets just the marks.
void TPSMainForm::UpdateTabCaption() {
    TPopEditFrame* e = GetActiveEditor();
    if (!e || pgcEdit_->currentIndex() < 0) return;
    QString caption;
    if (e->IsModified()) caption += QStringLiteral("* ");
    if (e->IsReadOnly()) caption += QStringLiteral("[R] ");
    caption += QString::fromStdU16String(FilePart(e->FileName()));
    pgcEdit_->setTabText(pgcEdit_->currentIndex(), caption);
}

// --- files --------------------------------------------------------------

TPopEditFrame* TPSMainForm::FindEditorByFile(const std::u16string& file) const {
    // The names must match character for character. Another spelling of the same path, even one
    // that differs in case alone, is not found.
    for (int i = 0; i < TabCount(); ++i)
        if (EditorAt(i)->FileName() == file) return EditorAt(i);
    return nullptr;
}

// Loads a file into the current tab, or switches to the tab that already has it. True means that
// the file is now in the current tab; false means that the user cancelled or that loading failed.
bool TPSMainForm::OpenFile(const char16_t* file, int position, int length) {
    std::u16string name = file ? file : u"";
    if (!name.empty()) {
        if (TPopEditFrame* open = FindEditorByFile(name)) {
            // A negative position leaves the caret of an open file where it is, so -1 does not
            // bring back the stored position in this case. No save question is needed, as no text
            // is replaced.
            if (position >= 0) open->MoveToPosition(position, length);
            for (int i = 0; i < TabCount(); ++i)
                if (EditorAt(i) == open) pgcEdit_->setCurrentIndex(i);
            return true;
        }
    }
    TPopEditFrame* e = GetActiveEditor();
    if (!e) e = NewTab();
    // Asked before the file dialog, so a user who cancels the question never gets to choose a
    // file.
    if (!QuerySave()) return false;
    if (name.empty()) {
        if (DialogsOf().openFile) {
            name = DialogsOf().openFile(this);
        } else {
            __tnstrW chosen(u"*.txt");
            if (OpenFileDialog(this, 10, chosen, 0x10000317, 0, false, true)) name = chosen.ToWideString();
        }
        if (name.empty()) return false;
        // A name from the dialog is turned into the form used for stored names; a name given by
        // the caller is taken as it is.
        name = TPSBookmarkUtils::Instance().ToDbxPath(name);
    }
    // Looked up after the name is settled, because the remembered position belongs to that name.
    if (position == -1) position = e->GetLastPosition(name);
    if (!e->LoadFromFile(name, position, length)) return false;
    // Done after a successful load only, so a failed one leaves the label and the recent list as
    // they were.
    UpdateTabCaption();
    e->Editor()->setFocus();
    // The position is not written, as the file has just been opened and nothing new is known about
    // it.
    RememberFile(e, name, false);
    return true;
}

bool TPSMainForm::Save() {
    TPopEditFrame* e = GetActiveEditor();
    if (!e) return false;
    return SaveFile(e->FileName(), false);
}

bool TPSMainForm::SaveAs() {
    TPopEditFrame* e = GetActiveEditor();
    return e && SaveFile(e->FileName(), true);
}

// Writes the current editor's text under the given name, or under one the user picks when ask is
// set or the name is empty. A read-only editor is refused with a message, also for "save as". The
// result is false on a refusal, a cancel or a failed write.
bool TPSMainForm::SaveFile(const std::u16string& given, bool ask) {
    TPopEditFrame* e = GetActiveEditor();
    if (!e) return false;
    if (e->IsReadOnly()) {
        ShowMessageBox(this, GetResText(0x1000027B), GetResText(0x10000305), kMbIconWarning);
        return false;
    }
    std::u16string name = given;
    if (ask || name.empty()) {
        TPSBookmarkUtils& utils = TPSBookmarkUtils::Instance();
        // The dialogs work with the full path, so the stored form is expanded before them and
        // turned back after them.
        std::u16string local = utils.ToFullPath(name);
        int code = e->Helper().Code();
        bool ok = false;
        if (DialogsOf().saveFile) {
            ok = DialogsOf().saveFile(this, &local, &code);
        } else {
            __tnstrW chosen{std::u16string_view(local)};
            TTextFileSaveDialog dialog(this, chosen);
            dialog.SetEncoding(code);
            dialog.SetRichText(e->Helper().RtfMode());
            ok = dialog.Execute();
            if (ok) {
                local = chosen.ToWideString();
                code = dialog.Encoding();
            }
        }
        if (!ok || local.empty()) return false;
        // The chosen encoding is set on the editor before SaveToFile runs. It is reached only
        // after the dialog was accepted, so a cancel leaves the old encoding in place.
        e->Helper().SetCode(code);
        name = utils.ToDbxPath(local);
    }
    if (!e->SaveToFile(name)) return false;
    // The label gets the bare file name, which also removes the "* " that UpdateTabCaption puts
    // before a changed text.
    pgcEdit_->setTabText(pgcEdit_->currentIndex(), QString::fromStdU16String(FilePart(name)));
    RememberFile(e, name, true);
    return true;
}

// Tells whether the current text may be given up. Callers must stop when it returns false.
bool TPSMainForm::QuerySave() {
    TPopEditFrame* e = GetActiveEditor();
    if (!e) return true;
    // The pop-up is closed and reading stopped before anything is decided, so this happens even
    // when there is nothing to save or the user cancels.
    e->ClosePopup();
    e->StopReading();
    if (!e->IsModified() || e->IsReadOnly()) return true;
    switch (ShowMessageBox(this, GetResText(0x1000027A), GetResText(0x10000305), kMbYesNoCancel | kMbIconQuestion)) {
    // The answer is the result of the save itself. If the user says yes but then cancels the file
    // dialog of an unnamed text, the caller is stopped and the text is kept.
    case kIdYes: return Save();
    case kIdNo: return true;
    default: return false;
    }
}

// Empties the current tab and does not open another one. Without a tab it does nothing.
void TPSMainForm::NewFile() {
    if (!QuerySave()) return;
    TPopEditFrame* e = GetActiveEditor();
    if (!e) return;
    e->ClearEditor();
    pgcEdit_->setTabText(pgcEdit_->currentIndex(), QString());
}

// Records a file in the recent list and, when asked, its caret position in the bookmark store. A
// text without a name is skipped. The list is written out at once and does not wait for the window
// to close.
void TPSMainForm::RememberFile(TPopEditFrame* editor, const std::u16string& name, bool withPosition) {
    if (name.empty()) return;
    if (recent_) {
        recent_->Add(name.c_str(), 0, 0);
        recent_->BuildMenu();
        WriteRecentFiles();
    }
    if (withPosition) {
        // The store is opened just for this one write and closed right after it, so any return
        // added between the two calls must close it as well.
        OpenPSBookmarkShared();
        PSBookmarkPutFileInfo(TPSBookmarkUtils::Instance().ToDbxPath(name).c_str(), editor->GetCaretPosition(), nullptr);
        ClosePSBookmarkShared();
    }
}

// Stores the entries under the value names "0", "1" and so on, in list order. FillRecentFiles
// depends on these names running without a gap.
void TPSMainForm::WriteRecentFiles() {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"FileHistory"));
    if (!key || !recent_) return;
    for (int i = 0; i < recent_->Count(); ++i) {
        const std::u16string value = Utf8ToU16(std::to_string(i));
        AppProfile().WritePath(value.c_str(), recent_->Text(i), key.get());
    }
}

void TPSMainForm::FillRecentFiles() {
    if (!recent_) return;
    // Cleared first because this runs at every show, and the entries would otherwise be added to
    // those already in the list.
    recent_->Clear();
    std::unique_ptr<TRegKey> key(AppProfile().OpenKey(u"FileHistory", true));
    if (key) {
        for (int i = 0; i < kRecentMax; ++i) {
            const std::u16string value = Utf8ToU16(std::to_string(i));
            const __tnstrW path = AppProfile().ReadPath(value.c_str(), u"", key.get());
            // The first empty value ends the list: with values 0, 1 and 3 stored, just 0 and 1 are
            // read.
            if (path.view().empty()) break;
            recent_->Add(path.c_str(), 0, 0);
        }
    }
    recent_->BuildMenu();
}

// --- go to ---------------------------------------------------------------

void TPSMainForm::GotoLine(int line, int column) {
    if (TPopEditFrame* e = GetActiveEditor()) e->MoveToLine(line, column, 0);
}

void TPSMainForm::GotoPosition(int position) {
    if (TPopEditFrame* e = GetActiveEditor()) e->MoveToPosition(position, 0);
}

void TPSMainForm::ShowGotoLine() {
    std::u16string answer;
    bool ok = false;
    if (DialogsOf().gotoLine) {
        ok = DialogsOf().gotoLine(this, &answer);
    } else {
        __tnstrW text;
        ok = InputLineDialog(this, GetResText(0x10000319), text, 8, GetResText(0x1000027C), 0, false, 0, false, false,
                             nullptr, nullptr);
        answer = text.ToWideString();
    }
    if (!ok || answer.empty()) return;
    const int n = static_cast<int>(ParseIntA(U16ToUtf8(answer).c_str(), nullptr, 0));
    GotoLine(n > 0 ? n - 1 : 0, 0);
}

// Lets the user pick a bookmark, then moves within the current file or opens another one.
void TPSMainForm::ShowBookmarkList() {
    TPopEditFrame* e = GetActiveEditor();
    if (!e) return;
    TPSBookmarkDialog dialog(this);
    dialog.SetCurrentFile(TPSBookmarkUtils::Instance().ToFullPath(e->FileName()));
    dialog.SetInitialPosition(e->GetCaretPosition());
    const int result = dialog.exec();
    // Comes before the check of the result, since bookmarks may have been changed in a dialog that
    // was then cancelled.
    if (dialog.Changed()) e->RefreshBookmarkMarks();
    if (result != QDialog::Accepted) return;
    const std::u16string chosen = dialog.CurrentFile();
    // Both names are brought to the stored form before they are compared, because the dialog was
    // given the full path.
    if (TPSBookmarkUtils::Instance().ToDbxPath(chosen) == TPSBookmarkUtils::Instance().ToDbxPath(e->FileName())) {
        if (dialog.JumpPosition() >= 0) e->MoveToPosition(dialog.JumpPosition(), dialog.JumpLength());
    } else {
        // A jump position of -1 is passed on and makes OpenFile use the one remembered for that
        // file.
        OpenFile(chosen.c_str(), dialog.JumpPosition(), 0);
    }
}

// --- events ---------------------------------------------------------------

void TPSMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    LoadFormPosByName(u"PSW", this);
    // Closing the window removes its tabs, so this also gives a fresh tab to a window that is
    // shown again.
    if (TabCount() == 0) NewTab();
    // Made once and kept over later shows. A chosen entry is opened with -1, so its remembered
    // position is used and not the line from the entry.
    if (!recent_) recent_ = std::make_unique<TFileHistoryMenu>(miReopen_, kRecentMax, [this](QAction* item) {
        int line = 0, offset = 0;
        const __tnstrW path = recent_->GetEntry(item, &line, &offset);
        OpenFile(path.c_str(), -1, 0);
    }, this);
    FillRecentFiles();
    if (recent_->Count() > 0) {
        // The newest entry is the last one. The text up to the first tab character is the path:
        // "a.txt", a tab and "5" give "a.txt". Without a tab, find returns npos and the whole text
        // is kept.
        std::u16string last(recent_->Text(recent_->Count() - 1));
        last = last.substr(0, last.find(u'\t'));
        // If a tab already has this file, OpenFile just switches to it, so showing the window
        // again does not load it twice.
        OpenFile(last.c_str(), -1, 0);
    }
}

void TPSMainForm::hideEvent(QHideEvent* event) {
    SaveFormPosByName(u"PSW", this);
    QMainWindow::hideEvent(event);
}

void TPSMainForm::closeEvent(QCloseEvent* event) {
    while (TabCount() > 0) {
        // Tabs are closed one by one, starting with the current one, and each may ask about
        // saving. A cancel keeps the window open with the tabs that are left; those closed before
        // it do not come back.
        if (!CloseTab()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TPSMainForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        // Activated by a click: a button is down as the activation arrives,
        // or a press reached the window while it was inactive.
        const bool byClick = active && (clickPending_ || QGuiApplication::mouseButtons() != Qt::NoButton);
        // Reset on deactivation too, so an old press cannot make a later activation by keyboard
        // look like a click.
        clickPending_ = false;
        // Must be set before HandleActivate, which gets the same click flag and acts on the
        // activation.
        if (byClick) SetPopupKeepForeground(true);
        if (TPopEditFrame* e = GetActiveEditor()) e->HandleActivate(active, byClick);
    }
    QMainWindow::changeEvent(event);
}

// Used in two steps by eventFilter. With hand false it just answers whether the pop-up would take
// the key and changes nothing; with hand true it delivers the key and returns what the pop-up
// answers. Without an open pop-up it returns false and the key goes its normal way.
bool TPSMainForm::HandPopupShortcut(QKeyEvent* key, bool hand) {
    TPopEditFrame* e = GetActiveEditor();
    if (!e || !e->IsPopupOpen()) return false;
    int vk = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: vk = 13; break;
    case Qt::Key_Space: vk = 32; break;
    case Qt::Key_F3: vk = 114; break;
    case Qt::Key_F8: vk = 119; break;
    case Qt::Key_C:
    case Qt::Key_D:
    case Qt::Key_J:
    case Qt::Key_R:
    case Qt::Key_W:
        // The candidate menu takes these letters its own way.
        if (e->IsCandidateMenuOpen()) return false;
        // For these letters the Qt key value is the character code of the capital, such as 0x43
        // for C, and is passed on unchanged.
        vk = key->key();
        break;
    case Qt::Key_F:
        // F is taken with Ctrl alone, so a plain F or Ctrl+Shift+F goes on to the window. The pair
        // handed over is the one that ShowFind uses.
        if (key->modifiers() != Qt::ControlModifier) return false;
        return !hand || e->HandPopupKey(70, 17);
    default: return false;
    }
    return !hand || e->HandPopupKey(vk, ModifierCode(key->modifiers()));
}

bool TPSMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Remembers a press that arrives before the activation does; changeEvent uses it up. The press
    // itself is not swallowed and still reaches its widget.
    if (event->type() == QEvent::MouseButtonPress && !isActiveWindow()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) clickPending_ = true;
    }
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // An application filter sees the events of other windows as well, and of objects that are
        // no widgets, for which the cast gives null. Both must pass untouched.
        if (w && w->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::ShortcutOverride && HandPopupShortcut(key, false)) {
                // Accepting the override keeps the shortcut from firing; the
                // key press that follows goes to the pop-up below.
                event->accept();
                return true;
            }
            if (event->type() == QEvent::KeyPress) {
                // Comes before the tab keys, so an open pop-up has the first claim on a key press.
                // If it refuses the key, the handling goes on below.
                if (HandPopupShortcut(key, true)) return true;
                // Masking drops the keypad flag, so Ctrl with Page Up or Page Down on the numeric
                // keypad also passes the exact comparison and switches tabs.
                const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
                if (mods == Qt::ControlModifier && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
                    NextTab(key->key() == Qt::Key_PageUp);
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
