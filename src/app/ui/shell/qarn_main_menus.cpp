// TMainMenus: the items, their keys and commands, the enabling rules and
// the timers of the main window.
#include "app/ui/shell/qarn_main_menus.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>

#include <vector>

#include "app/qarn_application.h"
#include "app/ui/msg_accept_dialog.h"
#include "app/ui/shell/main_adapter.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/word_edit.h"
#include "desktop/associate_execute.h"
#include "desktop/help.h"
#include "desktop/safe_open.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "groups/ui/dic_setting_dialog.h"
#include "history/que_history.h"
#include "program/ui/main_commands.h"
#include "settings/qn_profile.h"
#include "wizards/vup_notify.h"
#include "wordlist/squ_menu.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr char16_t kCommon[] = u"Common";
constexpr int kMemoryMark = 0x20;
// Steps of the page's object selection.
constexpr int kSelectPrevObject = -3;
constexpr int kSelectNextObject = -2;
constexpr uint32_t kCaptureOn = 0x1;
constexpr uint32_t kCaptureTargets = 0x420;
constexpr uint32_t kCapturePopup = 0x400;
constexpr uint32_t kCaptureNone = 0x20;

constexpr uint32_t kMsgMenuHidden = 0x10000260;
constexpr uint32_t kCaptionMenuHidden = 0x1000031A;
constexpr uint32_t kMsgMigrated = 0x100000CA;
constexpr uint32_t kCaptionDoko = 0x100000CB;
constexpr uint32_t kMsgDoko = 0x100000CC;

std::u16string ToU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

const char16_t* Res(uint32_t id) {
    const char16_t* text = GetResText(id);
    return text ? text : u"";
}

bool Setting(const char16_t* name, int fallback = 0) { return AppProfile().ReadInteger(kCommon, name, fallback) != 0; }

// An address of the product's pages: a setting of our own, empty unless set.
void OpenPageSetting(const char16_t* name) {
    const __tnstrW address = AppProfile().ReadString(kCommon, name, u"");
    if (!address.IsEmpty()) OpenUrl(address.c_str());
}

QList<QKeySequence> Keys(const char* keys) {
    QList<QKeySequence> list;
    if (!keys || !*keys) return list;
    for (const QString& k : QString::fromLatin1(keys).split(QLatin1Char('|')))
        list << QKeySequence(k, QKeySequence::PortableText);
    return list;
}

}  // namespace

TMainMenus::TMainMenus(TQarnMain* form) : QObject(form), form_(form) {}

