/*
 * Tests whether the file behind an entry's link field, linked or embedded, matches a running
 * search. SearchLinkedFileField unpacks the field and chooses by extension: text goes through the
 * cursor's code converter, anything else through an external program that writes a temporary text
 * file. An embedded file is first copied to a fresh folder if it needs that program. The text,
 * from whichever route, ends in MatchTextLine, which asks the cursor. Converter states and limits
 * are shared by all searches, and cancellation is polled on the cursor between lines and between
 * waits.
 */
#include "dictionary/linked_file_search.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "dictionary/japa.h"
#include "dictionary/jlink_file.h"
#include "dictionary/linked_file_path.h"
#include "dictionary/linked_text_prefilter.h"
#include "dictionary/record_cursor.h"
#include "foundation/code_converter.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "foundation/text_extension.h"
#include "foundation/text_ifile.h"
#include "platform/spawn.h"

namespace {

// The first item is a program name that gets the program folder put in front; %1 becomes the path
// of the file to convert.
const char16_t* const kDoc2TxtArguments[] = {u"qarn-doc2txt", u"%1", nullptr};

// The extensions are comma-separated without dots or spaces, as FindFileConverter compares them
// literally. The row with null extensions ends the table for the loops that walk it. The output
// pattern %2 becomes the temporary file that receives the program's standard output.
FileConverter g_converters[] = {
    {u"sxw,sxc,sxi,sxd,odt,ods,odp,odg,docx,docm,xlsx,xlsm,pptx,pptm,doc,xls,ppt,rtf,jaw,jtw,jbw,juw,jfw,jvw,jtd,"
     u"jtt,oas,oa2,oa3,bun,wj2,wj3,wk3,wk4,123,wri,pdf,mht,html,eml",
     kDoc2TxtArguments, u"%2", "utf8", {0}},
    {nullptr, nullptr, nullptr, nullptr, {0}},
};

std::mutex g_limits_lock;
ConverterLimits g_limits;

// Folds ASCII letters alone, so the result does not depend on the locale.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// A null cursor counts as not cancelled. Relaxed order is enough because the flag carries no other
// data with it.
bool Cancelled(AllSearchParam* cursor) { return cursor && cursor->fileTestCancel.load(std::memory_order_relaxed); }

bool IsRegularFile(const char16_t* path) {
    FileStatInfo info;
    return Fio().StatPath(PathToNative(path), &info) == 0 && info.is_regular;
}

void RemoveFile(const __tnstrW& path) {
    if (!path.IsEmpty()) Fio().Remove(PathToNative(path.c_str()));
}

// -1 stands for a file that cannot be examined, which keeps it apart from an empty one.
int64_t FileSize(const std::string& native) {
    FileStatInfo info;
    return Fio().StatPath(native, &info) == 0 ? info.size : -1;
}

// A private folder of its own in the temporary folder; empty when none.
std::string MakeFreshFolder() {
    const __tnstrW temp = GetTempFolder();
    if (temp.IsEmpty()) return {};
    std::string pattern = PathToNative(temp.c_str()) + "fil_XXXXXX";
    // mkdtemp replaces the X characters inside the string itself, so pattern holds the real name
    // afterwards.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Tests an embedded file that only the converter can read: a copy under
// its bare name in a fresh folder, converted, then both removed.
bool SearchEmbeddedCopy(AllSearchParam* cursor, JLFileImage* image) {
    // The bare name keeps the copy inside the fresh folder and still carries the extension by
    // which the converter is chosen.
    const std::u16string bare = BareEmbeddedName(image->file_name().c_str());
    JLinkObject* bytes = image->bytes();
    if (bare.empty() || !bytes) return false;
    const std::string folder = MakeFreshFolder();
    if (folder.empty()) return false;
    __tnstrW copy(folder.c_str(), true);
    copy.tnstrAppend(u"/");
    copy.tnstrAppend(bare.c_str());
    bool hit = false;
    if (WriteBytesToFile(bytes->data(), bytes->size(), copy.c_str())) hit = SearchFileThroughConverter(cursor, copy.c_str());
    // The copy has to go first, since rmdir removes only an empty folder.
    RemoveFile(copy);
    rmdir(folder.c_str());
    return hit;
}

}  // namespace

FileConverter* FileConverterTable() { return g_converters; }

void ResetFileConverters() {
    // Clears the -1 left by a failed start, so that those converters are tried again.
    for (FileConverter* c = g_converters; c->extensions; ++c) c->state.store(0);
}

FileConverter* FindFileConverter(const char16_t* extension, __tnstrA* charset) {
    if (!extension) return nullptr;
    const size_t n = std::char_traits<char16_t>::length(extension);
    for (FileConverter* c = g_converters; c->extensions; ++c) {
        const char16_t* item = c->extensions;
        while (*item) {
            // A match has to cover the whole item: "doc" compared with "docx" stops at i = 3 on
            // 'x', not on a comma or the end, so the scan moves on to the item "doc". An extension
            // passed with its dot matches nothing.
            size_t i = 0;
            while (i < n && item[i] && item[i] != u',' && Lower(item[i]) == Lower(extension[i])) ++i;
            if (i == n && (item[i] == u',' || item[i] == 0)) {
                if (charset) charset->tnstrAssign(c->charset);
                return c;
            }
            while (*item && *item != u',') ++item;
            if (*item == u',') ++item;
        }
    }
    return nullptr;
}

__tnstrW ExpandConverterCommand(const char16_t* pattern, const char16_t* source, const char16_t* output) {
    std::u16string out;
    // Inserted text is not scanned again, so a source path that contains "%2" stays as it is. A
    // '%' before any other character is copied unchanged.
    for (const char16_t* p = pattern ? pattern : u""; *p; ++p) {
        if (p[0] == u'%' && p[1] == u'1') {
            out += source ? source : u"";
            ++p;
        } else if (p[0] == u'%' && p[1] == u'2') {
            out += output ? output : u"";
            ++p;
        } else {
            out += *p;
        }
    }
    return __tnstrW(std::u16string_view(out));
}

ConverterLimits GetConverterLimits() {
    std::lock_guard<std::mutex> hold(g_limits_lock);
    return g_limits;
}

void SetConverterLimits(const ConverterLimits& limits) {
    std::lock_guard<std::mutex> hold(g_limits_lock);
    g_limits = limits;
}

// Returns the path of a temporary file that the caller must remove, or an empty text on failure,
// with the temporary file already removed.
__tnstrW ConvertFileToText(AllSearchParam* cursor, const char16_t* path, __tnstrA* charset) {
    const char16_t* ext = GetFileExtPtr(path);
    if (!ext || !*ext) return {};
    FileConverter* converter = FindFileConverter(ext, charset);
    // A converter that could not be started is skipped from then on, until ResetFileConverters,
    // instead of failing anew for each file.
    if (!converter || converter->state.load() == -1) return {};
    __tnstrW output;
    if (!MakeTempFileName(u"fil", output)) return {};

    SpawnRequest request;
    // Each pattern becomes one argv entry, so a path with spaces remains a single argument.
    for (const char16_t* const* a = converter->arguments; *a; ++a) {
        __tnstrW arg = ExpandConverterCommand(*a, path, output.c_str());
        // The program comes from the program folder only, never from PATH.
        if (a == converter->arguments) arg = ProgramFolder() + arg.c_str();
        request.argv.push_back(arg.ToUtf8());
    }
    request.show = kShowHide;
    request.stdout_path = PathToNative(ExpandConverterCommand(converter->output, path, output.c_str()).c_str());
    std::unique_ptr<ProcessHandle> process = Spawn(request);
    if (!process) {
        converter->state.store(-1);
        RemoveFile(output);
        return {};
    }
    converter->state.store(1);
    // Read once, so a change of the limits during a conversion applies from the next one.
    const ConverterLimits limits = GetConverterLimits();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeout_ms);
    const std::string native = PathToNative(output.c_str());
    for (;;) {
        int code = 0;
        if (process->Wait(limits.poll_ms, &code)) break;
        const int64_t size = FileSize(native);
        // Looked at after each wait that ends with the program still running, so poll_ms governs
        // how soon a cancel, the deadline or oversized output is noticed. The size is tested for
        // below 0 before the cast, which would turn -1 into a huge number.
        if (Cancelled(cursor) || std::chrono::steady_clock::now() >= deadline || size < 0 ||
            static_cast<uint64_t>(size) > limits.max_output) {
            process->KillGroup();
            RemoveFile(output);
            return {};
        }
    }
    // Past the limit when it ended between two looks: no hit either.
    const int64_t size = FileSize(native);
    if (size < 0 || static_cast<uint64_t>(size) > limits.max_output) {
        RemoveFile(output);
        return {};
    }
    return output;
}

