/*
 * Turns dictionary entries into lines of text and back. Open and OpenOn close what was attached
 * before and then install either a reader in in_ or a writer in out_, so one object does not read
 * and write at the same time. The ReadNext methods pull lines through NextTextLine and NextLine;
 * the Write methods send their pieces through Put, PutJoined and PutLineEnd. Failures travel up as
 * -1 or false, with the reason left in error_. Writes are buffered, so the results of Flush and
 * Close count as well.
 */
#include "conversion/text_dictionary.h"

#include "foundation/clipboard_file.h"
#include "foundation/codepage.h"
#include "foundation/edit_control_file.h"
#include "foundation/file_io.h"
#include "qnapi/text_rules.h"

namespace {

constexpr std::u16string_view kOneLineSeparator = qnapi::TextMarks<char16_t>::kOneLine;
constexpr std::u16string_view kExampleSeparator = qnapi::TextMarks<char16_t>::kExample;
constexpr std::u16string_view kLineJoint = qnapi::TextMarks<char16_t>::kJoint;

// Encoding numbers for the reader. Open maps the same text_code for the writer with other numbers
// (2 becomes 0 with a byte order mark, 3 becomes 1 without), so a new code needs an entry in both
// switches.
unsigned ReadCodeOf(int text_code) {
    switch (text_code) {
        case 1: return kCpUtf8;
        case 2: return kCpUtf16LE;
        case 3: return kCp932;
        default: return 0;
    }
}

}  // namespace

// Named with its class because a destructor no longer reaches the override of a derived class.
OtherDictionary::~OtherDictionary() { OtherDictionary::Close(); }

// The reader or writer becomes a member in the last step, so after any failure the object is
// closed.
int OtherDictionary::Open(const char16_t* path, int mode) {
    Close();
    error_ = 0;
    if (!path || !path[0]) return Fail(kDicErrNotFound);
    path_ = path;
    // The two low bits choose the mode and 0 counts as append: mode 4 gives 0 and opens for
    // appending.
    int kind = mode & 3;
    if (kind == 0) kind = kDicModeAppend;
    if (kind == kDicModeRead) {
        if (!CanRead()) return Fail(kDicErrUnsupported);
        auto in = std::make_unique<TIFile>();
        if (in->Open(path, ReadCodeOf(text_code)) != 0) return Fail(kDicErrNotFound);
        FileStatInfo info;
        // A failed Stat does not stop the reading; with size 0 GetProgress just stays at 0.
        size_ = Fio().Stat(in->Handle(), &info) == 0 ? info.size : 0;
        in_ = std::move(in);
        reads_file_ = true;
        return 0;
    }
    if (!CanWrite()) return Fail(kDicErrUnsupported);
    unsigned code = write_code;
    bool bom = write_bom;
    switch (text_code) {
        case 1: code = kCpUtf8; break;
        case 2: code = 0; bom = true; break;
        case 3: code = 1; bom = false; break;
        default: break;
    }
    auto out = std::make_unique<TOFile>();
    int rc = kind == kDicModeCreate ? out->Create(path) : out->Open(path);
    if (rc != 0) return Fail(kDicErrNotFound);
    if (out->SetCodePage(code) != 0) return Fail(kDicErrReadWrite);
    // The mark belongs at offset 0, so text appended to a file with content gets none in its
    // middle. Code 1 gets none even when write_bom is set.
    if (bom && code != 1 && out->Tell() == 0 && out->WriteBOM() != 0) return Fail(kDicErrReadWrite);
    out_ = std::move(out);
    return 0;
}

// The flags decide what `target` points to: a path, an EditControlSeam or a __tnstrW. With several
// target flags set the clipboard goes before the edit control, and that before the string.
int OtherDictionary::OpenOn(void* target, int flags) {
    if (!(flags & (kDicTargetClipboard | kDicTargetEdit | kDicTargetString)))
        return Open(static_cast<const char16_t*>(target), flags & 3);
    Close();
    error_ = 0;
    if (!CanWrite()) return Fail(kDicErrUnsupported);
    std::unique_ptr<TOFile> out;
    int rc = -1;
    if (flags & kDicTargetClipboard) {
        auto file = std::make_unique<TCBOFile>();
        rc = file->Open(target);
        path_ = u"Clipboard";
        out = std::move(file);
    } else if (flags & kDicTargetEdit) {
        auto file = std::make_unique<TEditOFile>();
        rc = target ? file->Open(static_cast<EditControlSeam*>(target)) : -1;
        path_ = kEditControlFileName;
        out = std::move(file);
    } else {
        auto file = std::make_unique<TCharOFile>();
        rc = file->Open(static_cast<__tnstrW*>(target));
        path_ = u"String";
        out = std::move(file);
    }
    if (rc != 0) return Fail(kDicErrNotFound);
    out_ = std::move(out);
    return 0;
}

int OtherDictionary::Close() {
    int rc = 0;
    if (out_) {
        // Buffered text may fail to reach the file as late as here. The writer is released all the
        // same, so a second Close answers 0.
        if (out_->Close() != 0) {
            error_ = kDicErrReadWrite;
            rc = -1;
        }
        out_.reset();
    }
    if (in_) {
        in_->Close();
        in_.reset();
    }
    reads_file_ = false;
    return rc;
}