QAction* TMainMenus::Action(const std::string& name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TMainMenus::Menu(const std::string& name) const {
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

QMenu* TMainMenus::AddMenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* menu = parent ? parent->addMenu(QString::fromUtf8(caption)) : form_->menuBar()->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    menus_[name] = menu;
    return menu;
}

QAction* TMainMenus::AddItem(QMenu* menu, const char* name, const char* caption, const char* keys,
                             std::function<void()> command) {
    auto* action = new QAction(QString::fromUtf8(caption), form_);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(Keys(keys));
    if (menu) menu->addAction(action);
    // A window action as well: its key works with the menu bar hidden.
    form_->addAction(action);
    if (command) connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
    action->installEventFilter(this);
    actions_[name] = action;
    return action;
}

bool TMainMenus::GroupOpen() const { return form_->IsGroupOpen(); }

bool TMainMenus::HistoryOn() const { return GetHistoryLimit() > 0; }

bool TMainMenus::Debug() const { return Setting(u"Debug"); }

void TMainMenus::Build() {
    QMenuBar* bar = form_->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    BuildFileMenu(AddMenu(nullptr, "miFile", "&File"));
    BuildEditMenu(AddMenu(nullptr, "miEdit", "&Edit"));
    BuildSearchMenu(AddMenu(nullptr, "miSearch", "&Search"));
    BuildViewMenu(AddMenu(nullptr, "miView", "&View"));
    BuildToolsMenu(AddMenu(nullptr, "miTools", "&Tools"));
    BuildWindowMenu(AddMenu(nullptr, "miWindow", "&Window"));
    BuildHelpMenu(AddMenu(nullptr, "miHelp", "&Help"));
    BuildAutoSearch();
    BuildActions();
    BuildTimers();
    ApplyAltEnter();
    RebuildWebSearchMenu();
    for (const char* name : {"miEdit", "miSearch", "miInsert"}) form_->groupMenus_.push_back(Menu(name)->menuAction());
    for (const char* name : {"miWordTest", "miWordTestHistory", "miInetStatus"}) form_->groupMenus_.push_back(Action(name));
    // The word input's own keys give way to these actions. The box holds
    // the focus and hands the key's override to its line edit directly,
    // past the line edit's filters: both are watched (on X11 the line
    // edit's own bindings claim Ctrl+E, the move to the line's end).
    wordBox_ = form_->cbWord_;
    wordLine_ = form_->cbWord_->lineEdit();
    wordList_ = form_->cbWord_->view();
    groupBox_ = form_->cbDicGroup_;
    warning_ = form_->lbWarning_;
    for (QObject* watched : {wordBox_, wordLine_, wordList_, groupBox_, warning_}) watched->installEventFilter(this);
}

void TMainMenus::BuildFileMenu(QMenu* m) {
    // The dictionaries are closed while the wizard or dialog runs.
    auto closed = [this](std::function<void()> run) {
        return [this, run = std::move(run)] {
            if (!form_->TempClose(true)) return;
            run();
            form_->FillGroupSelector();
            form_->TempReopen(false);
        };
    };
    AddItem(m, "miFileInstall", "辞書のインストール(&I)", nullptr,
            closed([this] { RunDicWizard(form_, 1, nullptr, nullptr); }))
        ->setVisible(false);
    AddItem(m, "miFileOpen", "辞書設定(&W)", nullptr, closed([this] { RunDicWizard(form_, 0, nullptr, nullptr); }));
    AddItem(m, "miFileEdit", "辞書設定<詳細>(&E)", nullptr, closed([this] { ShowDicSettingDialog(form_); }));
    m->addSeparator();
    AddItem(m, "miExit", "終了(&X)", "Ctrl+Q", [this] { form_->close(); });
}

void TMainMenus::BuildEditMenu(QMenu* m) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(); });
    // The open menu shows which items apply now; once it closes, their keys
    // work again and each command asks for itself (a key pressed later,
    // after a link was followed, must not meet the state of the last open).
    connect(m, &QMenu::aboutToHide, this, [this] {
        for (const auto& [name, offered] : editOffered_) Action(name.c_str())->setEnabled(true);
    });
    // Ctrl+Enter: the entry editor opens only on an entry.
    EnableKeysOnClose(m, {"miEditEnter"});
    auto page = [this](std::function<void(TSquareIF*)> run) {
        return [this, run = std::move(run)] {
            TSquareIF* p = form_->ActivePage();
            if (p && p->IsOpen()) run(p);
        };
    };
    // An item offered only while `offered` holds for the open page.
    auto offered = [this](const char* name, std::function<bool(TSquareIF*)> test,
                          std::function<void(TSquareIF*)> run) {
        editOffered_[name] = test;
        return [this, test = std::move(test), run = std::move(run)] {
            TSquareIF* p = form_->ActivePage();
            if (p && p->IsOpen() && test(p)) run(p);
        };
    };
    auto current = [](TSquareIF* p) { return p->HasCurrent(); };
    AddItem(m, "miEditEnter", "登録語編集(&E)...", nullptr, [this] { EditCurrentEntry(0); });
    m->addSeparator();
    AddItem(m, "miEditCopyWord", "コピー(見出語)(&W)", "Ctrl+W",
            offered("miEditCopyWord", current, [](TSquareIF* p) { p->CopyToClipboard(kCmdCopyWord); }));
    AddItem(m, "miEditCopyJapa", "コピー(訳語)(&J)", "Ctrl+J",
            offered("miEditCopyJapa", current, [](TSquareIF* p) { p->CopyToClipboard(kCmdCopyTrans); }));
    AddItem(m, "miEditCopyBoth", "コピー(見出語+訳語)(&J)", "Ctrl+B",
            offered("miEditCopyBoth", current, [](TSquareIF* p) { p->CopyToClipboard(kCmdCopyWordTrans); }));
    m->addSeparator();
    AddItem(m, "miEditBack", "戻る", "Alt+Left",
            offered("miEditBack", [](TSquareIF* p) { return p->CanLinkMove(false); },
                    [](TSquareIF* p) { p->LinkMove(false); }));
    AddItem(m, "miEditNext", "次へ/リンクへ進む", "Alt+Right",
            offered("miEditNext", [](TSquareIF* p) { return p->ForwardLink(true) || p->CanLinkMove(true); },
                    [](TSquareIF* p) {
                        if (!p->ForwardLink(false)) p->LinkMove(true);
                    }));
    m->addSeparator();
    AddItem(m, "miMarkMemory", "暗記マーク(&M)", "Tab",
            offered("miMarkMemory", current, [](TSquareIF* p) { p->MarkMemory(kMemoryMark); }));
    AddItem(m, "miEditDelete", "単語削除(&D)...", "Ctrl+D",
            offered("miEditDelete", current, [](TSquareIF* p) { p->DeleteWord(); }));
    AddItem(m, "miEditBatchDel", "一括削除・コピー(&B)...", nullptr,
            offered("miEditBatchDel", [](TSquareIF* p) { return p->GetCount() > 0; },
                    [](TSquareIF* p) { p->BatchDelete(); }));
    m->addSeparator();
    AddItem(m, "miEditPlayRobot", "人工音声再生(&R)", "Ctrl+R",
            offered("miEditPlayRobot", current, [](TSquareIF* p) { p->Speak(); }));
    AddItem(m, "miEditPlayerObject", "オブジェクトの実行(&V)", nullptr, page([](TSquareIF* p) { p->PlayObject(); }));
    QMenu* insert = AddMenu(m, "miInsert", "オブジェクト追加(&I)");
    connect(insert, &QMenu::aboutToShow, this, [this] { UpdateInsertMenu(); });
    auto view = [this](int command) {
        return [this, command] {
            TSquareIF* p = form_->ActivePage();
            if (p && p->IsOpen()) MainCommandServices().ViewCommand(p, command);
        };
    };
    AddItem(insert, "miInsertFileLink", "ファイルリンクの作成(&F)...", nullptr, view(kCmdNewFileLink));
    AddItem(insert, "miInsertFileImage", "ファイルの埋め込み(&E)...", nullptr, view(kCmdEmbedFile));
    AddItem(insert, "miInsertOLE", "&OLEオブジェクトの作成...", nullptr, view(kCmdNewOle));
    insert->addSeparator();
    AddItem(insert, "miInsertPasteObject", "オブジェクト貼付(&P)", nullptr, view(kCmdPasteObject));
    AddItem(insert, "miInsertPasteOleLink", "OLEリンク貼付(&L)", nullptr, view(kCmdPasteOleLink));
    AddItem(insert, "miInsertPasteFormat", "形式を指定して貼付(&T)...", nullptr, view(kCmdOlePasteSpecial));
    m->addSeparator();
    AddItem(m, "miToUpper", "大文字・小文字変換(&U)", "Ctrl+U", [this] { form_->CycleCase(); });
    AddItem(m, "miToSpecial", "特殊文字変換(&S)", "Ctrl+Space", [this] { form_->ConvertSpecial(); });
}

