// The group settings dialog: its form, menus, the group list and closing.
// The dictionary list and its commands are in dic_setting_dics.cpp.
#include "groups/ui/dic_setting_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/ui/file_dialogs.h"
#include "foundation/error_messages.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/window_helpers.h"
#include "groups/ui/dic_setting_sink.h"
#include "settings/qn_profile.h"

namespace {

// Null gives an empty string.
QString Q(const char16_t* s) { return QString::fromUtf16(s ? s : u""); }

constexpr int kDicSettingHelp = 272;

}  // namespace

TDicSettingDialog::TDicSettingDialog(QWidget* owner)
    : QDialog(owner), groups_(AppGroups()), sink_(std::make_shared<DicInfoSink>()) {
    // The sink points back at the dialog, which is why both done and the destructor call its
    // Clear.
    sink_->dialog = this;
    setObjectName("DicSettingDialog");
    setWindowTitle(QStringLiteral("辞書設定"));
    setFont(InterfaceFont());
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    top->addLayout(lists, 1);
    lvGroupList = new QListWidget(this);
    lvGroupList->setObjectName("lvGroupList");
    lvGroupList->setDragEnabled(true);
    lvGroupList->setAcceptDrops(true);
    lvGroupList->viewport()->setAcceptDrops(true);
    lvGroupList->setDragDropMode(QAbstractItemView::DragDrop);
    lvGroupList->setDefaultDropAction(Qt::MoveAction);
    lvGroupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvGroupList->setContextMenuPolicy(Qt::CustomContextMenu);
    lvGroupList->setMaximumWidth(200);
    lists->addWidget(lvGroupList);
    auto* right = new QVBoxLayout;
    lists->addLayout(right, 1);
    lvDicList = new QTreeWidget(this);
    lvDicList->setObjectName("lvDicList");
    lvDicList->setColumnCount(5);
    lvDicList->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("登録単語数"), QStringLiteral("ファイルサイズ"),
                                QStringLiteral("使用率"), QStringLiteral("パス")});
    lvDicList->setRootIsDecorated(false);
    lvDicList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDicList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDicList->setDragEnabled(true);
    lvDicList->setAcceptDrops(true);
    lvDicList->viewport()->setAcceptDrops(true);
    lvDicList->setDragDropMode(QAbstractItemView::DragDrop);
    lvDicList->setToolTip(QStringLiteral("右クリックでメニューが出ます"));
    lvDicList->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(lvDicList, 1);
    lbWords = new QLabel(this);
    lbWords->setObjectName("lbWords");
    right->addWidget(lbWords);
    pnlGroupProperty = new QWidget(this);
    pnlGroupProperty->setObjectName("pnlGroupProperty");
    auto* panel = new QVBoxLayout(pnlGroupProperty);
    for (const char* name : {"txtCopyright", "txtVersion", "lbLatestVersion", "txtLatestVersion", "lbURL", "lbShowReadMe"}) {
        auto* l = new QLabel(pnlGroupProperty);
        l->setObjectName(name);
        panel->addWidget(l);
    }
    pnlGroupProperty->findChild<QLabel*>("lbLatestVersion")->setText(QStringLiteral("最新:"));
    pnlGroupProperty->findChild<QLabel*>("lbShowReadMe")->setText(QStringLiteral("説明書を開く"));
    pnlGroupProperty->hide();
    pnlGroupProperty->installEventFilter(this);
    ConnectGroupInfoLinks();
    right->addWidget(pnlGroupProperty);
    lbMsg = new QLabel(QStringLiteral("それぞれの一覧で右クリック、またはCtrl+G/Ctrl+Lでメニューが出ます。"), this);
    lbMsg->setObjectName("lbMsg");
    top->addWidget(lbMsg);
    resize(640, 400);
    // Comes after both lists exist, because Action also adds each command to its list.
    BuildMenus();

    // Qt delivers the drag and drop events of an item view to its viewport, so a filter on the
    // list itself would miss them.
    lvGroupList->viewport()->installEventFilter(this);
    lvDicList->viewport()->installEventFilter(this);
    connect(lvGroupList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means no current row, and group_index_ is the group already loaded; neither calls
        // for a load.
        if (row < 0 || row == group_index_) return;
        if (name_collided_ >= 0 && name_collided_ == group_index_) {
            // The edit that this selection ended gave another group's name:
            // the edited group stays selected with its name open again.
            name_collided_ = -1;
            QTimer::singleShot(0, this, [this] {
                {
                    // Without the blocker, going back to the edited row would emit
                    // currentRowChanged again.
                    QSignalBlocker quiet(lvGroupList);
                    lvGroupList->setCurrentRow(group_index_);
                }
                EditGroupName();
            });
            return;
        }
        SelectGroup(row);
    });
    connect(lvGroupList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged is also emitted when code changes an item. editing_, set by EditGroupName,
        // marks the changes that come from the user's editor.
        if (editing_) GroupNameEdited(lvGroupList->row(item), item->text());
    });
    // Qt's delegate commits the text before it closes the editor, so GroupNameEdited has run by
    // now if there was a commit. Escape commits nothing, which makes this the place where editing_
    // is cleared in that case.
    connect(lvGroupList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // The end of the edit (Escape too) gives the commands back.
        QTimer::singleShot(0, this, [this] {
            editing_ = false;
            for (QAction* a : pmDicGroup->actions()) a->setEnabled(true);
        });
    });
    connect(lvGroupList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmDicGroup->popup(lvGroupList->viewport()->mapToGlobal(p)); });
    connect(lvDicList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        UpdateDicMenu();
        pmDicList->popup(lvDicList->viewport()->mapToGlobal(p));
    });
    connect(lvDicList, &QTreeWidget::itemSelectionChanged, this, [this] {
        pnlGroupProperty->hide();
        UpdateDicMenu();
    });
    connect(lvDicList, &QTreeWidget::itemDoubleClicked, this, [this] { ShowProperty(); });
    blink_timer_ = new QTimer(this);
    blink_timer_->setInterval(500);
    connect(blink_timer_, &QTimer::timeout, this, &TDicSettingDialog::BlinkHint);
}

