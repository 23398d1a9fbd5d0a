#include "wordlist/ui/ep_convert_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "desktop/help.h"
#include "dictionary/yovwif.h"
#include "foundation/log_font.h"
#include "render/font_attr.h"
#include "render/jl_epwing_draw.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"

namespace {

QString Q(const char16_t* s) { return QString::fromUtf16(s ? s : u""); }

struct TestOutput {
    EPTestOutputFunc output;
    intptr_t user;
};

bool TestSink(const char* part, int32_t, uint8_t*, intptr_t value) {
    auto* out = reinterpret_cast<TestOutput*>(value);
    if (part != nullptr && *part != 0) out->output(part, 0, 0, out->user);
    return true;
}

// The driver's font record and the program's have the same fields.
template <typename From, typename To>
void CopyFontFields(const From& in, To& out) {
    out.height = in.height;
    out.width = in.width;
    out.escapement = in.escapement;
    out.orientation = in.orientation;
    out.weight = in.weight;
    out.italic = in.italic;
    out.underline = in.underline;
    out.strikeOut = in.strikeOut;
    out.charSet = in.charSet;
    out.outPrecision = in.outPrecision;
    out.clipPrecision = in.clipPrecision;
    out.quality = in.quality;
    out.pitchAndFamily = in.pitchAndFamily;
}

void ToEPLogFont(const LogFont& in, EPLogFont& out) {
    CopyFontFields(in, out);
    std::copy(std::begin(in.faceName), std::end(in.faceName), out.faceName);
    out.faceName[31] = 0;
}

void FromEPLogFont(const EPLogFont& in, LogFont& out) {
    CopyFontFields(in, out);
    out.SetFaceName(in.faceName);
}

bool ProgramHelp(void* owner, int topic) { return ShowHelpTopic(owner, topic); }

}  // namespace

TEPConvertDialog::TEPConvertDialog(QWidget* owner) : QDialog(owner), owner_(owner) {
    setObjectName("TEPConvertDialog");
    setWindowTitle(QStringLiteral("EPWING/EB変換"));
    auto* top = new QVBoxLayout(this);
    lbTitle = new QLabel(this);
    lbTitle->setObjectName("lbTitle");
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName("pbProgress");
    pbProgress->setRange(0, 100);
    lbCount = new QLabel(this);
    lbCount->setObjectName("lbCount");
    cbShowWord = new QCheckBox(QStringLiteral("単語を表示(&W)"), this);
    cbShowWord->setObjectName("cbShowWord");
    lbWord = new QLabel(this);
    lbWord->setObjectName("lbWord");
    lbWord->setTextFormat(Qt::PlainText);
    cbStep = new QCheckBox(QStringLiteral("1語ずつ確認(&S)"), this);
    cbStep->setObjectName("cbStep");
    lbStep = new QLabel(this);
    lbStep->setObjectName("lbStep");
    lbStep->setTextFormat(Qt::PlainText);
    btnNext = new QPushButton(QStringLiteral("次へ(&N)"), this);
    btnNext->setObjectName("btnNext");
    btnNext->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("中止"), this);
    btnCancel->setObjectName("btnCancel");
    top->addWidget(lbTitle);
    top->addWidget(pbProgress);
    top->addWidget(lbCount);
    top->addWidget(cbShowWord);
    top->addWidget(lbWord);
    top->addWidget(cbStep);
    top->addWidget(lbStep);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    top->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (waiting_ != nullptr) waiting_->quit();
    });
    // Leaving step mode lets a waiting part go on.
    connect(cbStep, &QCheckBox::toggled, this, [this](bool on) {
        if (!on && waiting_ != nullptr) waiting_->quit();
    });
    if (owner_ != nullptr) owner_->setEnabled(false);
    setEnabled(true);
    show();
    QCoreApplication::processEvents();
}

void TEPConvertDialog::SetTitle(const char16_t* title) { lbTitle->setText(Q(title)); }
void TEPConvertDialog::SetPosition(int percent) { pbProgress->setValue(percent); }

bool TEPConvertDialog::Pump() {
    QCoreApplication::processEvents();
    return cancelled_;
}

bool TEPConvertDialog::ShowsWords() const { return cbShowWord->isChecked(); }

void TEPConvertDialog::ShowWord(const char16_t* word) {
    lbWord->setText(Q(word));
    // Shown at once: the conversion handles events only now and then.
    lbWord->repaint();
}

void TEPConvertDialog::SetCount(int records) { lbCount->setText(QStringLiteral("%1 語").arg(records)); }

bool TEPConvertDialog::StepMode() const { return cbStep->isChecked(); }