void TMainMenus::EnableKeysOnClose(QMenu* m, std::initializer_list<const char*> names) {
    connect(m, &QMenu::aboutToHide, this, [this, keyed = std::vector<const char*>(names)] {
        for (const char* name : keyed) Action(name)->setEnabled(true);
    });
}

void TMainMenus::BuildSearchMenu(QMenu* m) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateSearchMenu(); });
    // Enter and Ctrl+E: the related search needs a word, the clipboard
    // search a text on the clipboard, which each command looks for itself.
    EnableKeysOnClose(m, {"milSearchSpecial", "miSearchClipboard"});
    auto open = [this](std::function<void()> run) {
        return [this, run = std::move(run)] {
            if (GroupOpen()) run();
        };
    };
    AddItem(m, "milSearchSpecial", "関連語検索(&N)", nullptr, [this] { form_->RelatedSearch(); });
    AddItem(m, "miAutoSpecialSearch", "[DEBUG] 自動関連語検索(&A)", nullptr, nullptr)->setCheckable(true);
    Action("miAutoSpecialSearch")->setVisible(false);
    m->addSeparator();
    AddItem(m, "miSearchWord", "全文検索(&W)...", nullptr, open([this] { form_->FullTextSearch(form_, 0, nullptr); }));
    AddItem(m, "miSearchLevel", "単語レベル検索(&L)...", nullptr, open([this] { form_->LevelSearch(form_); }));
    AddItem(m, "miSearchMemory", "暗記必須単語検索(&M)", nullptr, open([this] { SearchMemoryMarks(); }));
    AddItem(m, "miSearchAll", "全検索(&Y)", "Ctrl+Y", open([this] { form_->SearchAll(form_, true); }));
    AddItem(m, "miSearchClipboard", "クリップボード検索(&C)", "Ctrl+E", [this] {
        const QString text = QApplication::clipboard()->text();
        if (!text.isEmpty()) form_->SetWordAndSearch(ToU16(text).c_str(), true);
    });
    AddItem(m, "miGoogleTrans", "G&oogle翻訳", "Ctrl+Shift+Space", [this] {
        TSquareIF* p = form_->ActivePage();
        if (p && p->IsOpen() && p->HasSelection(-1)) {
            p->Translate();
            return;
        }
        MainCommandServices().CloudTranslate(form_, form_->wordEdit_->GetText().c_str());
    });
    m->addSeparator();
    AddItem(m, "miSearchHistory", "履歴単語検索(&H)", nullptr, open([this] { form_->HistorySearch(form_, false); }));
    AddItem(m, "miSearchBookmark", "単語帳検索(&K)", nullptr, open([this] { form_->HistorySearch(form_, true); }));
    QMenu* web = AddMenu(m, "miSearchWeb", "We&bで検索");
    connect(web, &QMenu::aboutToShow, this, [this] { RebuildWebSearchMenu(); });
    m->addSeparator();
    AddItem(m, "miSearchDoko", "どこでも検索(&R)", nullptr, [this] {
        if (!SetDokoSearch(!dokoSearch_, true)) Action("miSearchDoko")->setChecked(dokoSearch_);
    })
        ->setCheckable(true);
}

