#include "convert_cmd.h"

#include <cerrno>
#include <chrono>

#include "console.h"
#include "conversion/file_types.h"
#include "conversion/qarn2.h"
#include "conversion/read_ahead.h"
#include "dictionary/file_buf.h"
#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/text_utils.h"

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The engine's "no such file" (dictionary/dic_bytes.h, whose names the
// converter's own error list shadows).
constexpr int kErrNoFile = 1;

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

void ShowConsoleError(int64_t code, const char16_t* text) { Err("%S\n", ConsoleErrorText(code, text).c_str()); }

__tnstrW ConsoleErrorText(int64_t code, const char16_t* text) {
    int64_t id = code;
    if (code >= 1 && code <= 44) id = 0x100000CC + code;
    else if (code >= 45 && code <= 511) id = 0x100000FA;
    const char16_t* found = id >= 0 && id <= 0xFFFFFFFF ? GetResText(static_cast<uint32_t>(id)) : nullptr;
    bool has_found = found && found[0];
    bool has_text = text && text[0];
    __tnstrW message;
    bool with_code = true;
    if (has_found && !has_text) {
        message = found;
        with_code = false;
    } else if (has_found) {
        // The text comes from the catalogue: used as a format only when it
        // holds exactly one text placeholder.
        message = FormatChecked(found, "w", text);
    } else if (has_text) {
        message = text;
    } else if (code >= 0) {
        message = u"Undefined error message or load error";
    } else {
        with_code = false;
    }
    if (with_code) {
        if (code > 0x0FFFFFFF) message = FormatStr(u"%s[%04X]", message.c_str(), static_cast<unsigned>(code - 0x10000000));
        else message = FormatStr(u"%s[%d]", message.c_str(), static_cast<int>(code));
    }
    return message;
}

int TUtyDicViewCmd::CreateNewDictionary(const char16_t*) {
    DbgPrintf("CreateNewDictionary: TBD");
    return -1;
}
int TUtyDicViewCmd::MessageDialog(const char16_t*, int) {
    DbgPrintf("MessageDialog: TBD");
    return -1;
}
void TUtyDicViewCmd::ErrorMessage(const char16_t*) { DbgPrintf("ErrorMessage: TBD"); }
int TUtyDicViewCmd::SelectWord(const char16_t*) {
    DbgPrintf("SelectWord: TBD");
    return -1;
}
int TUtyDicViewCmd::SelectJapa(const char16_t*, const Japa&, const Japa&) {
    DbgPrintf("SelectJapa: TBD");
    return -1;
}
__tnstrW TUtyDicViewCmd::GetFLinkCPath() {
    DbgPrintf("GetFLinkCPath: TBD");
    return __tnstrW();
}

bool QnconvCmd::Run(bool stop_at_non_ascii, const char16_t* log_path, const char16_t* source_name) {
    source_name_ = source_name;
    last_report_ = NowMs();
    fast_mode_ = false;
    count_ = 0;
    bool failed = false;
    if (log_path && log_path[0]) target_->OpenLog(log_path);
    // A text source is read and split on a thread of its own while the
    // target records; it answers as the source would have, each batch in
    // key order (so that the target's blocks fill as appends fill them)
    // unless the import stops at the first non-ASCII headword.
    ReadAheadSource ahead;
    Dictionary* from = ahead.Start(source_, target_, !stop_at_non_ascii) ? &ahead : source_;
    reading_ = from;
    __tnstrW word;
    Japa japa;
    while (from->ReadNext(word, japa) == 0) {
        if (word.IsEmpty()) {
            japa.Clear();
            continue;
        }
        if (stop_at_non_ascii && word.c_str()[0] > 0x7F) break;
        if (ahead.WriteLast(target_, word, japa) == -1) {
            failed = true;
            break;
        }
        ++count_;
        bool report = false;
        if (fast_mode_) {
            report = NowMs() - last_report_ > report_interval_;
        } else if (count_ % check_step_ == 0) {
            int64_t elapsed = NowMs() - last_report_;
            if (elapsed > report_interval_) {
                report = true;
                if (elapsed >= 1000) fast_mode_ = true;
            }
        }
        if (report) {
            last_report_ = NowMs();
            if (!Progress()) {
                failed = true;
                break;
            }
        }
        japa.Clear();
    }
    // The reader stops before anything else is done with the source.
    ahead.Stop();
    target_->CloseLog();
    // What the target still buffers must reach the file before the result
    // counts as written.
    const int read_error = from->GetErrorCode();
    if (!failed && read_error == 0) target_->Flush();
    bool result;
    if (read_error != 0) {
        Out("error=%d filename=%S\n", read_error, source_name_.c_str());
        result = false;
    } else if (target_->GetErrorCode() == 0) {
        Progress();
        result = true;
    } else {
        Out("error=%d filename=%S\n", target_->GetErrorCode(), target_name_.c_str());
        result = false;
    }
    total_ += count_;
    new_ = target_->NewCount();
    modified_ = target_->ModifiedCount();
    // Entries the source could not read whole count as refused.
    rejected_ = target_->RejectedCount() + from->DefectedCount();
    reading_ = source_;
    return failed ? false : result;
}

bool QnconvCmd::Progress() {
    Out("%S (%d%%)\r", FormatNumber(count_).c_str(), reading_->GetProgress());
    return true;
}

