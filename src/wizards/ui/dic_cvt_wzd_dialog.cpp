#include "wizards/ui/dic_cvt_wzd_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/ui/conversion_commands.h"
#include "desktop/ui/edit_keys.h"
#include "foundation/logs.h"
#include "foundation/message_texts.h"
#include "foundation/ui/window_helpers.h"
#include "langproc/cconv_table_man.h"
#include "options/ui/font_frame.h"
#include "options/ui/setting_records_ui.h"
#include "program/ui/main_window.h"
#include "render/squ_font.h"
#include "wizards/ui/wzd_widgets.h"
#include "wordlist/ui/group_open_dialogs.h"
#include "wordlist/ui/square_frame.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QFont MeiryoFont(int pixels, bool bold, bool underline = false) {
    QFont f(QStringLiteral("Meiryo UI"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

QPlainTextEdit* Memo(QWidget* parent, const char* name, const QString& text, bool readOnly) {
    auto* m = new QPlainTextEdit(text, parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(readOnly);
    if (readOnly) m->setFrameShape(QFrame::NoFrame);
    return m;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(U(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The font page of an item in the one-page font dialog.
int FontPageOf(int item) {
    switch (item) {
        case TDicCvtWzdModel::kItemWord: return 1;
        case TDicCvtWzdModel::kItemPron: return 2;
        case TDicCvtWzdModel::kItemTrans: return 3;
        case TDicCvtWzdModel::kItemExample: return 4;
        default: return 0;
    }
}

uint32_t TitleOf(int item) {
    switch (item) {
        case TDicCvtWzdModel::kItemWord: return 0x1000000F;
        case TDicCvtWzdModel::kItemPron: return 0x10000010;
        case TDicCvtWzdModel::kItemTrans: return 0x10000013;
        case TDicCvtWzdModel::kItemExample: return 0x10000014;
        default: return 0;
    }
}

QString Res(uint32_t id) {
    const char16_t* t = GetResText(id);
    return QString::fromStdU16String(t ? t : u"");
}

// The main window's word-list view, null without a main window.
Squre* MainView() {
    TUIMain* ui = UIMain();
    TSquareFrame* frame = ui ? ui->GetSquareFrame() : nullptr;
    return frame ? frame->GetActiveEngine() : nullptr;
}

}  // namespace

TDicCvtWzdMainFrame::TDicCvtWzdMainFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    QLabel* intro = WzdLabel(this, "TntLabel1", "Qarn/Unicodeで使用できるように新しい辞書形式に変換します。");
    intro->setFont(MeiryoFont(13, false));
    layout->addWidget(intro);
    layout->addWidget(WzdLabel(this, "TntLabel4", "変換する辞書のファイル名："));
    edOrgFileName_ = new QLineEdit(this);
    edOrgFileName_->setObjectName(QStringLiteral("edOrgFileName"));
    edOrgFileName_->setReadOnly(true);
    edOrgFileName_->setFrame(false);
    layout->addWidget(edOrgFileName_);
    QLabel* label = WzdLabel(this, "TntLabel2", "変換後の辞書ファイル名(&F):");
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    edFileName_ = new QLineEdit(this);
    edFileName_->setObjectName(QStringLiteral("edFileName"));
    label->setBuddy(edFileName_);
    InstallEditKeys(edFileName_);
    row->addWidget(edFileName_, 1);
    QPushButton* browse = Button(this, "btnBrowse", "参照(&R)");
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(WzdLabel(this, "TntLabel3", "辞書ファイル名を変更することができます。"));
    layout->addStretch(1);
    connect(edFileName_, &QLineEdit::textChanged, this, [this](const QString& text) { Wzd()->DstFileName = WzdT(text); });
    connect(browse, &QPushButton::clicked, this, &TDicCvtWzdMainFrame::btnBrowseClick);
}

void TDicCvtWzdMainFrame::PageShown() {
    edOrgFileName_->setText(WzdQ(Wzd()->SrcFileName));
    edFileName_->setText(WzdQ(Wzd()->DstFileName));
}

void TDicCvtWzdMainFrame::btnBrowseClick() {
    QFileDialog dialog(this, QString(), edFileName_->text(), U("辞書ファイル(*.dic) (*.dic)"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("dic"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edFileName_->setText(dialog.selectedFiles().first());
}

TDicCvtWzdCodePageFrame::TDicCvtWzdCodePageFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo(this, "TntMemo1",
                           U("文字コードの確認を行います。\n\n各項目について１つずつ表示を確認しながら進めます。\n\n"
                             "【設定項目】\n- 見出語部\n- 訳語部\n- 用例部\n- 発音記号部\n\n"
                             "※英辞郎などの英語と日本語のみを使用した辞書は\n　そのままの設定で問題ありません。"),
                           true));
}

TDicCvtWzdCodeBaseFrame::TDicCvtWzdCodeBaseFrame(QWidget* parent, int item) : TWzdBaseFrame(parent), item_(item) {
    setObjectName(QStringLiteral("CodeBase%1").arg(item));
    auto* layout = new QVBoxLayout(this);
    lbItemName_ = WzdLabel(this, "lbItemName", "");
    lbItemName_->setFont(MeiryoFont(15, true, true));
    layout->addWidget(lbItemName_);
    QLabel* codeLabel = WzdLabel(this, "TntLabel1", "変換前の文字コード(&C):");
    auto* row = new QHBoxLayout;
    row->addWidget(codeLabel);
    cbCodePage_ = new QComboBox(this);
    cbCodePage_->setObjectName(QStringLiteral("cbCodePage"));
    codeLabel->setBuddy(cbCodePage_);
    row->addWidget(cbCodePage_, 1);
    btnFont_ = Button(this, "btnFont", "フォントの変更(&F)...");
    row->addWidget(btnFont_);
    layout->addLayout(row);
    QLabel* sampleLabel = WzdLabel(this, "TntLabel3", "変換例(&X) ※この欄への入力により確認もできます");
    layout->addWidget(sampleLabel);
    edSample_ = Memo(this, "edSample", QString(), false);
    edSample_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InstallEditKeys(edSample_);
    sampleLabel->setBuddy(edSample_);
    layout->addWidget(edSample_, 1);
    lbGettingInfo_ = WzdLabel(this, "lbGettingInfo", "--- 情報取得中 ---");
    lbGettingInfo_->setFont(MeiryoFont(16, true));
    layout->addWidget(lbGettingInfo_);
    edDescription_ = Memo(this, "edDescription",
                          U("正しく表示されない場合は、文字コードおよびフォントの変更を行ってください。\n\n"
                            "文字コードと言語の対応はヘルプをご覧ください。\n\n"
                            "※辞書に登録されていない項目は\"Sample\"と表示されます。"),
                          true);
    edDescription_->setFixedHeight(edDescription_->fontMetrics().lineSpacing() * 6);
    edDescription_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edDescription_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edDescription_->hide();
    layout->addWidget(edDescription_);
    connect(cbCodePage_, &QComboBox::activated, this, [this](int) { cbCodePageChange(); });
    connect(btnFont_, &QPushButton::clicked, this, &TDicCvtWzdCodeBaseFrame::btnFontClick);
}

TDicCvtWzdCodeBaseFrame::~TDicCvtWzdCodeBaseFrame() = default;

void TDicCvtWzdCodeBaseFrame::SetupLabel() {
    const uint32_t id = TitleOf(item_);
    if (!id) TraceLogPrintf("%s:%s:%d\n", "dicCvtWzd\\DicCvtWzdCodeBaseFrm", "TDicCvtWzdCodeBaseFrame::SetupLabel", 86);
    lbItemName_->setText(id ? Res(id) : QString());
}

void TDicCvtWzdCodeBaseFrame::PageShown() {
    SetupLabel();
    if (!tables_) tables_ = std::make_unique<TCConvTableMan>();
    tables_->Refresh();
    {
        QSignalBlocker quiet(cbCodePage_);
        cbCodePage_->clear();
        for (int i = 0; i < tables_->displayNames.Count(); ++i)
            cbCodePage_->addItem(QString::fromStdU16String(tables_->displayNames.Text(i)));
        const __tnstrW current = Wzd()->GetCCTable(item_);
        int selected = 0;
        for (int i = 0; i < tables_->Count(); ++i)
            if (CompareNoCaseW(tables_->fileNames.Text(i), current.c_str()) == 0) selected = i;
        cbCodePage_->setCurrentIndex(tables_->Count() ? selected : -1);
    }
    edSample_->setFont(CreateItemFont(item_, false));
    cbCodePageChange();
}

void TDicCvtWzdCodeBaseFrame::cbCodePageChange() {
    const int index = cbCodePage_->currentIndex();
    Wzd()->SetCCTable(item_, index >= 0 && tables_ ? tables_->GetFileName(index).c_str() : u"");
    RefreshSample();
}

void TDicCvtWzdCodeBaseFrame::RefreshSample() {
    // Samples are separated by CR LF; the memo breaks lines at LF.
    edSample_->setPlainText(WzdQ(Wzd()->GetSampleText(item_)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lbGettingInfo_->hide();
    edDescription_->show();
}

void TDicCvtWzdCodeBaseFrame::btnFontClick() {
    auto* dialog = new TConfigFontDialog(this);
    dialog->setObjectName(QStringLiteral("ConfigFontDialog"));
    dialog->SetItem(FontPageOf(item_));
    SetFontRecord(new TTrChangeFontImpl(UIMain(), MainView()));
    dialog->ShowColorControls(false);
    dialog->ShowNormalSize(false);
    if (dialog->exec() == QDialog::Accepted) edSample_->setFont(CreateItemFont(item_, false));
    delete dialog;
    RefreshSample();
}

TDicCvtWzdConfirmFrame::TDicCvtWzdConfirmFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "次へボタンを押すと変換を開始します。"));
    layout->addStretch(1);
}

TDicCvtWzdConfirmNCFrame::TDicCvtWzdConfirmNCFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WzdLabel(this, "TntLabel1", "変換済みの辞書をそのまま利用します。"));
    lbFileName_ = WzdLabel(this, "lbFileName", "");
    lbFileName_->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbFileName_);
    layout->addStretch(1);
}

void TDicCvtWzdConfirmNCFrame::PageShown() {
    lbFileName_->setText(WzdQ(static_cast<TDicCvtWzdModel*>(Model)->DstFileName));
}

TDicCvtWzdFinishFrame::TDicCvtWzdFinishFrame(QWidget* parent) : TWzdBaseFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    lbMessage_ = WzdLabel(this, "lbMessage", "");
    lbMessage_->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbMessage_, 1);
}