void TMainMenus::BuildViewMenu(QMenu* m) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateViewMenu(); });
    AddItem(m, "miAlwaysOnTop", "常に手前に表示(&T)", nullptr, [this] { form_->SetAlwaysOnTop(!form_->alwaysOnTop_); })
        ->setCheckable(true);
    AddItem(m, "miHideMenu", "メニューを表示しない(&M)", "Alt+M", [this] {
        ToggleMenuBar(shortcutFired_);
        shortcutFired_ = false;
    })->setCheckable(true);
    AddItem(m, "miOneLine", "１行表示(&O)", nullptr, [this] {
        if (form_->frame_) form_->frame_->SetOneLine(!form_->frame_->GetOneLine());
    })->setCheckable(true);
    m->addSeparator();
    AddItem(m, "miViewFont", "表示フォント(&F)...", nullptr, [this] { ShowOptionsDialog(form_, 0); });
    m->addSeparator();
    AddItem(m, "miViewBookmark", "単語帳の表示(&B)", nullptr, [this] { ShowBookmarkDialog(form_); });
    AddItem(m, "miViewHistory", "検索履歴の表示(&H)", nullptr, [this] { ShowHistoryDialog(form_); });
    AddItem(m, "miViewEditHistory", "編集履歴の表示(&E)", nullptr, [this] { OpenEditHistoryFile(form_, nullptr); });
    auto log = [this](const char16_t* file) {
        return [this, file] {
            const std::u16string path = GetTempFolder().ToWideString() + file;
            SafeOpenFile(form_, path.c_str());
        };
    };
    AddItem(m, "miViewTLog", "[DEBUG] tlog", nullptr, log(u"qarn_tlog.txt"))->setVisible(false);
    AddItem(m, "miViewNLog", "[DEBUG] nlog", nullptr, log(u"qarn_nlog.txt"))->setVisible(false);
}

void TMainMenus::BuildToolsMenu(QMenu* m) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateToolsMenu(); });
    auto test = [this](void (*run)(QWidget*)) {
        return [this, run] {
            if (TSquareIF* p = form_->ActivePage()) p->ResetView();
            run(form_);
        };
    };
    AddItem(m, "miWordTestHistory", "単語テスト(&H) - 履歴から", nullptr, test(&ExecWordTestHistory));
    AddItem(m, "miWordTestBookmark", "単語テスト(&K) - 単語帳から", nullptr, test(&ExecWordTestBookmark));
    AddItem(m, "miWordTest", "単語テスト(&T) - 辞書から", nullptr, test(&ExecWordTest));
    m->addSeparator();
    AddItem(m, "miToolsEditLabel", "ラベルの編集(&L)...", nullptr, [this] { ShowLabelEditDialog(form_); });
    AddItem(m, "miClipHistory", "クリップボード履歴(&B)", nullptr, [this] { ShowClipHistoryDialog(form_); });
    AddItem(m, "miInetStatus", "ネット共有辞書の状態(&I)", nullptr, [this] { ShowInetStatus(form_, false); });
    AddItem(m, "miW32ToUni", "旧バージョンからの移行(&Z)", nullptr, [this] { MigrationCommand(); });
    AddItem(m, "miMakeCodeTable", "コード一覧表の作成(&C)", nullptr, nullptr);
    AddItem(m, "miSuspendResume", "[DEBUG] &Suspend/Resume", nullptr, [this] {
        // The trigger has already turned the check mark.
        if (Action("miSuspendResume")->isChecked()) {
            form_->Suspend();
        } else {
            form_->Resume();
        }
    })->setCheckable(true);
    AddItem(m, "miAgingTest", "[DEBUG] &Aging Test", nullptr, nullptr);
    AddItem(m, "miDEBUGConvert", "[DEBUG] Con&vert", nullptr, nullptr);
    for (const char* name : {"miMakeCodeTable", "miSuspendResume", "miAgingTest", "miDEBUGConvert", "miW32ToUni"})
        Action(name)->setVisible(false);
    m->addSeparator();
    AddItem(m, "miToolsOptions", "設定(&O)...", nullptr, [this] { ShowOptionsDialog(form_, -1); });
}

