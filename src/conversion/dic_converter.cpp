#include "conversion/dic_converter.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "conversion/file_types.h"
#include "conversion/qarn2.h"
#include "foundation/file_io.h"
#include "foundation/text_ifile.h"

namespace {

// Moves every entry with a headword; false when a write fails, or when a
// read fails with an error (a damaged record or a read error is not the
// end: copying on would leave the target short and report it whole).
bool Copy(Dictionary& from, Dictionary& to) {
    __tnstrW word;
    Japa japa;
    while (from.ReadNext(word, japa) == 0) {
        if (!word.IsEmpty() && to.Write(word, japa) == -1) return false;
        japa.Clear();
    }
    return from.GetErrorCode() == 0;
}

// The new text of a rewrite goes to a file beside the one it replaces (the
// file a symbolic link names, not the link), made with that file's
// permission bits, and is renamed over it only once it is complete and on
// the disk; until then, and after any failure, the old file is untouched
// and the new one is removed.
class ReplacementFile {
public:
    explicit ReplacementFile(const char16_t* target) {
        target_ = __tnstrW(target).ToUtf8();
        char real[PATH_MAX];
        if (::realpath(target_.c_str(), real)) target_ = real;
        unsigned mode = 0666;
        FileStatInfo info;
        if (Fio().StatPath(target_, &info) == 0) mode = info.mode & 07777;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name =
                target_ + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
            int fd = Fio().Open(name, kFioWrite | kFioCreate | kFioExclusive, mode);
            if (fd < 0) continue;
            Fio().Close(fd);
            temp_ = name;
            temp16_ = __tnstrW(name.c_str(), true);
            break;
        }
    }
    ~ReplacementFile() {
        if (!temp_.empty()) Fio().Remove(temp_);
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool ok() const { return !temp_.empty(); }
    const char16_t* path() const { return temp16_.c_str(); }

    bool Commit() {
        if (temp_.empty()) return false;
        int fd = Fio().Open(temp_, kFioRead | kFioWrite);
        bool synced = fd >= 0 && Fio().Flush(fd) == 0;
        if (fd >= 0) Fio().Close(fd);
        if (!synced || Fio().Rename(temp_, target_) != 0) return false;
        temp_.clear();
        Fio().FlushFolderOf(target_);
        return true;
    }

private:
    std::string target_;
    std::string temp_;
    __tnstrW temp16_;
};

}  // namespace

bool TDicConverter::TextToFile(const char16_t* text_path, const char16_t* dic_path, uint32_t lang_id, int type) {
    std::unique_ptr<Dictionary> text(NewTextFormat(text_path, type));
    if (!text || text->Open(text_path, kDicModeRead) != 0) return false;
    Qarn2 native;
    native.SetLangProc(lang_id);
    if (native.Open(dic_path, kDicModeAppend) != 0) return false;
    bool ok = Copy(*text, native);
    if (native.Close() != 0) ok = false;
    return ok;
}

bool TDicConverter::TextToDic(const char16_t* text_path, NativeDicFile* dic, int type) {
    std::unique_ptr<Dictionary> text(NewTextFormat(text_path, type));
    if (!text || text->Open(text_path, kDicModeRead) != 0) return false;
    Qarn2 native;
    if (native.Attach(dic, kDicModeAppend) != 0) return false;
    return Copy(*text, native);
}

bool TDicConverter::DicToText(NativeDicFile* dic, const char16_t* text_path, int type) {
    std::unique_ptr<Dictionary> text(NewTextFormat(nullptr, type));
    if (!text) return false;
    {
        TIFile existing;
        if (existing.Open(text_path, 0) == 0) {
            // The text keeps its encoding: UTF-16 either way, UTF-8 (plain
            // ASCII included) or the ANSI code page.
            unsigned code = existing.Code();
            if (code == 20127) code = 65001;
            if (code == 0 || code == 1 || code == 1201 || code == 65001) text->write_code = code;
            text->write_bom = existing.Bom() != 0;
        }
    }
    ReplacementFile replacement(text_path);
    if (!replacement.ok() || text->Open(replacement.path(), kDicModeCreate) != 0) return false;
    text->options = 0x7F7F0000 | (text->options & 0xFFFF);
    Qarn2 native;
    if (native.Attach(dic, kDicModeRead) != 0) return false;
    bool ok = Copy(native, *text);
    if (text->Close() != 0) ok = false;
    return ok && replacement.Commit();
}

int TDicConverter::TextType(const char16_t* path) {
    int type = GetDicFileType(path);
    return type > 0 ? type : 0;
}