bool SearchFileThroughConverter(AllSearchParam* cursor, const char16_t* path) {
    __tnstrA charset;
    const __tnstrW text = ConvertFileToText(cursor, path, &charset);
    if (text.IsEmpty()) return false;
    bool hit;
    // The charset comes from the converter's table row; any value other than these two, such as
    // "utf8", goes to the code converter.
    if (std::strcmp(charset.c_str(), "utf16le") == 0)
        hit = SearchUtf16TextFile(cursor, text.c_str());
    else if (std::strcmp(charset.c_str(), "sjis") == 0)
        hit = SearchAnsiTextFile(cursor, text.c_str());
    else
        hit = SearchFileByCodeConverter(cursor, text.c_str());
    // ConvertFileToText left this file to its caller, so it is removed whether or not there was a
    // hit.
    RemoveFile(text);
    return hit;
}

int MatchConvertedLine(const char16_t* line, int length, TNkf* nkf) {
    auto* cursor = static_cast<AllSearchParam*>(nkf->context);
    // A cancel returns 1 just as a hit does, but leaves found false, so the caller reports no
    // match.
    if (Cancelled(cursor)) return 1;
    if (!MatchTextLine(cursor, line, static_cast<size_t>(length < 0 ? 0 : length))) return 0;
    nkf->found = true;
    return 1;
}

