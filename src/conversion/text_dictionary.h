// The text formats of the converter, each a Dictionary over one text file
// (TIFile for reading, TOFile for writing, in the encodings those classes
// know):
//
//   OtherDictionary  the text file and its open modes, shared by all below.
//   Kelm12 (1)       two lines an entry: the headword, then the translation
//                    (with " / " and the example when there is one).
//   ExtQarnText (5)  one line an entry: headword " /// " translation, line
//                    breaks inside a text written as " \ ".
//   ExtQarnText2 (25) as ExtQarnText, but an entry without any text is
//                    written as the bare headword.
//
// Reading skips empty lines; a line may be of any length. A read failure of
// the file ends the input with error 5; the end of the file with error 0.
// A write failure gives error 5.
//
// Ownership and threads as Dictionary.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "conversion/format_dictionary.h"
#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"

class OtherDictionary : public Dictionary {
public:
    using Dictionary::Dictionary;
    ~OtherDictionary() override;

    int Open(const char16_t* path, int mode) override;
    // Writing into a target chosen by the flags (kDicTargetClipboard,
    // kDicTargetEdit, kDicTargetString; otherwise `target` is the path of a
    // file opened by Open). The memory targets write UTF-16 as they are
    // given; -1 with error 1 when the target cannot be attached.
    int OpenOn(void* target, int flags);
    int Close() override;
    int Flush() override;
    int GetProgress() override;
    int64_t FileSize() override { return size_; }
    // Formats that cannot be written answer false (their Open refuses
    // modes 2 and 3 with error 28).
    virtual bool CanWrite() const { return true; }
    virtual bool CanRead() const { return true; }
    // A text file opened by Open (not a reader another source set).
    bool ReadsOnAnyThread() const override { return in_ && reads_file_; }

protected:
    // The next line into `line` (valid until the next read): 0, or -1 at the
    // end of the file (error 0) or on a read failure (error 5).
    int NextLine(std::u16string_view& line);
    // The next line that is not empty.
    int NextTextLine(std::u16string_view& line);
    bool Reading() const { return in_ != nullptr; }
    // Buffered writes: false (with error 5) on failure.
    bool Put(std::u16string_view text);
    bool PutLineEnd();
    // Writes a text with every line break (CR LF, CR, LF) as `joint`.
    bool PutJoined(std::u16string_view text, std::u16string_view joint);

    std::unique_ptr<TIFile> in_;
    std::unique_ptr<TOFile> out_;
    int64_t size_ = 0;
    bool reads_file_ = false;
};

class Kelm12 : public OtherDictionary {
public:
    Kelm12() : OtherDictionary(kFormatKelm12) {}
    explicit Kelm12(int format) : OtherDictionary(format) {}
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Write(const char16_t* word, const Japa& japa) override;
};

class ExtQarnText : public Kelm12 {
public:
    ExtQarnText() : Kelm12(kFormatExtText) {}
    explicit ExtQarnText(int format) : Kelm12(format) {}
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Write(const char16_t* word, const Japa& japa) override;
};

class ExtQarnText2 : public ExtQarnText {
public:
    ExtQarnText2() : ExtQarnText(kFormatExtText2) {}
    int Write(const char16_t* word, const Japa& japa) override;
};

// Turns every " \ " of a one-line text back into CR LF.
std::u16string SplitJoinedLines(std::u16string_view text);