void TMainMenus::BuildWindowMenu(QMenu* m) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateWindowMenu(); });
    // Alt+C: the last page stays open (the frame does not close it).
    EnableKeysOnClose(m, {"miCloseSearchTab"});
    AddItem(m, "miPopupSearchWindow", "ポップアップ検索ウィンドウ(&S)", "Alt+PgDown",
            [] { OpenPopupSearchWindowAt(nullptr, -1, 0, -1); })
        ->setCheckable(true);
    AddItem(m, "miWebWindow", "Web検索ウィンドウ(&W)", "Alt+PgUp",
            [this] { OpenWebWindow(form_->wordEdit_->GetText().c_str()); });
    m->addSeparator();
    AddItem(m, "miNewSearchTab", "新しい検索ページを開く(&N)", "Ctrl+T", [this] {
        if (!NewSearchPage()) return;
        if (const char16_t* name = AppGroups().GetSelName()) form_->OpenGroup(DicGroup(name));
    });
    AddItem(m, "miCloseSearchTab", "現在の検索ページを閉じる(&C)", "Alt+C", [] { CloseSearchPage(); });
}

void TMainMenus::BuildHelpMenu(QMenu* m) {
    AddItem(m, "miHelpContents", "ヘルプ", "F1", [] { ShowHelpContents(); });
    AddItem(m, "miHelpSearch", "ヘルプの検索(&S)", nullptr, [] { ShowHelpIndex(); })->setVisible(false);
    m->addSeparator();
    AddItem(m, "miHelpQARNHomePage", "QARN &HomePage", nullptr, [] { OpenPageSetting(u"HomePageURL"); });
    AddItem(m, "miHelpQARNQA", "QARN &Q&&A集", nullptr, [] { OpenPageSetting(u"QAPageURL"); });
    AddItem(m, "miHelpQARNDownload", "QARN 最新版ダウンロードﾞ(&D)", nullptr, [] {
        TVupNotifyCommon* check = ProgramVersionCheck();
        if (check && check->IsNewerAvailable() && check->OpenDownloadPage(u"")) return;
        OpenPageSetting(u"DownloadURL");
    });
    m->addSeparator();
    AddItem(m, "miHelpAbout", "QARNについて(&A)", nullptr, [this] { ShowAboutDialog(form_, true); });
}

void TMainMenus::BuildAutoSearch() {
    QMenu* m = form_->pmAutoSearch_;
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateAutoSearchMenu(); });
    auto target = [this](uint32_t bits) {
        return [this, bits] {
            MainCommandServices().SetAutoMode(bits);
            SyncAutoSearchButton();
        };
    };
    AddItem(m, "miAutoSearch1", "QARN本体で検索(&1)", nullptr, target(0))->setCheckable(true);
    AddItem(m, "miAutoSearch2", "クイック・ポップアップ検索(&2)", nullptr, target(kCapturePopup))->setCheckable(true);
    m->addSeparator();
    AddItem(m, "miAutoSearchConfig", "設定(&G)", nullptr, [this] { ShowOptionsDialog(form_, 2); });
    // The button is down while capture is on; a click inverts it.
    disconnect(form_->btnAutoSrch_, &QToolButton::clicked, nullptr, nullptr);
    connect(form_->btnAutoSrch_, &QToolButton::clicked, this, [this] { InvertAutoSearch(); });
    SyncAutoSearchButton();
}