TDicSettingDialog::~TDicSettingDialog() {
    // names_ is a member, and FormShow registered its address. If done has not already withdrawn
    // it, that has to happen here, before the member is destroyed.
    if (!closed_) SetGroupOverride(nullptr);
    sink_->Clear();
    holder_.TerminateAll();
}

QAction* TDicSettingDialog::Action(QMenu* menu, QWidget* list, const char* name, const QString& text,
                                   const QKeySequence& key) {
    auto* a = new QAction(text, menu);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // Both menus use keys such as Insert, Delete, F1 and Ctrl+Up. This context limits a
        // shortcut to the list that has the focus; with the default window-wide context the two
        // commands would be ambiguous and Qt would run neither.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    menu->addAction(a);
    // The shortcut works through the widget that holds the action, so the list needs it as well as
    // the menu.
    if (list) list->addAction(a);
    return a;
}

void TDicSettingDialog::BuildMenus() {
    pmDicGroup = new QMenu(this);
    pmDicGroup->setObjectName("pmDicGroup");
    QWidget* g = lvGroupList;
    connect(Action(pmDicGroup, g, "miEditGroup", QStringLiteral("名前の編集(&E)"), Qt::Key_F2), &QAction::triggered, this,
            &TDicSettingDialog::EditGroupName);
    connect(Action(pmDicGroup, g, "miAddGroup", QStringLiteral("辞書グループの追加(&A)"), Qt::Key_Insert),
            &QAction::triggered, this, [this] { AddGroup(false); });
    connect(Action(pmDicGroup, g, "miRemoveGroup", QStringLiteral("辞書グループの削除(&R)"), Qt::Key_Delete),
            &QAction::triggered, this, &TDicSettingDialog::RemoveGroup);
    connect(Action(pmDicGroup, g, "miDuplicateGroup", QStringLiteral("辞書グループの複製(&L)"), Qt::CTRL | Qt::Key_D),
            &QAction::triggered, this, [this] { AddGroup(true); });
    pmDicGroup->addSeparator();
    connect(Action(pmDicGroup, g, "miGroupMoveUp", QStringLiteral("上へ移動(&U)"), Qt::CTRL | Qt::Key_Up),
            &QAction::triggered, this, [this] { MoveGroup(-1); });
    connect(Action(pmDicGroup, g, "miGroupMoveDown", QStringLiteral("下へ移動(&D)"), Qt::CTRL | Qt::Key_Down),
            &QAction::triggered, this, [this] { MoveGroup(1); });
    pmDicGroup->addSeparator();
    connect(Action(pmDicGroup, g, "miHelpG", QStringLiteral("ヘルプ(&H)"), Qt::Key_F1), &QAction::triggered, this,
            [this] { ShowHelpTopic(this, kDicSettingHelp); });

    pmDicList = new QMenu(this);
    pmDicList->setObjectName("pmDicList");
    QWidget* d = lvDicList;
    connect(Action(pmDicList, d, "miProperty", QStringLiteral("プロパティ(&P)"), Qt::Key_Return), &QAction::triggered,
            this, &TDicSettingDialog::ShowProperty);
    QAction* webDic = Action(pmDicList, d, "miConfigWebDic", QStringLiteral("&Web辞書検索の設定"), Qt::ALT | Qt::Key_Return);
    webDic->setVisible(false);
    connect(webDic, &QAction::triggered, this, &TDicSettingDialog::ConfigWebDic);
    pmDicList->addSeparator();
    connect(Action(pmDicList, d, "miAddNewDic", QStringLiteral("新規辞書の追加(&N)"), Qt::CTRL | Qt::Key_N),
            &QAction::triggered, this, &TDicSettingDialog::AddNewDic);
    connect(Action(pmDicList, d, "miAdd", QStringLiteral("既存辞書の追加(&A)"), Qt::Key_Insert), &QAction::triggered,
            this, [this] {
                tnstrW_vec files;
                if (OpenFileDialogMulti(this, 128, files, 0x100002DD, 0)) AddDics(files);
            });
    connect(Action(pmDicList, d, "miDelete", QStringLiteral("辞書の削除(&R)"), Qt::Key_Delete), &QAction::triggered,
            this, &TDicSettingDialog::RemoveDics);
    pmDicList->addSeparator();
    connect(Action(pmDicList, d, "miMerge", QStringLiteral("辞書のマージ(&M)"), Qt::CTRL | Qt::Key_M),
            &QAction::triggered, this, &TDicSettingDialog::MergeDic);
    connect(Action(pmDicList, d, "miConvert", QStringLiteral("辞書の変換(&C)"), Qt::CTRL | Qt::Key_C),
            &QAction::triggered, this, &TDicSettingDialog::ConvertDic);
    connect(Action(pmDicList, d, "miDicCheck", QStringLiteral("辞書のチェック(&K)"), Qt::CTRL | Qt::Key_K),
            &QAction::triggered, this, &TDicSettingDialog::CheckDics);
    connect(Action(pmDicList, d, "miDicCreate", QStringLiteral("辞書の初期化(&T)"), Qt::CTRL | Qt::Key_T),
            &QAction::triggered, this, &TDicSettingDialog::InitialiseDic);
    connect(Action(pmDicList, d, "miWaei", QStringLiteral("和英辞書の作成(&J)"), Qt::CTRL | Qt::Key_J),
            &QAction::triggered, this, [this] { RunFileUtility(&DicUtilities::Waei); });
    connect(Action(pmDicList, d, "miExtract", QStringLiteral("一括編集(&E)"), Qt::CTRL | Qt::Key_E),
            &QAction::triggered, this, [this] { RunFileUtility(&DicUtilities::Extract); });
    connect(Action(pmDicList, d, "miConvertBookmark", QStringLiteral("暗記必須単語を単語帳へ(&B)"), Qt::CTRL | Qt::Key_B),
            &QAction::triggered, this, [this] { RunFileUtility(&DicUtilities::Bookmark); });
    pmDicList->addSeparator();
    connect(Action(pmDicList, d, "miMoveUp", QStringLiteral("上へ移動(&U)"), Qt::CTRL | Qt::Key_Up), &QAction::triggered,
            this, [this] { MoveDic(-1); });
    connect(Action(pmDicList, d, "miMoveDown", QStringLiteral("下へ移動(&D)"), Qt::CTRL | Qt::Key_Down),
            &QAction::triggered, this, [this] { MoveDic(1); });
    connect(Action(pmDicList, d, "miSelectAll", QStringLiteral("すべて選択(&L)"), Qt::CTRL | Qt::Key_A),
            &QAction::triggered, this, [this] { lvDicList->selectAll(); });
    connect(Action(pmDicList, d, "miRecover", QStringLiteral("設定を元に戻す(&V)"), Qt::CTRL | Qt::Key_Z),
            &QAction::triggered, this, &TDicSettingDialog::Recover);
    pmDicList->addSeparator();
    connect(Action(pmDicList, d, "miHelpD", QStringLiteral("ヘルプ(&H)"), Qt::Key_F1), &QAction::triggered, this,
            [this] { ShowHelpTopic(this, kDicSettingHelp); });
    connect(pmDicList, &QMenu::aboutToShow, this, &TDicSettingDialog::UpdateDicMenu);

    auto* group_menu = new QAction(this);
    group_menu->setObjectName("alGroupMenu");
    // Added to the dialog with the default context, so it opens the group menu from whichever
    // control has the focus, unlike the commands added to a list.
    group_menu->setShortcut(Qt::CTRL | Qt::Key_G);
    addAction(group_menu);
    connect(group_menu, &QAction::triggered, this, [this] {
        QListWidgetItem* item = lvGroupList->currentItem();
        // Without a current item the menu opens 32 pixels right and 18 down from the list's top
        // left corner, otherwise at that offset from the item.
        QPoint at = item ? lvGroupList->visualItemRect(item).topLeft() : QPoint();
        pmDicGroup->popup(lvGroupList->viewport()->mapToGlobal(at + QPoint(32, 18)));
    });
    auto* dic_menu = new QAction(this);
    dic_menu->setObjectName("alDicListMenu");
    dic_menu->setShortcut(Qt::CTRL | Qt::Key_L);
    addAction(dic_menu);
    connect(dic_menu, &QAction::triggered, this, [this] {
        QTreeWidgetItem* item = lvDicList->currentItem();
        QPoint at = item ? lvDicList->visualItemRect(item).topLeft() : QPoint();
        UpdateDicMenu();
        pmDicList->popup(lvDicList->viewport()->mapToGlobal(at + QPoint(32, 18)));
    });
}

