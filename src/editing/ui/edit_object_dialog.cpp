#include "editing/ui/edit_object_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "desktop/help.h"
#include "desktop/ui/line_edit_dialog.h"
#include "desktop/ui/window_utils.h"
#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "dictionary/jlink_ole.h"
#include "editing/edit_objects.h"
#include "editing/ui/object_insert.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "foundation/text_utils.h"
#include "foundation/ui/form_position.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kWmCommand = 0x0111;
constexpr int kTitleLimit = 80;
constexpr int kTitleHelpContext = 768;

QString Q(const char16_t* s) { return QString::fromUtf16(s ? s : u""); }
QString Q(const __tnstrW& s) { return QString::fromUtf16(s.c_str()); }

std::unique_ptr<TRegKey> Key(const char16_t* sub) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"EditObj"));
    if (!key || !sub) return key;
    return std::unique_ptr<TRegKey>(key->CreateKey(sub));
}

}  // namespace

TEditObjectDialog::TEditObjectDialog(QWidget* owner, JLinks* objects, DicOwner* dictionary)
    : QDialog(owner), objects_(objects), dictionary_(dictionary) {
    setWindowTitle(QStringLiteral("オブジェクトの編集"));
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    resize(600, 300);

    menu_bar_ = new QMenuBar(this);
    menu_bar_->setObjectName("mnMain");
    edit_menu_ = menu_bar_->addMenu(QStringLiteral("編集(&E)"));
    QMenu* insert = menu_bar_->addMenu(QStringLiteral("挿入(&I)"));

    copy_ = AddAction(edit_menu_, "miCopy", QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C));
    paste_ = AddAction(edit_menu_, "miPaste", QStringLiteral("貼り付け(&P)"), QKeySequence());
    paste_link_ =
        AddAction(edit_menu_, "miPasteLink", QStringLiteral("リンク貼り付け(&L)"), QKeySequence(Qt::CTRL | Qt::Key_L));
    cut_ = AddAction(edit_menu_, "miCut", QStringLiteral("切り取り(&U)"), QKeySequence(Qt::CTRL | Qt::Key_X));
    delete_ = AddAction(edit_menu_, "miDelete", QStringLiteral("削除(&D)"), QKeySequence(Qt::Key_Delete));
    edit_menu_->addSeparator();
    do_verb_ = AddAction(edit_menu_, "miDoVerb", QStringLiteral("実行(&X)"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    save_to_file_ = AddAction(edit_menu_, "miSaveToFile", QStringLiteral("ファイルへ保存(&S)..."),
                              QKeySequence(Qt::CTRL | Qt::Key_S));
    link_property_ = AddAction(edit_menu_, "miLinkProperty", QStringLiteral("リンク・プロパティ(&P)"),
                               QKeySequence(Qt::ALT | Qt::Key_Return));
    change_file_name_ = AddAction(edit_menu_, "miChangeFileName", QStringLiteral("ファイル名の変更(&N)"),
                                  QKeySequence(Qt::CTRL | Qt::Key_N));
    edit_title_ =
        AddAction(edit_menu_, "miEditTitle", QStringLiteral("タイトルの編集(&T)..."), QKeySequence(Qt::Key_F2));
    QAction* file_object = AddAction(insert, "miInsertFileObject", QStringLiteral("ファイルリンクの作成(&F)"),
                                     QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* image_object = AddAction(insert, "miInsertFileImageObject", QStringLiteral("ファイルの埋め込み(&E)"),
                                      QKeySequence(Qt::CTRL | Qt::Key_E));
    insert_ole_ = AddAction(insert, "miInsertOleObject", QStringLiteral("&OLEオブジェクトの作成"),
                            QKeySequence(Qt::CTRL | Qt::Key_O));
    // No OLE service on this system: nothing can be made.
    insert_ole_->setEnabled(false);

    popup_ = new QMenu(this);
    popup_->setObjectName("pmListView");
    c_do_verb_ = AddAction(popup_, "cmiDoVerb", QStringLiteral("実行"), QKeySequence());
    c_save_to_file_ = AddAction(popup_, "cmiSaveToFile", QStringLiteral("ファイルへ保存(&S)..."), QKeySequence());
    c_link_property_ = AddAction(popup_, "cmiLinkProperty", QStringLiteral("リンク・プロパティ(&P)"), QKeySequence());
    c_change_file_name_ =
        AddAction(popup_, "cmiChangeFileName", QStringLiteral("ファイル名の変更(&N)"), QKeySequence());
    c_edit_title_ = AddAction(popup_, "cmiEditTitle", QStringLiteral("タイトルの編集(&T)"), QKeySequence());
    // The pop-up's twins act through the main menu's actions.
    for (auto [twin, main] : {std::pair{c_do_verb_, do_verb_},
                              {c_save_to_file_, save_to_file_},
                              {c_link_property_, link_property_},
                              {c_change_file_name_, change_file_name_},
                              {c_edit_title_, edit_title_}})
        connect(twin, &QAction::triggered, main, &QAction::trigger);

    connect(copy_, &QAction::triggered, this, &TEditObjectDialog::Copy);
    connect(paste_, &QAction::triggered, this, &TEditObjectDialog::Paste);
    connect(paste_link_, &QAction::triggered, this, &TEditObjectDialog::PasteLink);
    connect(cut_, &QAction::triggered, this, &TEditObjectDialog::Cut);
    connect(delete_, &QAction::triggered, this, &TEditObjectDialog::Delete);
    connect(do_verb_, &QAction::triggered, this, [this] { RunVerb(0); });
    connect(save_to_file_, &QAction::triggered, this, &TEditObjectDialog::SaveToFile);
    connect(change_file_name_, &QAction::triggered, this, &TEditObjectDialog::ChangeFileName);
    connect(edit_title_, &QAction::triggered, this, &TEditObjectDialog::EditTitle);
    connect(file_object, &QAction::triggered, this, &TEditObjectDialog::InsertFileObject);
    connect(image_object, &QAction::triggered, this, &TEditObjectDialog::InsertFileImageObject);
    connect(insert_ole_, &QAction::triggered, this, &TEditObjectDialog::InsertOleObject);
    connect(edit_menu_, &QMenu::aboutToShow, this, &TEditObjectDialog::UpdateMenuStates);
    connect(popup_, &QMenu::aboutToShow, this, &TEditObjectDialog::UpdateMenuStates);

    list_ = new QTreeWidget(this);
    list_->setObjectName("lvObjects");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::SelectedClicked);
    list_->setDragEnabled(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setHeaderLabels({QStringLiteral("タイトル"), QStringLiteral("オブジェクト名"), QStringLiteral("サイズ"),
                            QStringLiteral("状態")});
    const int widths[] = {175, 150, 100, 150};
    for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, widths[c]);
    connect(list_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(list_->viewport()->mapToGlobal(at)); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TEditObjectDialog::UpdateButtons);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { RunVerb(0); });
    connect(list_, &QTreeWidget::itemChanged, this, &TEditObjectDialog::TitleEdited);

    up_ = new QPushButton(QStringLiteral("&Up"), this);
    up_->setObjectName("btnUp");
    down_ = new QPushButton(QStringLiteral("&Down"), this);
    down_->setObjectName("btnDown");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Close"), this);
    cancel->setObjectName("btnCancel");
    cancel->setVisible(false);
    cancel->setEnabled(false);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName("btnHelp");
    status_ = new QLabel(this);
    status_->setObjectName("lbStatus");
    connect(up_, &QPushButton::clicked, this, &TEditObjectDialog::MoveUp);
    connect(down_, &QPushButton::clicked, this, &TEditObjectDialog::MoveDown);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kEditObjectHelpContext); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(up_);
    buttons->addWidget(down_);
    buttons->addWidget(status_, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu_bar_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    filling_ = true;
    for (int i = 0; objects_ && i < objects_->Count(); ++i) {
        auto* row = new QTreeWidgetItem(list_);
        FillRow(row, objects_->Get(i));
    }
    filling_ = false;
    UpdateButtons();
}