void TMainMenus::BuildActions() {
    auto page = [this](std::function<void(TSquareIF*)> run) {
        return [this, run = std::move(run)] {
            TSquareIF* p = form_->ActivePage();
            if (p && p->IsOpen()) run(p);
        };
    };
    AddItem(nullptr, "actAutoSearch", "", "Alt+A", [this] { InvertAutoSearch(); });
    AddItem(nullptr, "actOpenGroup", "", "Ctrl+O", [this] {
        form_->cbDicGroup_->setFocus();
        form_->cbDicGroup_->showPopup();
    });
    AddItem(nullptr, "actSearchWord", "", "F2", [this] {
        if (GroupOpen()) form_->FullTextSearch(form_, 0x1, form_->wordEdit_->GetText().c_str());
    });
    AddItem(nullptr, "actSearchJapa", "", "F3", [this] {
        if (GroupOpen()) form_->FullTextSearch(form_, 0x2, nullptr);
    });
    AddItem(nullptr, "actEditWordSelect", "", "Shift+Return|Shift+Enter", [this] { EditCurrentEntry(1); });
    AddItem(nullptr, "actEditObject", "", "Alt+Return|Alt+Enter", [this] { RunEntryObjects(); });
    // The object that Alt+Enter plays, chosen among the current entry's.
    AddItem(nullptr, "actNextObject", "", "Alt+Shift+Right", page([](TSquareIF* p) { p->SelectObject(kSelectNextObject); }));
    AddItem(nullptr, "actPrevObject", "", "Alt+Shift+Left", page([](TSquareIF* p) { p->SelectObject(kSelectPrevObject); }));
    AddItem(nullptr, "actCopyWordJapaExp", "", "Ctrl+X", page([](TSquareIF* p) { p->CopyToClipboard(kCmdCopyAll); }));
    for (int tag = 1; tag <= 9; ++tag) {
        const std::string name = "actTab" + std::to_string(tag);
        const std::string keys = "Ctrl+" + std::to_string(tag);
        QAction* a = AddItem(nullptr, name.c_str(), "", keys.c_str(), [this, tag] {
            TSquareFrame* frame = form_->frame_;
            if (!frame || frame->GetPageCount() == 0) return;
            const int index = tag == 9 ? frame->GetPageCount() - 1 : tag - 1;
            if (index < frame->GetPageCount()) frame->SetActivePageIndex(index);
        });
        a->setData(tag);
    }
    AddItem(nullptr, "actWarning", "", "Alt+N", [this] { WarningAction(); });
    AddItem(nullptr, "actForwardLink", "", "Ctrl+F", page([](TSquareIF* p) { p->ForwardLink(false); }));
    AddItem(nullptr, "actPrevTab", "", "Ctrl+PgUp", [this] {
        if (form_->frame_) form_->frame_->PrevPage();
    });
    AddItem(nullptr, "actNextTab", "", "Ctrl+PgDown", [this] {
        if (form_->frame_) form_->frame_->NextPage();
    });
    AddItem(nullptr, "actEscape", "", "Esc", [this] {
        if (form_->cbWord_->lineEdit()->hasFocus()) {
            form_->emptyCount_ = 0;
            form_->EscHandling();
        } else {
            form_->wordEdit_->SetFocus();
        }
    });
    AddItem(nullptr, "actFontIncrease", "", "Alt+;", page([](TSquareIF* p) { p->FontLarger(); }));
    AddItem(nullptr, "actFontDecrease", "", "Alt+-", page([](TSquareIF* p) { p->FontSmaller(); }));
    AddItem(nullptr, "actPaste", "", "Ctrl+V", [this] { form_->PasteIntoWord(); });
    AddItem(nullptr, "actToggleTab", "", "Ctrl+Tab", [this] { PageWalk(true); });
    AddItem(nullptr, "actToggleTabBack", "", "Ctrl+Shift+Tab|Ctrl+Shift+Backtab", [this] { PageWalk(false); });
}

void TMainMenus::BuildTimers() {
    auto make = [this](QTimer** timer, const char* name) {
        *timer = new QTimer(form_);
        (*timer)->setObjectName(QString::fromLatin1(name));
        (*timer)->setInterval(1000);
    };
    make(&tmVupNotify_, "tmVupNotify");
    make(&tmTlogInitRequest_, "tmTlogInitRequest");
    make(&tmCBRefresh_, "tmCBRefresh");
    connect(tmVupNotify_, &QTimer::timeout, this, [this] {
        tmVupNotify_->stop();
        VersionCheckNotify(form_);
    });
    // Nothing starts it here: the crash report that closed the logs has no
    // counterpart (the fatal-signal handler writes the log directly).
    connect(tmTlogInitRequest_, &QTimer::timeout, this, [this] {
        if (!OpenTraceLog("qarn_tlog.txt", kLogRingSize, true)) return;
        tmTlogInitRequest_->stop();
        OpenDebugLog("qarn_nlog.txt", kLogRingSize, true);
    });
    connect(tmCBRefresh_, &QTimer::timeout, this, [] {
        if (!IsAppSuspended()) MainCommandServices().CaptureRegisterAgain();
    });
}

void TMainMenus::FormCreated() {
    if (Setting(u"DokoSearch")) dokoPending_ = !SetDokoSearch(true, false);
    if (StartVersionCheck()) tmVupNotify_->start();
}

void TMainMenus::IdleStep() {
    if (dokoPending_ && SetDokoSearch(true, false)) dokoPending_ = false;
    DicVersionCheckIdle();
}

// --- enabling -------------------------------------------------------------

void TMainMenus::UpdateEditMenu() {
    TSquareIF* p = form_->ActivePage();
    const bool open = p && p->IsOpen();
    for (const auto& [name, offered] : editOffered_) Action(name.c_str())->setEnabled(open && offered(p));
    Action("miEditEnter")->setEnabled(form_->wordEdit_->GetLength() > 0);
    Action("miEditPlayerObject")->setVisible(open && p->HasCurrent() && p->HasPlayableObject());
}

