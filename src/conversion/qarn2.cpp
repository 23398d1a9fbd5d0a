#include "conversion/qarn2.h"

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
    if (!file_) return Fail(error ? error : kDicErrUnsupported);
    return 0;
}

int Qarn2::ReadNext(__tnstrW& word, Japa& japa) {
    if (!file_) return Fail(22);
    int rc = file_->ReadNext(word, japa);
    error_ = file_->ErrorCode();
    return rc;
}

int Qarn2::Write(const char16_t* word, const Japa& japa) {
    if (!file_) return Fail(22);
    int rc = file_->Write(word, japa);
    error_ = file_->ErrorCode();
    TakeCounters();
    return rc;
}

void Qarn2::TakeCounters() {
    new_count_ = file_->NewCount();
    modified_count_ = file_->ModifiedCount();
    rejected_count_ = file_->RejectedCount();
}

int Qarn2::Close() {
    if (!file_) return 0;
    TakeCounters();
    int rc = file_->Close();
    if (rc != 0 && error_ == 0) error_ = file_->ErrorCode();
    file_.reset();
    return rc;
}
