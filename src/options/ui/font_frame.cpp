/*
 * Edits one font item: face, size, weight, colours and the common-font switch, with a live sample,
 * either as a page of the options dialog or inside the stand-alone TConfigFontDialog. Tag chooses
 * the item and InitControls turns it into item_; Transfer then moves values between the controls
 * and that item of the record ChangeFontRecord returns, and SaveSettings hands the item to the
 * record slot. The back colour and the group flag belong to all live pages together, so they sit
 * in file-level variables that the first load fills. The destructor of the last live page drops
 * the face list and the record.
 */
#include "options/ui/font_frame.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "desktop/ui/color_button.h"
#include "desktop/ui/edit_keys.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/form_position.h"
#include "groups/ui/search_output.h"
#include "options/font_size.h"
#include "options/ui/setting_dialog.h"
#include "options/ui/setting_records_ui.h"
#include "render/squ_font.h"

namespace {

constexpr uint32_t kMsgResetColors = 0x100001CD;
constexpr uint32_t kMsgResetColorsCaption = 0x100001CE;
constexpr int kCharSetDefault = 1;
constexpr int kCharSetShiftJis = 128;

// Dots per inch set by SetFontPageDpi; 0 or less means Dpi asks the screen.
int g_dpi = 0;
// Shared by the font pages (see the header).
int g_livePages = 0;
// Loads done since the count was last cleared; only the load that finds 0 takes the shared values
// from the record.
int g_loads = 0;
bool g_groupFlag = false;
int g_backColor = -1;
// The face list of one opening: made by the first page that needs it,
// forgotten with the last page.
QStringList* g_faces = nullptr;

// The low byte is red: 0x0080FF gives red 255, green 128, blue 0.
QColor ToColor(int colorref) {
    const uint32_t c = static_cast<uint32_t>(colorref);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int ToColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// -1 is resolved from the widget's palette at the time of the call, so an unset colour follows the
// palette.
QColor TextColor(const QWidget* w, int c) { return c == -1 ? w->palette().color(QPalette::WindowText) : ToColor(c); }
QColor BackColor(const QWidget* w, int c) { return c == -1 ? w->palette().color(QPalette::Base) : ToColor(c); }
QColor LinkColor(int c) { return c == -1 ? QColor(0, 0x80, 0) : ToColor(c); }

// The colour a button shows, as the settings keep it (-1 stays -1 while
// the button shows the default).
bool PickColor(QWidget* owner, TColorButton* button, int& value) {
    // The dialog starts from the colour shown, which may be a default. Cancelling leaves value at
    // -1, while accepting that same colour makes it explicit.
    COLORREF c = static_cast<COLORREF>(ToColorRef(button->BackColor()));
    if (!ChooseColorDialog(owner, c)) return false;
    // The mask keeps 24 bits, so a picked colour can never equal -1, the mark for the default.
    value = static_cast<int>(c & 0xFFFFFF);
    button->SetBackColor(ToColor(value));
    return true;
}

}  // namespace

void SetFontPageDpi(int dpi) { g_dpi = dpi; }

QStringList FontPageFaces() {
    QStringList faces;
    for (QString family : QFontDatabase::families()) {
        // A family that several foundries make is listed once per foundry
        // ("Name [foundry]"): the page offers the family once.
        const qsizetype foundry = family.indexOf(QStringLiteral(" ["));
        // "Foo [Bar]" becomes "Foo"; the contains test below then drops the same family from a
        // second foundry.
        if (foundry > 0 && family.endsWith(u']')) family.truncate(foundry);
        if (!family.startsWith(u'@') && !faces.contains(family)) faces.append(family);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(faces.begin(), faces.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return faces;
}

TConfigFontFrame::TConfigFontFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    ++g_livePages;
    HelpContext = 391;
    cbUseCommon = new QCheckBox(QStringLiteral("共通のフォントを使用する(&N)"), this);
    cbUseCommon->setObjectName(QStringLiteral("cbUseCommon"));
    lbCommon = new QLabel(QStringLiteral("共通フォント"), this);
    lbCommon->setObjectName(QStringLiteral("lbCommon"));
    lbCommon->hide();
    pnlFont = new QFrame(this);
    pnlFont->setObjectName(QStringLiteral("pnlFont"));
    pnlFont->setFrameShape(QFrame::Panel);
    pnlFont->setFrameShadow(QFrame::Sunken);
    pnlFont->hide();

    lbFontList = new QListWidget(pnlFont);
    lbFontList->setObjectName(QStringLiteral("lbFontList"));
    cbSize = new QComboBox(pnlFont);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    cbSize->setEditable(true);
    cbSize->setInsertPolicy(QComboBox::NoInsert);
    cbBold = new QCheckBox(QStringLiteral("太字(&B)"), pnlFont);
    cbBold->setObjectName(QStringLiteral("cbBold"));
    cbNormalSize = new QCheckBox(QStringLiteral("入力時デフォルトのサイズを使用する(&D)"), pnlFont);
    cbNormalSize->setObjectName(QStringLiteral("cbNormalSize"));
    btnCharColor = new TColorButton(pnlFont);
    btnCharColor->setObjectName(QStringLiteral("btnCharColor"));
    btnLinkColor = new TColorButton(pnlFont);
    btnLinkColor->setObjectName(QStringLiteral("btnLinkColor"));
    btnBackColor = new TColorButton(pnlFont);
    btnBackColor->setObjectName(QStringLiteral("btnBackColor"));
    lbCharColor = new QLabel(QStringLiteral("文字色(&C)"), pnlFont);
    lbLinkColor = new QLabel(QStringLiteral("リンク色(&K)"), pnlFont);
    lbBackColor = new QLabel(QStringLiteral("背景色(&G)"), pnlFont);
    lbCharColor->setBuddy(btnCharColor);
    lbLinkColor->setBuddy(btnLinkColor);
    lbBackColor->setBuddy(btnBackColor);
    btnReset = new QPushButton(QStringLiteral("リセット(&R)..."), pnlFont);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    gbSample = new QGroupBox(QStringLiteral("サンプル"), pnlFont);
    gbSample->setObjectName(QStringLiteral("gbSample"));
    edSample = new QLineEdit(QStringLiteral("Sample"), gbSample);
    edSample->setObjectName(QStringLiteral("edSample"));
    edSample->setAutoFillBackground(true);
    edSample->setMinimumHeight(44);
    InstallEditKeys(edSample);
    DrawTimer = new QTimer(this);
    DrawTimer->setObjectName(QStringLiteral("DrawTimer"));
    // Each edit of the size restarts this single shot, so the sample is redrawn once, 800 ms after
    // the last keystroke.
    DrawTimer->setInterval(800);
    DrawTimer->setSingleShot(true);

    auto* faceLabel = new QLabel(QStringLiteral("フォント名(&F)"), pnlFont);
    faceLabel->setBuddy(lbFontList);
    auto* sizeLabel = new QLabel(QStringLiteral("サイズ(&S)"), pnlFont);
    sizeLabel->setBuddy(cbSize);
    for (QLabel* l : {lbCommon, faceLabel, sizeLabel}) l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* sample = new QVBoxLayout(gbSample);
    sample->addWidget(edSample);
    auto* grid = new QGridLayout(pnlFont);
    grid->addWidget(faceLabel, 0, 0);
    grid->addWidget(sizeLabel, 0, 1);
    grid->addWidget(lbFontList, 1, 0, 6, 1);
    grid->addWidget(cbSize, 1, 1);
    grid->addWidget(cbBold, 2, 1);
    grid->addWidget(lbCharColor, 3, 1);
    grid->addWidget(btnCharColor, 3, 2);
    grid->addWidget(lbLinkColor, 4, 1);
    grid->addWidget(btnLinkColor, 4, 2);
    grid->addWidget(lbBackColor, 5, 1);
    grid->addWidget(btnBackColor, 5, 2);
    grid->addWidget(btnReset, 6, 1, 1, 2);
    grid->addWidget(cbNormalSize, 7, 0, 1, 3);
    grid->addWidget(gbSample, 8, 0, 1, 3);
    grid->setRowStretch(6, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbUseCommon);
    layout->addWidget(lbCommon);
    layout->addWidget(pnlFont, 1);

    // A click on the current row changes no row, and the arrow keys make no click, so both signals
    // are connected; drawing twice gives the same sample.
    connect(lbFontList, &QListWidget::itemClicked, this, [this] { DrawSample(); });
    connect(lbFontList, &QListWidget::currentRowChanged, this, [this] { DrawSample(); });
    connect(cbBold, &QCheckBox::clicked, this, [this] { DrawSample(); });
    connect(cbSize, &QComboBox::editTextChanged, this, [this] { DrawTimer->start(); });
    connect(DrawTimer, &QTimer::timeout, this, [this] { DrawSample(); });
    // clicked comes from the user's action, not from setChecked, so Transfer has to set the
    // panel's state itself.
    connect(cbUseCommon, &QCheckBox::clicked, this, [this](bool on) {
        pnlFont->setEnabled(!on);
        pnlFont->setVisible(!on);
    });
    connect(btnCharColor, &QPushButton::clicked, this, &TConfigFontFrame::btnCharColorClick);
    connect(btnLinkColor, &QPushButton::clicked, this, &TConfigFontFrame::btnLinkColorClick);
    connect(btnBackColor, &QPushButton::clicked, this, &TConfigFontFrame::btnBackColorClick);
    connect(btnReset, &QPushButton::clicked, this, &TConfigFontFrame::btnResetClick);
}

TConfigFontFrame::~TConfigFontFrame() {
    // g_backColor and g_groupFlag keep their old values here; with g_loads at 0 the next load
    // replaces them from the record.
    if (--g_livePages == 0) {
        g_loads = 0;
        delete g_faces;
        g_faces = nullptr;
        SetFontRecord(nullptr);
    }
}

int TConfigFontFrame::Dpi() const {
    if (g_dpi > 0) return g_dpi;
    const QScreen* s = screen();
    return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

void TConfigFontFrame::InitControls() {
    // Brings any Tag into the range of record.items: the stand-alone dialog's initial -1 becomes
    // item 0.
    item_ = std::clamp(Tag, 0, TRChangeFont::kItems - 1);
    if (!g_faces) g_faces = new QStringList(FontPageFaces());
    // The list is filled from faces_ in order, so a row number is also an index into faces_, which
    // Transfer relies on.
    faces_ = *g_faces;
    lbFontList->clear();
    lbFontList->addItems(faces_);
    ShowBackColor();
}

void TConfigFontFrame::ShowBackColor() { btnBackColor->SetBackColor(BackColor(this, g_backColor)); }

void TConfigFontFrame::Transfer(bool save) {
    TRChangeFont& record = ChangeFontRecord();
    TRChangeFontItem& item = record.items[item_];
    TTrChangeFont* slot = RecordSlot<TTrChangeFont>();
    if (!save) {
        if (slot) slot->Load(&record, item_);
        // A page loaded later must not reread these two, or it would undo a back colour or flag
        // already changed on another page. The repaint is needed since InitControls ran with the
        // earlier value.
        if (g_loads == 0) {
            g_backColor = record.backColor;
            g_groupFlag = record.uniq;
            ShowBackColor();
        }
        // Item 0 is the common font itself and cannot refer to it, so the switch gives way to a
        // label. The saving branch tests item_ again for the same reason.
        if (item_ == 0) {
            item.useCommon = false;
            cbUseCommon->hide();
            lbCommon->show();
        }
        const QString face = QString::fromUtf16(item.faceName.c_str());
        // Three tries in order: the stored face, the page's own font family, then row 0. Case is
        // ignored, and row stays -1 only when there are no faces.
        int row = -1;
        for (int i = 0; i < faces_.size() && row < 0; ++i)
            if (faces_[i].compare(face, Qt::CaseInsensitive) == 0) row = i;
        for (int i = 0; i < faces_.size() && row < 0; ++i)
            if (faces_[i].compare(font().family(), Qt::CaseInsensitive) == 0) row = i;
        if (row < 0 && !faces_.isEmpty()) row = 0;
        {
            // Without the block currentRowChanged would draw the sample before the colours and
            // size are set.
            const QSignalBlocker block(lbFontList);
            lbFontList->setCurrentRow(row);
        }
        charColor_ = item.charColor;
        linkColor_ = item.linkColor;
        btnCharColor->SetBackColor(TextColor(this, charColor_));
        btnLinkColor->SetBackColor(LinkColor(linkColor_));
        {
            // Blocked so that filling the box does not start DrawTimer. The stored size comes
            // after addItems, because adding to an empty box selects its first entry and would put
            // 8 in the edit.
            const QSignalBlocker block(cbSize);
            cbSize->clear();
            cbSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "26", "28"});
            cbSize->setEditText(QString::fromUtf16(PointsText(PixelsToPoints10(item.height, Dpi())).c_str()));
        }
        cbBold->setChecked(item.bold);
        cbUseCommon->setChecked(item.useCommon);
        cbNormalSize->setChecked(item.normalSize);
        pnlFont->setEnabled(!cbUseCommon->isChecked());
        pnlFont->setVisible(!cbUseCommon->isChecked());
        DrawSample();
        GroupSetting = g_groupFlag;
        ++g_loads;
        return;
    }
    if (QListWidgetItem* selected = lbFontList->currentItem()) {
        item.faceName = __tnstrW(selected->text().toStdU16String());
        // There is no control for the character set; it follows from the face: 128 when the face
        // supports Japanese, else 1.
        item.charSet = static_cast<uint8_t>(
            QFontDatabase::writingSystems(selected->text()).contains(QFontDatabase::Japanese) ? kCharSetShiftJis
                                                                                              : kCharSetDefault);
    }
    item.charColor = charColor_;
    item.linkColor = linkColor_;
    item.height = SizeTextToHeight(cbSize->currentText().toStdU16String().c_str(), Dpi());
    item.bold = cbBold->isChecked();
    item.useCommon = item_ != 0 && cbUseCommon->isChecked();
    item.normalSize = cbNormalSize->isChecked();
    record.backColor = g_backColor;
    // Only the active page reads the box. When the user has left a font page, Deactivate has
    // already put the state in g_groupFlag, so the record holds the current flag once all loaded
    // pages have applied.
    if (Active && Dialog) g_groupFlag = Dialog->cbUniq()->isChecked();
    record.uniq = g_groupFlag;
}

void TConfigFontFrame::SaveSettings() {
    // Does nothing while the slot is empty. Transfer(true) must have filled the item first, or the
    // values from before the edit are saved.
    if (TTrChangeFont* slot = RecordSlot<TTrChangeFont>()) slot->Save(&ChangeFontRecord(), item_);
}

void TConfigFontFrame::Activate() {
    // Set before the base call, which can show GroupSetting in the dialog's box; another font page
    // may have changed the shared flag since. The back colour is repainted afterwards for the same
    // reason.
    GroupSetting = g_groupFlag;
    TConfigDummyFrame::Activate();
    ShowBackColor();
}

bool TConfigFontFrame::Deactivate() {
    // The base call first reads the box into GroupSetting; the reverse order would share the old
    // value.
    TConfigDummyFrame::Deactivate();
    g_groupFlag = GroupSetting;
    return true;
}

void TConfigFontFrame::DrawSample() {
    QListWidgetItem* selected = lbFontList->currentItem();
    if (!selected) return;
    QFont f(selected->text());
    const int height = SizeTextToHeight(cbSize->currentText().toStdU16String().c_str(), Dpi());
    // A size without digits gives 0 and QFont takes only positive pixel sizes, so the font keeps
    // its default size then. Heights are negative, hence abs.
    if (height != 0) f.setPixelSize(std::abs(height));
    f.setWeight(cbBold->isChecked() ? QFont::Bold : QFont::Normal);
    edSample->setFont(f);
    QPalette p = edSample->palette();
    p.setColor(QPalette::Base, BackColor(this, g_backColor));
    p.setColor(QPalette::Text, TextColor(this, charColor_));
    edSample->setPalette(p);
}

void TConfigFontFrame::btnCharColorClick() {
    if (PickColor(this, btnCharColor, charColor_)) DrawSample();
}

void TConfigFontFrame::btnLinkColorClick() { PickColor(this, btnLinkColor, linkColor_); }

void TConfigFontFrame::btnBackColorClick() {
    // The shared variable changes at once for all live font pages; the record gets it only in
    // Transfer(true).
    if (PickColor(this, btnBackColor, g_backColor)) DrawSample();
}

void TConfigFontFrame::btnResetClick() {
    if (ShowMessageBox(window(), GetResText(kMsgResetColors), GetResText(kMsgResetColorsCaption),
                       kMbYesNo | kMbIconQuestion) != kIdYes)
        return;
    charColor_ = -1;
    g_backColor = -1;
    btnCharColor->SetBackColor(TextColor(this, -1));
    ShowBackColor();
    DrawSample();
}

// --- the stand-alone dialog ---------------------------------------------------

TConfigFontDialog::TConfigFontDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ConfigFontDialog"));
    setWindowTitle(QStringLiteral("フォント設定"));
    frame_ = new TConfigFontFrame(this);
    frame_->setObjectName(QStringLiteral("Frame"));
    frame_->Tag = -1;
    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame_, 1);
    layout->addLayout(buttons);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Call it before the first show: the item is taken from Tag once, in InitControls.
void TConfigFontDialog::SetItem(int item) { frame_->Tag = item; }

void TConfigFontDialog::ShowColorControls(bool show) {
    for (QWidget* w : std::initializer_list<QWidget*>{frame_->lbCharColor, frame_->lbLinkColor, frame_->lbBackColor,
                                                      frame_->btnCharColor, frame_->btnLinkColor,
                                                      frame_->btnBackColor, frame_->btnReset})
        w->setVisible(show);
}

void TConfigFontDialog::ShowNormalSize(bool show) { frame_->cbNormalSize->setVisible(show); }

void TConfigFontDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads; a later show keeps the controls as they are.
    if (!frame_->Initialized) frame_->Activate();
    CenterFormOver(this, parentWidget());
}

void TConfigFontDialog::done(int result) {
    // Accepting, rejecting and closing all end here, but only acceptance touches the record:
    // controls into the item, the item to the slot, then the page is deactivated. It runs before
    // QDialog::done, so a caller returning from exec finds the save finished.
    if (result == QDialog::Accepted) {
        frame_->Transfer(true);
        frame_->SaveSettings();
        frame_->Deactivate();
    }
    QDialog::done(result);
}