void TMainMenus::UpdateInsertMenu() {
    TSquareIF* p = form_->ActivePage();
    MultiQarn* group = p && p->IsOpen() ? p->GetDic() : nullptr;
    bool takesObjects = false;
    for (int i = 0; group && i < group->Count(); ++i) takesObjects = takesObjects || !group->IsReadOnly(i);
    const char* all[] = {"miInsertFileLink", "miInsertFileImage", "miInsertOLE", "miInsertPasteObject",
                         "miInsertPasteOleLink", "miInsertPasteFormat"};
    for (const char* name : all) Action(name)->setEnabled(false);
    if (!takesObjects) return;
    TMainCommandServices& s = MainCommandServices();
    Action("miInsertOLE")->setEnabled(true);
    Action("miInsertFileLink")->setEnabled(true);
    Action("miInsertPasteObject")->setEnabled(s.ClipboardHasObject());
    Action("miInsertPasteFormat")->setEnabled(s.ClipboardHasObject());
    Action("miInsertPasteOleLink")->setEnabled(s.ClipboardHasLink());
}

void TMainMenus::UpdateSearchMenu() {
    const bool word = form_->wordEdit_->GetLength() > 0;
    Action("milSearchSpecial")->setEnabled(word);
    Action("miAutoSpecialSearch")->setVisible(Debug());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    Action("miSearchClipboard")->setEnabled(clip && clip->hasText() && !clip->text().isEmpty());
    Action("miSearchHistory")->setEnabled(HistoryOn());
    RebuildWebSearchMenu();
    Menu("miSearchWeb")->menuAction()->setEnabled(!Menu("miSearchWeb")->isEmpty() && word);
    Action("miSearchMemory")->setVisible(Debug() || Setting(u"OldMem"));
    Action("miSearchDoko")->setChecked(dokoSearch_);
}

void TMainMenus::UpdateViewMenu() {
    Action("miPopupSearchWindow")->setChecked(IsPopupSearchWindowVisible());
    Action("miAlwaysOnTop")->setChecked(form_->alwaysOnTop_);
    Action("miHideMenu")->setChecked(form_->MenuHidden());
    Action("miOneLine")->setChecked(form_->frame_ && form_->frame_->GetOneLine());
    for (const char* name : {"miOneLine", "miViewTLog", "miViewNLog"}) Action(name)->setVisible(Debug());
    Action("miViewHistory")->setEnabled(HistoryOn());
}

void TMainMenus::UpdateToolsMenu() {
    Action("miWordTestHistory")->setEnabled(HistoryOn() && GroupOpen());
    Action("miInetStatus")->setVisible(MainCommandServices().HasInetDictionary());
    Action("miW32ToUni")->setVisible(AppProfile().GetIniMode() == 0 && MainCommandServices().HasOlderEditionProfile());
    for (const char* name : {"miMakeCodeTable", "miSuspendResume", "miAgingTest", "miDEBUGConvert"})
        Action(name)->setVisible(Debug());
}

void TMainMenus::UpdateWindowMenu() {
    Action("miPopupSearchWindow")->setChecked(IsPopupSearchWindowVisible());
    Action("miCloseSearchTab")->setEnabled(form_->frame_ && form_->frame_->GetPageCount() > 1);
    Action("miWebWindow")->setVisible(WebWindowOn());
}

void TMainMenus::UpdateAutoSearchMenu() {
    const uint32_t targets = MainCommandServices().CaptureMode() & kCaptureTargets;
    if (targets == 0 || targets == kCapturePopup || targets == kCaptureNone) {
        Action("miAutoSearch1")->setChecked(targets == 0);
        Action("miAutoSearch2")->setChecked(targets == kCapturePopup);
    }
}

void TMainMenus::RebuildWebSearchMenu() {
    QMenu* web = Menu("miSearchWeb");
    for (QAction* a : web->actions()) {
        actions_.erase(a->objectName().toStdString());
        form_->removeAction(a);
        web->removeAction(a);
        a->deleteLater();
    }
    const std::vector<QString> sites = MainCommandServices().WebSearchSites();
    for (size_t i = 0; i < sites.size(); ++i) {
        const int site = static_cast<int>(i);
        const std::string name = "miSearchWeb" + std::to_string(site);
        const char* keys = site == 0 ? "F8" : site == 1 ? "Ctrl+F8" : nullptr;
        AddItem(web, name.c_str(), sites[i].toUtf8().constData(), keys, [this, site] {
            const __tnstrW word = form_->wordEdit_->GetText();
            if (word.Length() != 0) MainCommandServices().WebSearch(site, word.c_str());
        });
    }
}

void TMainMenus::ApplyAltEnter() {
    const bool swapped = Setting(u"AltEnter");
    Action("miEditEnter")->setShortcuts(Keys(swapped ? "Return|Enter" : "Ctrl+Return|Ctrl+Enter"));
    Action("milSearchSpecial")->setShortcuts(Keys(swapped ? "Ctrl+Return|Ctrl+Enter" : "Return|Enter"));
}