QAction* TEditObjectDialog::AddAction(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    return action;
}

void TEditObjectDialog::FillRow(QTreeWidgetItem* row, JLink* object) {
    const bool was = filling_;
    filling_ = true;
    __tnstrW name;
    object->GetDisplayName(name);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setText(0, Q(object->title()));
    row->setText(1, Q(name));
    row->setText(2, Q(FormatNumber(static_cast<int>(object->GetStoredSize()))));
    row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    QString state;
    if (!object->CanOpen()) state = Q(GetResText(object->kind() == 2 ? kMsgFileLinkMissingState : kMsgObjectUnusable));
    row->setText(3, state);
    filling_ = was;
}

int TEditObjectDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.first());
}

JLink* TEditObjectDialog::Selected() const {
    const int row = SelectedRow();
    return row >= 0 && row < objects_->Count() ? objects_->Get(row) : nullptr;
}

void TEditObjectDialog::Select(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) return;
    list_->setCurrentItem(item);
    item->setSelected(true);
    list_->scrollToItem(item);
}

void TEditObjectDialog::UpdateButtons() {
    if (SelectedRow() < 0 && list_->topLevelItemCount() > 0) Select(0);
    const int row = SelectedRow();
    last_selection_ = row;
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < list_->topLevelItemCount() - 1);
    UpdateMenuStates();
}