bool SearchFileByCodeConverter(AllSearchParam* cursor, const char16_t* path) {
    TNkf* nkf = cursor->GetCodeConverter();
    if (!nkf || !nkf->IsLoaded()) return false;
    const LinkedTextPrefilter* filter = LinkedTextPrefilter::ForCursor(*cursor);
    // Runs before the conversion to spare it for files that cannot hold the searched text; without
    // a filter the file is converted in any case.
    if (filter && !filter->FileMayHold(path, kMaxSearchedFileBytes)) return false;
    // The converter belongs to the cursor and is used for file after file, so context and found
    // are set anew before each run; an old hit would otherwise carry over.
    nkf->context = cursor;
    nkf->found = false;
    nkf->read_limit = kMaxSearchedFileBytes;
    nkf->ConvertFile(path, &MatchConvertedLine);
    return nkf->found;
}

bool SearchBytesByCodeConverter(AllSearchParam* cursor, const uint8_t* bytes, size_t count) {
    TNkf* nkf = cursor->GetCodeConverter();
    if (!nkf || !nkf->IsLoaded()) return false;
    // Cuts the buffer to the same limit that the file variant sets through read_limit.
    count = std::min<size_t>(count, kMaxSearchedFileBytes);
    const LinkedTextPrefilter* filter = LinkedTextPrefilter::ForCursor(*cursor);
    if (filter && !filter->MayHold(bytes, count)) return false;
    nkf->context = cursor;
    nkf->found = false;
    nkf->ConvertBuffer(bytes, count, &MatchConvertedLine);
    return nkf->found;
}

bool SearchUtf16TextFile(AllSearchParam* cursor, const char16_t* path) {
    // Checked before opening, because opening a FIFO can block and a device may never end.
    if (!IsRegularFile(path)) return false;
    TIFile file;
    if (file.Open(path, 0) < 0) return false;
    std::u16string_view line;
    int n;
    // A negative result ends the loop, while 0 is an empty line that is passed over.
    while ((n = file.ReadLineView(line)) >= 0) {
        if (Cancelled(cursor)) return false;
        if (n > 0 && MatchTextLine(cursor, line.data(), line.size())) return true;
    }
    return false;
}

