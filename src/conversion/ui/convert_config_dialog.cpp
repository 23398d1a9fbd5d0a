/*
 * Lets the user choose source, destination, formats and merge handling of a conversion, and checks
 * or opens the dictionaries through OpenDictionaries. InitDialog fills the lists, and TransferData
 * moves values between the widgets and options_. An edited file name runs DetectFormat, which sets
 * the format by the file's type and then calls ApplyEnabling, where the rules between formats and
 * controls are kept. EPWING books take a path of their own: they are not opened here, and their
 * document choice goes through the shared g_bridge. The merge dialog is the same one with its
 * destination fixed.
 */
#include "conversion/ui/convert_config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/file_replacement.h"
#include "conversion/file_types.h"
#include "conversion/qarn2.h"
#include "conversion/ui/convert_sub_dialogs.h"
#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "settings/qn_profile.h"
#include "settings/string_lists.h"

namespace {

// Format numbers as GetFormat answers them. 4, 5 and 20 are the numbers of the text format
// classes, so both places must agree.
constexpr int kEpwing = 7;
constexpr int kCsv = 4;
constexpr int kExtText = 5;
constexpr int kTsv = 20;
constexpr uint32_t kMsgNoSource = 0x10000207;
constexpr uint32_t kMsgNoDestination = 0x10000208;
constexpr uint32_t kMsgListedFile = 0x1000021C;
constexpr uint32_t kTitleDestination = 0x100002DB;
constexpr uint32_t kTitleSource = 0x100002DC;

// Shared by all dialogs. A hook may be unset, so each call tests it first.
TConvertEpwingBridge g_bridge;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
// An id without a text gives an empty string, so callers need no null test.
QString Res(uint32_t id) {
    const char16_t* t = GetResText(id);
    return QString::fromStdU16String(t ? t : u"");
}

QComboBox* Combo(QWidget* parent, const char* name, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (editable) {
        c->setMinimumWidth(360);
        // By default an editable combo box adds typed text to its list on Enter; here the list
        // holds the file history and is changed by the history functions.
        c->setInsertPolicy(QComboBox::NoInsert);
        InstallEditKeys(c);
    }
    return c;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(U(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// One resource text holds the whole list, its items parted by TABs. An empty text still gives one
// blank item, since split answers one empty piece for it.
void FillFromText(QComboBox* combo, uint32_t id) {
    combo->clear();
    for (const QString& piece : Res(id).split(u'\t')) combo->addItem(piece);
}

void ShowText(QWidget* owner, uint32_t id) {
    const char16_t* text = GetResText(id);
    ShowMessageBox(owner, text ? text : u"", u"", kMbOk | kMbIconWarning);
}

// Whether a book can be converted into `target`: a dictionary there opens,
// and the file could be replaced (not open elsewhere, ours to write). 0 or
// the engine's error number; nothing is written.
int TryBookDestination(const char16_t* target) {
    if (FileExists(target)) {
        Qarn2 existing;
        const int rc = existing.Open(target, kDicModeRead);
        // An Open that fails without an error number is reported as kDicErrRead, so that a failure
        // cannot pass for 0.
        const int error = rc == 0 ? 0 : existing.GetErrorCode() ? existing.GetErrorCode() : kDicErrRead;
        // Closed before Prepare below checks whether the file is open elsewhere, so that this
        // test's own handle is out of the way.
        existing.Close();
        if (error != 0) return error;
    }
    FileReplacement replacement;
    return replacement.Prepare(PathToNative(target), true);
}

// Paths compare exactly, as the file system does.
bool SamePath(const char16_t* a, const QString& b) { return QString::fromStdU16String(a) == b.trimmed(); }

}  // namespace

// Both tests answer true while their hook is unset. They read g_bridge at the time of the call, so
// a bridge set later is seen.
QARN_SEAM("TConvertEpwingBridge.selectDocuments", [] { return !g_bridge.selectDocuments; });
QARN_SEAM("TConvertEpwingBridge.resetDocumentSelection", [] { return !g_bridge.resetDocumentSelection; });

// A separator goes in once there is text before it: "", "a", "b" with "|" gives "a|b", while "a",
// "", "b" gives "a||b". A null separator joins the items directly.
__tnstrW JoinTexts(const tnstrW_vec& items, const char16_t* separator) {
    __tnstrW text;
    for (int i = 0; i < items.Count(); ++i) {
        if (!text.IsEmpty()) text.tnstrAppend(separator ? separator : u"");
        text.tnstrAppend(items.Text(i));
    }
    return text;
}

void SetConvertEpwingBridge(const TConvertEpwingBridge& bridge) { g_bridge = bridge; }

// The widgets are children of the dialog and deleted with it. Lists and values are left to
// InitDialog and TransferData, as the options are not known yet.
TConvertConfigDialog::TConvertConfigDialog(QWidget* owner, DicPair* holder) : TTransportDialog(owner, holder) {
    setObjectName(QStringLiteral("ConvertConfigDialog"));
    setWindowTitle(U("辞書変換の設定"));
    setProperty("HelpContext", 528);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* lbFile1 = new QLabel(U("変換元辞書(&S)"), this);
    cbFile1 = Combo(this, "cbFile1", true);
    btnBrowse1 = Button(this, "btnBrowse1", "参照(&B)...");
    auto* lbFormat1 = new QLabel(U("変換元ファイル形式"), this);
    cbFormat1 = Combo(this, "cbFormat1", false);
    auto* lbFile2 = new QLabel(U("変換先辞書(&D)"), this);
    cbFile2 = Combo(this, "cbFile2", true);
    btnBrowse2 = Button(this, "btnBrowse2", "参照(&B)...");
    auto* lbFormat2 = new QLabel(U("変換先ファイル形式"), this);
    cbFormat2 = Combo(this, "cbFormat2", false);
    lbFile1->setBuddy(cbFile1);
    lbFile2->setBuddy(cbFile2);
    grid->addWidget(lbFile1, 0, 0);
    grid->addWidget(cbFile1, 0, 1);
    grid->addWidget(btnBrowse1, 0, 2);
    grid->addWidget(lbFormat1, 1, 0);
    grid->addWidget(cbFormat1, 1, 1);
    grid->addWidget(lbFile2, 2, 0);
    grid->addWidget(cbFile2, 2, 1);
    grid->addWidget(btnBrowse2, 2, 2);
    grid->addWidget(lbFormat2, 3, 0);
    grid->addWidget(cbFormat2, 3, 1);
    lbJMerge = new QLabel(U("同一単語の処理(&J)"), this);
    lbJMerge->setObjectName(QStringLiteral("lbJMerge"));
    cbJMerge = Combo(this, "cbJMerge", false);
    lbJMerge->setBuddy(cbJMerge);
    grid->addWidget(lbJMerge, 4, 0);
    grid->addWidget(cbJMerge, 4, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    btnAdv = Button(this, "btnAdv", "詳細(&A)...");
    btnItems = Button(this, "btnItems", "登録項目(&I)...");
    row->addWidget(btnAdv);
    row->addWidget(btnItems);
    row->addStretch(1);
    layout->addLayout(row);
    cbOptimizeAfterConv = new QCheckBox(U("変換後、辞書チェック/最適化を行う(&O)"), this);
    cbOptimizeAfterConv->setObjectName(QStringLiteral("cbOptimizeAfterConv"));
    layout->addWidget(cbOptimizeAfterConv);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = Button(this, "btnOK", "OK");
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", "キャンセル");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Index 0 is the source and 1 the destination, the same side numbers that GetFormat, SetFormat
    // and DetectFormat take.
    fileCombo_[0] = cbFile1;
    fileCombo_[1] = cbFile2;
    formatCombo_[0] = cbFormat1;
    formatCombo_[1] = cbFormat2;

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from a choice by the user, not from a change made in code.
    // ApplyEnabling can therefore set a format without being called again, and code that sets one
    // calls ApplyEnabling itself.
    connect(cbFormat1, &QComboBox::activated, this, [this](int) { ApplyEnabling(); });
    connect(cbFormat2, &QComboBox::activated, this, [this](int) { ApplyEnabling(); });
    // Sent for each change of the text, also one made by code; where that is not wanted the combo
    // box is blocked. Documents chosen for one book mean nothing for another, so the choice is
    // dropped with the name.
    connect(cbFile1, &QComboBox::editTextChanged, this, [this](const QString&) {
        if (g_bridge.resetDocumentSelection) g_bridge.resetDocumentSelection();
        DetectFormat(0);
    });
    connect(cbFile2, &QComboBox::editTextChanged, this, [this](const QString&) { DetectFormat(1); });
    connect(btnBrowse1, &QPushButton::clicked, this, [this] {
        tnstrW_vec files;
        if (OpenFileDialogMulti(this, GetFormat(0), files, kTitleSource, 0)) SourcesChosen(files);
    });
    connect(btnBrowse2, &QPushButton::clicked, this, [this] {
        __tnstrW path(cbFile2->currentText().toStdU16String().c_str());
        if (OpenFileDialog(this, GetFormat(1), path, kTitleDestination, 0, true, false)) DestinationChosen(path.c_str());
    });
    connect(btnAdv, &QPushButton::clicked, this, &TConvertConfigDialog::btnAdvClick);
    connect(btnItems, &QPushButton::clicked, this, &TConvertConfigDialog::btnItemsClick);
}

void TConvertConfigDialog::InitDialog() {
    cbOptimizeAfterConv->setChecked(AppProfile().ReadInteger(u"Convert", u"OptimizeAfterConv", 0) != 0);
    // The format lists are filled before the options are loaded, because SetFormat needs entries
    // to select from.
    FillFromText(cbFormat1, 0x10000022);
    FillFromText(cbFormat2, 0x10000023);
    TTransportDialog::InitDialog();
    // TransferData loads the names with signals blocked, so the detection is run by hand. A
    // recognised file type thereby replaces the format given in the options; an unrecognised one
    // leaves it.
    DetectFormat(0);
    DetectFormat(1);
    // Needed although DetectFormat calls it too, since that returns early for an empty name or an
    // unknown type.
    ApplyEnabling();
    // Settings assigned to Advanced beforehand win over those in the options.
    if (options_ && options_->Advanced && !Advanced) Advanced = options_->Advanced;
}

// With `save` the widgets go into options_, otherwise options_ into the widgets. Without options
// just the base class's part is done.
void TConvertConfigDialog::TransferData(bool save) {
    TTransportDialog::TransferData(save);
    if (!options_) return;
    // Filling the combo boxes would otherwise send editTextChanged, which drops the document
    // choice and detects the format halfway through the transfer.
    QSignalBlocker quiet1(cbFile1), quiet2(cbFile2);
    if (save) {
        SaveHistoryCombo(cbFile1, options_->SourceHistory);
        SaveHistoryCombo(cbFile2, options_->DestinationHistory);
        options_->SourceFormat = GetFormat(0);
        options_->DestinationFormat = GetFormat(1);
        options_->MergeMode = cbJMerge->currentIndex();
        return;
    }
    LoadHistoryCombo(cbFile1, options_->SourceHistory);
    LoadHistoryCombo(cbFile2, options_->DestinationHistory);
    SetFormat(0, options_->SourceFormat);
    SetFormat(1, options_->DestinationFormat);
    cbJMerge->clear();
    // Six texts, 0x1000003A to 0x1000003F, for the merge modes 0 to 5. The position in the list is
    // the stored mode, so reordering the texts would change the meaning of saved settings.
    for (uint32_t id = 0x1000003A; id <= 0x1000003F; ++id) cbJMerge->addItem(Res(id));
    // A mode outside 0 to 5 selects the first entry.
    cbJMerge->setCurrentIndex(options_->MergeMode >= 0 && options_->MergeMode < 6 ? options_->MergeMode : 0);
}

void TConvertConfigDialog::ApplyEnabling() {
    // A book becomes a dictionary of the program's own format only.
    if (GetFormat(0) == kEpwing && cbFormat2->isEnabled()) SetFormat(1, kFormatQarn);
    // Read after the line above, which may just have changed the destination format.
    const int s = GetFormat(0), d = GetFormat(1);
    const bool merge = d == kFormatQarn && s != kEpwing;
    lbJMerge->setEnabled(merge);
    cbJMerge->setEnabled(merge);
    // For a book this button opens the document choice instead of the advanced settings, see
    // btnAdvClick.
    btnAdv->setEnabled(d == kFormatQarn || s == kExtText || s == kEpwing);
    btnItems->setEnabled((d == kFormatQarn && s != kEpwing) || d == kTsv || d == kCsv);
    // A fixed source that is a book leaves no choice of destination format. The switch to
    // kFormatQarn above has to come first: once the list is disabled that line no longer acts.
    // FormatsLocked then keeps DetectFormat from setting another format when a name is typed.
    if (!cbFormat1->isEnabled() && s == kEpwing) {
        LockDestinationFormat();
        FormatsLocked = true;
    }
    // Hiding the box does not uncheck it, so its state returns with the format; OptimizeRequested
    // therefore tests the format as well.
    cbOptimizeAfterConv->setVisible(d == kFormatQarn);
}

// Leaves the chosen format alone when the formats are locked, the destination's list is disabled,
// no name is given or the type is not known (negative).
void TConvertConfigDialog::DetectFormat(int side) {
    if (FormatsLocked) return;
    if (side == 1 && !cbFormat2->isEnabled()) return;
    __tnstrW name;
    if (!GetComboDicName(side == 0 ? cbFile1 : cbFile2, name, side == 0)) return;
    const int type = GetDicFileType(name.c_str());
    if (type < 0) return;
    SetFormat(side, type);
    ApplyEnabling();
}

// Does not look at FormatsLocked or at disabled lists as DetectFormat does; DestinationChosen
// makes that test before calling.
void TConvertConfigDialog::ChosenTypeOf(int side, const char16_t* file) {
    const int type = GetDicFileType(file);
    if (type < 0) return;
    SetFormat(side, type);
    ApplyEnabling();
}

// Several files are shown as one text, such as "a.csv|b.csv", and the first one alone decides the
// format for all of them.
void TConvertConfigDialog::SourcesChosen(const tnstrW_vec& files) {
    if (files.Count() == 0) return;
    {
        // The handler of the text change would try to detect a format from the joined text. Its
        // two steps, dropping the document choice and setting the format, are done below instead.
        QSignalBlocker quiet(cbFile1);
        cbFile1->setEditText(QString::fromStdU16String(JoinTexts(files, u"|").c_str()));
    }
    if (g_bridge.resetDocumentSelection) g_bridge.resetDocumentSelection();
    ChosenTypeOf(0, files.Text(0));
}

void TConvertConfigDialog::DestinationChosen(const char16_t* file) {
    {
        QSignalBlocker quiet(cbFile2);
        cbFile2->setEditText(QString::fromStdU16String(file ? file : u""));
    }
    // With a fixed format the chosen name is kept but does not change the format.
    if (!cbFormat2->isEnabled()) return;
    ChosenTypeOf(1, file);
}

// To be called before the dialog is run: ApplyEnabling reads the disabled cbFormat1 as the sign of
// a fixed source.
void TConvertConfigDialog::DisableSourceSide() {
    cbFormat1->setEnabled(false);
    cbFile1->setEnabled(false);
    btnBrowse1->setEnabled(false);
}

// The disabled cbFormat2 is also a state: DetectFormat, DestinationChosen and the switch for books
// in ApplyEnabling leave the format alone from then on.
void TConvertConfigDialog::DisableDestinationSide() {
    cbFormat2->setEnabled(false);
    cbFile2->setEnabled(false);
    btnBrowse2->setEnabled(false);
    CreateDestination = false;
}

// Name and browse button stay usable, unlike in DisableDestinationSide.
void TConvertConfigDialog::LockDestinationFormat() { cbFormat2->setEnabled(false); }

bool TConvertConfigDialog::OptimizeRequested() const {
    return cbOptimizeAfterConv->isChecked() && GetFormat(1) == kFormatQarn;
}

void TConvertConfigDialog::btnAdvClick() {
    const int s = GetFormat(0);
    if (s != kEpwing) {
        TAdvancedConvertDialog dialog(this, cbJMerge->currentIndex(), GetFormat(1), s, Advanced);
        // The settings are stored at once when that dialog is accepted, whatever becomes of this
        // one.
        if (dialog.exec() == QDialog::Accepted) TUtyConvertBase::SaveSettings();
        return;
    }
    __tnstrW book;
    // Nothing happens without a book name or without the hook.
    if (GetComboDicName(cbFile1, book, true) && g_bridge.selectDocuments) g_bridge.selectDocuments(this, book.c_str());
}

void TConvertConfigDialog::btnItemsClick() {
    if (!options_ || !options_->ItemMask) return;
    TTransItemDialog dialog(this);
    dialog.SetMask(*options_->ItemMask);
    // The mask is written through the pointer as soon as the item dialog is accepted, not in
    // TransferData; a cancelled item dialog leaves it unchanged.
    if (dialog.exec() == QDialog::Accepted) *options_->ItemMask = dialog.GetMask();
}

bool TConvertConfigDialog::CheckClose() {
    // Stored before the base class decides, so the box keeps its state for the next InitDialog
    // even when closing is refused.
    AppProfile().WriteInteger(u"Convert", u"OptimizeAfterConv", cbOptimizeAfterConv->isChecked() ? 1 : 0);
    return TTransportDialog::CheckClose();
}

// For a book this only checks names and destination and leaves holder_ unfilled; for other formats
// the base class opens the dictionaries first and the list of Advanced is compared afterwards.
bool TConvertConfigDialog::OpenDictionaries() {
    // Set before the base class opens the destination, so that the option is there when it is
    // needed.
    if (Advanced && Advanced->OpenFlag) DestinationOptions |= kDestinationOpenOption;
    if (GetFormat(0) == kEpwing) {
        __tnstrW book, target;
        if (!GetComboDicName(cbFile1, book, true)) {
            ShowText(this, kMsgNoSource);
            return false;
        }
        if (!GetComboDicName(cbFile2, target, false)) {
            ShowText(this, kMsgNoDestination);
            return false;
        }
        // The book is read by its driver and the conversion writes the
        // destination beside itself; here the destination is only tried.
        const int error = GetFormat(1) == kFormatQarn ? TryBookDestination(target.c_str()) : kDicErrUnsupported;
        if (error != 0) {
            ShowErrorMessage(this, error, target.c_str(), nullptr);
            return false;
        }
        return true;
    }
    if (!TTransportDialog::OpenDictionaries()) return false;
    if (Advanced && Advanced->Files.Count() > 0) {
        // The first listed file must be neither a source nor the destination: with sources
        // "a.dic|b.dic" a first entry "b.dic" is refused. SamePath trims the typed names, so
        // blanks around "|" do not hide a match.
        const char16_t* first = Advanced->Files.Text(0);
        bool listed = false;
        for (const QString& source : cbFile1->currentText().split(u'|'))
            if (SamePath(first, source)) listed = true;
        for (const QString& target : cbFile2->currentText().split(u'|'))
            if (SamePath(first, target)) listed = true;
        if (listed) {
            ShowText(this, kMsgListedFile);
            // The base class has opened the dictionaries by now; they are let go so that another
            // attempt starts afresh.
            if (holder_) holder_->Reset();
            return false;
        }
    }
    return true;
}

TMergeConfigDialog::TMergeConfigDialog(QWidget* owner, DicPair* holder) : TConvertConfigDialog(owner, holder) {
    setObjectName(QStringLiteral("MergeConfigDialog"));
    setWindowTitle(U("辞書マージの設定"));
    // The format list stays enabled here on purpose of order: InitDialog still has to detect the
    // destination's format, which DetectFormat skips for a disabled list.
    cbFile2->setEnabled(false);
    btnBrowse2->setEnabled(false);
}

void TMergeConfigDialog::InitDialog() {
    TConvertConfigDialog::InitDialog();
    // The names were loaded with signals blocked, so a document choice left from an earlier dialog
    // is dropped by hand.
    if (g_bridge.resetDocumentSelection) g_bridge.resetDocumentSelection();
    // Has to follow the base class's InitDialog, which detects the format of the fixed destination
    // while its list is still enabled.
    DisableDestinationSide();
}
