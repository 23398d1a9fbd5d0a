#include "groups/ui/search_frames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/transfer.h"
#include "groups/ui/groups_ui_common.h"
#include "groups/ui/user_temp_dialog.h"
#include "settings/qn_profile.h"

namespace {

struct PartRow {
    int bits;
    uint32_t text;
};
constexpr PartRow kParts[8] = {
    {kItemHeadword, 0x1000000F},    {kItemTranslation, 0x10000012},  {kItemExample, 0x10000014},
    {kItemPronunciation, 0x10000010}, {kItemLinkedFiles, 0x10000015}, {kItemFileLinks, 0x10000016},
    {kItemObjectTitles, 0x10000017}, {kItemHeadTransExample, 0x10000018},
};

constexpr uint32_t kMsgFormats = 0x1000007D;
constexpr uint32_t kMsgNoFileName = 0x1000020F;
constexpr uint32_t kMsgFormatNeeded = 0x1000027D;
constexpr uint32_t kMsgOutputFileTitle = 0x100002DB;

}  // namespace

void FillPartCombo(QComboBox* combo, bool withAll) {
    combo->clear();
    for (int i = 0; i < (withAll ? 8 : 7); ++i) combo->addItem(ResQ(kParts[i].text), kParts[i].bits);
}

void SetPartValue(QComboBox* combo, int bits) {
    const int count = combo->count();
    for (int i = 0; i < count; ++i)
        if (kParts[i].bits == bits) return combo->setCurrentIndex(i);
    for (int i = 0; i < count; ++i)
        if (kParts[i].bits & bits) return combo->setCurrentIndex(i);
    combo->setCurrentIndex(-1);
}

int GetPartValue(const QComboBox* combo) {
    const int i = combo->currentIndex();
    return i >= 0 && i < 8 ? kParts[i].bits : -1;
}

SearchAdvanced AdvancedOf(const SearchWordSettings& s) {
    SearchAdvanced a;
    a.levelFlag = s.levelFlag;
    a.level1 = s.level1;
    a.level2 = s.level2;
    a.memoryFlag = s.memoryFlag;
    a.memoryOn = s.memoryOn;
    a.output.target = s.outFlag;
    a.output.file = s.outFile;
    a.output.format = s.formatFlag;
    a.output.templateNumber = s.templateNumber;
    return a;
}

void StoreAdvanced(const SearchAdvanced& a, SearchWordSettings& s) {
    s.levelFlag = a.levelFlag;
    s.level1 = a.level1;
    s.level2 = a.level2;
    s.memoryFlag = a.memoryFlag;
    s.memoryOn = a.memoryOn;
    s.memoryOff = !a.memoryOn;
    s.outFlag = a.output.target;
    s.outFile = a.output.file;
    s.formatFlag = a.output.format;
    s.templateNumber = a.output.templateNumber;
}

// --- options ----------------------------------------------------------------

TSearchOptionFrame::TSearchOptionFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("frmSearchOption");
    cbCase_ = NewCheck(this, "cbCase", u"大文字小文字を区別(&C)");
    cbRegular_ = NewCheck(this, "cbRegular", u"正規表現(&R)");
    cbFuzzy_ = NewCheck(this, "cbFuzzy", u"あいまい検索(&Z)");
    lbDllVersion_ = new QLabel(this);
    lbDllVersion_->setObjectName("lbDllVersion");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbCase_);
    layout->addWidget(cbRegular_);
    layout->addWidget(cbFuzzy_);
    layout->addWidget(lbDllVersion_, 1);
    connect(cbCase_, &QCheckBox::toggled, this, [this](bool on) { if (on) cbFuzzy_->setChecked(false); });
    connect(cbFuzzy_, &QCheckBox::toggled, this, [this](bool on) { if (on) cbCase_->setChecked(false); });
}

void TSearchOptionFrame::Transfer(SearchWordSettings& s, bool save) {
    if (save) {
        s.dist = cbCase_->isChecked();
        s.regular = cbRegular_->isChecked();
        s.fuzzy = cbFuzzy_->isChecked();
    } else {
        cbCase_->setChecked(s.dist);
        cbRegular_->setChecked(s.regular);
        cbFuzzy_->setChecked(s.fuzzy);
    }
}

void TSearchOptionFrame::showEvent(QShowEvent* event) {
    lbDllVersion_->clear();
    QWidget::showEvent(event);
}

// --- limits -----------------------------------------------------------------