void TDicSettingDialog::BlinkHint() {
    QFont f = lbMsg->font();
    // Ticks 1 to 10 switch the underline on and off, and tick 11 stops the timer and leaves it
    // off. At 500 ms a tick the hint blinks for about five seconds.
    if (++blinks_ > 10) {
        blink_timer_->stop();
        f.setUnderline(false);
    } else {
        f.setUnderline(!f.underline());
    }
    lbMsg->setFont(f);
}

void TDicSettingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow reads the groups again and restarts the hint, so it runs for the first show and not
    // when a hidden dialog reappears.
    if (shown_once_) return;
    shown_once_ = true;
    FormShow();
}

void TDicSettingDialog::hideEvent(QHideEvent* event) {
    SaveFormPosByName(u"DicSetting", this);
    SaveListViewColumns(AppProfile().SelectSection(u"DicSetting"), lvDicList->header());
    QDialog::hideEvent(event);
}

void TDicSettingDialog::FormShow() {
    // Registers the address of names_, the list being edited. The registration has to end before
    // the dialog does; done withdraws it, or the destructor if done did not run to its end.
    SetGroupOverride(&names_);
    LoadFormPosByName(u"DicSetting", this);
    CenterFormOver(this, parentWidget());
    LoadListViewColumns(AppProfile().SelectSection(u"DicSetting"), lvDicList->header());
    groups_.ReadGroupDicList();
    FillGroupList();
    // An empty list gets a first group at once, with its name open for editing.
    if (groups_.Count() == 0) AddGroup(false);
    int sel = groups_.GetSel();
    // A selection that no longer fits the list falls back to the first group.
    if (sel < 0 || sel >= groups_.Count()) sel = 0;
    if (groups_.Count() > 0) {
        lvGroupList->setCurrentRow(sel);
        // setCurrentRow normally loads the group through currentRowChanged, but emits nothing if
        // that row is already current. The test covers that case without loading twice.
        if (group_index_ != sel) SelectGroup(sel);
    }
    blinks_ = 0;
    blink_timer_->start();
}

