/*
 * Runs two dialogs over the bookmark store: a list of bookmarks and a small form for one
 * bookmark's colour and comment. BuildRows reads the store into files_ and items_, FillRows turns
 * those into list items and the parallel rows_, and the commands get from the current row back to
 * its bookmark through SelectedItem. Edit and Delete write to the store first and change memory
 * and rows only when that succeeds. The check state of the miAllFiles action decides which of the
 * two views is built.
 */
#include "popup/ui/ps_bookmark_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "desktop/associate_execute.h"
#include "foundation/debug_monitor.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "foundation/ui/form_position.h"
#include "popup/ps_bookmark_utils.h"
#include "popup/ui/popup_search.h"
#include "program/ui/main_commands.h"
#include "wordlist/squ_key_command.h"

namespace {

// While this is empty, Edit opens the real property dialog.
TPSBookmarkDialog::PropRunner g_propRunner;

// The lowest byte is red: 0x008080FF gives red 255, green 128, blue 128.
QColor Screen(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A bookmark row: swatch, text (or comment, or "(position,length)"), and
// after a separator line the comment.
class BookmarkRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws from the item's data alone, so the roles must match those FillRows sets: UserRole + 1
    // header flag, + 2 comment, + 3 length, + 4 style, + 5 screen colour, + 6 position. A role
    // that was never set reads as false, zero or empty, which is why bookmark rows need no header
    // flag.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        const QRect r = option.rect;
        if (index.data(Qt::UserRole + 1).toBool()) {  // header row
            p->drawText(r.adjusted(0, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
            return;
        }
        const QString text = index.data().toString();
        const QString comment = index.data(Qt::UserRole + 2).toString();
        const int length = index.data(Qt::UserRole + 3).toInt();
        const int style = index.data(Qt::UserRole + 4).toInt();
        const uint32_t colour = index.data(Qt::UserRole + 5).toUInt();
        const int position = index.data(Qt::UserRole + 6).toInt();
        QString shown = text.isEmpty() ? comment : text;
        // With neither text nor comment, a bookmark at position 120 with length 0 is shown as
        // "(120,0)".
        if (shown.isEmpty()) shown = QStringLiteral("(%1,%2)").arg(position).arg(length);
        QFont font = option.font;
        // The style is a set of bits, so 5 means bold and underlined. A bookmark of length 0 keeps
        // the plain font.
        if (length > 0 && style) {
            font.setBold(style & 1);
            font.setItalic(style & 2);
            font.setUnderline(style & 4);
            font.setStrikeOut(style & 8);
        }
        p->setFont(font);
        // Leaves 18 pixels on the left for the swatch, which covers pixels 2 to 15 of the row.
        const QRect textRect = r.adjusted(18, 0, 0, 0);
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (!comment.isEmpty()) {
            // Measured with the styled font, because bold or italic text can be wider than the
            // same text in the option's font.
            const int x = textRect.left() + QFontMetrics(font).horizontalAdvance(shown) + 22;
            p->drawLine(x, r.top(), x, r.bottom());
            p->setFont(option.font);
            // adjusted() takes offsets, not coordinates, so r.left() is subtracted to make the
            // comment start 2 pixels right of the line.
            p->drawText(r.adjusted(x - r.left() + 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, comment);
        }
        // Colour 0 counts as no colour and leaves the swatch area blank.
        if (length >= 1 && colour) p->fillRect(QRect(r.left() + 2, r.top() + 2, 14, r.height() - 4), Screen(colour));
    }
};

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// order here is also the order in the property dialog's colour box, and the first entry is its
// fallback.
const std::vector<TPSBookmarkColour>& PSBookmarkColours() {
    static const std::vector<TPSBookmarkColour> colours = {
        {"Red", 0x008080FF},    {"Green", 0x0000FF00},  {"Blue", 0x00FF0000},
        {"Cyan", 0x00FFFF00},   {"Yellow", 0x0000FFFF}, {"Magenta", 0x00FF00FF},
    };
    return colours;
}

// --- property dialog ------------------------------------------------------

TPSBookmarkPropDialog::TPSBookmarkPropDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PSBookmarkPropDialog"));
    setWindowTitle(QString::fromUtf16(u"ブックマークの追加/変更"));
    auto* form = new QFormLayout(this);
    edText_ = new QLineEdit(this);
    edText_->setObjectName(QStringLiteral("edText"));
    edText_->setReadOnly(true);
    auto* lbText = new QLabel(QString::fromUtf16(u"テキスト(&T):"), this);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setBuddy(edText_);
    form->addRow(lbText, edText_);
    cbColor_ = new QComboBox(this);
    cbColor_->setObjectName(QStringLiteral("cbColor"));
    auto* lbColor = new QLabel(QString::fromUtf16(u"色(&C):"), this);
    lbColor->setObjectName(QStringLiteral("lbColor"));
    lbColor->setBuddy(cbColor_);
    form->addRow(lbColor, cbColor_);
    edComment_ = new QPlainTextEdit(this);
    edComment_->setObjectName(QStringLiteral("edComment"));
    auto* lbComment = new QLabel(QString::fromUtf16(u"コメント(&M):"), this);
    lbComment->setObjectName(QStringLiteral("lbComment"));
    lbComment->setBuddy(edComment_);
    form->addRow(lbComment, edComment_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnHelp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Each entry carries its screen colour as item data; showEvent searches by that value and
    // Colour() returns it.
    for (const TPSBookmarkColour& c : PSBookmarkColours()) {
        QPixmap swatch(14, 14);
        swatch.fill(Screen(c.screen));
        cbColor_->addItem(QIcon(swatch), QString::fromLatin1(c.name), c.screen);
    }
}

void TPSBookmarkPropDialog::SetText(const std::u16string& text) { edText_->setText(QString::fromStdU16String(text)); }
void TPSBookmarkPropDialog::SetComment(const std::u16string& comment) {
    edComment_->setPlainText(QString::fromStdU16String(comment));
}

// Applies what the setters left behind. The text row is hidden when there is no text, label
// included. SetColour only stores its value, and the matching entry is chosen here; a colour
// outside the list selects index 0, so 0x00123456 comes up as "Red" and accepting the dialog then
// returns 0x008080FF.
void TPSBookmarkPropDialog::showEvent(QShowEvent* event) {
    const bool hasText = !edText_->text().isEmpty();
    edText_->setVisible(hasText);
    findChild<QLabel*>(QStringLiteral("lbText"))->setVisible(hasText);
    int index = 0;
    for (int i = 0; i < cbColor_->count(); ++i)
        if (cbColor_->itemData(i).toUInt() == colour_) index = i;
    cbColor_->setCurrentIndex(index);
    QDialog::showEvent(event);
}

// Reads the box, not colour_, so it reflects a SetColour value only once the dialog has been
// shown.
uint32_t TPSBookmarkPropDialog::Colour() const { return cbColor_->currentData().toUInt(); }
std::u16string TPSBookmarkPropDialog::Comment() const { return edComment_->toPlainText().toStdU16String(); }

// --- list dialog ------------------------------------------------------------

bool& TPSBookmarkDialog::AllFilesView() {
    static bool all = false;
    return all;
}

void TPSBookmarkDialog::SetPropRunner(PropRunner runner) { g_propRunner = std::move(runner); }

// Opens the shared store, which the destructor closes again, and builds the list with its
// commands. No rows are read yet; that waits for showEvent, so the caller can still set the file
// and position.
TPSBookmarkDialog::TPSBookmarkDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PSBookmarkDialog"));
    setWindowTitle(QString::fromUtf16(u"ブックマーク一覧"));
    setSizeGripEnabled(true);
    OpenPSBookmarkShared();
    auto* layout = new QVBoxLayout(this);
    lbList_ = new QListWidget(this);
    lbList_->setObjectName(QStringLiteral("lbList"));
    lbList_->setItemDelegate(new BookmarkRowDelegate(lbList_));
    // With this policy the list shows its own actions as the context menu, so addAction below
    // supplies both the menu entry and the shortcut.
    lbList_->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(lbList_);
    struct Command {
        const char* name;
        const char16_t* caption;
        QKeySequence keys;
        void (TPSBookmarkDialog::*run)();
    };
    const Command commands[] = {
        {"miJump", u"ジャンプ(&J)", QKeySequence(Qt::Key_Return), &TPSBookmarkDialog::Jump},
        {"miEdit", u"編集(&E)", QKeySequence(Qt::ALT | Qt::Key_Return), &TPSBookmarkDialog::Edit},
        {"miCopy", u"コピー(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), &TPSBookmarkDialog::Copy},
        {"miDelete", u"削除(&D)", QKeySequence(Qt::Key_Delete), &TPSBookmarkDialog::Delete},
        {"miPopupSearch", u"ポップアップ検索(&P)", QKeySequence(Qt::CTRL | Qt::Key_Space), &TPSBookmarkDialog::PopupSearch},
        {"miAllFiles", u"すべてのファイルを表示する(&A)", QKeySequence(Qt::CTRL | Qt::Key_B), &TPSBookmarkDialog::SwitchView},
    };
    for (const Command& c : commands) {
        auto* a = new QAction(QString::fromUtf16(c.caption), this);
        a->setObjectName(QString::fromLatin1(c.name));
        a->setShortcut(c.keys);
        // Limits the shortcut to the time the list or a child of it has focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, c.run);
        lbList_->addAction(a);
    }
    // Must be checkable, since BuildRows, FillRows, FindRow and Jump read its check state as the
    // view mode. Qt toggles the state before it emits triggered, so SwitchView already sees the
    // new mode.
    findChild<QAction*>(QStringLiteral("miAllFiles"))->setCheckable(true);
    auto* open = new QAction(QString::fromUtf16(u"ブックマークファイルを開く(&O)"), this);
    open->setObjectName(QStringLiteral("miOpenFile"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, [this] {
        const char16_t* name = PSBookmarkGetFileName();
        // The dialog closes when there is no file name to open or the file was opened; a failed
        // open shows the message and keeps the list up.
        if (!name || !*name || AssociateExecute(this, name, 0, true)) accept();
        else ShowMessageBox(this, GetResText(0x1000025A), u"Qarn/Unicode", kMbOk);
    });
    lbList_->addAction(open);
    connect(lbList_, &QListWidget::itemDoubleClicked, this, [this] { Jump(); });
}

TPSBookmarkDialog::~TPSBookmarkDialog() { ClosePSBookmarkShared(); }

// The order counts: the check state has to be set before BuildRows reads it, and the rows must
// exist before FindRow searches them. setChecked does not emit triggered, so SwitchView does not
// run here. Without an initial position, or when no row is found, the first row is selected; an
// empty list selects nothing.
void TPSBookmarkDialog::showEvent(QShowEvent* event) {
    findChild<QAction*>(QStringLiteral("miAllFiles"))->setChecked(AllFilesView());
    LoadFormPosByName(u"PSBookmark", this);
    BuildRows();
    int row = initialPosition_ >= 0 ? FindRow(currentFile_, initialPosition_) : -1;
    if (row < 0) row = 0;
    if (row < lbList_->count()) lbList_->setCurrentRow(row);
    QDialog::showEvent(event);
}

void TPSBookmarkDialog::hideEvent(QHideEvent* event) {
    SaveFormPosByName(u"PSBookmark", this);
    AllFilesView() = findChild<QAction*>(QStringLiteral("miAllFiles"))->isChecked();
    QDialog::hideEvent(event);
}

// Rereads the store. files_ and items_ stay parallel, items_[f] holding the bookmarks of
// files_[f]; the single-file view has exactly one entry in each, even if that file has no
// bookmarks.
void TPSBookmarkDialog::BuildRows() {
    TPSBookmarkUtils& utils = TPSBookmarkUtils::Instance();
    const bool all = findChild<QAction*>(QStringLiteral("miAllFiles"))->isChecked();
    files_.clear();
    items_.clear();
    if (all) PSBookmarkGetFiles(files_);
    else files_.push_back(utils.ToDbxPath(currentFile_));
    for (const std::u16string& file : files_) {
        std::vector<TPSBMItem> items;
        PSBookmarkGetItems(file.c_str(), items);
        // Brings the stored colour into screen order, the form Edit and the row painter expect;
        // Edit swaps it back before storing.
        for (TPSBMItem& item : items) item.colour = static_cast<int32_t>(SwapRedBlue(static_cast<uint32_t>(item.colour)));
        items_.push_back(std::move(items));
    }
    FillRows();
}

// Rebuilds the list from memory without reading the store. rows_[n] must describe list row n, so
// each list item is added together with its entry. In the all-files view, two files with 2 and 1
// bookmarks give {0,-1}, {0,0}, {0,1}, {1,-1}, {1,0}; the single-file view has no headers.
void TPSBookmarkDialog::FillRows() {
    TPSBookmarkUtils& utils = TPSBookmarkUtils::Instance();
    const bool all = findChild<QAction*>(QStringLiteral("miAllFiles"))->isChecked();
    rows_.clear();
    lbList_->setUpdatesEnabled(false);
    lbList_->clear();
    for (size_t f = 0; f < files_.size(); ++f) {
        if (all) {
            rows_.push_back({static_cast<int>(f), -1});
            auto* header = new QListWidgetItem(QString::fromStdU16String(utils.ToFullPath(files_[f])), lbList_);
            header->setData(Qt::UserRole + 1, true);
        }
        for (size_t i = 0; i < items_[f].size(); ++i) {
            rows_.push_back({static_cast<int>(f), static_cast<int>(i)});
            const TPSBMItem& item = items_[f][i];
            auto* row = new QListWidgetItem(QString::fromStdU16String(item.text), lbList_);
            row->setData(Qt::UserRole + 2, QString::fromStdU16String(item.comment));
            row->setData(Qt::UserRole + 3, item.length);
            row->setData(Qt::UserRole + 4, item.style);
            row->setData(Qt::UserRole + 5, static_cast<uint32_t>(item.colour));
            row->setData(Qt::UserRole + 6, item.position);
        }
    }
    lbList_->setUpdatesEnabled(true);
}

// In the single-file view the file argument is ignored and the bookmark index is the row, as there
// are no headers. In the all-files view the file's header row is found first, and its bookmarks
// follow directly below it.
int TPSBookmarkDialog::FindRow(const std::u16string& file, int position) const {
    const bool all = findChild<QAction*>(QStringLiteral("miAllFiles"))->isChecked();
    if (!all) {
        const int i = items_.empty() ? -1 : PSBookmarkFindIndex(position, items_[0]);
        return i;
    }
    if (file.empty()) return -1;
    // files_ holds portable paths, so the argument is converted before the comparison.
    const std::u16string portable = TPSBookmarkUtils::Instance().ToDbxPath(file);
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].item != -1 || files_[static_cast<size_t>(rows_[r].file)] != portable) continue;
        const auto& items = items_[static_cast<size_t>(rows_[r].file)];
        // Takes the first bookmark that ends at or after the position. With the header in row 4
        // and bookmarks (10,5) and (40,3), position 20 passes over the first, which ends at 15,
        // and returns 4 + 1 + 1 = 6. A position beyond them all returns the header row.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].position + items[i].length >= position) return static_cast<int>(r + 1 + i);
        return static_cast<int>(r);
    }
    DbgPrintf("FindListIndex error");
    return -1;
}

// A header row returns null but still sets *file, so a caller can tell it from no selection, where
// *file is left untouched; callers therefore start it at -1. The pointer leads into items_ and
// ends with the next BuildRows or erase.
TPSBMItem* TPSBookmarkDialog::SelectedItem(int* file) {
    const int row = lbList_->currentRow();
    if (row < 0) return nullptr;
    if (row >= static_cast<int>(rows_.size())) {
        DbgPrintf("TListItems error: %d", row);
        return nullptr;
    }
    const Row& r = rows_[static_cast<size_t>(row)];
    if (file) *file = r.file;
    if (r.item < 0) return nullptr;
    return &items_[static_cast<size_t>(r.file)][static_cast<size_t>(r.item)];
}

// Closes the dialog as accepted even without a bookmark, so the caller has to check JumpPosition()
// for -1. On a header row the file is still taken over, which means that file without a position.
void TPSBookmarkDialog::Jump() {
    int file = -1;
    const TPSBMItem* item = SelectedItem(&file);
    jumpPosition_ = item ? item->position : -1;
    jumpLength_ = item ? item->length : 0;
    if (findChild<QAction*>(QStringLiteral("miAllFiles"))->isChecked() && file >= 0)
        currentFile_ = files_[static_cast<size_t>(file)];
    accept();
}

// Works on copies of colour and comment, so cancelling or a failed store leaves the bookmark and
// its row as they were.
void TPSBookmarkDialog::Edit() {
    int file = -1;
    TPSBMItem* item = SelectedItem(&file);
    if (!item) return;
    uint32_t colour = static_cast<uint32_t>(item->colour);
    std::u16string comment = item->comment;
    bool ok = false;
    if (g_propRunner) {
        ok = g_propRunner(this, *item, &colour, &comment);
    } else {
        TPSBookmarkPropDialog dialog(this);
        dialog.SetColour(colour);
        dialog.SetText(item->text);
        dialog.SetComment(item->comment);
        ok = dialog.exec() == QDialog::Accepted;
        colour = dialog.Colour();
        comment = dialog.Comment();
    }
    if (!ok) return;
    // The copy for the store gets the swapped colour, while item keeps the screen form.
    TPSBMItem stored = *item;
    stored.colour = static_cast<int32_t>(SwapRedBlue(colour));
    stored.comment = comment;
    if (!PSBookmarkPutItem(files_[static_cast<size_t>(file)].c_str(), stored)) {
        // The row keeps what the file holds.
        ShowMessageBox(this, GetResText(0x10000278), GetResText(0x1000032C), kMbIconWarning);
        return;
    }
    item->colour = static_cast<int32_t>(colour);
    item->comment = comment;
    QListWidgetItem* row = lbList_->currentItem();
    // Updates only the two roles that can change, which keeps the row and the selection without a
    // FillRows.
    row->setData(Qt::UserRole + 2, QString::fromStdU16String(comment));
    row->setData(Qt::UserRole + 5, colour);
    changed_ = true;
}

void TPSBookmarkDialog::Copy() {
    const TPSBMItem* item = SelectedItem();
    if (!item) return;
    std::u16string text = item->text;
    // The space appears only between two non-empty parts: "cat" with comment "animal" copies "cat
    // animal", and a bookmark without text copies the comment alone.
    if (!item->comment.empty()) {
        if (!text.empty()) text += u' ';
        text += item->comment;
    }
    QApplication::clipboard()->setText(QString::fromStdU16String(text));
}

void TPSBookmarkDialog::PopupSearch() {
    const TPSBMItem* item = SelectedItem();
    if (!item || item->text.empty()) return;
    // The dialog's own launch context, reporting to the main window's
    // word-list frame as every launch does; the pop-up opens below the
    // selected row, bounded by the dialog.
    if (!launch_) {
        // Kept for later searches from this dialog rather than made anew for each one.
        launch_ = std::make_unique<TDirectPopup>();
        launch_->ownerControl = SquareFrameWindow();
    }
    if (!CanPopupSearch(launch_.get(), item->text)) return;
    const QRect row = lbList_->visualItemRect(lbList_->currentItem());
    // visualItemRect is in viewport coordinates, so the viewport has to do the mapping to the
    // screen.
    const QPoint below = lbList_->viewport()->mapToGlobal(QPoint(0, row.bottom()));
    const int point[2] = {frameGeometry().left(), below.y()};
    LaunchPopupSearch(launch_.get(), item->text, 1, 0, nullptr, point, this, nullptr, 0, u"", u"", 0);
}

// Removes the bookmark from the store and then from items_, and refills the list from memory. A
// header row does nothing.
void TPSBookmarkDialog::Delete() {
    int file = -1;
    const TPSBMItem* item = SelectedItem(&file);
    if (!item) return;
    if (!PSBookmarkDeleteItem(files_[static_cast<size_t>(file)].c_str(), *item)) {
        ShowMessageBox(this, GetResText(0x10000278), GetResText(0x1000032C), kMbIconWarning);
        return;
    }
    const int row = lbList_->currentRow();
    auto& items = items_[static_cast<size_t>(file)];
    // The index comes from rows_, which FillRows clears, so the erase has to come first. From here
    // on item no longer points to the deleted bookmark.
    items.erase(items.begin() + rows_[static_cast<size_t>(row)].item);
    changed_ = true;
    FillRows();
    // Keeps the same row number, or the last row if that one is gone: deleting row 4 of 5 selects
    // min(4, 3) = 3. An empty list gives -1, no selection.
    lbList_->setCurrentRow(std::min(row, lbList_->count() - 1));
}

// Remembers the file and position of the selection before BuildRows replaces files_ and items_,
// then looks for them in the new rows. Without a selected row it falls back to currentFile_.
void TPSBookmarkDialog::SwitchView() {
    int file = -1;
    const TPSBMItem* item = SelectedItem(&file);
    const int position = item ? item->position : -1;
    const std::u16string path = file >= 0 ? TPSBookmarkUtils::Instance().ToFullPath(files_[static_cast<size_t>(file)])
                                          : currentFile_;
    BuildRows();
    const int row = FindRow(path, position);
    if (row >= 0 && row < lbList_->count()) lbList_->setCurrentRow(row);
}
