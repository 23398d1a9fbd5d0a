#include "groups/ui/dic_utilities.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversion/dic_converter.h"
#include "conversion/file_replacement.h"
#include "conversion/format_dictionary.h"
#include "conversion/native_engine.h"
#include "conversion/waei.h"
#include "desktop/ui/file_dialogs.h"
#include "dictionary/find_str.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "foundation/ui/window_helpers.h"
#include "groups/ui/dic_create_file.h"
#include "history/bookmark_man.h"

namespace {

constexpr int kWriteError = 4;
constexpr int kReadError = 5;

}  // namespace

int BuiltInDicUtilities::ConvertToText(const char16_t* source, const char16_t* target) {
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(source, kNativeRead, 0, &error));
    if (!dic) return error ? error : kReadError;
    const char16_t* ext = GetFileExtPtr(target);
    int type = ext && SameTextNoCase(ext, u".csv") ? kFormatCsv : kFormatExtText;
    // The text file is replaced only by a whole copy.
    bool ok = TDicConverter().DicToText(dic.get(), target, type);
    dic->Close();
    return ok ? 0 : kReadError;
}

int BuiltInDicUtilities::MakeReversed(const char16_t* source, const char16_t* target) {
    int error = 0;
    ReversedEntries reversed;
    {
        std::unique_ptr<NativeDicFile> dic(OpenNativeDic(source, kNativeRead, 0, &error));
        if (!dic) return error ? error : kReadError;
        __tnstrW word;
        Japa entry;
        while (dic->ReadNext(word, entry) == 0) AddReversed(reversed, word.c_str(), entry.translation.view());
        error = dic->ErrorCode();
        dic->Close();
        if (error != 0) return error;
    }
    FileReplacement replacement;
    int rc = replacement.Prepare(PathToNative(target), true);
    if (rc != 0) return rc;
    const std::u16string scratch = Utf8ToU16(replacement.write_path());
    rc = CreateDictionaryFileWhole(scratch.c_str(), u"", 9, -1);
    if (rc != 0) return rc;
    {
        std::unique_ptr<NativeDicFile> out(OpenNativeDic(scratch.c_str(), kNativeUpdate, 0, &error));
        if (!out) return error ? error : kReadError;
        for (const auto& [word, heads] : reversed) {
            Japa entry;
            entry.translation = heads.c_str();
            if (out->Write(word.c_str(), entry) != 0) {
                rc = out->ErrorCode() ? out->ErrorCode() : kReadError;
                break;
            }
        }
        if (out->Close() != 0 && rc == 0) rc = kReadError;
    }
    return rc == 0 ? replacement.Commit() : rc;
}

int BuiltInDicUtilities::Convert(QWidget* owner, const char16_t* file) {
    __tnstrW target = ChangeFileExt(file, u"txt");
    if (!OpenFileDialog(owner, 1, target, 0x10000254, 0, true, false)) return 0;
    WaitCursor(true);
    int rc = ConvertToText(file, target.c_str());
    WaitCursor(false);
    if (rc != 0) ShowErrorMessage(owner, rc, target.c_str(), nullptr);
    return 0;  // the dictionary itself is unchanged
}

int BuiltInDicUtilities::Waei(QWidget* owner, const char16_t* file) {
    __tnstrW target = ChangeFileExt(file, u"");
    target.tnstrAppend(u"_waei.dic");
    if (!OpenFileDialog(owner, 0x80, target, 0x1000030E, 0, true, false)) return 0;
    WaitCursor(true);
    int rc = MakeReversed(file, target.c_str());
    WaitCursor(false);
    if (rc != 0) ShowErrorMessage(owner, rc, target.c_str(), nullptr);
    return rc == 0 ? 1 : 0;
}

int BuiltInDicUtilities::MarkedWordsToBook(const char16_t* source, int* count) {
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(source, kNativeRead, 0, &error));
    if (!dic) return error ? error : kReadError;
    int added = 0;
    __tnstrW word;
    Japa entry;
    while (dic->ReadNext(word, entry) == 0) {
        if (!(entry.attribute & kBookmarkMark)) continue;
        const std::u16string head = GetDisplayWord(word.c_str());
        if (BookmarkMan().Contains(head.c_str())) {
            BookmarkMan().SetBookmark(head.c_str(), true);
        } else if (BookmarkMan().Add(head.c_str(), true)) {
            ++added;
        }
    }
    error = dic->ErrorCode();
    dic->Close();
    if (count) *count = added;
    if (error != 0) return error;
    // Save answers 1 when the book was written.
    if (BookmarkMan().modified() && BookmarkMan().SaveIfModified() != 1) return kWriteError;
    return 0;
}

int BuiltInDicUtilities::Bookmark(QWidget* owner, const char16_t* file) {
    int count = 0;
    WaitCursor(true);
    int rc = MarkedWordsToBook(file, &count);
    WaitCursor(false);
    if (rc != 0) ShowErrorMessage(owner, rc, file, nullptr);
    else
        ShowMessageBox(owner, QStringLiteral("単語帳に%1語を追加しました。").arg(count).toStdU16String().c_str(),
                       u"暗記必須単語を単語帳へ", kMbOk | kMbIconInformation);
    return 0;
}
