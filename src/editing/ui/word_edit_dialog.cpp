#include "editing/ui/word_edit_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "dictionary/kstr.h"
#include "groups/multi_qarn.h"

namespace {
QString Q(const __tnstrW& s) { return QString::fromStdU16String(s.ToWideString()); }
void Put(__tnstrW* to, const QString& s) {
    const std::u16string text = s.toStdU16String();
    *to = text.c_str();
}
const char* kTitle = "単語登録";
}  // namespace

TJEditDialog::TJEditDialog(QWidget* owner, MultiQarn* group) : QDialog(owner), group_(group) {
    setObjectName("JEditDialog");
    resize(624, 375);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QFormLayout;
    auto line = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        rows->addRow(QString::fromUtf8(label), e);
        return e;
    };
    word_ = line("edWord", "見出語(&W)");
    keyword_ = line("edKeyword", "ｷｰﾜｰﾄﾞ(&K)");
    pron_ = line("edPron", "発音記号(&P)");
    layout->addLayout(rows);
    auto memo = [&](const char* name, const char* label) {
        auto* l = new QLabel(QString::fromUtf8(label), this);
        auto* e = new QPlainTextEdit(this);
        e->setObjectName(name);
        l->setBuddy(e);
        layout->addWidget(l);
        layout->addWidget(e, 1);
        return e;
    };
    japa_ = memo("edJapa", "訳語(&J)");
    exp_ = memo("edExp", "用例(&X)");
    auto* bottom = new QHBoxLayout;
    level_ = new QComboBox(this);
    level_->setObjectName("cbLevel");
    level_->addItem(QString::fromUtf8("なし"));
    for (int i = 1; i <= 15; ++i) level_->addItem(QString::number(i));
    memory_ = new QCheckBox(QString::fromUtf8("暗記必須(&M)"), this);
    memory_->setObjectName("cbMemory");
    dic_ = new QComboBox(this);
    dic_->setObjectName("cbDic");
    fixDic_ = new QCheckBox(QString::fromUtf8("辞書固定(&F)"), this);
    fixDic_->setObjectName("cbFixDic");
    bottom->addWidget(new QLabel(QString::fromUtf8("単語ﾚﾍﾞﾙ(&V)"), this));
    bottom->addWidget(level_);
    bottom->addWidget(memory_);
    bottom->addWidget(new QLabel(QString::fromUtf8("登録先辞書(&R)"), this));
    bottom->addWidget(dic_, 1);
    bottom->addWidget(fixDic_);
    layout->addLayout(bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    delete_ = buttons->addButton(QString::fromUtf8("削除(&D)"), QDialogButtonBox::DestructiveRole);
    delete_->setObjectName("btnDelete");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(kEditResultOk); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(QDialog::Rejected); });
    connect(delete_, &QPushButton::clicked, this, [this] { done(kEditResultDelete); });
    layout->addWidget(buttons);
    if (group_)
        for (int i = 0; i < group_->Count(); ++i) dic_->addItem(Q(group_->HeadingName(i)));
}

void TJEditDialog::Setup(int state, bool fixed, int index, JEditRecord* record, bool modified) {
    record_ = record;
    carried_ = modified;
    setWindowTitle(QString::fromUtf8(kTitle) + " : " + QString::fromUtf8(state == 0 ? "新規" : "修正"));
    delete_->setVisible(state != 0);
    fixDic_->setChecked(fixed);
    if (index >= 0 && index < dic_->count()) dic_->setCurrentIndex(index);
    word_->setText(Q(*record->word));
    keyword_->setText(Q(*record->keyword));
    pron_->setText(Q(*record->pronunciation));
    japa_->setPlainText(Q(*record->translation));
    exp_->setPlainText(Q(*record->example));
    level_->setCurrentIndex(record->level & 0x0F);
    memory_->setChecked(record->memory);
    shown_[0] = word_->text();
    shown_[1] = keyword_->text();
    shown_[2] = pron_->text();
    shown_[3] = japa_->toPlainText();
    shown_[4] = exp_->toPlainText();
    shownLevel_ = level_->currentIndex();
    shownMemory_ = memory_->isChecked();
    japa_->setFocus();
    japa_->moveCursor(QTextCursor::End);
}

int TJEditDialog::ChosenIndex() const { return dic_->currentIndex(); }
bool TJEditDialog::FixedChecked() const { return fixDic_->isChecked(); }

bool TJEditDialog::IsModified() const {
    return carried_ || word_->text() != shown_[0] || keyword_->text() != shown_[1] || pron_->text() != shown_[2] ||
           japa_->toPlainText() != shown_[3] || exp_->toPlainText() != shown_[4] ||
           level_->currentIndex() != shownLevel_ || memory_->isChecked() != shownMemory_;
}

bool TJEditDialog::CheckInput() {
    const QString title = QString::fromUtf8(kTitle);
    if (word_->text().isEmpty()) {
        QMessageBox::warning(this, title, QString::fromUtf8("見出語を入力してください"));
        word_->setFocus();
        return false;
    }
    const std::u16string w = word_->text().toStdU16String();
    kstr key(w.c_str(), group_ ? group_->codeContext() : nullptr);
    const uint8_t* bytes = key.GetKey();
    if (!bytes || std::strlen(reinterpret_cast<const char*>(bytes)) > kMaxEditKeyBytes) {
        QMessageBox::information(this, title, QString::fromUtf8("見出語が長すぎます"));
        word_->setFocus();
        return false;
    }
    const bool noObjects = !record_ || !record_->objects || record_->objects->Count() == 0;
    if (noObjects && japa_->toPlainText().isEmpty() && exp_->toPlainText().isEmpty() && pron_->text().isEmpty()) {
        QMessageBox::warning(this, title, QString::fromUtf8("訳語を入力してください"));
        japa_->setFocus();
        return false;
    }
    return true;
}

void TJEditDialog::WriteBack() {
    if (!record_) return;
    Put(record_->word, word_->text());
    Put(record_->keyword, keyword_->text());
    Put(record_->pronunciation, pron_->text());
    Put(record_->translation, japa_->toPlainText());
    Put(record_->example, exp_->toPlainText());
    record_->level = level_->currentIndex();
    record_->memory = memory_->isChecked();
}

void TJEditDialog::done(int result) {
    if (result == kEditResultOk) {
        if (!CheckInput()) return;
        WriteBack();
    } else if (result != kEditResultDelete && IsModified()) {
        if (QMessageBox::question(this, windowTitle(), QString::fromUtf8("変更を破棄しますか?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    QDialog::done(result);
}

int TJDialogEditor::ShowDialog(MultiQarn* group, int* index, bool* modified) {
    TJEditDialog dialog(static_cast<QWidget*>(owner()), group);
    dialog.Setup(state(), FixedDicFlag, *index, &record(), *modified);
    if (bringToFront) dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int result = dialog.exec();
    *modified = dialog.IsModified();
    FixedDicFlag = dialog.FixedChecked();
    *index = dialog.ChosenIndex();
    if (FixedDicFlag) FixedDicIndex = *index;
    return result;
}

void InstallEditWordDialog() {
    SetJEditorFactory([](void* owner) -> std::unique_ptr<TJEditor> {
        return std::make_unique<TJDialogEditor>(static_cast<QWidget*>(owner), GetJEditorHost());
    });
}