void TDicSettingDialog::FillGroupList() {
    QSignalBlocker quiet(lvGroupList);
    lvGroupList->clear();
    for (int i = 0; i < groups_.Count(); ++i) {
        auto* item = new QListWidgetItem(Q(groups_[i]->name.c_str()), lvGroupList);
        // List items are not editable by default, and editItem opens no editor on an item without
        // this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

void TDicSettingDialog::ReportWriteFailure() {
    ShowErrorMessage(this, 4, GetResText(0x100002E7), GetResText(0x100002E7));
}

bool TDicSettingDialog::WriteNames() {
    // Set before the result is known, so a failed write also makes GroupsChanged answer true.
    groups_changed_ = true;
    // The outcome is remembered because done tries once more when the names are still unsaved.
    names_unsaved_ = !groups_.WriteGroupNames();
    if (names_unsaved_) ReportWriteFailure();
    return !names_unsaved_;
}

// Stores the edited group_ and names_ under group_index_. It has to run before any of the three is
// replaced, and the index must still mean the same group. With no group loaded there is nothing to
// store and the answer is true. groups_changed_ is set without comparing, so closing after a mere
// look also counts as a change.
bool TDicSettingDialog::WriteBack() {
    if (group_index_ < 0 || group_index_ >= groups_.Count()) return true;
    groups_changed_ = true;
    if (groups_.Modify(group_index_, group_, names_) == 0) return true;
    ReportWriteFailure();
    return false;
}

void TDicSettingDialog::LoadGroup(int n) {
    group_index_ = n;
    // Emptied first, so that an index outside the list, such as -1 from Recover, leaves an empty
    // dictionary list.
    names_.Clear();
    if (n >= 0 && n < groups_.Count()) groups_.Read(n, group_, names_, false);
    FillDicList();
    // The first row is selected only if FillDicList left nothing selected.
    if (lvDicList->topLevelItemCount() > 0 && lvDicList->selectedItems().isEmpty())
        lvDicList->topLevelItem(0)->setSelected(true);
    ShowGroupInfo();
}

// Leaves the current group and loads group n. The order matters: the readers are stopped, then
// WriteBack stores the old group, then LoadGroup overwrites group_index_, group_ and names_. A
// caller that has added or removed groups must correct group_index_ beforehand, or the old
// contents would be stored in the wrong group.
void TDicSettingDialog::SelectGroup(int n) {
    if (n < 0 || n >= groups_.Count()) return;
    ++generation_;
    StopReaders();
    WriteBack();
    {
        // Blocked so that setting the row does not come back here through currentRowChanged.
        QSignalBlocker quiet(lvGroupList);
        lvGroupList->setCurrentRow(n);
    }
    lbWords->clear();
    LoadGroup(n);
}

int TDicSettingDialog::AddGroup(bool duplicate) {
    // No group is added while a name is being edited; the caller gets -1, as for a full list or a
    // failed insert.
    if (editing_) return -1;
    if (groups_.Count() >= kMaxGroups) {
        ShowMessageById(this, 0x1000021F, 0x100002E7, kMbOk | kMbIconWarning);
        return -1;
    }
    WriteBack();
    const bool from_group = duplicate && group_index_ >= 0;
    __tnstrW base = from_group ? group_.name : __tnstrW(GetResText(0x10000003));
    __tnstrW name;
    // Tries "name 1", "name 2" and so on until FindName finds no such group. Copying "Work" gives
    // "Work 1", and copying it again gives "Work 2". The number of groups is limited, so a free
    // name turns up.
    for (int i = 1;; ++i) {
        name = base;
        name.tnstrAppend((u" " + __tnstrW(i).ToWideString()).c_str());
        if (groups_.FindName(name.c_str()) < 0) break;
    }
    // The new group goes right after the current one, or to the end when none is loaded.
    int at = group_index_ >= 0 ? group_index_ + 1 : groups_.Count();
    DicNames names;
    if (from_group) names = names_;
    int rc = groups_.Insert(at, new DicGroup(name.c_str()), names);
    if (rc < 0) {
        if (rc == GroupArray::kFull) ShowMessageById(this, 0x1000021F, 0x100002E7, kMbOk | kMbIconWarning);
        else ReportWriteFailure();
        return -1;
    }
    groups_changed_ = true;
    if (from_group) {
        CopyGroupKey(group_.name.c_str(), name.c_str());
        // The copied values came after the list was written: its values again.
        groups_.Write(rc, names);
        WriteNames();
    }
    {
        QSignalBlocker quiet(lvGroupList);
        auto* item = new QListWidgetItem(Q(name.c_str()));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        lvGroupList->insertItem(rc, item);
    }
    // The group being edited moved down by one when the new row came before it.
    if (group_index_ >= rc) ++group_index_;
    // SelectGroup also makes the new row current, and EditGroupName works on the current row, so
    // the two cannot change places.
    SelectGroup(rc);
    EditGroupName();
    return rc;
}

void TDicSettingDialog::EditGroupName() {
    QListWidgetItem* item = lvGroupList->currentItem();
    if (!item) return;
    editing_ = true;
    // The name editor is a child of the list, so the list's shortcuts apply inside it too. Left
    // enabled, Delete would remove the group instead of a character. The closeEditor handler
    // enables the actions again.
    for (QAction* a : pmDicGroup->actions()) a->setEnabled(false);
    lvGroupList->editItem(item);
}

void TDicSettingDialog::GroupNameEdited(int n, const QString& text) {
    editing_ = false;
    if (n < 0 || n >= groups_.Count()) return;
    QListWidgetItem* item = lvGroupList->item(n);
    const QString old = Q(groups_[n]->name.c_str());
    // Puts the old name back in the row. The signals are blocked because setText emits
    // itemChanged.
    auto restore = [&] {
        QSignalBlocker quiet(lvGroupList);
        item->setText(old);
    };
    std::u16string name = text.toStdU16String();
    if (name.empty() || text == old) {
        restore();
        return;
    }
    if (groups_.FindName(name.c_str(), n) >= 0) {
        restore();
        ShowMessageById(this, 0x10000273, 0x100002E7, kMbOk | kMbIconWarning);
        // If a click on another group ended the edit, currentRowChanged follows in the same event
        // and finds this mark, then reopens the name. The zero timer removes the mark when no such
        // change follows. Both come after the message box, whose own event loop would let the
        // timer fire too early.
        name_collided_ = n;
        QTimer::singleShot(0, this, [this] { name_collided_ = -1; });
        return;
    }
    if (!IsStorableGroupName(name.c_str())) {
        restore();
        return;
    }
    // Pending changes are stored while group_ and the list still agree on the old name.
    if (n == group_index_) WriteBack();
    TraceLogPrintf("GroupName edited: %ws", name.c_str());
    if (!groups_.Rename(n, name.c_str())) {
        restore();
        ReportWriteFailure();
        return;
    }
    groups_changed_ = true;
    // group_ is a separate copy of the group's data. With the old name left in it, the next
    // WriteBack would hand that name to Modify.
    if (n == group_index_) group_.name = name.c_str();
    WriteNames();
}

void TDicSettingDialog::RemoveGroup() {
    int n = group_index_;
    if (n < 0 || n >= groups_.Count()) return;
    __tnstrW text = FormatMessageText(0x10000036, "w", groups_[n]->name.c_str());
    // Any answer but Yes leaves the number of groups as it was, which is how CanClose notices a
    // refusal.
    if (ShowMessageBox(this, text.c_str(), GetResText(0x100002D5), kMbYesNo | kMbIconQuestion) != kIdYes) return;
    ++generation_;
    StopReaders();
    if (!groups_.Delete(n)) {
        ReportWriteFailure();
        return;
    }
    groups_changed_ = true;
    // Makes the WriteBack inside SelectGroup do nothing. With the old index, the removed group's
    // dictionaries would be stored in the group that has just moved up to position n.
    group_index_ = -1;
    {
        QSignalBlocker quiet(lvGroupList);
        delete lvGroupList->takeItem(n);
    }
    WriteNames();
    // With the last group gone there is none to select, so the dictionary list is emptied here.
    if (groups_.Count() == 0) {
        names_.Clear();
        FillDicList();
        return;
    }
    // The group that moved up to the same position is selected, or the new last one. Of four
    // groups, removing index 1 selects 1 again, and removing index 3 selects 2.
    SelectGroup(n < groups_.Count() ? n : groups_.Count() - 1);
}

// Exchanges two groups in memory: the array entries, the row texts and group_index_, which follows
// its group. The indexes must be valid, and the caller stores the new order with WriteNames.
void TDicSettingDialog::SwapGroups(int a, int b) {
    void** items = groups_.Items();
    std::swap(items[a], items[b]);
    QSignalBlocker quiet(lvGroupList);
    QString ta = lvGroupList->item(a)->text();
    lvGroupList->item(a)->setText(lvGroupList->item(b)->text());
    lvGroupList->item(b)->setText(ta);
    if (group_index_ == a) group_index_ = b;
    else if (group_index_ == b) group_index_ = a;
}

void TDicSettingDialog::MoveGroup(int delta) {
    int n = group_index_;
    int to = n + delta;
    if (n < 0 || to < 0 || to >= groups_.Count()) return;
    // Stores the group while group_index_ still gives its old position.
    WriteBack();
    SwapGroups(n, to);
    {
        QSignalBlocker quiet(lvGroupList);
        lvGroupList->setCurrentRow(to);
    }
    WriteNames();
}

void TDicSettingDialog::DropGroup(int from, int to) {
    if (from < 0 || to < 0 || from >= groups_.Count() || to >= groups_.Count() || from == to) return;
    WriteBack();
    int step = to > from ? 1 : -1;
    // Moving by neighbouring swaps keeps the order of the groups in between. Dropping index 0 on
    // index 2 turns A B C D into B A C D, then B C A D.
    for (int i = from; i != to; i += step) SwapGroups(i, i + step);
    {
        QSignalBlocker quiet(lvGroupList);
        lvGroupList->setCurrentRow(group_index_);
    }
    WriteNames();
}

// Drops the current edits by reading the list again. It calls LoadGroup and not SelectGroup,
// because the WriteBack in SelectGroup would store the very edits being dropped.
void TDicSettingDialog::Recover() {
    if (group_index_ < 0) return;
    if (ShowMessageById(this, 0x10000274, 0x100002E7, kMbYesNo | kMbIconQuestion) != kIdYes) return;
    ++generation_;
    StopReaders();
    groups_.ReadGroupDicList();
    FillGroupList();
    // The list read again can be shorter than before. An empty one gives -1, which LoadGroup
    // accepts.
    int n = std::min(group_index_, groups_.Count() - 1);
    {
        QSignalBlocker quiet(lvGroupList);
        lvGroupList->setCurrentRow(n);
    }
    LoadGroup(n);
    WriteNames();
}

// Tells which of the two lists a drag started from, or null for anything else. Qt gives no source
// widget for a drag from another application, so the data format decides then.
QWidget* TDicSettingDialog::DragSource(const QDropEvent* event) const {
    QObject* source = event->source();
    const QMimeData* data = event->mimeData();
    if (source == lvGroupList || (!source && data && data->hasFormat(kGroupDragFormat))) return lvGroupList;
    if (source == lvDicList || (!source && data && data->hasFormat(kDicDragFormat))) return lvDicList;
    return nullptr;
}

void TDicSettingDialog::keyPressEvent(QKeyEvent* event) {
    // While the dictionary list has the focus, the same keys are the shortcut of miDicCreate, and
    // Qt looks for a shortcut before it delivers the key press. This branch gets the presses that
    // no enabled shortcut took.
    if (event->key() == Qt::Key_T && event->modifiers() == Qt::ControlModifier) {
        if (SelectedDic() >= 0) {
            UpdateDicMenu();
            pmDicList->popup(QCursor::pos());
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TDicSettingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlGroupProperty && event->type() == QEvent::MouseButtonPress) {
        pnlGroupProperty->hide();  // a click on the panel (not on a link) hides it
        return true;
    }
    const bool on_groups = watched == lvGroupList->viewport();
    const bool on_dics = watched == lvDicList->viewport();
    if ((on_groups || on_dics) && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (DragSource(drag)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
    }
    if ((on_groups || on_dics) && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        QPoint at = drop->position().toPoint();
        if (on_groups) {
            QListWidgetItem* target = lvGroupList->itemAt(at);
            int to = target ? lvGroupList->row(target) : -1;
            // A dictionary dropped on a group is copied there, while a group dropped on a group is
            // moved. The moved group is taken to be the current one, since the index does not come
            // with the event. A drop below the last row has no target and does nothing.
            if (to >= 0 && DragSource(drop) == lvDicList) CopyDicToGroup(to);
            else if (to >= 0 && DragSource(drop) == lvGroupList) DropGroup(group_index_, to);
        } else if (DragSource(drop) == lvDicList) {
            QTreeWidgetItem* target = lvDicList->itemAt(at);
            // A drop on the empty area counts as one on the last row; in an empty list that is -1.
            DropDics(target ? lvDicList->indexOfTopLevelItem(target) : lvDicList->topLevelItemCount() - 1);
        }
        // The lists have already been rearranged here. Reporting a move would make the source view
        // delete the dragged rows once its drag ends, and returning true keeps the view from
        // inserting the data itself.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A loaded group without dictionaries has to be removed before the dialog closes. If the count is
// unchanged after RemoveGroup, the user declined or the delete failed, and the dialog stays open.
bool TDicSettingDialog::CanClose() {
    if (group_index_ >= 0 && group_index_ < groups_.Count() && names_.Count() == 0) {
        const int before = groups_.Count();
        RemoveGroup();
        if (groups_.Count() == before) return false;
    }
    return true;
}

// OK, Escape and the close box all end here, since QDialog routes accept, reject and its close
// event through done. A refusal by CanClose returns before anything is released. After that
// closed_ is set first, so a second call goes straight to QDialog. The readers are stopped before
// the last WriteBack, as in SelectGroup.
void TDicSettingDialog::done(int result) {
    if (closed_) return QDialog::done(result);
    if (!CanClose()) return;
    closed_ = true;
    SetGroupOverride(nullptr);
    ++generation_;
    sink_->Clear();
    StopReaders();
    WriteBack();
    // A list of names that could not be written is tried once more.
    if (names_unsaved_) WriteNames();
    // The group shown at the end becomes the application's selected one; with no group left the
    // selection is not touched.
    if (group_index_ >= 0) groups_.SetSel(group_index_);
    QDialog::done(result);
}

bool ShowDicSettingDialog(QWidget* owner) {
    TDicSettingDialog dialog(owner);
    ExecDialog(&dialog);
    // The dialog's event loop can end without a completed done. Calling it here gives the edits
    // their final write before GroupsChanged is read.
    if (!dialog.Closed()) dialog.done(QDialog::Accepted);
    return dialog.GroupsChanged();
}
