/*
 * Adds a second set of widgets to the word edit dialog and fills the two sides from one
 * JMergeRecord. The base class loads and stores the editable side, the overrides here the
 * read-only one, and the automatic flag decides which entry is on which side. TJMerger::ShowDialog
 * builds the record and must hand it over before the dialog runs, because loading and storing do
 * nothing without it.
 */
#include "editing/ui/merge_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/msg_box.h"

namespace {
constexpr uint32_t kMsgAutoMerge = 0x100001E6;
constexpr uint32_t kMsgNothingMerged = 0x100001E7;

// A null string gives an empty text, so a record may leave out a field.
QString Q(const __tnstrW* s) { return s ? QString::fromStdU16String(s->ToWideString()) : QString(); }
void Put(__tnstrW* to, const QString& s) {
    if (!to) return;
    // The named copy keeps the characters alive while c_str() is being assigned.
    const std::u16string text = s.toStdU16String();
    *to = text.c_str();
}
}  // namespace

TJEditMergeDialog::TJEditMergeDialog(QWidget* owner, bool automatic, MultiQarn* group)
    : TJEditDialog(owner, nullptr, group), automatic_(automatic) {
    setObjectName("JEditMergeDialog");
    state_ = 1;
    startIndex_ = -1;
    word_->setReadOnly(true);
    pron2_ = new QLineEdit(pronRow_);
    pron2_->setObjectName("edPron2");
    pron2_->setReadOnly(true);
    pronLayout_->addWidget(pron2_, 1);
    japa2_ = new QPlainTextEdit(japa_->parentWidget());
    japa2_->setObjectName("edJapa2");
    japa2_->setReadOnly(true);
    japa2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    japaLayout_->addWidget(japa2_, 1);
    exp2_ = new QPlainTextEdit(exp_->parentWidget());
    exp2_->setObjectName("edExp2");
    exp2_->setReadOnly(true);
    exp2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    expLayout_->insertWidget(2, exp2_, 1);
    level2_ = new QComboBox(level_->parentWidget());
    level2_->setObjectName("cbLevel2");
    // Both boxes get the same items in the same order, so an index means the same level on either
    // side.
    for (int i = 0; i < level_->count(); ++i) level2_->addItem(level_->itemText(i));
    levelLayout_->insertWidget(levelLayout_->indexOf(level_) + 1, level2_);
    for (QWidget* w : std::initializer_list<QWidget*>{pron2_, japa2_, exp2_, level2_}) w->hide();
    edit_ = new QRadioButton(QString::fromUtf8("&1 登録する内容"), ok_->parentWidget());
    edit_->setObjectName("rbEdit");
    server_ = new QRadioButton(QString::fromUtf8("&2 登録先にある内容"), ok_->parentWidget());
    server_->setObjectName("rbServer");
    autoMerge_ = new QPushButton(QString::fromUtf8("自動マージ(&A)..."), ok_->parentWidget());
    autoMerge_->setObjectName("btnAutoMerge");
    // Otherwise the button would become the dialog's default while focused, and Enter would start
    // a merge.
    autoMerge_->setAutoDefault(false);
    buttonLayout_->insertWidget(0, edit_);
    buttonLayout_->insertWidget(1, server_);
    buttonLayout_->insertWidget(2, autoMerge_);
    // clicked is emitted for the user's clicks but not by setChecked, so ShowEditable can set the
    // radio buttons without calling itself again.
    connect(edit_, &QRadioButton::clicked, this, [this] { ShowEditable(true); });
    connect(server_, &QRadioButton::clicked, this, [this] { ShowEditable(false); });
    connect(autoMerge_, &QPushButton::clicked, this, [this] { AutoMerge(); });
    // The read-only memos take the editing keys for the editable ones.
    japa2_->installEventFilter(this);
    exp2_->installEventFilter(this);
}

// The record is borrowed and must outlive its use by the dialog. The choice of side here and the
// one in ReadOnlySide have to stay opposites, or both sides would show the same entry.
void TJEditMergeDialog::SetMergeRecord(JMergeRecord* record) {
    merge_ = record;
    SetRecord(record ? (automatic_ ? &record->other : record->own) : nullptr);
}

JEditRecord* TJEditMergeDialog::ReadOnlySide() const {
    if (!merge_) return nullptr;
    return automatic_ ? merge_->own : &merge_->other;
}

void TJEditMergeDialog::LoadRecord() {
    if (!merge_) return;
    TJEditDialog::LoadRecord();
    JEditRecord* other = ReadOnlySide();
    pron2_->setText(Q(other->pronunciation));
    japa2_->setPlainText(Q(other->translation));
    exp2_->setPlainText(Q(other->example));
    // Only the low four bits select the item: 0x23 gives index 3.
    level2_->setCurrentIndex(other->level & 0x0F);
    // The starting state is taken from the widgets, not from the record, because a text edit may
    // normalize line breaks; comparing with the record could then report a change nobody made.
    loaded_[0] = pron_->text();
    loaded_[1] = japa_->toPlainText();
    loaded_[2] = exp_->toPlainText();
    loadedLevel_ = level_->currentIndex();
}

void TJEditMergeDialog::StoreRecord() {
    if (!merge_) return;
    TJEditDialog::StoreRecord();
    JEditRecord* other = ReadOnlySide();
    Put(other->pronunciation, pron2_->text());
    Put(other->translation, japa2_->toPlainText());
    Put(other->example, exp2_->toPlainText());
    // The second level box is not locked, so a level chosen there is stored with that side.
    other->level = level2_->currentIndex();
}