bool SearchAnsiTextFile(AllSearchParam* cursor, const char16_t* path) {
    if (!IsRegularFile(path)) return false;
    TIFile file;
    if (file.Open(path, 0) < 0) return false;
    std::string line;
    int n;
    while ((n = file.ReadRawLine(line)) >= 0) {
        if (Cancelled(cursor)) return false;
        if (n > 0 && MatchAnsiLine(cursor, line.data(), line.size())) return true;
    }
    return false;
}

bool MatchTextLine(AllSearchParam* cursor, const char16_t* text, size_t length) {
    return cursor->TestTextLen(text, length, 0);
}

bool MatchAnsiLine(AllSearchParam* cursor, const char* bytes, size_t count) {
    __tnstrW line;
    // SetAnsi takes an int, so the count is capped at the largest one before the cast.
    line.SetAnsi(bytes, static_cast<int>(std::min<size_t>(count, 0x7FFFFFFF)));
    return MatchTextLine(cursor, line.c_str(), line.Length());
}

bool WriteBytesToFile(const uint8_t* bytes, size_t count, const char16_t* path) {
    // The exclusive open makes this fail on an existing file rather than overwrite it, and mode
    // 0600 limits access to the owner.
    return WriteFileBytes(PathToNative(path), bytes, count, kFioWrite | kFioCreate | kFioExclusive, 0600) == 0;
}

bool SearchLinkedFileField(DicOwner* dictionary, AllSearchParam* cursor, const uint8_t* field, uint8_t type,
                           uint32_t length) {
    if (!field || length < 1 || Cancelled(cursor)) return false;
    // Bit 0x40 marks a compressed field. The bit is cleared for the inner call, so this recurses
    // once at most, and expanded keeps the bytes alive until that call returns.
    if (type & 0x40) {
        uint32_t n = 0;
        std::unique_ptr<uint8_t[]> expanded(DecompressField(field, length, &n));
        if (!expanded) return false;
        return SearchLinkedFileField(dictionary, cursor, expanded.get(), static_cast<uint8_t>(type & ~0x40), n);
    }
    std::unique_ptr<JLFileCommon> link;
    // The first byte tells the kind of link, 2 for a linked file and 5 for an embedded one; the
    // stored data begins after it.
    if (field[0] == 2)
        link = std::make_unique<JLFile>(dictionary, nullptr, 0);
    else if (field[0] == 5)
        link = std::make_unique<JLFileImage>(dictionary, nullptr, 0);
    else
        return false;
    if (!link->ReadStored(field + 1, length - 1)) return false;
    __tnstrW path;
    const bool found = link->GetFullPath(path);
    // The extension is taken from the path even if no file was found, as an embedded file is read
    // from its own bytes and needs just the name.
    const char16_t* ext = GetFileExtPtr(GetFileNamePtr(path.c_str()));
    const bool text = ext && *ext && StringListContainsNoCase(GlobalTextExtension(), ext);
    if (field[0] == 2) {
        // A link whose file is not there has nothing to read; its candidate
        // is never opened (it may be a bare name: the current folder).
        if (!found || !IsRegularFile(path.c_str())) return false;
        return text ? SearchFileByCodeConverter(cursor, path.c_str()) : SearchFileThroughConverter(cursor, path.c_str());
    }
    auto* image = static_cast<JLFileImage*>(link.get());
    JLinkObject* bytes = image->bytes();
    if (!bytes || !bytes->data()) return false;
    const size_t count = std::min<size_t>(bytes->size(), kMaxSearchedFileBytes);
    // FF FE is the byte order mark of little-endian UTF-16, so these bytes need no converter.
    if (text && count >= 2 && bytes->data()[0] == 0xFF && bytes->data()[1] == 0xFE) {
        // The mark is skipped and an odd last byte dropped: 7 bytes give (7 - 2) / 2 = 2 units.
        // Low byte first, 42 30 becomes 0x3042. The text is then matched as one piece, line breaks
        // included.
        std::u16string units((count - 2) / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(bytes->data()[2 + 2 * i] | (bytes->data()[3 + 2 * i] << 8));
        return MatchTextLine(cursor, units.data(), units.size());
    }
    if (text) return SearchBytesByCodeConverter(cursor, bytes->data(), count);
    return SearchEmbeddedCopy(cursor, image);
}
