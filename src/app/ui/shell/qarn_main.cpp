// TQarnMain: construction, layout, menus, timers, saved state, the tray,
// closing and shut-down. Groups, idle work and the status row are in
// qarn_main_groups.cpp; the word input and its keys in qarn_main_word.cpp.
#include "app/ui/shell/qarn_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/app_icon.h"
#include "app/ui/shell/fatal_signal.h"
#include "app/ui/shell/main_adapter.h"
#include "app/ui/shell/main_messages.h"
#include "app/ui/shell/qarn_main_menus.h"
#include "app/ui/shell/word_edit.h"
#include "desktop/ui/label_button.h"
#include "desktop/ui/window_utils.h"
#include "dictionary/index_data.h"
#include "dictionary/qarn_base.h"
#include "foundation/debug_trace.h"
#include "foundation/message_texts.h"
#include "foundation/seams.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/window_helpers.h"
#include "foundation/ui/zorder_guard.h"
#include "platform/ui/app_message.h"
#include "program/ui/main_commands.h"
#include "settings/initial_params.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr char16_t kCommon[] = u"Common";
constexpr char16_t kWindow[] = u"Window";

// The search commands' dialogs while the program has installed none.
class InertSearchDialogs : public TSearchDialogs {
public:
    int ShowExtended(QWidget*, SearchPatternSlot*, SearchWordSettings&, int) override { return kDialogCancel; }
    int ShowSimple(QWidget*, SearchWordSettings&, Regs&) override { return kDialogCancel; }
    int GroupDicCount() override { return 0; }
    int ShowDicSelection(QWidget*, SearchWordSettings&) override { return kDialogCancel; }
    int ShowLevel(QWidget*, TLevelChoice&) override { return kDialogCancel; }
    int ShowHistorySearch(QWidget*, bool, SrchOut**) override { return kDialogCancel; }
    SrchOut* NewOutput(const SearchWordSettings&) override { return nullptr; }
    void DeleteOutput(SrchOut*) override {}
};

InertSearchDialogs& InertDialogs() {
    static InertSearchDialogs dialogs;
    return dialogs;
}

TSearchDialogs*& InstalledDialogs() {
    static TSearchDialogs* dialogs = nullptr;
    return dialogs;
}

TSearchDialogs* MainSearchDialogs() {
    TSearchDialogs* installed = InstalledDialogs();
    return installed ? installed : &InertDialogs();
}

QWidget* Panel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QFont FormFont() {
    QFont font = InterfaceFont();
    // Where the face is missing, fontconfig picks the installed CJK face.
    font.setFamilies({QStringLiteral("Meiryo UI"), QStringLiteral("Noto Sans CJK JP"), font.family()});
    font.setPixelSize(12);
    return font;
}

std::unique_ptr<TRegKey> WindowKey() { return std::unique_ptr<TRegKey>(AppProfile().CreateKey(kWindow)); }

}  // namespace

QARN_SEAM("SetMainSearchDialogs", [] { return InstalledDialogs() == nullptr; });

void SetMainSearchDialogs(TSearchDialogs* dialogs) { InstalledDialogs() = dialogs; }

TQarnMain::TQarnMain(QWidget* parent, const char16_t* backupFolder)
    : QMainWindow(parent), TMainSearch(MainSearchDialogs()) {
    setObjectName(QStringLiteral("QarnMain"));
    setWindowTitle(QStringLiteral("Qarn"));
    setFont(FormFont());
    BuildLayout();
    wordEdit_ = std::make_unique<IWordEdit>(cbWord_);
    adapter_ = std::make_unique<TQarnMainAdapter>(this, wordEdit_.get());
    frame_ = new TSquareFrame(pnlSquare_, wordEdit_.get(), adapter_.get());
    pnlSquare_->layout()->addWidget(frame_);
    backup_ = std::make_unique<TDicBackupImpl>(this, backupFolder);
    BuildMenus();
    BuildTimers();
    messages_ = std::make_unique<TMainMessages>(*this);
    resize(722, 453 + menuBar()->sizeHint().height());

    WindowEndpoint::Options options;
    options.class_name = kMainWindowClass;
    options.title = "Qarn";
    options.accepts = kMainWindowAccepts;
    const int err = endpoint_.Open(options, [this](const WindowMessage& m, std::vector<uint8_t>& reply) {
        return OnWindowMessage(m, reply);
    });
    if (err != 0) DebugTrace("TQarnMain: window endpoint not opened (%d)", err);
}

