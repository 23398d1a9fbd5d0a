/*
 * Lays out two modal dialogs in code and moves values between their controls and the stores behind
 * them. The advanced dialog loads in its constructor and stores in done, so Cancel leaves the
 * settings as they were. The item dialog keeps no value but its check boxes: its caller hands a
 * mask in through SetMask and fetches the result with GetMask. Both get their buttons from
 * OkCancel, whose accepted and rejected signals end in QDialog::done.
 */
#include "conversion/ui/convert_sub_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/ui/convert_config_dialog.h"
#include "langproc/cconv_table_man.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
QString Q(const __tnstrW& s) { return QString::fromStdU16String(s.c_str()); }
__tnstrW T(const QString& s) { return __tnstrW(s.toStdU16String().c_str()); }

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLineEdit* Edit(QWidget* parent, const char* name, const __tnstrW& text) {
    auto* e = new QLineEdit(Q(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

// The three format arguments are unnamed because nothing here depends on them. LoadSettings reads
// the profile on its first call only, so reopening the dialog shows the values held in memory,
// including ones not yet saved.
TAdvancedConvertDialog::TAdvancedConvertDialog(QWidget* owner, int, int, int, TAdvancedConvertSettings* advanced)
    : QDialog(owner), tables_(std::make_unique<TCConvTableMan>()), advanced_(advanced) {
    setObjectName(QStringLiteral("AdvancedConvertDialog"));
    setWindowTitle(U("詳細設定"));
    TUtyConvertBase::LoadSettings();
    const ConvertSettings& settings = TUtyConvertBase::Settings();
    auto* layout = new QVBoxLayout(this);
    auto* codes = new QGroupBox(U("変換前の文字コード"), this);
    auto* form = new QFormLayout(codes);
    const char* captions[4] = {"見出語(&W):", "発音記号(&P):", "訳語(&T):", "用例(&E):"};
    tables_->Refresh();
    for (int i = 0; i < 4; ++i) {
        cbCodeTable[i] = new QComboBox(codes);
        cbCodeTable[i]->setObjectName(QStringLiteral("cbCodeTable%1").arg(i + 1));
        // Items are added in table order, so a combo index is also a table index; done relies on
        // this when it calls GetFileName. Sorting or filtering the items would store the wrong
        // table.
        for (int t = 0; t < tables_->Count(); ++t) cbCodeTable[i]->addItem(QString::fromStdU16String(tables_->displayNames.Text(t)));
        cbCodeTable[i]->setCurrentIndex(tables_->Count() ? tables_->IndexOfFile(settings.tables[i].c_str()) : -1);
        form->addRow(U(captions[i]), cbCodeTable[i]);
    }
    layout->addWidget(codes);
    auto* text = new QFormLayout;
    edDelimiter = Edit(this, "edDelimiter", settings.delimiter);
    edLbr = Edit(this, "edLbr", settings.lbr);
    edRbr = Edit(this, "edRbr", settings.rbr);
    text->addRow(U("区切り文字(&D):"), edDelimiter);
    text->addRow(U("左括弧(&L):"), edLbr);
    text->addRow(U("右括弧(&R):"), edRbr);
    edFiles = Edit(this, "edFiles", advanced ? JoinTexts(advanced->Files, u"|") : __tnstrW());
    text->addRow(U("関連ファイル(&F):"), edFiles);
    layout->addLayout(text);
    cbOpenFlag = new QCheckBox(U("変換先を共有して開く(&S)"), this);
    cbOpenFlag->setObjectName(QStringLiteral("cbOpenFlag"));
    cbOpenFlag->setChecked(advanced && advanced->OpenFlag);
    // Without an advanced record the files and the flag have nowhere to go, so both controls are
    // disabled and done skips them.
    cbOpenFlag->setEnabled(advanced != nullptr);
    edFiles->setEnabled(advanced != nullptr);
    layout->addWidget(cbOpenFlag);
    layout->addWidget(OkCancel(this));
}

TAdvancedConvertDialog::~TAdvancedConvertDialog() = default;

// OK, Cancel and closing the window all arrive here; only OK stores. The converter's settings are
// changed in memory, and writing them to the profile is left to others.
void TAdvancedConvertDialog::done(int result) {
    if (result == QDialog::Accepted) {
        ConvertSettings& settings = TUtyConvertBase::Settings();
        for (int i = 0; i < 4; ++i) {
            const int index = cbCodeTable[i]->currentIndex();
            // With no selection the index is -1 and the item keeps the table name it had.
            if (index >= 0) settings.tables[i] = tables_->GetFileName(index);
        }
        settings.delimiter = T(edDelimiter->text());
        settings.lbr = T(edLbr->text());
        settings.rbr = T(edRbr->text());
        if (advanced_) {
            advanced_->Files.Clear();
            // The list is replaced, not extended. Empty and blank parts are dropped: "a| |b" gives
            // the two files "a" and "b".
            for (const QString& part : edFiles->text().split(u'|', Qt::SkipEmptyParts))
                if (!part.trimmed().isEmpty()) advanced_->Files.Add(part.trimmed().toStdU16String().c_str());
            advanced_->OpenFlag = cbOpenFlag->isChecked();
        }
    }
    QDialog::done(result);
}

TTransItemDialog::TTransItemDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TransItemDialog"));
    setWindowTitle(U("登録項目"));
    auto* layout = new QVBoxLayout(this);
    // The position of a caption is its bit in the mask, so reordering the captions changes what a
    // mask means.
    const char* captions[kItems] = {"見出語(&W)", "訳語(&T)", "用例(&E)", "発音記号(&P)", "レベル(&L)", "属性(&A)",
                                    "オブジェクト(&O)"};
    for (int i = 0; i < kItems; ++i) {
        cbItem[i] = new QCheckBox(U(captions[i]), this);
        cbItem[i]->setObjectName(QStringLiteral("cbItem%1").arg(i));
        layout->addWidget(cbItem[i]);
    }
    layout->addWidget(OkCancel(this));
}

// Bits from 7 up have no box and are lost on the way back: 0x85 checks boxes 0 and 2, and GetMask
// then returns 5.
void TTransItemDialog::SetMask(int mask) {
    for (int i = 0; i < kItems; ++i) cbItem[i]->setChecked((mask >> i) & 1);
}

int TTransItemDialog::GetMask() const {
    int mask = 0;
    for (int i = 0; i < kItems; ++i)
        if (cbItem[i]->isChecked()) mask |= 1 << i;
    return mask;
}
