/*
 * Lists the dictionaries of a group in two columns and lets the user pick the one to edit a word
 * in. ChooseDictionary keeps a fixed order: Setup stores the request, Prepare fills the list and
 * decides whether there is a choice at all, and only then is the dialog run. List rows, items_ and
 * the group's dictionaries share one index. FillList gives each row a status, which the painting,
 * the Delete button and the Ctrl+arrow keys go by.
 */
#include "editing/ui/multi_jp_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "desktop/ui/window_utils.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "groups/multi_qarn.h"
#include "history/custom_history.h"

namespace {

constexpr uint32_t kMsgNoWord = 0x10000224;
constexpr uint32_t kMsgNoTarget = 0x10000246;
constexpr uint32_t kMsgDeleteWord = 0x10000037;
constexpr uint32_t kMsgConfirm = 0x100002D6;
constexpr int kShownWhole = 400;
constexpr int kShownCut = 397;
constexpr int kStatusRole = Qt::UserRole + 1;
constexpr int kSecondRole = Qt::UserRole + 2;

QString Res(uint32_t id) { return QString::fromUtf16(GetResText(id)); }

// The dictionary's name and, from max(120, its width), the second column.
class DicItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const bool selected = (o.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->fillRect(o.rect, selected ? o.palette.highlight() : o.palette.base());
        const QColor text = selected ? o.palette.highlightedText().color() : o.palette.text().color();
        painter->setPen(text);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QRect r = o.rect.adjusted(2, 0, -2, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, name);
        // A name 90 pixels wide leaves the second column at 120; one 150 wide moves it to 158, for
        // that row alone.
        const int column = std::max(120, o.fontMetrics.horizontalAdvance(name) + 8);
        const QString second = index.data(kSecondRole).toString();
        // A selected row keeps the highlight's own text colour, so the grey is not used on it.
        if (index.data(kStatusRole).toInt() == TMultiJpDialog::kLacks && !selected)
            painter->setPen(QColor(192, 192, 192));
        // SecondColumn can hand over 400 characters, of which the first 200 are painted, on one
        // line even if the translation has line breaks.
        painter->drawText(r.adjusted(column, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          second.left(200));
        painter->restore();
    }
};

}  // namespace

TMultiJpDialog::TMultiJpDialog(QWidget* owner, MultiQarn* group) : QDialog(owner), group_(group) {
    setObjectName("MultiJpDialog");
    setWindowTitle(QString::fromUtf8("辞書の選択"));
    resize(660, 300);
    setSizeGripEnabled(true);
    QFont form(QStringLiteral("Meiryo UI"));
    form.setPixelSize(12);
    setFont(form);
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName("lbTitle");
    list_ = new QListWidget(this);
    list_->setObjectName("lbDicList");
    // A view does not own its delegate; list_ is made its parent so that it gets deleted.
    list_->setItemDelegate(new DicItemDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->installEventFilter(this);
    layout->addWidget(title_);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    delete_ = new QPushButton(QString::fromUtf8("単語の削除(&D)"), this);
    delete_->setObjectName("btnDelete");
    // Without auto-default the button does not become the default one when it takes the focus,
    // which leaves that role to OK.
    delete_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName("btnOk");
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName("btnCancel");
    cancel_->setAutoDefault(false);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteClicked(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateDelete(); });
    // The qualified call goes past the override of done and its target check, so chosen_ has to be
    // set here.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        chosen_ = list_->row(item);
        QDialog::done(QDialog::Accepted);
    });
}

// Must run before Prepare, which fills the list once from these values. A null word counts as
// empty: the dictionaries are then listed without a lookup.
void TMultiJpDialog::Setup(const char16_t* word, int preselected, int title, int flags) {
    word_ = word ? word : u"";
    chosen_ = preselected;
    flags_ = flags;
    const char16_t* text = title ? GetResText(static_cast<uint32_t>(title)) : nullptr;
    title_->setText(text ? QString::fromUtf16(text) : QString());
}

// Stores each status and text in items_ and in the row's data, where the delegate finds them. A
// refresh rewrites the existing rows instead of making new ones, so the current row survives a
// deletion.
int TMultiJpDialog::FillList(bool refresh) {
    targets_ = 0;
    int remembered = -1;
    if (!group_) return 0;
    // A refresh may touch only rows that both the group and the list still have.
    const int count = refresh ? std::min(group_->Count(), list_->count()) : group_->Count();
    // items_ gets its full size before a row is selected: the selection signals UpdateDelete,
    // which reads items_ through the range-checked at().
    if (!refresh) items_.assign(static_cast<size_t>(count), Item());
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromStdU16String(FormatFileName12(group_->HeadingName(i).c_str()).ToWideString());
        QListWidgetItem* row = refresh ? list_->item(i) : new QListWidgetItem(name, list_);
        row->setText(name);
        Item& item = items_[static_cast<size_t>(i)];
        // SecondColumn prefers a translation to the status, so an old one left here would still be
        // shown after its word was deleted.
        item.translation.clear();
        if (group_->Dic(i)->IsTarget(flags_)) {
            ++targets_;
            if (!word_.empty()) {
                Japa entry;
                if (group_->ReadWordAt(word_.c_str(), &entry, i) == 1) {
                    item.status = kHolds;
                    item.translation = QString::fromStdU16String(entry.translation.ToWideString());
                    if (remembered < 0) remembered = i;
                } else {
                    item.status = kLacks;
                }
            } else {
                item.status = kNoWord;
                if (remembered < 0) remembered = i;
            }
        } else {
            item.status = kNoTarget;
        }
        row->setData(kStatusRole, static_cast<int>(item.status));
        row->setData(kSecondRole, SecondColumn(i));
    }
    // A preselection within range wins, even over a dictionary that holds the word. With -1 and
    // the statuses kNoTarget, kLacks, kHolds the choice becomes row 2; with nothing remembered it
    // is row 0.
    if (chosen_ < 0 || chosen_ >= group_->Count()) chosen_ = remembered < 0 ? 0 : remembered;
    if (!refresh && chosen_ < list_->count()) list_->setCurrentRow(chosen_);
    return targets_;
}