TSearchAdvLimitFrame::TSearchAdvLimitFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("frmLimit");
    cbLevel_ = NewCheck(this, "cbLevel", u"レベルで限定(&L)");
    udLevel1_ = NewLevelUpDown(this, "udLevel1", "edLevel1");
    udLevel2_ = NewLevelUpDown(this, "udLevel2", "edLevel2");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(cbLevel_, 0, 0);
    grid->addWidget(udLevel1_, 0, 1);
    grid->addWidget(new QLabel(Qs(u"～"), this), 0, 2);
    grid->addWidget(udLevel2_, 0, 3);
    connect(cbLevel_, &QCheckBox::toggled, this, &TSearchAdvLimitFrame::UpdateEnabled);
    if (AppProfile().GetOldMem()) {
        cbMemory_ = NewCheck(this, "cbMemory", u"暗記マークで限定(&M)");
        rbMemoryOn_ = new QRadioButton(Qs(u"暗記マークあり"), this);
        rbMemoryOn_->setObjectName("rbMemoryOn");
        rbMemoryOff_ = new QRadioButton(Qs(u"暗記マークなし"), this);
        rbMemoryOff_->setObjectName("rbMemoryOff");
        grid->addWidget(cbMemory_, 1, 0);
        grid->addWidget(rbMemoryOn_, 1, 1, 1, 2);
        grid->addWidget(rbMemoryOff_, 1, 3);
        connect(cbMemory_, &QCheckBox::toggled, this, &TSearchAdvLimitFrame::UpdateEnabled);
    }
    UpdateEnabled();
}

void TSearchAdvLimitFrame::UpdateEnabled() {
    udLevel1_->setEnabled(cbLevel_->isChecked());
    udLevel2_->setEnabled(cbLevel_->isChecked());
    if (cbMemory_) {
        rbMemoryOn_->setEnabled(cbMemory_->isChecked());
        rbMemoryOff_->setEnabled(cbMemory_->isChecked());
    }
}

void TSearchAdvLimitFrame::Transfer(SearchAdvanced& v, bool save) {
    if (save) {
        v.levelFlag = cbLevel_->isChecked();
        v.level1 = udLevel1_->value();
        v.level2 = udLevel2_->value();
        if (cbMemory_) {
            v.memoryFlag = cbMemory_->isChecked();
            v.memoryOn = rbMemoryOn_->isChecked();
        }
    } else {
        cbLevel_->setChecked(v.levelFlag);
        udLevel1_->setValue(v.level1);
        udLevel2_->setValue(v.level2);
        if (cbMemory_) {
            cbMemory_->setChecked(v.memoryFlag);
            rbMemoryOn_->setChecked(v.memoryOn);
            rbMemoryOff_->setChecked(!v.memoryOn);
        }
    }
    UpdateEnabled();
}

bool TSearchAdvLimitFrame::Validate() { return CheckUpDownRange(udLevel1_) && CheckUpDownRange(udLevel2_); }

// --- output -----------------------------------------------------------------

TSearchAdvOutputFrame::TSearchAdvOutputFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("frmOutput");
    cbOutput_ = new QComboBox(this);
    cbOutput_->setObjectName("cbOutput");
    for (const char16_t* t : {u"画面のみ", u"クリップボードへ", u"ファイルへ", u"ﾎﾟｯﾌﾟｱｯﾌﾟ検索ｳｨﾝﾄﾞｳへ", u"ブラウザーへ"})
        cbOutput_->addItem(Qs(t));
    lbFileName_ = new QLabel(Qs(u"ファイル名(&N):"), this);
    lbFileName_->setObjectName("lbFileName");
    edOutputFileName_ = new QLineEdit(this);
    edOutputFileName_->setObjectName("edOutputFileName");
    InstallEditKeys(edOutputFileName_);
    lbFileName_->setBuddy(edOutputFileName_);
    btnBrowse_ = NewButton(this, "btnBrowse", u"参照(&B)...");
    cbOutputFormat_ = new QComboBox(this);
    cbOutputFormat_->setObjectName("cbOutputFormat");
    AddComboItems(cbOutputFormat_, GetResText(kMsgFormats), nullptr);
    cbUserTemp_ = new QComboBox(this);
    cbUserTemp_->setObjectName("cbUserTemp");
    btnEdit_ = NewButton(this, "btnEdit", u"編集(&E)...");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(NewLabel(this, u"出力先(&O):", cbOutput_), 0, 0);
    grid->addWidget(cbOutput_, 0, 1, 1, 2);
    grid->addWidget(lbFileName_, 1, 0);
    grid->addWidget(edOutputFileName_, 1, 1);
    grid->addWidget(btnBrowse_, 1, 2);
    grid->addWidget(NewLabel(this, u"出力形式(&F):", cbOutputFormat_), 2, 0);
    grid->addWidget(cbOutputFormat_, 2, 1, 1, 2);
    grid->addWidget(NewLabel(this, u"テンプレート(&T):", cbUserTemp_), 3, 0);
    grid->addWidget(cbUserTemp_, 3, 1);
    grid->addWidget(btnEdit_, 3, 2);
    lbTemplateText_ = new QLabel(this);
    lbTemplateText_->setObjectName("lbTemplateText");
    lbTemplateText_->setTextFormat(Qt::PlainText);
    lbTemplateText_->setWordWrap(true);
    lbTemplateText_->setVisible(false);
    // A few lines of the template: enough to tell templates apart without
    // growing the dialog with a long one.
    lbTemplateText_->setMaximumHeight(lbTemplateText_->fontMetrics().lineSpacing() * 4);
    lbTemplateText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lbTemplateText_, 4, 1, 1, 2);
    FillTemplates();
    connect(cbUserTemp_, &QComboBox::currentIndexChanged, this, &TSearchAdvOutputFrame::UpdateTemplateText);
    connect(cbOutput_, &QComboBox::currentIndexChanged, this, &TSearchAdvOutputFrame::UpdateEnabled);
    connect(cbOutputFormat_, &QComboBox::currentIndexChanged, this, &TSearchAdvOutputFrame::UpdateEnabled);
    connect(btnBrowse_, &QPushButton::clicked, this, &TSearchAdvOutputFrame::btnBrowseClick);
    connect(btnEdit_, &QPushButton::clicked, this, &TSearchAdvOutputFrame::btnEditClick);
    UpdateEnabled();
}