void TDicCvtWzdFinishFrame::PageShown() {
    lbMessage_->setText(Res(0x10000189));
    lbMessage_->repaint();
    const bool ok = static_cast<TDicCvtWzdModel*>(Model)->DoConvert();
    lbMessage_->setText(Res(ok ? 0x1000018A : 0x1000018B));
}

TDicCvtWzdDialog::TDicCvtWzdDialog(QWidget* owner) : TWzdBaseDialog(owner, std::make_unique<TDicCvtWzdModel>(nullptr)) {
    setObjectName(QStringLiteral("DicCvtWzdDialog"));
    setWindowTitle(U("辞書変換ウィザード"));
    TDicCvtWzdModel* model = Wzd();
    model->PumpMessages = [] { QCoreApplication::processEvents(); };
    model->WaitCursor = [](bool on) { ::WaitCursor(on); };
    QWidget* body = Body();
    AddPage(new TDicCvtWzdMainFrame(body), 0);
    AddPage(new TDicCvtWzdCodePageFrame(body), 1);
    const int items[4] = {TDicCvtWzdModel::kItemWord, TDicCvtWzdModel::kItemTrans, TDicCvtWzdModel::kItemExample,
                          TDicCvtWzdModel::kItemPron};
    for (int i = 0; i < 4; ++i) AddPage(new TDicCvtWzdCodeBaseFrame(body, items[i]), 2 + i);
    AddPage(new TDicCvtWzdConfirmFrame(body), 6);
    AddPage(new TDicCvtWzdConfirmNCFrame(body), 7);
    AddPage(new TDicCvtWzdFinishFrame(body), 8);
}