bool TEPConvertDialog::WaitStep(const char16_t* part) {
    if (cancelled_) return false;
    lbStep->setText(Q(part));
    btnNext->setEnabled(true);
    btnNext->setDefault(true);
    btnNext->setFocus();
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    waiting_ = nullptr;
    btnNext->setEnabled(false);
    lbStep->clear();
    return !cancelled_;
}

void TEPConvertDialog::Stop() {
    cancelled_ = true;
    if (waiting_ != nullptr) waiting_->quit();
}

// Escape and the window's close button stop the conversion; the dialog
// stays until the conversion has ended.
void TEPConvertDialog::reject() { Stop(); }

void TEPConvertDialog::Finish(int records, int added, int updated, int skipped) {
    pbProgress->setValue(100);
    lbCount->setText(QStringLiteral("%1 (+%2, ~%3, -%4)").arg(records).arg(added).arg(updated).arg(skipped));
    if (owner_ != nullptr) owner_->setEnabled(true);
    hide();
}

int32_t EPWingTestConversion(const char* headword, int32_t options, int32_t position, uint8_t* abort,
                             EPTestOutputFunc output, intptr_t user) {
    if (output == nullptr) return 1;
    TestOutput out{output, user};
    CleanEPWingHeadword(headword, options, position, abort, &TestSink, reinterpret_cast<intptr_t>(&out));
    return 1;
}

void LoadGaijiSettings() {
    GaijiEditParam& p = EPWingBridge().gaijiParam;
    std::unique_ptr<TRegKey> key(AppProfile().OpenKey(u"GaijiEdit", true));
    p.height = key ? key->ReadInteger(u"Height", 0) : 0;
    p.width = key ? key->ReadInteger(u"Width", 0) : 0;
    p.extendedFormat = key ? key->ReadInteger(u"ExtFormat", 0) : 0;
    TFontAttr attr;
    LogFont current;
    FromEPLogFont(p.codeFont, current);
    attr.FromLogFont(current);
    COLORREF color = 0, link = 0;
    LoadFontAttr(key.get(), -1, &attr, &color, &link, nullptr);
    LogFont lf;
    attr.ToLogFont(&lf);
    ToEPLogFont(lf, p.codeFont);
    p.document = -1;
}

void SaveGaijiSettings() {
    const GaijiEditParam& p = EPWingBridge().gaijiParam;
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"GaijiEdit"));
    if (!key) return;
    key->WriteInteger(u"Height", p.height);
    key->WriteInteger(u"Width", p.width);
    key->WriteInteger(u"ExtFormat", p.extendedFormat);
    LogFont lf;
    FromEPLogFont(p.codeFont, lf);
    TFontAttr attr;
    attr.FromLogFont(lf);
    SaveFontAttr(key.get(), -1, &attr, 0, 0, nullptr);
}

int SelectDocuments(const char16_t* book, QWidget* parent) {
    YOVWIF& bridge = EPWingBridge();
    if (!bridge.Acquire()) return -1;
    LoadGaijiSettings();
    LoadEPWingSettings();
    int answer = -1;
    if (bridge.driver.SelectDocument != nullptr) {
        QFont font;
        if (TFontAttr* word = GetFontAttrFromSN(kSquItemWord)) font = word->CreateFont(false);
        answer = bridge.driver.SelectDocument(book, &bridge.indexParam, reinterpret_cast<intptr_t>(parent),
                                              bridge.helpTopic, reinterpret_cast<void*>(&EPWingTestConversion),
                                              &bridge.gaijiParam, &font);
    }
    if (answer != -1) SaveEPWingSettings();
    SaveGaijiSettings();
    bridge.Release();
    return answer;
}

void ShowGaijiEditor(QWidget* dialog, const char16_t* catalog, const char16_t* table) {
    YOVWIF& bridge = EPWingBridge();
    if (!bridge.Acquire()) return;
    LoadGaijiSettings();
    if (bridge.driver.GaijiEdit != nullptr)
        bridge.driver.GaijiEdit(dialog, catalog, table, bridge.helpTopic, &bridge.gaijiParam);
    SaveGaijiSettings();
    bridge.Release();
}

void InstallEPWingBridge(QWidget* main_window) {
    YOVWIF::SetMainWindow(main_window);
    YOVWIF::SetHelpHandler(&ProgramHelp);
    InstallEPWingRefDrawer();
    SetEPConvertProgressMaker([](void* owner) -> std::unique_ptr<EPConvertProgress> {
        return std::make_unique<TEPConvertDialog>(static_cast<QWidget*>(owner));
    });
}