int TSearchAdvOutputFrame::Target() const { return cbOutput_->currentIndex(); }

void TSearchAdvOutputFrame::FillTemplates() {
    const int selected = cbUserTemp_->currentIndex();
    cbUserTemp_->clear();
    for (int i = 0; i < kUserTemplateCount; ++i) cbUserTemp_->addItem(Qs(TemplateDisplayName(i).c_str()));
    cbUserTemp_->setCurrentIndex(selected < 0 ? 0 : selected);
    UpdateTemplateText();
}

void TSearchAdvOutputFrame::ShowTemplateText(bool show) {
    lbTemplateText_->setVisible(show);
    UpdateTemplateText();
}

void TSearchAdvOutputFrame::UpdateTemplateText() {
    // Read only while shown: the list's selection changes on every key.
    if (!lbTemplateText_ || lbTemplateText_->isHidden()) return;
    __tnstrW text;
    const int index = cbUserTemp_->currentIndex();
    if (index >= 0) LoadTemplateText(index, text);
    lbTemplateText_->setText(Qs(text.c_str()));
}

void TSearchAdvOutputFrame::UpdateEnabled() {
    const int target = Target();
    const bool file = target == SearchOutputChoice::kFile;
    const bool notScreen = target > SearchOutputChoice::kScreen;
    lbFileName_->setEnabled(file);
    edOutputFileName_->setEnabled(file);
    btnBrowse_->setEnabled(file);
    cbOutputFormat_->setEnabled(notScreen);
    const bool templ = notScreen && cbOutputFormat_->currentIndex() == 3;
    cbUserTemp_->setEnabled(templ);
    btnEdit_->setEnabled(templ);
}

void TSearchAdvOutputFrame::Transfer(SearchOutputChoice& v, bool save) {
    if (save) {
        v.target = std::max(0, Target());
        v.file = Tw(edOutputFileName_->text());
        v.format = kFormats[std::clamp(cbOutputFormat_->currentIndex(), 0, 3)];
        v.templateNumber = std::max(0, cbUserTemp_->currentIndex());
    } else {
        cbOutput_->setCurrentIndex(std::clamp(v.target, 0, 4));
        edOutputFileName_->setText(Qs(v.file.c_str()));
        int position = 3;
        for (int i = 0; i < 3; ++i)
            if (kFormats[i] == v.format) position = i;
        cbOutputFormat_->setCurrentIndex(position);
        cbUserTemp_->setCurrentIndex(std::clamp(v.templateNumber, 0, kUserTemplateCount - 1));
    }
    UpdateEnabled();
}

bool TSearchAdvOutputFrame::Validate() {
    const int target = Target();
    if (target == SearchOutputChoice::kFile && edOutputFileName_->text().trimmed().isEmpty()) {
        ShowDialogMessage(this, kMsgNoFileName, kMbIconWarning);
        edOutputFileName_->setFocus();
        return false;
    }
    const bool needsFormat = target == SearchOutputChoice::kClipboard || target == SearchOutputChoice::kPopupWindow ||
                             target == SearchOutputChoice::kBrowser;
    if (needsFormat && cbOutputFormat_->currentIndex() <= 0) {
        ShowDialogMessage(this, kMsgFormatNeeded, kMbIconWarning);
        cbOutputFormat_->setFocus();
        return false;
    }
    return true;
}

void TSearchAdvOutputFrame::btnBrowseClick() {
    const int format = kFormats[std::clamp(cbOutputFormat_->currentIndex(), 0, 3)];
    const int kind = format == 0 ? 0x80 : (format == 1 || format == 4) ? format : 10;
    __tnstrW path = Tw(edOutputFileName_->text());
    if (OpenFileDialog(this, kind, path, kMsgOutputFileTitle, 0, true, false))
        edOutputFileName_->setText(Qs(path.c_str()));
}

void TSearchAdvOutputFrame::btnEditClick() {
    const int chosen = EditUserTemplate(this, std::max(0, cbUserTemp_->currentIndex()), WriteTemplatePreview);
    FillTemplates();
    if (chosen >= 0) cbUserTemp_->setCurrentIndex(chosen);
}