int OtherDictionary::Flush() {
    if (out_ && out_->Flush() != 0) return Fail(kDicErrReadWrite);
    return 0;
}

int OtherDictionary::GetProgress() {
    if (!in_ || size_ <= 0) return 0;
    int64_t at = in_->Tell();
    if (at <= 0) return 0;
    if (at >= size_) return 100;
    // With 500 of 2000 bytes read this gives 25. The product is 64 bits wide; in 32 bits it would
    // overflow from about 21 MB.
    return static_cast<int>(at * 100 / size_);
}

int OtherDictionary::NextLine(std::u16string_view& line) {
    if (!in_) return Fail(kDicErrUnsupported);
    if (in_->ReadLineView(line) < 0) {
        // A negative result means the end or a failure; callers tell them apart by error_.
        error_ = in_->ReadFailed() ? kDicErrReadWrite : kDicErrNone;
        return -1;
    }
    return 0;
}

int OtherDictionary::NextTextLine(std::u16string_view& line) {
    for (;;) {
        if (NextLine(line) != 0) return -1;
        if (!line.empty()) return 0;
    }
}

bool OtherDictionary::Put(std::u16string_view text) {
    if (!out_) {
        error_ = kDicErrUnsupported;
        return false;
    }
    if (text.empty()) return true;
    if (out_->WriteText(text.data(), static_cast<int>(text.size())) < 0) {
        error_ = kDicErrReadWrite;
        return false;
    }
    return true;
}

bool OtherDictionary::PutLineEnd() { return Put(u"\n"); }

bool OtherDictionary::PutJoined(std::u16string_view text, std::u16string_view joint) {
    // "a", CR LF, "b" with the joint " " goes out as three writes: "a", " ", "b".
    return qnapi::ForEachLinePiece<char16_t>(
        text, [this](std::u16string_view piece) { return Put(piece); }, [&] { return Put(joint); });
}

std::u16string SplitJoinedLines(std::u16string_view text) { return qnapi::SplitJoinedLines<char16_t>(text); }

int Kelm12::ReadNext(__tnstrW& word, Japa& japa) {
    std::u16string_view line;
    if (NextTextLine(line) != 0) return -1;
    word.tnstrAssign(line.data(), line.size());
    // NextLine and not NextTextLine: an empty line here is an empty translation. Skipping it would
    // take the next headword as the translation and shift all following pairs.
    if (NextLine(line) != 0) {
        // A headword on the last line still makes an entry; a failed read
        // does not.
        if (error_ != kDicErrNone) return -1;
        japa.translation.Clear();
        return 0;
    }
    japa.translation.tnstrAssign(line.data(), line.size());
    return 0;
}

// Bit 1 of options writes the headword line, bit 2 the translation line and bit 4 the example
// inside that line, so without bit 2 the example is left out too.
int Kelm12::Write(const char16_t* word, const Japa& japa) {
    error_ = 0;
    // Line breaks inside a text would start a new entry on reading, so
    // they are written as " \ " like the one-line format does.
    if ((options & 1) && (!PutJoined(word ? word : u"", u" ") || !PutLineEnd())) return Fail(kDicErrReadWrite);
    if (options & 2) {
        if (!PutJoined(japa.translation.view(), kLineJoint)) return Fail(kDicErrReadWrite);
        if ((options & 4) && !japa.example.IsEmpty() &&
            (!Put(kExampleSeparator) || !PutJoined(japa.example.view(), kLineJoint)))
            return Fail(kDicErrReadWrite);
        if (!PutLineEnd()) return Fail(kDicErrReadWrite);
    }
    return 0;
}

int ExtQarnText::ReadNext(__tnstrW& word, Japa& japa) {
    std::u16string_view line;
    if (NextTextLine(line) != 0) return -1;
    size_t at = line.find(kOneLineSeparator);
    if (at == std::u16string_view::npos) {
        word.tnstrAssign(line.data(), line.size());
        japa.translation.Clear();
        return 0;
    }
    word.tnstrAssign(line.data(), at);
    std::u16string text = SplitJoinedLines(line.substr(at + kOneLineSeparator.size()));
    japa.translation.AssignWideString(text);
    return 0;
}

// Headword and translation are written whatever bits 1 and 2 of options say; just bit 4 matters
// here.
int ExtQarnText::Write(const char16_t* word, const Japa& japa) {
    error_ = 0;
    if (!PutJoined(word ? word : u"", u" ")) return -1;
    if (!Put(kOneLineSeparator) || !PutJoined(japa.translation.view(), kLineJoint)) return Fail(kDicErrReadWrite);
    if ((options & 4) && !japa.example.IsEmpty() &&
        (!Put(kExampleSeparator) || !PutJoined(japa.example.view(), kLineJoint)))
        return Fail(kDicErrReadWrite);
    if (!PutLineEnd()) return Fail(kDicErrReadWrite);
    return 0;
}

int ExtQarnText2::Write(const char16_t* word, const Japa& japa) {
    // A pronunciation alone counts as text although the line does not show it: such an entry is
    // written as the headword with its separator.
    if (!japa.translation.IsEmpty() || !japa.example.IsEmpty() || !japa.pronunciation.IsEmpty())
        return ExtQarnText::Write(word, japa);
    error_ = 0;
    if (!PutJoined(word ? word : u"", u" ") || !PutLineEnd()) return Fail(kDicErrReadWrite);
    return 0;
}