// --- commands -------------------------------------------------------------

bool TMainMenus::SetDokoSearch(bool on, bool fromMenu) {
    TMainCommandServices& s = MainCommandServices();
    if (s.HotKeysPending()) return false;
    if (on && fromMenu && AppProfile().ReadInteger(kCommon, u"DokoSearchAccepted", 0) == 0) {
        TMsgAcceptDialog notice(form_);
        notice.setObjectName(QStringLiteral("DokoSearchNotice"));
        if (notice.Run(Res(kMsgDoko), Res(kCaptionDoko), true))
            AppProfile().WriteInteger(kCommon, u"DokoSearchAccepted", 1);
    }
    dokoSearch_ = on;
    s.ReinstallHotKeys(on);
    Action("miSearchDoko")->setChecked(on);
    AppProfile().WriteInteger(kCommon, u"DokoSearch", on ? 1 : 0);
    return true;
}

void TMainMenus::ToggleMenuBar(bool fromKeyboard) {
    const bool hide = !form_->MenuHidden();
    if (hide && !fromKeyboard)
        ShowMessageBox(form_, Res(kMsgMenuHidden), Res(kCaptionMenuHidden), kMbOk | kMbIconInformation);
    form_->SetMenuHidden(hide);
}

void TMainMenus::SyncAutoSearchButton() {
    form_->btnAutoSrch_->setChecked((MainCommandServices().CaptureMode() & kCaptureOn) != 0);
}

void TMainMenus::InvertAutoSearch() {
    TMainCommandServices& s = MainCommandServices();
    s.SetCaptureMode(s.CaptureMode() ^ kCaptureOn);
    SyncAutoSearchButton();
}

void TMainMenus::WarningAction() {
    const int slot = form_->warnSlot_;
    if (slot < 0 || slot >= TQarnMain::kWarningSlots || form_->lbWarning_->text().isEmpty()) return;
    NoticeClick(form_, slot, form_->warnings_[static_cast<size_t>(slot)]);
}

void TMainMenus::MigrationCommand() {
    if (!RunMigrationWizard(form_)) return;
    ShowMessageBox(form_, Res(kMsgMigrated), u"Qarn", kMbOk | kMbIconInformation);
    SetRestartRequested(true);
    form_->ForceClose();
}

void TMainMenus::EditCurrentEntry(int flag) {
    TSquareIF* p = form_->ActivePage();
    if (!p || !p->IsOpen() || !p->CursorOnEntry()) return;
    p->EndSearch();
    form_->adapter_->EditWord(true, -1, nullptr, nullptr, flag, 0);
}

void TMainMenus::RunEntryObjects() {
    TSquareIF* p = form_->ActivePage();
    if (p && p->IsOpen() && p->CursorOnEntry()) p->PlayObject();
}

void TMainMenus::PageWalk(bool forward) {
    TSquareFrame* frame = form_->frame_;
    if (!frame) return;
    // One walk per Ctrl hold: its first step starts from the page in use;
    // releasing Ctrl records the page reached (the window's key filter).
    if (form_->tabToggleStamp_ != form_->ctrlKeyUps_) frame->RecordActivePage();
    // The history runs from the oldest page to the newest: a forward walk
    // goes to the pages used before.
    frame->ToggleTab(!forward, false);
    form_->tabToggleStamp_ = form_->ctrlKeyUps_;
}

void TMainMenus::SearchMemoryMarks() {
    form_->wordEdit_->Clear();
    form_->Search(u"", 12, DicSet::All(), nullptr, nullptr, 0, 0, 0);
}

bool TMainMenus::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        if (watched == Action("miHideMenu")) shortcutFired_ = true;
        return false;
    }
    // The window's widgets are compared, never reached: the filter still
    // sees them while the window takes them down.
    if (e->type() == QEvent::ShortcutOverride && (watched == wordBox_ || watched == wordLine_)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QKeySequence pressed(k->keyCombination());
        for (const auto& [name, action] : actions_) {
            if (!action->isEnabled()) continue;
            for (const QKeySequence& key : action->shortcuts()) {
                if (key.matches(pressed) == QKeySequence::ExactMatch) {
                    e->ignore();
                    return true;
                }
            }
        }
        return false;
    }
    // Esc in the open recent-word list closes only the list; the group
    // selector keeps its own Esc and Enter.
    if (e->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((watched == wordList_ && key == Qt::Key_Escape) ||
            (watched == groupBox_ &&
             (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter))) {
            e->accept();
            return true;
        }
    }
    if (watched == warning_ && e->type() == QEvent::MouseButtonRelease) {
        WarningAction();
        return true;
    }
    return QObject::eventFilter(watched, e);
}
