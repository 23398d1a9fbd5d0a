#include "foundation/text_ifile.h"

#include <vector>

#include "foundation/codepage.h"
#include "foundation/file_io.h"

namespace {

// How much text after the first non-ASCII byte decides "UTF-8 or not".
constexpr size_t kSniffWindow = 64 * 1024;

// Code pages in which every byte below 0x80 is that ASCII character, in
// any state (not the ISO-2022 family, whose shifted bytes look like ASCII).
bool AsciiCompatible(unsigned cp) {
    switch (cp) {
        case 1: case 874: case 932: case 936: case 949: case 950: case 1250: case 1251: case 1252: case 1253:
        case 1254: case 1255: case 1256: case 1257: case 1258: case 20127: case 51932: case 65001:
            return true;
        default:
            return false;
    }
}

bool AllAscii(const char* bytes, int n) {
    return AsciiPrefixLength(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(n)) == static_cast<size_t>(n);
}

}  // namespace

TIFile::~TIFile() { Close(); }

int TIFile::Open(const char16_t* path, unsigned default_code) {
    crlf = true;
    if (OpenHandle(path, kFioRead) != 0) return -1;
    ChooseEncoding(default_code);
    return 0;
}

int TIFile::Close() {
    delete buffer;
    buffer = nullptr;
    return File::Close();
}

void TIFile::ReplaceBuffer(TTextFileBuffer* fresh) {
    delete buffer;
    buffer = fresh;
}

int TIFile::DetectBOM() {
    uint8_t head[3] = {};
    ssize_t n = Fio().Read(handle, head, 3);
    int skip = 0;
    bom = 0;
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        bom = 0xFEFF;
        skip = 2;
    } else if (n >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        bom = 0xFFFE;
        skip = 2;
    } else if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        bom = 0xBF;
        skip = 3;
    }
    if (Fio().Seek(handle, skip, kFioSeekSet) < 0) return -1;
    return bom;
}

int TIFile::SniffUtf8() {
    // Find the first non-ASCII byte, then judge a window of text from there.
    std::vector<uint8_t> block(kSniffWindow);
    std::vector<uint8_t> window;
    bool found = false;
    for (;;) {
        ssize_t n = Fio().Read(handle, block.data(), block.size());
        if (n <= 0) break;
        size_t start = 0;
        if (!found) {
            start = AsciiPrefixLength(block.data(), static_cast<size_t>(n));
            if (start == static_cast<size_t>(n)) continue;
            found = true;
        }
        window.insert(window.end(), block.begin() + static_cast<long>(start), block.begin() + n);
        if (window.size() >= kSniffWindow) break;
    }
    if (!found) return kSniffAscii;
    if (window.size() > kSniffWindow) window.resize(kSniffWindow);
    // A character cut by the window's edge says nothing against UTF-8.
    return IsValidUtf8(window.data(), window.size(), true) ? kSniffUtf8 : kSniffOther;
}

void TIFile::ChooseEncoding(unsigned default_code) {
    delete buffer;
    buffer = nullptr;
    converting = false;
    int mark = DetectBOM();
    unsigned chosen = 0;  // 1200, 1201, 20127 or 65001 when decided
    if (mark == 0xFEFF) chosen = kCpUtf16LE;
    else if (mark == 0xFFFE) chosen = kCpUtf16BE;
    else if (mark == 0xBF) chosen = kCpUtf8;
    else if (default_code == kCpUtf16LE || default_code == kCpUtf16BE || default_code == kCpAscii ||
             default_code == kCpUtf8)
        chosen = default_code;

    if (chosen) {
        converting = true;
        switch (chosen) {
            case kCpUtf8: buffer = new TTextFileBufferUTF8(handle); code = kCpUtf8; break;
            case kCpAscii: buffer = new TTextFileBufferAsc(handle); code = kCpAscii; break;
            case kCpUtf16BE: buffer = new TTextFileBufferUTF16BE(handle); code = kCpUtf16BE; break;
            default: buffer = new TTextFileBufferUTF16(handle); code = 0; break;
        }
        return;
    }
    if (converter) {
        int cc = converter->FixedCode();
        if (cc == 0) {
            int64_t at = Fio().Seek(handle, 0, kFioSeekCur);
            TCharCodeStreamFD stream(handle);
            cc = converter->Detect(name.c_str(), stream);
            Fio().Seek(handle, at, kFioSeekSet);
        }
        if (cc == static_cast<int>(kCpAscii)) {
            buffer = new TTextFileBufferAsc(handle);
            code = kCpAscii;
            return;
        }
        if (cc > 0) {
            buffer = new TTextFileBufferCC(handle, converter, cc);
            code = static_cast<unsigned>(cc);
            converting = true;
            return;
        }
    }
    if (!converter && default_code == 0) {
        int64_t at = Fio().Seek(handle, 0, kFioSeekCur);
        int kind = SniffUtf8();
        Fio().Seek(handle, at, kFioSeekSet);
        if (kind != kSniffOther) {
            // Plain ASCII reads the same in every code page the program
            // uses; the UTF-8 buffer is the fast way to read it.
            buffer = new TTextFileBufferUTF8(handle);
            code = kind == kSniffAscii ? kCpAscii : kCpUtf8;
            converting = true;
            return;
        }
    }
    buffer = new TTextFileBufferAnsi(handle);
    code = (converter || default_code == 0) ? 1 : default_code;
}