QString TMultiJpDialog::SecondColumn(int row) const {
    const Item& item = items_.at(static_cast<size_t>(row));
    if (!item.translation.isEmpty()) {
        // 400 characters are shown whole; 401 are cut to 397 plus three dots.
        if (item.translation.size() > kShownWhole) return item.translation.left(kShownCut) + QStringLiteral("...");
        return item.translation;
    }
    if (item.status == kNoTarget) return Res(kMsgNoTarget);
    if (item.status == kLacks) return Res(kMsgNoWord);
    return QString();
}

// Called before the dialog is shown and again by showEvent; filled_ keeps the second call from
// adding the rows twice.
bool TMultiJpDialog::Prepare() {
    if (!filled_) {
        filled_ = true;
        FillList(false);
    }
    if (targets_ > 1) return true;
    setResult(QDialog::Accepted);
    return false;
}

bool TMultiJpDialog::IsTargetRow(int row) const {
    return group_ && row >= 0 && row < group_->Count() && group_->Dic(row)->IsTarget(flags_);
}

void TMultiJpDialog::UpdateDelete() {
    const int row = list_->currentRow();
    // isHidden is true only for a button hidden on purpose, while isVisible would also be false
    // before the dialog is on screen.
    if (!delete_->isHidden()) delete_->setEnabled(row >= 0 && StatusOf(row) == kHolds);
}

void TMultiJpDialog::showEvent(QShowEvent* e) {
    Prepare();
    LoadFormPosByName(u"MultiJp", this);
    if (parentWidget()) CenterFormOver(this, parentWidget());
    list_->setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }")
                             .arg(GetFontLineHeight(this, font()) + 2));
    UpdateDelete();
    QDialog::showEvent(e);
}

void TMultiJpDialog::hideEvent(QHideEvent* e) {
    SaveFormPosByName(u"MultiJp", this);
    QDialog::hideEvent(e);
}

// A refused acceptance leaves the dialog open. A rejection is not checked and leaves chosen_ as it
// was.
void TMultiJpDialog::done(int result) {
    if (result == QDialog::Accepted) {
        const int row = list_->currentRow();
        if (!IsTargetRow(row)) {
            QApplication::beep();
            return;
        }
        chosen_ = row;
    }
    QDialog::done(result);
}

bool TMultiJpDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched != list_ || e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    // Other modifiers are masked out, so Ctrl with a keypad digit works too, while Ctrl+Shift with
    // a digit is left to the list.
    const Qt::KeyboardModifiers m = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (m != Qt::ControlModifier) return false;
    const int k = key->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        // Ctrl+1 gives row 0 and Ctrl+0 row 9. A digit beyond the last row is consumed without
        // effect.
        const int row = k == Qt::Key_0 ? 9 : k - Qt::Key_1;
        if (row < list_->count()) list_->setCurrentRow(row);
        return true;
    }
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        const int step = k == Qt::Key_Up ? -1 : 1;
        // The search starts next to the current row and does not wrap; with no holder in that
        // direction the selection stays.
        for (int row = list_->currentRow() + step; row >= 0 && row < list_->count(); row += step)
            if (StatusOf(row) == kHolds) {
                list_->setCurrentRow(row);
                break;
            }
        return true;
    }
    return false;
}

void TMultiJpDialog::DeleteClicked() {
    if (MessageBoxById(kMsgDeleteWord, kMsgConfirm, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return;
    const int row = list_->currentRow();
    if (!group_ || row < 0 || row >= group_->Count()) return;
    // Erase answers 0 on success; after any other answer the list, the history and deleted_ stay
    // untouched.
    if (group_->Erase(word_.c_str(), row) != 0) return;
    // The statuses must be renewed before UpdateDelete, which enables the button by them.
    FillList(true);
    UpdateDelete();
    EditHistory().Record(word_.c_str(), 1);
    deleted_ = true;
}

// index must not be null: it brings the preselection in and keeps its value on cancelling. deleted
// may be null, and is written only if the dialog was run.
bool ChooseDictionary(QWidget* owner, MultiQarn* group, const char16_t* headword, int* index, int title, int flags,
                      bool hideDelete, bool* deleted) {
    TMultiJpDialog dialog(owner, group);
    dialog.Setup(headword, *index, title, flags);
    // The name must match the one set in the constructor, or findChild answers null.
    if (hideDelete) dialog.findChild<QPushButton*>("btnDelete")->hide();
    if (!dialog.Prepare()) {
        *index = dialog.chosen();
        return group != nullptr;
    }
    const int result = ExecDialog(&dialog);
    if (deleted) *deleted = dialog.deleted();
    if (result != QDialog::Accepted) return false;
    *index = dialog.chosen();
    return true;
}