void TEditObjectDialog::UpdateMenuStates() {
    JLink* object = Selected();
    const int kind = object ? object->kind() : -1;
    const bool can_copy = object && object->HasContent();
    copy_->setEnabled(can_copy);
    cut_->setEnabled(can_copy);
    paste_->setEnabled(IsObjectKindAvailable(2));
    paste_link_->setEnabled(IsObjectKindAvailable(4));
    delete_->setEnabled(object != nullptr);
    do_verb_->setEnabled(object && kind != 7 && object->CanOpen());
    save_to_file_->setVisible(kind == 5);
    link_property_->setVisible(kind == 1 && object->CanOpen());
    change_file_name_->setVisible(kind == 2);
    edit_title_->setEnabled(object && kind != 7);
    for (auto [twin, main] : {std::pair{c_do_verb_, do_verb_},
                              {c_save_to_file_, save_to_file_},
                              {c_link_property_, link_property_},
                              {c_change_file_name_, change_file_name_},
                              {c_edit_title_, edit_title_}}) {
        twin->setEnabled(main->isEnabled());
        twin->setVisible(main->isVisible());
    }
}

void TEditObjectDialog::AddObject(JLink* object) {
    if (!object) return;
    const int index = objects_->Add(object);
    auto* row = new QTreeWidgetItem(list_);
    FillRow(row, object);
    list_->clearSelection();
    Select(index);
    list_->setFocus();
    modified_ = true;
    UpdateButtons();
}

void TEditObjectDialog::Copy() {
    JLink* object = Selected();
    if (!object || !object->HasContent() || !object->CopyToClipboard(this)) QApplication::beep();
}

void TEditObjectDialog::Paste() {
    // The only extra form is a sound, and there is nothing to choose it for
    // without OLE: a file list or a picture is pasted as it is.
    AddObject(PasteObject(dictionary_, -1, 0, false));
    UpdateButtons();
}

void TEditObjectDialog::PasteLink() { AddObject(PasteObject(dictionary_, -1, 0, true)); }

void TEditObjectDialog::Remove(bool copy_first) {
    const int row = SelectedRow();
    JLink* object = Selected();
    if (!object) {
        QApplication::beep();
        return;
    }
    if (copy_first && (!object->HasContent() || !object->CopyToClipboard(this))) {
        QApplication::beep();
        return;
    }
    objects_->Delete(row);
    delete list_->takeTopLevelItem(row);
    modified_ = true;
    const int rows = list_->topLevelItemCount();
    list_->clearSelection();
    if (rows > 0) Select(row < rows ? row : rows - 1);
    UpdateButtons();
}

void TEditObjectDialog::Cut() { Remove(true); }
void TEditObjectDialog::Delete() { Remove(false); }

void TEditObjectDialog::Swap(int row, int other) {
    if (row < 0 || other < 0 || row >= objects_->Count() || other >= objects_->Count()) return;
    // The list keeps no positions of its own: take all out and put them
    // back in the new order.
    std::vector<JLink*> order;
    while (objects_->Count() > 0) order.push_back(objects_->Detach(0));
    std::swap(order[size_t(row)], order[size_t(other)]);
    for (JLink* object : order) objects_->Add(object);
    FillRow(list_->topLevelItem(row), objects_->Get(row));
    FillRow(list_->topLevelItem(other), objects_->Get(other));
    list_->clearSelection();
    Select(other);
    modified_ = true;
    UpdateButtons();
}

void TEditObjectDialog::MoveUp() {
    const int row = SelectedRow();
    if (row > 0) Swap(row, row - 1);
}

void TEditObjectDialog::MoveDown() {
    const int row = SelectedRow();
    if (row >= 0 && row + 1 < list_->topLevelItemCount()) Swap(row, row + 1);
}

void TEditObjectDialog::RunVerb(int verb) {
    JLink* object = Selected();
    if (!object) return;
    switch (object->kind()) {
        case 1:
            if (auto* ole = dynamic_cast<JLOle*>(object); ole && ole->GetOleItem()) {
                ole->DoCommand(this, verb);
                modified_ = true;
            }
            break;
        case 2:
        case 4:
        case 5: object->DoCommand(this, verb); break;
        default: break;
    }
    UpdateButtons();
}

void TEditObjectDialog::EditTitle() {
    const int row = SelectedRow();
    JLink* object = Selected();
    if (!object || object->kind() == 7) return;
    __tnstrW text = object->title();
    if (!InputLineDialog(this, GetResText(kMsgObjectTitleCaption), text, kTitleLimit,
                         GetResText(kMsgObjectTitleCaption), kTitleHelpContext, false, -1, false, false, nullptr,
                         nullptr))
        return;
    object->title() = text;
    FillRow(list_->topLevelItem(row), object);
    modified_ = true;
}