void QnconvCmd::Finish() {
    if (target_ && target_->KeepsCounters()) {
        Out("New=%S Modified=%S Defected=%S Recorded=%S\n", FormatNumber(new_).c_str(), FormatNumber(modified_).c_str(),
            FormatNumber(rejected_).c_str(), FormatNumber(new_ + modified_).c_str());
    } else if (rejected_ > 0) {
        Out("Defected=%S\n", FormatNumber(rejected_).c_str());
    }
    if (source_) source_->Close();
    if (!target_) return;
    auto* native = dynamic_cast<Qarn2*>(target_);
    if (!dictionary_id_.IsEmpty() && native && native->Native() && dictionary_id_.Length() == 16) {
        uint8_t id[8];
        const char16_t* s = dictionary_id_.c_str();
        for (int i = 0; i < 8; ++i) id[i] = static_cast<uint8_t>(HexValue(s[2 * i]) << 4 | HexValue(s[2 * i + 1]));
        native->Native()->SetDictionaryId(id);
    }
    if (target_->Close() != 0) {
        Out("error=%d filename=%S\n", target_->GetErrorCode() ? target_->GetErrorCode() : 5, target_name_.c_str());
        close_failed = true;
    }
}

IQnconv* TUtyConvertCmd::CreateDriver(void*, Dictionary* source, Dictionary* target) {
    struct Driver : QnconvCmd {
        Driver(TUtyConvertCmd* owner, Dictionary* s, Dictionary* t, const char16_t* id)
            : QnconvCmd(s, t, id), owner_(owner) {}
        ~Driver() override {
            if (close_failed) owner_->NoteCloseFailed();
        }
        TUtyConvertCmd* owner_;
    };
    return new Driver(this, source, target, dictionary_id_.c_str());
}

void TUtyConvertCmd::ShowMessage(const char16_t* text, const char16_t*, int) { Out("%S\n", text ? text : u""); }

void TUtyConvertCmd::Converted(bool, const char16_t*) {
    if (close_failed_) return;
    if (int e = replacement_.Commit()) {
        ShowConsoleError(e, target_path.c_str());
        return;
    }
    in_place_ = true;
}

namespace {

// Why a file that the type test could not read cannot be read: the
// engine's number of the failed open, 0 when it opens now.
int UnreadableCause(const char16_t* path) {
    int fd = Fio().Open(PathToNative(path), kFioRead, 0);
    if (fd >= 0) {
        Fio().Close(fd);
        return 0;
    }
    return MapOpenError(errno, true);
}

}  // namespace

bool TUtyConvertCmd::PrepareFiles(DicPair& pair, bool, int source_format, int target_format, ConvertParam& param) {
    if (source_format == kFormatAuto) {
        int type = GetDicFileTypeEx(source_path.c_str(), nullptr);
        if (type == kTypeUnknown) {
            ShowConsoleError(0x100000E8, source_path.c_str());
            return false;
        }
        if (type == kTypeUnreadable) {
            // The message names the cause: a missing file, a folder, no
            // permission.
            int cause = UnreadableCause(source_path.c_str());
            ShowConsoleError(cause == 0 || cause == kErrNoFile ? 0x100000CD : cause, source_path.c_str());
            return false;
        }
        source_format = type;
    }
    param.source_format = source_format;
    param.target_format = target_format;
    pair.side[0].reset(OpenSide(source_format, false, source_path.c_str()));
    if (pair.side[0]) pair.side[1].reset(OpenSide(target_format, true, target_path.c_str()));
    if (!pair.side[0] || !pair.side[1]) {
        pair.Reset();
        return false;
    }
    return true;
}

Dictionary* TUtyConvertCmd::OpenSide(int format, bool for_writing, const char16_t* path) {
    std::unique_ptr<Dictionary> dic(CreateFormatDictionary(format));
    if (!dic) {
        // A type without a format object (a word list, an EPWING book...)
        // cannot be converted here.
        ShowConsoleError(28, path);
        return nullptr;
    }
    dic->text_code = for_writing ? target_text_code : source_text_code;
    if (!for_writing) {
        if (dic->Open(path, kDicModeReadView) == -1) {
            ShowConsoleError(dic->GetErrorCode(), path);
            return nullptr;
        }
        return dic.release();
    }
    // The target is written beside the file it replaces.
    std::string native = PathToNative(path);
    if (int e = replacement_.Prepare(native)) {
        // A file that is there is refused for a cause of its own (in use,
        // several links, not ours to write...); a new one could not be made.
        if (format == kFormatQarn && !replacement_.existed())
            Err("ファイル作成ができませんでした\n");
        else
            ShowConsoleError(e, path);
        return nullptr;
    }
    __tnstrW write_path = PathFromNative(replacement_.write_path().c_str());
    int rc;
    if (format == kFormatQarn) {
        if (CreateNativeDic(write_path.c_str(), language_id ? language_id : 0xFFFFFFFFu) != 0) {
            Err("ファイル作成ができませんでした\n");
            return nullptr;
        }
        rc = dic->Open(write_path.c_str(), kDicModeAppend);
        uint32_t previous = 0;
        auto* qarn = dynamic_cast<Qarn2*>(dic.get());
        // The scratch file is ours alone until it replaces the target.
        if (rc == 0 && qarn && qarn->Native()) qarn->Native()->HoldWrites(kHeldWriteBytes);
        if (rc == 0 && qarn && qarn->Native() && replacement_.existed() && ReadUpdateCount(replacement_.target(), &previous))
            qarn->Native()->ContinueUpdateCount(previous);
    } else {
        rc = dic->Open(write_path.c_str(), kDicModeCreate);
    }
    if (rc == -1) {
        ShowConsoleError(dic->GetErrorCode(), path);
        return nullptr;
    }
    return dic.release();
}
