/*
 * Runs the common part of the conversion dialogs: it fills the controls on the first show,
 * translates between combo rows and format codes, and opens both dictionaries when OK is pressed.
 * The derived dialog must have bound its combos before the first show. On OK, done calls
 * CheckClose, which by default opens the dictionaries, and saves the controls only if that
 * succeeds. Opened objects reach the caller's holder together or not at all.
 */
#include "conversion/ui/transport_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

#include "conversion/file_types.h"
#include "conversion/native_engine.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/ui/window_helpers.h"
#include "settings/string_lists.h"

namespace {

constexpr uint32_t kMsgNoSource = 0x10000207;
constexpr uint32_t kMsgNoDestination = 0x10000208;

QString Q(const char16_t* s) { return QString::fromStdU16String(s ? s : u""); }

const int* FormatTable(int side, int* count) {
    *count = side == 0 ? 6 : 5;
    return side == 0 ? TTransportDialog::kSourceFormats : TTransportDialog::kDestinationFormats;
}

void ShowText(QWidget* owner, uint32_t id) {
    const char16_t* text = GetResText(id);
    ShowMessageBox(owner, text ? text : u"", u"", kMbOk | kMbIconWarning);
}

}  // namespace

// A row number in a format combo is an index into these tables, so the items a derived dialog adds
// must stand in this order. Code 7 is offered as a source only.
const int TTransportDialog::kSourceFormats[6] = {0, 1, 4, 5, 7, 20};
const int TTransportDialog::kDestinationFormats[5] = {0, 1, 4, 5, 20};

TTransportDialog::TTransportDialog(QWidget* owner, DicPair* holder) : QDialog(owner), holder_(holder) {}

TTransportDialog::~TTransportDialog() = default;

// Initialising here and not in the constructor lets the virtual InitDialog reach the derived class
// with its controls in place. The flag keeps a later show from overwriting what the user entered.
void TTransportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    InitDialog();
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
}

void TTransportDialog::InitDialog() {
    TransferData(false);
    __tnstrW source;
    if (fileCombo_[0] && GetComboDicName(fileCombo_[0], source, true)) {
        // A negative type leaves the format that TransferData loaded.
        const int type = GetDicFileType(source.c_str());
        if (type >= 0) SetFormat(0, type);
    }
}

void TTransportDialog::TransferData(bool) {}

int TTransportDialog::GetFormat(int side) const {
    QComboBox* combo = formatCombo_[side & 1];
    int count = 0;
    const int* table = FormatTable(side & 1, &count);
    const int index = combo ? combo->currentIndex() : -1;
    // Row 4 is code 7 for the source but 20 for the destination. A row beyond the table answers
    // -1, like no selection.
    return index >= 0 && index < count ? table[index] : -1;
}

void TTransportDialog::SetFormat(int side, int code) {
    // A dictionary of an older generation is read by the format of the
    // program's own dictionaries (through the access libraries).
    if (code == kFormatQarnAnsi || code == kFormatQarnUni) code = kFormatQarn;
    QComboBox* combo = formatCombo_[side & 1];
    int count = 0;
    const int* table = FormatTable(side & 1, &count);
    for (int i = 0; combo && i < count; ++i)
        if (table[i] == code) combo->setCurrentIndex(i);
}

// The source is opened first, so a source that fails leaves the destination untouched. Until the
// last step local pointers own everything, and an early return releases it without changing the
// holder.
bool TTransportDialog::OpenDictionaries() {
    __tnstrW source, target;
    if (!GetComboDicName(fileCombo_[0], source, true)) {
        ShowText(this, kMsgNoSource);
        return false;
    }
    if (!GetComboDicName(fileCombo_[1], target, false)) {
        ShowText(this, kMsgNoDestination);
        return false;
    }
    const int sourceFormat = GetFormat(0), targetFormat = GetFormat(1);
    std::unique_ptr<Dictionary> in(CreateFormatDictionary(sourceFormat));
    std::unique_ptr<Dictionary> out(CreateFormatDictionary(targetFormat));
    if (!in || !out) {
        ShowErrorMessage(this, 28, (!in ? source : target).c_str(), nullptr);
        return false;
    }
    if (in->Prepare(source.c_str(), kDicModeRead) != 0 || in->Open(source.c_str(), kDicModeRead) != 0) {
        ShowErrorMessage(this, in->GetErrorCode(), source.c_str(), nullptr);
        return false;
    }
    // The destination is written beside itself and replaced at the end
    // (ConversionTarget): until then it stays as it is.
    out->options |= DestinationOptions;
    auto file = std::make_unique<ConversionTarget>();
    WaitCursor(true);  // an existing dictionary is copied first
    const int error = file->Open(*out, targetFormat, target.c_str(), CreateDestination);
    // The cursor is restored before the result is examined, so an error box never appears under
    // the wait cursor.
    WaitCursor(false);
    if (error != 0) {
        ShowErrorMessage(this, error, target.c_str(), nullptr);
        return false;
    }
    // Locals are destroyed in reverse order, which would remove the target file object while the
    // dictionary writing it is still open; hence the explicit Close.
    if (!holder_) {
        // Only tried: the scratch file goes once the object writing it is closed.
        out->Close();
        return true;
    }
    holder_->side[0] = std::move(in);
    holder_->side[1] = std::move(out);
    holder_->target_file = std::move(file);
    return true;
}

bool TTransportDialog::CheckClose() { return OpenDictionaries(); }

// Returning before QDialog::done keeps the dialog open after a failed check, so the user can
// correct the entry. Cancel neither checks nor saves.
void TTransportDialog::done(int result) {
    if (result == QDialog::Accepted) {
        if (!CheckClose()) return;
        TransferData(true);
    }
    QDialog::done(result);
}

// For "a.txt | b.txt" the name is "a.txt" with first set and the whole text without it. The name
// is assigned even when the answer is false, and is then empty.
bool GetComboDicName(QComboBox* combo, __tnstrW& name, bool first) {
    if (!combo) return false;
    QString text = combo->currentText().trimmed();
    if (first) text = text.section(u'|', 0, 0).trimmed();
    name = __tnstrW(text.toStdU16String().c_str());
    return !text.isEmpty();
}

void LoadHistoryCombo(QComboBox* combo, const HistoryGroupArray* history) {
    if (!combo || !history) return;
    combo->clear();
    for (int i = history->Count() - 1; i >= 0; --i) combo->addItem(Q(history->Text(i)));
    // The selected index counts in the history, not in the reversed combo: of three entries,
    // selected 0 is the text shown in row 2. An empty history gives -1 and an empty edit text.
    const int chosen = history->selected >= 0 && history->selected < history->Count() ? history->selected
                                                                                      : history->Count() - 1;
    combo->setEditText(chosen >= 0 ? Q(history->Text(chosen)) : QString());
}

void SaveHistoryCombo(QComboBox* combo, HistoryGroupArray* history) {
    if (!combo || !history) return;
    const QString text = combo->currentText().trimmed();
    if (!text.isEmpty()) history->Add(text.toStdU16String().c_str());
}
