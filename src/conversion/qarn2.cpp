#include "conversion/qarn2.h"

#include "conversion/dll_dictionary.h"
#include "dictionary/dic_lang_proc.h"

namespace {

__tnstrW HeadwordKey(DicLangProc* proc, const char16_t* word) {
    if (!proc || !word || !word[0]) return __tnstrW(word ? word : u"");
    return proc->MakeKey(word);
}

// The word part of a key text the processor formed itself.
void ShowHeadword(DicLangProc* proc, __tnstrW& word) {
    if (!proc) return;
    std::u16string_view key = word.view();
    size_t tab = key.find(u'\t');
    if (tab == std::u16string_view::npos) return;
    __tnstrW shown(key.substr(tab + 1));
    if (proc->MakeKey(shown.c_str()).view() == key) word = shown;
}

}  // namespace

Qarn2::~Qarn2() { Qarn2::Close(); }

int Qarn2::Open(const char16_t* path, int mode) {
    Close();
    error_ = 0;
    if (!path || !path[0]) return Fail(kDicErrNotFound);
    path_ = path;
    int kind = mode & 3;
    if (kind == kDicModeCreate || kind == 0) return Fail(kDicErrUnsupported);
    int error = 0;
    file_.reset(OpenNativeDic(path, kind == kDicModeRead ? 1 : 3, lang_id_, &error));
    format_ = kFormatQarn;
    if (file_) return 0;
    if (kind == kDicModeRead && (error == 6 || error == 19) && AccessLibrariesEnabled()) {
        // An older generation: the legacy library, then the Unicode one.
        std::unique_ptr<Dictionary> older = std::make_unique<QarnAnsi>();
        if (older->Open(path, kDicModeRead) != 0) older = std::make_unique<QarnUni>();
        if (older->Open(path, kDicModeRead) == 0) {
            format_ = older->Format();
            older->options = options;
            if (auto* ansi = dynamic_cast<QarnAnsi*>(older.get())) ansi->LogInto(this);
            if (auto* uni = dynamic_cast<QarnUni*>(older.get())) uni->LogInto(this);
            older_ = std::move(older);
            return 0;
        }
        // An older dictionary without its library says so (16), not that
        // it is no dictionary.
        if (older->GetErrorCode() == 16 && HasOlderHeader(path)) error = 16;
    }
    return Fail(error ? error : kDicErrUnsupported);
}

int Qarn2::Attach(NativeDicFile* dic, int mode) {
    Close();
    error_ = 0;
    if (!dic || ((mode & 3) != kDicModeRead && (mode & 3) != kDicModeAppend)) return Fail(22);
    attached_ = dic;
    return 0;
}

int Qarn2::ReadNext(__tnstrW& word, Japa& japa) {
    if (older_) {
        const int rc = older_->ReadNext(word, japa);
        error_ = older_->GetErrorCode();
        return rc;
    }
    NativeDicFile* dic = Live();
    if (!dic) return Fail(22);
    int rc = dic->ReadNext(word, japa);
    error_ = dic->ErrorCode();
    defected_count_ = dic->DefectedCount();
    if (rc == 0) ShowHeadword(dic->LangProc(), word);
    return rc;
}

int Qarn2::Write(const char16_t* word, const Japa& japa) {
    NativeDicFile* dic = Live();
    if (!dic) return Fail(22);
    int rc = dic->Write(HeadwordKey(dic->LangProc(), word).c_str(), japa);
    error_ = dic->ErrorCode();
    TakeCounters();
    return rc;
}

bool Qarn2::PrepareEntry(const char16_t* word, Japa& japa, PreparedEntry* out) const {
    // The processor, the code context, the block size and the encode flags
    // stay as they are while the file is open, and the hold keeps it open
    // or closed through the entry (a failed write closes and reopens it on
    // the writer's thread); processors are shared between threads. A key
    // made before such a reopen stays right: the file and its processor are
    // the same.
    NativeDicFile* dic = Live();
    if (!dic || !word || !word[0]) return false;
    const std::shared_lock<std::shared_mutex> hold = dic->HoldAhead();
    out->text = HeadwordKey(dic->LangProc(), word);
    if (!dic->MakeKeyBytes(out->text.c_str(), &out->bytes)) return false;
    out->has_body = dic->EncodeAhead(japa, out->bytes.size(), &out->body);
    return true;
}

int Qarn2::WritePrepared(const char16_t*, const PreparedEntry& prepared, const Japa& japa) {
    NativeDicFile* dic = Live();
    if (!dic) return Fail(22);
    int rc = dic->WriteKeyed(prepared.text.c_str(), reinterpret_cast<const uint8_t*>(prepared.bytes.c_str()),
                             prepared.has_body ? &prepared.body : nullptr, japa);
    error_ = dic->ErrorCode();
    TakeCounters();
    return rc;
}

void Qarn2::TakeCounters() {
    NativeDicFile* dic = Live();
    new_count_ = dic->NewCount();
    modified_count_ = dic->ModifiedCount();
    rejected_count_ = dic->RejectedCount();
}

int Qarn2::Close() {
    if (attached_) {
        TakeCounters();
        attached_ = nullptr;
        return 0;
    }
    if (older_) {
        older_->Close();
        older_.reset();
        return 0;
    }
    if (!file_) return 0;
    TakeCounters();
    int rc = file_->Close();
    if (rc != 0 && error_ == 0) error_ = file_->ErrorCode();
    file_.reset();
    return rc;
}
