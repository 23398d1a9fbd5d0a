#include "conversion/dic_converter.h"

#include <memory>

#include "conversion/file_replacement.h"
#include "conversion/file_types.h"
#include "conversion/qarn2.h"
#include "foundation/path_utils.h"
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
    write_error_ = 0;
    FileReplacement replacement;
    if (int e = replacement.Prepare(PathToNative(text_path))) {
        write_error_ = e;
        return false;
    }
    if (text->Open(PathFromNative(replacement.write_path().c_str()).c_str(), kDicModeCreate) != 0) return false;
    text->options = 0x7F7F0000 | (text->options & 0xFFFF);
    Qarn2 native;
    if (native.Attach(dic, kDicModeRead) != 0) return false;
    bool ok = Copy(native, *text);
    if (text->Close() != 0) ok = false;
    if (!ok) return false;
    write_error_ = replacement.Commit();
    return write_error_ == 0;
}

int TDicConverter::TextType(const char16_t* path) {
    int type = GetDicFileType(path);
    return type > 0 ? type : 0;
}