bool TJEditMergeDialog::CheckInput(bool deleting) {
    // Only the editable side is compared. Any answer but Yes keeps the dialog's input from being
    // accepted; Yes goes on to the base class's checks.
    if (pron_->text() == loaded_[0] && japa_->toPlainText() == loaded_[1] && exp_->toPlainText() == loaded_[2] &&
        level_->currentIndex() == loadedLevel_) {
        const std::u16string caption = windowTitle().toStdU16String();
        if (MsgBox(this, GetResText(kMsgNothingMerged), caption.c_str(), kMbYesNo | kMbIconQuestion) != kIdYes)
            return false;
    }
    return TJEditDialog::CheckInput(deleting);
}

void TJEditMergeDialog::AutoMerge() {
    const std::u16string caption = windowTitle().toStdU16String();
    // Asked first because setPlainText below clears the undo history of the two memos.
    if (MsgBox(this, GetResText(kMsgAutoMerge), caption.c_str(), kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    auto join = [](const QString& mine, const QString& theirs) {
        // An empty field takes the other text without a comma: "" and "b" give "b", while "a" and
        // "b" give "a,b". The level is not merged.
        return mine.isEmpty() ? theirs : mine + QStringLiteral(",") + theirs;
    };
    pron_->setText(join(pron_->text(), pron2_->text()));
    pron_->setCursorPosition(static_cast<int>(pron_->text().size()));
    for (auto [mine, theirs] : {std::pair{japa_, japa2_}, std::pair{exp_, exp2_}}) {
        mine->setPlainText(join(mine->toPlainText(), theirs->toPlainText()));
        mine->moveCursor(QTextCursor::End);
    }
}

void TJEditMergeDialog::ShowEditable(bool editable) {
    // Switching only changes what is visible; the hidden side keeps its contents, so nothing typed
    // is lost.
    edit_->setChecked(editable);
    server_->setChecked(!editable);
    pron_->setVisible(editable);
    japa_->setVisible(editable);
    exp_->setVisible(editable);
    level_->setVisible(editable);
    pron2_->setVisible(!editable);
    japa2_->setVisible(!editable);
    exp2_->setVisible(!editable);
    level2_->setVisible(!editable);
    // The label's shortcut must lead to the visible field, since a hidden widget cannot take the
    // focus.
    pronLabel_->setBuddy(editable ? static_cast<QWidget*>(pron_) : pron2_);
    japaLabel_->setBuddy(editable ? static_cast<QWidget*>(japa_) : japa2_);
    expLabel_->setBuddy(editable ? static_cast<QWidget*>(exp_) : exp2_);
    levelLabel_->setBuddy(editable ? level_ : level2_);
}

void TJEditMergeDialog::showEvent(QShowEvent* e) {
    TJEditDialog::showEvent(e);
    // Hidden after the base class's handler, so that nothing it may show stays visible.
    keywordRow_->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{dic_, dicLabel_, fixDic_, memory_, editObject_, delete_}) w->hide();
    ShowEditable(true);
    // Fonts and height are copied only now, when the base class's handler has run and the editable
    // fields have their final look.
    pron2_->setFont(pron_->font());
    pron2_->setFixedHeight(pron_->height());
    japa2_->setFont(japa_->font());
    exp2_->setFont(exp_->font());
}

bool TJEditMergeDialog::eventFilter(QObject* watched, QEvent* e) {
    // The key is offered on behalf of the editable twin, japa_ for japa2_ and exp_ for exp2_; if
    // FieldKey takes it, the read-only memo never sees it.
    if ((watched == japa2_ || watched == exp2_) && e->type() == QEvent::KeyPress &&
        FieldKey(watched == japa2_ ? static_cast<QWidget*>(japa_) : exp_, static_cast<QKeyEvent*>(e)))
        return true;
    return TJEditDialog::eventFilter(watched, e);
}

int TJMerger::ShowDialog(MultiQarn* group, int*, bool*) {
    // Lives on the stack until exec() returns, which covers the dialog's borrowed pointer to it.
    JMergeRecord merge;
    merge.own = &record();
    merge.other.word = record().word;
    merge.other.keyword = record().keyword;
    // Level and memory flag are copies unpacked from the attribute: 0x23 gives level 3 and memory
    // true.
    merge.other.level = other_->attribute & 0x0F;
    // Texts are pointed to, not copied, so storing this side writes straight into the other entry.
    merge.other.pronunciation = &other_->pronunciation;
    merge.other.translation = &other_->translation;
    merge.other.example = &other_->example;
    merge.other.memory = (other_->attribute & 0x20) != 0;
    merge.other.objects = &other_->objects;
    // The owner travels as void*, so it must have been a QWidget pointer when it was converted.
    TJEditMergeDialog dialog(static_cast<QWidget*>(owner()), automatic_, group);
    dialog.SetMergeRecord(&merge);
    return dialog.exec();
}

int MergeWordDialog(void* owner, const char16_t* headword, int index, Japa* other, bool automatic) {
    // Without a second entry or an editor host the answer is 0, the same as for a cancelled
    // dialog.
    if (!other || !GetJEditorHost()) return 0;
    TJMerger merger(owner, GetJEditorHost(), other, automatic);
    return merger.Edit(headword, index, nullptr, false);
}