int TIFile::Rewind() {
    if (handle < 0) return -1;
    if (buffer) buffer->Reset();
    if (Fio().Seek(handle, 0, kFioSeekSet) < 0) return -1;
    return DetectBOM();
}

int64_t TIFile::SeekEnd() {
    if (buffer) buffer->Reset();
    return File::SeekEnd();
}

int64_t TIFile::Seek(int64_t position) {
    if (buffer) buffer->Reset();
    return File::Seek(position);
}

int64_t TIFile::Tell() {
    int64_t at = File::Tell();
    if (at < 0 || !buffer) return at;
    return at - buffer->Remaining();
}

int TIFile::GetChar() { return buffer ? buffer->GetChar() : -1; }

namespace {

size_t LineSize(const UnitLine& line) { return line.Size(); }
size_t LineSize(const std::string& line) { return line.size(); }

// The line rules shared by unit lines and raw byte lines: 0 and 0x1A are
// skipped; LF, CR LF and CR end a line; a CR that the file ends right after
// ends it too. `take` appends a run and answers true when it settled the
// line end itself; `push` appends one unit. Answers the line's length, or
// -1 when the file ended with nothing gathered.
template <typename Line, typename Take, typename Push>
int CollectLine(TTextFileBuffer* buffer, Line& line, Take take, Push push) {
    bool gathered = false;
    for (;;) {
        size_t before = LineSize(line);
        bool ended = take();
        if (LineSize(line) != before) gathered = true;
        if (ended) return static_cast<int>(LineSize(line));
        int c = buffer->GetChar();
        if (c < 0) break;
        if (c == 0 || c == 0x1A) continue;  // skipped, not gathered
        if (c == '\n') return static_cast<int>(LineSize(line));
        if (c == '\r') {
            int next = buffer->GetChar();
            if (next < 0) break;  // the file ends right after the CR
            if (next != '\n') buffer->UngetChar(next);
            return static_cast<int>(LineSize(line));
        }
        gathered = true;
        push(c);
    }
    return gathered || LineSize(line) ? static_cast<int>(LineSize(line)) : -1;
}

}  // namespace

int TIFile::ReadUnitLine() {
    line_.Clear();
    return CollectLine(
        buffer, line_, [this] { return buffer->TakeRun(line_); },
        [this](int c) { line_.Push(static_cast<char16_t>(c)); });
}

int TIFile::ReadRawLine(std::string& bytes) {
    bytes.clear();
    if (!buffer) return -1;
    return CollectLine(
        buffer, bytes,
        [this, &bytes] {
            buffer->TakeRawRun(bytes);
            return false;
        },
        [&bytes](int c) { bytes.push_back(static_cast<char>(c)); });
}

int TIFile::ReadLineACP(std::u16string_view& line) {
    line = std::u16string_view();
    line_.Clear();
    int n = ReadRawLine(raw_scratch_);
    if (n <= 0) return n;
    unsigned cp = code == 1 ? kCpAnsi : code;
    const char* bytes = raw_scratch_.data();
    if (AsciiCompatible(code) && AllAscii(bytes, n) && line_.Reserve(static_cast<size_t>(n))) {
        WidenBytes(line_.End(), reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(n));
        line_.Commit(static_cast<size_t>(n));
        line = line_.View();
        return n;
    }
    // Single- and double-byte code pages never give more units than bytes.
    int units = line_.Reserve(static_cast<size_t>(n)) ? MultiByteToWide(cp, bytes, n, line_.End(), n) : 0;
    if (units <= 0) {
        int needed = MultiByteToWide(cp, bytes, n, nullptr, 0);
        if (needed > 0 && line_.Reserve(static_cast<size_t>(needed))) {
            units = MultiByteToWide(cp, bytes, n, line_.End(), needed);
        }
    }
    if (units > 0) {
        line_.Commit(static_cast<size_t>(units));
    } else {
        // Unknown code page: keep every byte rather than lose the line.
        for (int i = 0; i < n; ++i) line_.Push(static_cast<uint8_t>(bytes[i]));
    }
    line = line_.View();
    return static_cast<int>(line.size());
}

int TIFile::ReadLineView(std::u16string_view& line) {
    line = std::u16string_view();
    if (!buffer) return -1;
    if (!converting) return ReadLineACP(line);
    int n = ReadUnitLine();
    if (n >= 0) line = line_.View();
    return n;
}

int TIFile::ReadLine(std::u16string& line) {
    std::u16string_view view;
    int n = ReadLineView(view);
    line.assign(view);
    return n;
}

int TIFile::ReadLine(__tnstrW& line) {
    std::u16string_view view;
    int n = ReadLineView(view);
    if (n < 0) {
        line.Clear();
        return -1;
    }
    line.tnstrAssign(view.data(), view.size());
    return n;
}

int TIFile::ReadByte() {
    if (!buffer) return -1;
    if (converting) {
        int64_t at = Tell();
        ReplaceBuffer(new TTextFileBufferAnsi(handle));
        converting = false;
        code = 1;
        if (at < 0 || File::Seek(at) < 0) return -1;
    }
    return buffer->GetChar();
}

int TIFile::SkipLine() {
    std::u16string_view skipped;
    return ReadLineView(skipped) < 0 ? -1 : 0;
}