bool ExecDicCvtWizard(QWidget* owner, const char16_t* source, __tnstrW* dest, bool inPlace) {
    auto dialog = std::make_unique<TDicCvtWzdDialog>(owner);
    TDicCvtWzdModel* model = dialog->Wzd();
    model->InPlace = inPlace;
    model->SetFileName(source);
    dialog->exec();
    const bool converted = model->Converted;
    if (converted && dest) *dest = model->DstFileName;
    return converted;
}

namespace {

class TDicCvtOpenDialogs : public TGroupOpenDialogs {
public:
    __tnstrW ConvertDictionary(QObject* owner, const char16_t* path, int option) override {
        __tnstrW converted;
        QWidget* widget = qobject_cast<QWidget*>(owner);
        if (!ExecDicCvtWizard(widget ? widget->window() : nullptr, path, &converted, option == 1)) return __tnstrW();
        return converted;
    }
};

class TDicCvtUtilities : public TConversionUtilities {
public:
    bool HasConvertOlder() override { return true; }
    bool ConvertOlder(QWidget* owner, const char16_t* file, __tnstrW* converted) override {
        return ExecDicCvtWizard(owner, file, converted, false);
    }
};

}  // namespace

void InstallDicCvtWizard() {
    static TDicCvtOpenDialogs dialogs;
    SetSquOpenUI(&dialogs);
    static TDicCvtUtilities utilities;
    SetDicUtilities(&utilities);
}
