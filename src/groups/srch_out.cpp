// The converter sink of the searches: SrchOutBase opened on a target by its
// mode, writing each entry through the converter format of its kind.
#include "groups/srch_out.h"

#include "conversion/text_dictionary.h"
#include "conversion/user_file.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "foundation/seams.h"
#include "foundation/system_helpers.h"
#include "settings/qn_profile.h"

namespace {

SquEditSeamMaker g_seamMaker = nullptr;

// The open flags of a mode: an append (3) with the target's flag.
int OpenFlagsOf(uint32_t mode) {
    if (mode & SrchOutBase::kModeClipboard) return 3 | kDicTargetClipboard;
    if (mode & SrchOutBase::kModeEdit) return 3 | kDicTargetEdit;
    if (mode & SrchOutBase::kModeString) return 3 | kDicTargetString;
    return 3 | kDicTargetFile;
}

// How a result file that exists already is opened: the user adds the new
// results after what it holds (Yes) or replaces it (No); Cancel opens
// nothing, so the search does not run and the file stays as it was.
// Answers the converter's open mode, or 0 for cancel.
int AskAboutExistingFile(QObject* parent, const __tnstrW& path) {
    const __tnstrW text = FormatMessageText(kMsgResultFileExists, "w", path.c_str());
    switch (ShowMessageBox(parent, text.c_str(), GetResText(kCapSearchOutput), kMbYesNoCancel | kMbIconQuestion)) {
        case kIdYes: return kDicModeAppend;
        case kIdNo: return kDicModeCreate;
        default: return 0;
    }
}

}  // namespace

QARN_SEAM("SetSquEditSeamMaker", [] { return g_seamMaker == nullptr; });

SquEditSeamMaker SetSquEditSeamMaker(SquEditSeamMaker maker) { return std::exchange(g_seamMaker, maker); }

std::unique_ptr<EditControlSeam> MakeSquEditSeam(QObject* editor) {
    return g_seamMaker && editor ? g_seamMaker(editor) : nullptr;
}

SrchOutBase::SrchOutBase() = default;

SrchOutBase::~SrchOutBase() { SrchOutBase::Close(); }

Dictionary* SrchOutBase::CreateConverter(int kind) { return CreateFormatDictionary(kind); }

int SrchOutBase::Open(QObject* parent) {
    HeldWord.Clear();
    Held = false;
    if (Mode & kModeNothing) return 0;
    const int flags = OpenFlagsOf(Mode);
    void* target = nullptr;
    if (flags & kDicTargetClipboard) {
        target = Owner ? Owner->SinkOwnerWindow() : nullptr;
    } else if (flags & kDicTargetEdit) {
        EditSeam_ = MakeSquEditSeam(Owner ? Owner->SinkPopupEditor() : nullptr);
        if (!EditSeam_) return -1;
        target = EditSeam_.get();
    } else if (flags & kDicTargetString) {
        if (!Target) return -1;
        target = Target;
    } else {
        if (FileName.IsEmpty()) return -1;
        target = const_cast<char16_t*>(FileName.c_str());
    }

    std::unique_ptr<Dictionary> converter(CreateConverter(static_cast<int>(Kind)));
    if (!converter) return -1;
    int openMode = kDicModeAppend;
    if (parent && (flags & kDicTargetFile)) {
        if (converter->Prepare(FileName.c_str(), kDicModeAppend) != 0) return -1;
        // An empty file (the program's own fresh temporary file, say) is the
        // same added to or replaced: only one with results in it is asked for.
        if (GetFileSize64(FileName.c_str()) > 0 && (openMode = AskAboutExistingFile(parent, FileName)) == 0)
            return -1;
    }
    if (ItemMask & kItemPronunciation) converter->options |= 0x10;
    converter->title = TemplateName;
    if (flags & kDicTargetFile) {
        // A new result file starts with the program's text code.
        const int code = AppProfile().GetTextFileCode();
        converter->write_code = code == 1 ? 1 : static_cast<unsigned>(code);
        converter->write_bom = AppProfile().GetTextFileBOM() != 0;
    }
    int rc;
    if (auto* text = dynamic_cast<OtherDictionary*>(converter.get()))
        rc = text->OpenOn(target, (flags & ~3) | openMode);
    else
        rc = (flags & kDicTargetFile) ? converter->Open(FileName.c_str(), openMode) : -1;
    if (rc != 0) {
        EditSeam_.reset();
        return -1;
    }
    Delayed = Kind == 8;
    if (auto* user = dynamic_cast<UserFile*>(converter.get())) {
        user->last_record = false;
        user->SetTemplate(TemplateText.c_str());
    }
    Converter_ = std::move(converter);
    return 0;
}

bool SrchOutBase::WriteRecord(const char16_t* word, const Japa& entry, int value) {
    Converter_->options = ItemMask;
    Converter_->record_value = value;
    return Converter_->Write(word, entry) != -1;
}

bool SrchOutBase::Output(const char16_t* word, const Japa& entry, int value) {
    if (!Converter_) return true;
    if (!Delayed) return WriteRecord(word, entry, value);
    bool answer = true;
    if (Held) answer = WriteRecord(HeldWord.c_str(), HeldEntry, HeldValue);
    HeldWord = word ? word : u"";
    HeldEntry.Assign(entry);
    HeldValue = value;
    Held = true;
    return answer;
}

void SrchOutBase::Close() {
    if (!Converter_) return;
    if (Delayed && Held) {
        if (auto* user = dynamic_cast<UserFile*>(Converter_.get())) user->last_record = true;
        WriteRecord(HeldWord.c_str(), HeldEntry, HeldValue);
    }
    Held = false;
    HeldEntry.Assign(Japa());
    HeldWord.Clear();
    Converter_->Close();
    Converter_.reset();
    EditSeam_.reset();
}

int SrchOutBase::GetErrorCode() const { return Converter_ ? Converter_->GetErrorCode() : 0; }
