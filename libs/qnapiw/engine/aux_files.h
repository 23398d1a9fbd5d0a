// The auxiliary files of a handle: one entry at a time imported from or
// exported to another legacy dictionary or a plain text file, all 8-bit
// (CP932; double-byte characters are recognised by their lead bytes and
// never split). The format objects, by the interface's type number:
//   1 Qarn2        a dictionary of generation 2 to 4 through the engine:
//                  read in key order, written by merging into it;
//   2 Kelm12       two lines an entry: headword, translation;
//   3 ExtQarnText  one line an entry: headword " /// " translation, line
//                  breaks inside a text as " \ ";
//   4 FENGFile     the marked text format, read only;
//   5 CSVFile      comma-separated: headword, translation, example, level,
//                  mark A, mark B, pronunciation.
// Text files are read through a 1024-byte buffer (a line ends at LF, CR or
// CR LF; bytes 0x00 and 0x1A are skipped; a line may be of any length) and
// written through one (CR LF line ends), all through the file seam (Fio()).
// The line rules the converter's text formats use are shared
// (qnapi/text_rules.h).
//
// Open flags: bits 0-1 the mode (1 read, 2 create, 3 append: writing goes
// on at the end, over a last byte 0x1A; 0 is 3 for the text formats, and a
// failure for a dictionary); bits 4-5 for a dictionary: its objects to keep
// as stored bytes. Results: Open 0 / -1; ReadEntry 0, or -1 with error() 0
// at the end of the input and the error number otherwise; WriteEntry 0 /
// -1 with error().
//
// Ownership: the handle owns its object; the object owns its file or
// engine. Threads: one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/japa.h"

namespace qnapiw {

class Qarn;

inline constexpr int kAuxNotOpen = 256;
inline constexpr int kAuxBadType = 257;

class AuxDictionary {
public:
    virtual ~AuxDictionary() = default;
    int error() const { return error_; }
    virtual int Open(const std::string& name, int flags) = 0;
    virtual void Close() = 0;
    virtual int ReadEntry(std::string* word, Japa* body) = 0;
    virtual int WriteEntry(std::string_view word, const Japa& body) = 0;

protected:
    int Fail(int error) {
        error_ = error;
        return -1;
    }
    int error_ = 0;
};

// The format object of a type number, null for a type outside 1 to 5.
std::unique_ptr<AuxDictionary> MakeAuxDictionary(int type);

class Qarn2 : public AuxDictionary {
public:
    Qarn2();
    ~Qarn2() override;
    int Open(const std::string& name, int flags) override;
    void Close() override;
    int ReadEntry(std::string* word, Japa* body) override;
    int WriteEntry(std::string_view word, const Japa& body) override;
    Qarn* engine() const { return engine_.get(); }

private:
    std::unique_ptr<Qarn> engine_;
};

// A text file read or written through a 1024-byte buffer.
class AuxTextFile : public AuxDictionary {
public:
    ~AuxTextFile() override;
    int Open(const std::string& name, int flags) override;
    void Close() override;

protected:
    // The next line (without its end); false at the end of the file (error
    // 0) or on a read failure (error 5).
    bool NextLine(std::string* line);
    // The next line that is not empty.
    bool NextTextLine(std::string* line);
    bool Put(std::string_view text);
    bool PutLineEnd() { return Put("\n"); }
    // The text with every line break as `joint`.
    bool PutJoined(std::string_view text, std::string_view joint);
    bool Flush();
    bool reading() const { return mode_ == 1; }

    // The output option word: bit 0 the headword line, bit 1 the
    // translation, bit 2 the example.
    uint32_t options_ = 7;

private:
    int fd_ = -1;
    int mode_ = 0;
    std::vector<char> in_;
    size_t in_at_ = 0;
    size_t in_end_ = 0;
    bool in_eof_ = false;
    bool pending_cr_ = false;
    std::string out_;
};

class Kelm12 : public AuxTextFile {
public:
    int ReadEntry(std::string* word, Japa* body) override;
    int WriteEntry(std::string_view word, const Japa& body) override;
};

class ExtQarnText : public Kelm12 {
public:
    int ReadEntry(std::string* word, Japa* body) override;
    int WriteEntry(std::string_view word, const Japa& body) override;
};

class FENGFile : public Kelm12 {
public:
    int ReadEntry(std::string* word, Japa* body) override;
    int WriteEntry(std::string_view, const Japa&) override { return Fail(0); }

private:
    std::string pending_;  // the marker line that ended the last entry
    bool have_pending_ = false;
};

class CSVFile : public AuxTextFile {
public:
    static constexpr size_t kMaxFields = 7;
    static constexpr size_t kFieldBuffer = 40000;
    int ReadEntry(std::string* word, Japa* body) override;
    int WriteEntry(std::string_view word, const Japa& body) override;
};

// The FENG headword normalisation of CP932 codes (also the half-width
// folding of the word-list merge): "~" for the wave dash and the ellipses,
// each run of separators one "," before the next character, full-width
// digits, letters and symbols as their single bytes.
std::string NormaliseFengHeadword(std::string_view word);
// One CP932 code at `at` (a double-byte character is one code); *bytes
// gets its length (1 or 2).
uint16_t Cp932CodeAt(std::string_view text, size_t at, size_t* bytes);
// The single byte a full-width CP932 code folds to, or 0.
uint8_t HalfWidthOf(uint16_t code);

}  // namespace qnapiw