TQarnMain::~TQarnMain() { ShutdownForm(); }

void TQarnMain::BuildLayout() {
    auto* central = Panel(this, "pnlClient");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnlWordBase_ = Panel(central, "pnlWordBase");
    pnlWordBase_->setFixedHeight(28);
    auto* wordRow = new QHBoxLayout(pnlWordBase_);
    wordRow->setContentsMargins(0, 2, 2, 2);
    pnlWordCaption_ = new QLabel(QStringLiteral(" WORD"), pnlWordBase_);
    pnlWordCaption_->setObjectName(QStringLiteral("pnlWordCaption"));
    pnlWordCaption_->setFixedWidth(52);
    QFont bold = pnlWordCaption_->font();
    bold.setBold(true);
    pnlWordCaption_->setFont(bold);
    wordRow->addWidget(pnlWordCaption_);
    pnlWord_ = Panel(pnlWordBase_, "pnlWord");
    auto* inputRow = new QHBoxLayout(pnlWord_);
    inputRow->setContentsMargins(0, 0, 0, 0);
    cbWord_ = new QComboBox(pnlWord_);
    cbWord_->setObjectName(QStringLiteral("cbWord"));
    cbWord_->setEditable(true);
    cbWord_->setInsertPolicy(QComboBox::NoInsert);
    cbWord_->setMaxVisibleItems(10);
    cbWord_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbWord_->lineEdit()->setObjectName(QStringLiteral("cbWordEdit"));
    inputRow->addWidget(cbWord_);
    btnSearch_ = new QPushButton(QStringLiteral("検索"), pnlWord_);
    btnSearch_->setObjectName(QStringLiteral("btnSearch"));
    btnSearch_->setToolTip(QStringLiteral("入力語に関連した検索を行います。(Enterキー)"));
    btnSearch_->setFocusPolicy(Qt::NoFocus);
    inputRow->addWidget(btnSearch_);
    wordRow->addWidget(pnlWord_, 1);
    column->addWidget(pnlWordBase_);

    pnlStatus_ = Panel(central, "pnlStatus");
    pnlStatus_->setFixedHeight(29);
    auto* statusColumn = new QVBoxLayout(pnlStatus_);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(0);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(4, 0, 2, 0);
    lbMessage_ = new QLabel(pnlStatus_);
    lbMessage_->setObjectName(QStringLiteral("lbMessage"));
    // The notice is a link: a label button.
    lbWarning_ = new TTntLabelButton(pnlStatus_);
    lbWarning_->setObjectName(QStringLiteral("lbWarning"));
    lbWarning_->hide();
    lbMessageR_ = new QLabel(pnlStatus_);
    lbMessageR_->setObjectName(QStringLiteral("lbMessageR"));
    lbMessageR_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnAutoSrch_ = new QToolButton(pnlStatus_);
    btnAutoSrch_->setObjectName(QStringLiteral("btnAutoSrch"));
    btnAutoSrch_->setText(QStringLiteral("自動検索"));
    btnAutoSrch_->setToolTip(QStringLiteral("右クリックで動作選択 (Alt+A)"));
    btnAutoSrch_->setCheckable(true);
    btnAutoSrch_->setFocusPolicy(Qt::NoFocus);
    cbDicGroup_ = new QComboBox(pnlStatus_);
    cbDicGroup_->setObjectName(QStringLiteral("cbDicGroup"));
    cbDicGroup_->setToolTip(QStringLiteral("辞書グループ (Ctrl+O)"));
    cbDicGroup_->setMinimumWidth(140);
    statusRow->addWidget(lbMessage_);
    statusRow->addWidget(lbWarning_);
    statusRow->addStretch(1);
    statusRow->addWidget(lbMessageR_);
    statusRow->addWidget(btnAutoSrch_);
    statusRow->addWidget(cbDicGroup_);
    statusColumn->addLayout(statusRow, 1);
    pnlProgress_ = Panel(pnlStatus_, "pnlProgress");
    pnlProgress_->setFixedHeight(2);
    pnlProgressBar_ = Panel(pnlProgress_, "pnlProgressBar");
    pnlProgressBar_->setAutoFillBackground(true);
    QPalette bar = pnlProgressBar_->palette();
    bar.setColor(QPalette::Window, bar.color(QPalette::Highlight));
    pnlProgressBar_->setPalette(bar);
    pnlProgress_->hide();
    statusColumn->addWidget(pnlProgress_);
    column->addWidget(pnlStatus_);

    pnlSquare_ = Panel(central, "pnlSquare");
    auto* squareLayout = new QVBoxLayout(pnlSquare_);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pnlSquare_, 1);
    setCentralWidget(central);

    pmAutoSearch_ = new QMenu(this);
    pmAutoSearch_->setObjectName(QStringLiteral("pmAutoSearch"));
    btnAutoSrch_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(btnAutoSrch_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmAutoSearch_->popup(btnAutoSrch_->mapToGlobal(at)); });

    // The word input's changes and keys.
    connect(cbWord_, &QComboBox::editTextChanged, this, [this] {
        if (!settingText_) OnWordChanged(true);
    });
    cbWord_->installEventFilter(this);
    cbWord_->lineEdit()->installEventFilter(this);
    connect(btnSearch_, &QPushButton::clicked, this, [this] { RelatedSearch(); });
    connect(cbDicGroup_, &QComboBox::activated, this, [this](int index) { OnGroupSelectorActivated(index); });
    cbDicGroup_->installEventFilter(this);
    setFocusProxy(cbWord_);
}

