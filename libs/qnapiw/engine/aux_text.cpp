// The text formats of the auxiliary files: the buffered text file, the
// two-line, one-line and comma-separated formats.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/aux_files.h"
#include "foundation/file_io.h"
#include "qnapi/text_rules.h"

namespace qnapiw {

namespace {

// Serves as the size of one read and as the amount of output that triggers a flush.
constexpr size_t kBuffer = 1024;
constexpr int kErrOpen = 1;
constexpr int kErrReadWrite = 5;
using Marks = qnapi::TextMarks<char>;

}  // namespace

// The object comes back unopened and belongs to the caller.
std::unique_ptr<AuxDictionary> MakeAuxDictionary(int type) {
    switch (type) {
        case 1:
            return std::make_unique<Qarn2>();
        case 2:
            return std::make_unique<Kelm12>();
        case 3:
            return std::make_unique<ExtQarnText>();
        case 4:
            return std::make_unique<FENGFile>();
        case 5:
            return std::make_unique<CSVFile>();
        default:
            return nullptr;
    }
}

// Close flushes, so output still buffered reaches the file when an open object is destroyed.
AuxTextFile::~AuxTextFile() { Close(); }

// Closing first lets one object serve several files in turn. Only the low two bits of the flags
// matter for text files.
int AuxTextFile::Open(const std::string& name, int flags) {
    Close();
    error_ = 0;
    mode_ = flags & 3;
    if (mode_ == 0) mode_ = 3;
    unsigned how = kFioRead;
    if (mode_ == 2) how = kFioWrite | kFioCreate | kFioTruncate;
    // Appending needs read access too, because the last byte is examined below.
    if (mode_ == 3) how = kFioRead | kFioWrite | kFioCreate;
    fd_ = Fio().Open(name, how | kFioRegularOnly);
    if (fd_ < 0) return Fail(kErrOpen);
    if (mode_ == 3) {
        // Writing goes on at the end; an end-of-file mark there is written
        // over.
        int64_t end = Fio().Seek(fd_, 0, kFioSeekEnd);
        char last = 0;
        // In a 100-byte file ending in 0x1A the position becomes 99, so the first byte written
        // replaces the mark. An empty file has no last byte and skips the test.
        if (end > 0 && Fio().PRead(fd_, &last, 1, end - 1) == 1 && last == 0x1A) end = Fio().Seek(fd_, end - 1, kFioSeekSet);
        // Catches a failure of either seek, since both leave their result in end.
        if (end < 0) {
            Close();
            return Fail(kErrOpen);
        }
    }
    if (mode_ == 1) in_.assign(kBuffer, 0);
    return 0;
}

void AuxTextFile::Close() {
    if (fd_ < 0) return;
    // Has to come before the descriptor is closed: up to 1023 bytes may still be waiting in out_.
    Flush();
    Fio().Close(fd_);
    fd_ = -1;
    in_.clear();
    // The reading state is reset so that a later Open does not start with the old file's position,
    // end mark or half-seen line break.
    in_at_ = in_end_ = 0;
    in_eof_ = pending_cr_ = false;
}

bool AuxTextFile::NextLine(std::string* line) {
    line->clear();
    if (fd_ < 0 || !reading()) {
        // Reading from a file opened for writing looks like the end of input, with error 0; a file
        // that is not open is an error.
        error_ = fd_ < 0 ? kErrReadWrite : 0;
        return false;
    }
    bool any = false;
    for (;;) {
        if (in_at_ == in_end_) {
            if (in_eof_) break;
            const ssize_t n = Fio().Read(fd_, in_.data(), in_.size());
            if (n < 0) {
                error_ = kErrReadWrite;
                return false;
            }
            in_at_ = 0;
            in_end_ = static_cast<size_t>(n);
            if (n == 0) {
                in_eof_ = true;
                break;
            }
        }
        const char c = in_[in_at_++];
        // A CR ends its line at once, without looking ahead. If an LF comes next it is swallowed
        // here, on the following call, so a CR LF pair split across two buffer fills still makes
        // one line end.
        if (pending_cr_) {
            pending_cr_ = false;
            if (c == '\n') continue;
        }
        if (c == '\r' || c == '\n') {
            pending_cr_ = c == '\r';
            return true;
        }
        // Set before the skip test on purpose of order: a tail of a single 0x1A still counts as a
        // line, though an empty one, which NextTextLine passes over.
        any = true;
        if (c == 0 || c == 0x1A) continue;
        line->push_back(c);
    }
    // A last line without its end is still a line.
    error_ = 0;
    return any;
}

bool AuxTextFile::NextTextLine(std::string* line) {
    while (NextLine(line))
        if (!line->empty()) return true;
    return false;
}

// Expands each line feed to CR LF, which is why PutLineEnd passes a lone "\n". True means the text
// was buffered, and perhaps not yet written; a write error can surface in a later call.
bool AuxTextFile::Put(std::string_view text) {
    if (fd_ < 0 || reading()) return false;
    for (char c : text) {
        if (c == '\n') out_.push_back('\r');
        out_.push_back(c);
        if (out_.size() >= kBuffer && !Flush()) return false;
    }
    return true;
}

bool AuxTextFile::PutJoined(std::string_view text, std::string_view joint) {
    return qnapi::ForEachLinePiece<char>(
        text, [this](std::string_view piece) { return Put(piece); }, [&] { return Put(joint); });
}

bool AuxTextFile::Flush() {
    size_t at = 0;
    while (at < out_.size()) {
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped.
        // Zero counts as failure, as it would otherwise loop for ever.
        const ssize_t n = Fio().Write(fd_, out_.data() + at, out_.size() - at);
        if (n <= 0) {
            // The unwritten rest is dropped, so the Flush in Close does not try it again.
            out_.clear();
            return false;
        }
        at += static_cast<size_t>(n);
    }
    out_.clear();
    return true;
}

int Kelm12::ReadEntry(std::string* word, Japa* body) {
    body->Clear();
    if (!NextTextLine(word)) return -1;
    std::string line;
    // Read with NextLine and not NextTextLine, because an empty second line is a valid empty
    // translation; skipping it would take the next headword instead. A file that ends after the
    // headword also gives an entry without a translation.
    if (!NextLine(&line) && error_ != 0) return -1;
    error_ = 0;
    body->translation = std::move(line);
    return 0;
}

int Kelm12::WriteEntry(std::string_view word, const Japa& body) {
    error_ = 0;
    // A failed write of this format keeps the error number 0.
    if ((options_ & 1) && (!Put(word) || !PutLineEnd())) return -1;
    // The example shares the translation's line, so option bit 2 has an effect only together with
    // bit 1.
    if (options_ & 2) {
        if (!Put(body.translation)) return -1;
        if ((options_ & 4) && !body.example.empty() && (!Put(Marks::kExample) || !Put(body.example))) return -1;
        if (!PutLineEnd()) return -1;
    }
    return 0;
}

int ExtQarnText::ReadEntry(std::string* word, Japa* body) {
    body->Clear();
    std::string line;
    if (!NextTextLine(&line)) return -1;
    const std::string_view separator(Marks::kOneLine);
    // The first separator splits the line; a further one stays in the translation. A line without
    // any is a headword alone.
    const size_t at = line.find(separator);
    if (at == std::string::npos) {
        *word = std::move(line);
        return 0;
    }
    word->assign(line, 0, at);
    body->translation = qnapi::SplitJoinedLines<char>(std::string_view(line).substr(at + separator.size()));
    return 0;
}

int ExtQarnText::WriteEntry(std::string_view word, const Japa& body) {
    // A failed headword keeps the error number as it is.
    if (!Put(word)) return -1;
    // An entry must stay on one line, so breaks inside a text are written as the joint, which
    // SplitJoinedLines turns back when reading.
    if (!Put(Marks::kOneLine) || !PutJoined(body.translation, Marks::kJoint)) return Fail(kErrReadWrite);
    if (!body.example.empty() && (!Put(Marks::kExample) || !PutJoined(body.example, Marks::kJoint)))
        return Fail(kErrReadWrite);
    if (!PutLineEnd()) return Fail(kErrReadWrite);
    error_ = 0;
    return 0;
}

int CSVFile::ReadEntry(std::string* word, Japa* body) {
    body->Clear();
    std::string record;
    if (!NextTextLine(&record)) return -1;
    std::vector<std::string> fields;
    for (;;) {
        // A negative answer means the record is complete. Otherwise a quoted field is still open,
        // and the whole record is split afresh after the next line has been joined on. If the file
        // ends first, the fields found so far are used.
        const int open = qnapi::SplitCsvFields<char>(record, fields, kMaxFields);
        if (open < 0) break;
        // A quoted field runs on: the next line that is not empty joins it.
        std::string line;
        if (!NextTextLine(&line)) {
            if (error_ != 0) return -1;
            break;
        }
        if (open != 0) record.push_back('\n');
        record += line;
    }
    error_ = 0;
    // Answers -1 with error 0, which a caller takes as the end of the input.
    if (fields.empty()) return Fail(0);
    *word = fields[0];
    // "?" stands in for a field that is absent; one that is present but empty stays empty.
    body->translation = fields.size() > 1 ? fields[1] : "?";
    if (fields.size() > 2) body->example = fields[2];
    // The low four bits are the level and 0x20 and 0x40 the two marks. Starting from 0, the fields
    // 3, 1, 0 give 0x23. Text that is not a number reads as 0, and a level of 18 is reduced to 2.
    uint8_t attribute = body->attribute & 0xF0;
    if (fields.size() > 3) attribute = static_cast<uint8_t>(attribute | (std::atoi(fields[3].c_str()) & 0x0F));
    if (fields.size() > 4) attribute = static_cast<uint8_t>(std::atoi(fields[4].c_str()) ? attribute | 0x20 : attribute & ~0x20);
    if (fields.size() > 5) attribute = static_cast<uint8_t>(std::atoi(fields[5].c_str()) ? attribute | 0x40 : attribute & ~0x40);
    body->attribute = attribute;
    if (fields.size() > 6) body->pronunciation = fields[6];
    return 0;
}

// The line is built completely before anything is put out, so a field that is too long leaves no
// partial entry behind. An attribute of 0x43 is written as 3,0,1.
int CSVFile::WriteEntry(std::string_view word, const Japa& body) {
    error_ = 0;
    // Inner quotes are doubled; a quoted field must fit the field buffer.
    auto quoted = [](std::string_view text, std::string* out) {
        out->assign(1, '"');
        for (char c : text) {
            // Working byte by byte is sound here, as the quote's value cannot be the second byte
            // of a CP932 character.
            if (c == '"') out->push_back('"');
            out->push_back(c);
        }
        out->push_back('"');
        // The limit includes the outer quotes and the doubled ones: a text without quotes may have
        // 39998 bytes.
        return out->size() <= kFieldBuffer;
    };
    std::string line, field;
    for (std::string_view text : {word, std::string_view(body.translation), std::string_view(body.example)}) {
        if (!quoted(text, &field)) return Fail(kErrReadWrite);
        line += field;
        line += ',';
    }
    line += std::to_string(body.attribute & 0x0F);
    line += (body.attribute & 0x20) ? ",1," : ",0,";
    line += (body.attribute & 0x40) ? "1," : "0,";
    if (!quoted(body.pronunciation, &field)) return Fail(kErrReadWrite);
    line += field;
    if (!Put(line) || !PutLineEnd()) return Fail(kErrReadWrite);
    return 0;
}

}  // namespace qnapiw