void TEditObjectDialog::TitleEdited(QTreeWidgetItem* row, int column) {
    if (filling_ || column != 0) return;
    const int index = list_->indexOfTopLevelItem(row);
    if (index < 0 || index >= objects_->Count()) return;
    JLink* object = objects_->Get(index);
    const std::u16string text = row->text(0).toStdU16String();
    if (object->kind() == 7) {
        FillRow(row, object);
        return;
    }
    if (object->title().view() == text) return;
    object->title() = __tnstrW(std::u16string_view(text));
    modified_ = true;
}

void TEditObjectDialog::ChangeFileName() {
    const int row = SelectedRow();
    auto* link = dynamic_cast<JLFile*>(Selected());
    if (!link) return;
    __tnstrW path = link->file_name();
    if (!InputLineDialog(this, GetResText(kMsgObjectFileNameCaption), path, 0, GetResText(kMsgObjectFileNameCaption), 0,
                         true, -1, false, false, nullptr, nullptr))
        return;
    if (path.view() == link->file_name().view()) return;
    link->set_file_name(path.c_str());
    FillRow(list_->topLevelItem(row), link);
    modified_ = true;
    UpdateButtons();
}

void TEditObjectDialog::SaveToFile() {
    if (auto* kept = dynamic_cast<JLFileImage*>(Selected())) kept->DoCommand(this, 1);
}

void TEditObjectDialog::InsertFileObject() { AddObject(InsertFileLink(this, dictionary_)); }

void TEditObjectDialog::InsertFileImageObject() { AddObject(InsertEmbeddedFile(this, dictionary_)); }

void TEditObjectDialog::InsertOleObject() {
    JLink* object = ::InsertOleObject(this, dictionary_);
    if (!object) return;
    AddObject(object);
    RunVerb(0);
}

void TEditObjectDialog::RunPendingCommand(int command) {
    switch (command) {
        case 1: InsertOleObject(); break;
        case 2: InsertFileObject(); break;
        case 3: InsertFileImageObject(); break;
        case 5: Paste(); break;
        case 6: PasteLink(); break;
        default: break;
    }
}

void TEditObjectDialog::AddDroppedFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const std::u16string p = path.toStdU16String();
        AddObject(new JLFile(dictionary_, p.c_str(), dictionary_ ? dictionary_->IncModifyCount() : 0));
    }
}

bool TEditObjectDialog::EditingInPlace() const {
    // The item view answers an open editor as the index's widget.
    return list_->indexWidget(list_->currentIndex()) != nullptr;
}

void TEditObjectDialog::reject() {
    if (EditingInPlace()) {
        // The in-place edit ends first (cancelled); the dialog stays.
        if (QWidget* editor = list_->indexWidget(list_->currentIndex()))
            emit list_->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return;
    }
    QDialog::reject();
}

bool TEditObjectDialog::event(QEvent* e) {
    if (e->type() == AppMessage::EventType()) {
        auto* m = static_cast<AppMessage*>(e);
        if (m->code == kMsgPendingObjectCommand) {
            RunPendingCommand(static_cast<int>(m->wParam));
            return true;
        }
        if (m->code == kWmCommand && m->wParam >= 400 && m->wParam <= 450) {
            RunVerb(static_cast<int>(m->wParam) - 400);
            return true;
        }
    }
    return QDialog::event(e);
}

void TEditObjectDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shown_once_) return;
    shown_once_ = true;
    if (auto key = Key(nullptr)) LoadFormPos(key.get(), this, parentWidget());
    if (auto key = Key(u"ObjectList")) LoadListViewColumns(key.get(), list_->header());
    if (initial_selection_ >= 0 && initial_selection_ < list_->topLevelItemCount()) {
        list_->clearSelection();
        Select(initial_selection_);
        list_->setFocus();
    }
    UpdateButtons();
    if (const int command = TakePendingObjectCommand()) PostAppMessage(this, kMsgPendingObjectCommand, command);
    if (parentWidget()) CenterFormOver(this, parentWidget());
}

void TEditObjectDialog::hideEvent(QHideEvent* e) {
    if (auto key = Key(nullptr)) SaveFormPos(key.get(), this, parentWidget());
    if (auto key = Key(u"ObjectList")) SaveListViewColumns(key.get(), list_->header());
    QDialog::hideEvent(e);
}

void TEditObjectDialog::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData() && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TEditObjectDialog::dropEvent(QDropEvent* e) {
    std::unique_ptr<tnstrW_vec> files = GetDroppedFiles(e->mimeData());
    if (!files) return;
    QStringList paths;
    for (int i = 0; i < files->Count(); ++i) paths << QString::fromUtf16(files->Text(i));
    AddDroppedFiles(paths);
    e->acceptProposedAction();
}