void TQarnMain::BuildMenus() {
    menus_ = new TMainMenus(this);
    menus_->Build();
    EnableGroupMenus(false);

    pmTaskTray_ = new QMenu(this);
    pmTaskTray_->setObjectName(QStringLiteral("pmTaskTray"));
    miTrayExit_ = pmTaskTray_->addAction(QStringLiteral("終了(&X)"));
    miTrayExit_->setObjectName(QStringLiteral("miTrayExit"));
    connect(miTrayExit_, &QAction::triggered, this, [this] { ForceClose(); });
    trayIcon_ = new QSystemTrayIcon(this);
    trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    trayIcon_->setContextMenu(pmTaskTray_);
    trayIcon_->setToolTip(QStringLiteral("Qarn"));
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick || why == QSystemTrayIcon::Trigger) BringToFront();
    });
}

void TQarnMain::BuildTimers() {
    auto make = [this](QTimer** timer, const char* name, int interval) {
        *timer = new QTimer(this);
        (*timer)->setObjectName(QString::fromLatin1(name));
        (*timer)->setInterval(interval);
    };
    make(&tmWordChanged_, "tmWordChanged", 500);
    tmWordChanged_->setSingleShot(true);
    make(&tmWordClear_, "tmWordClear", 15000);
    tmWordClear_->setSingleShot(true);
    make(&tmWebSearchCountUpdater_, "tmWebSearchCountUpdater", 500);
    make(&tmCloseReq_, "tmCloseReq", 100);
    make(&tmBackup_, "tmBackup", 1000);
    connect(tmWordChanged_, &QTimer::timeout, this, [this] { OnWordChangedTimer(); });
    connect(tmWordClear_, &QTimer::timeout, this, [this] { OnWordClearTimer(); });
    connect(tmWebSearchCountUpdater_, &QTimer::timeout, this, [this] { UpdateWebSearchProgress(); });
    connect(tmCloseReq_, &QTimer::timeout, this, [this] {
        if (!QarnBase::TempCloseIdle()) tmCloseReq_->stop();
    });
    connect(tmBackup_, &QTimer::timeout, this, [this] { OnBackupTimer(); });
}

void TQarnMain::FormCreate() {
    DebugTrace("TQarnMain::FormCreate");
    frame_->LoadSettings();
    frame_->RestoreTabs();
    if (frame_->GetPageCount() == 0) frame_->AddPage();
    LoadWindowSettings();
    FillGroupSelector();
    tmWordChanged_->setInterval(AppProfile().ReadInteger(kCommon, u"ExtSrchTimer", 500));
    SetTrayIcon(AppProfile().ReadInteger(kCommon, u"TaskTray", 0) != 0);
    StartHistoryWork();
    const TInitialParams* params = CurrentInitialParams();
    if (params && (params->flags & TInitialParams::kHideMenu)) SetMenuHidden(true);
    IndexData::SetDicLog(AppProfile().ReadInteger(kCommon, u"DicLog", 0));
    menus_->FormCreated();
}

void TQarnMain::FormShow() {
    const int command = StartupShowCommand();
    const bool minimised = command == 2 || command == 6 || command == 7;
    std::unique_ptr<TRegKey> key = WindowKey();
    const int placed = LoadWindowPlacement(key.get(), this, u"WndSize", u"WndShow", command, nullptr);
    if (minimised && trayInUse_) {
        MinimiseToTrayOrTaskbar();
        return;
    }
    if (minimised) {
        showMinimized();
    } else if (placed == 3) {
        showMaximized();
    } else {
        show();
    }
}

void TQarnMain::LoadWindowSettings() {
    pnlWordCaption_->setVisible(AppProfile().ReadInteger(kCommon, u"WordVisible", pnlWordCaption_->isVisibleTo(this) ? 1 : 0) != 0);
    pnlStatus_->setVisible(AppProfile().ReadInteger(kCommon, u"MsgBar", 1) != 0);
    QarnBase::SetTempCloseDelay(static_cast<uint32_t>(AppProfile().ReadInteger(kCommon, u"ODACloseDelay", 500)));
    activeReverse_ = AppProfile().ReadInteger(kCommon, u"ActiveReverse", 0) != 0;
    wordEdit_->LoadSettings();
    frame_->ReloadAllSettings();
}

void TQarnMain::SaveWindowSettings() {
    std::unique_ptr<TRegKey> key = WindowKey();
    if (key) {
        SaveWindowPlacement(key.get(), this, u"WndSize", u"WndShow");
        key->WriteInteger(u"ViewTop", alwaysOnTop_ ? 1 : 0);
        key->Flush();
    }
    AppProfile().WriteInteger(kCommon, u"WordVisible", pnlWordCaption_->isVisibleTo(this) ? 1 : 0);
    AppProfile().WriteInteger(kCommon, u"MsgBar", pnlStatus_->isVisibleTo(this) ? 1 : 0);
    frame_->SaveTabs();
    frame_->SaveItemBar();
}

void TQarnMain::SetTrayIcon(bool on) {
    if (on == trayInUse_ && (!on || trayIcon_->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable())) return;
    trayInUse_ = on;
    AppProfile().WriteInteger(kCommon, u"TaskTray", on ? 1 : 0);
    if (on) {
        trayIcon_->setIcon(QApplication::windowIcon().isNull() ? BuiltInAppIcon() : QApplication::windowIcon());
        trayIcon_->setToolTip(QStringLiteral("Qarn"));
        trayIcon_->show();
    } else {
        trayIcon_->hide();
    }
}

void TQarnMain::ApplyTrayIconSetting() { SetTrayIcon(AppProfile().ReadInteger(kCommon, u"TaskTray", 0) != 0); }

void TQarnMain::SetAlwaysOnTop(bool on) {
    if (on == alwaysOnTop_) return;
    alwaysOnTop_ = on;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show();
}

void TQarnMain::SetMenuHidden(bool hidden) {
    menuHidden_ = hidden;
    menuBar()->setVisible(!hidden);
}

bool TQarnMain::BringToFront() {
    // While the window restores and activates itself the Z-order guard of
    // the pop-ups lets it rise. The desktop answers the raise and the
    // activation with events that come after this returns, so the count
    // goes down once they have had their time.
    ++MainActivationCounter();
    ForceForegroundWindowGuarded(this, true);
    QTimer::singleShot(kActivationSettleMs, qApp, [] { --MainActivationCounter(); });
    return true;
}

void TQarnMain::MinimiseToTrayOrTaskbar() {
    // Without a tray host an icon cannot be clicked: the window stays
    // reachable from the taskbar instead.
    if (trayInUse_ && QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!trayIcon_->isVisible()) trayIcon_->show();
        hide();
    } else {
        showMinimized();
    }
}

void TQarnMain::ApplyPendingViewRefresh() {
    if (!viewRefreshPending_) return;
    frame_->ReloadAllSettings();
    wordEdit_->ApplyFont();
    const int height = cbWord_->sizeHint().height() + 2 * 2 + 2;
    pnlWordBase_->setFixedHeight(std::max(28, height));
    viewRefreshPending_ = false;
}

void TQarnMain::ForceClose() {
    forcedClose_ = true;
    // A window hidden in the tray is no visible window whose close ends
    // the program by itself.
    if (close()) QCoreApplication::quit();
}

bool TQarnMain::CloseQuery() {
    if (trayInUse_ && !forcedClose_) {
        MinimiseToTrayOrTaskbar();
        return false;
    }
    forcedClose_ = false;
    CloseHistoryWindows();
    for (int i = 0; i < frame_->GetPageCount(); ++i) {
        TSquareIF* page = frame_->Page(i);
        if (page && !page->CloseDictionary(true)) return false;
    }
    if (!ClosePopupSearchWindow()) return false;
    CloseWebWindow();
    FinishVersionChecks();
    setEnabled(false);
    SaveGroupSettings();
    SaveWindowSettings();
    setEnabled(true);
    return true;
}

void TQarnMain::closeEvent(QCloseEvent* event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
}

void TQarnMain::ShutdownForm() {
    if (shutDown_) return;
    shutDown_ = true;
    // Nothing may reach the form's parts from here on: the endpoint drops
    // what is still queued for it, and code that finds the form through
    // the adapter sees none.
    endpoint_.Close();
    messages_.reset();
    adapter_->Unregister();
    StopHistoryWork();
    FinishMainCommands();
    for (QTimer* t : {tmWordChanged_, tmWordClear_, tmWebSearchCountUpdater_, tmCloseReq_, tmBackup_}) t->stop();
    trayIcon_->hide();
    DeletePopupSearchWindow();
    if (frame_) {
        frame_->StopTimers();
        frame_->CloseAllPages();
        delete frame_;
        frame_ = nullptr;
    }
    if (SquDicBackup() == backup_.get()) SetSquDicBackup(nullptr);
    backup_.reset();
    adapter_.reset();
    if (TheQarnAppVcl() && TheQarnAppVcl()->MainForm() == this) TheQarnAppVcl()->SetMainForm(nullptr);
}

int64_t TQarnMain::OnWindowMessage(const WindowMessage& m, std::vector<uint8_t>&) {
    if (shutDown_) return 0;
    int64_t result = 0;
    if (messages_ && messages_->HandleWindowMessage(m, &result)) return result;
    if (m.message == kWmClose) {
        // Another program asks the window to close: as the user's close.
        QTimer::singleShot(0, this, [this] { close(); });
        return 1;
    }
    return 0;
}

bool TQarnMain::event(QEvent* e) {
    if (e->type() == AppMessage::EventType() && frame_) {
        auto* m = static_cast<AppMessage*>(e);
        NoteMainWindowMessage(m->code);
        // The pages' own messages go to the frame, which hands them to the
        // active page.
        if (m->code >= 0x8200 && m->code <= 0x8203) {
            QCoreApplication::sendEvent(frame_, e);
            return true;
        }
        if (m->code == kMsgHistoryPending) {
            OnHistoryPending();
            return true;
        }
        if (messages_) messages_->HandleAppMessage(m);
        return true;
    }
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
        formActive_ = e->type() == QEvent::WindowActivate;
        // A drag in the list that another window interrupted (a dialog, a
        // pop-up, the desktop) would keep the pointer captured: it ends.
        if (!formActive_ && frame_) frame_->ReleaseMouse(false);
        if (formActive_ && activeReverse_) wordEdit_->SelectAll();
    }
    return QMainWindow::event(e);
}

void TQarnMain::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) OnAppActivation(QApplication::activeWindow() != nullptr);
    QMainWindow::changeEvent(e);
}
