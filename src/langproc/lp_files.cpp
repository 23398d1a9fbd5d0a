#include "langproc/lp_files.h"

#include <cerrno>

#include "foundation/codepage.h"
#include "foundation/encodings.h"
#include "foundation/file_io.h"

namespace {

bool ReadAll(const std::string& path, std::string& out, size_t limit) {
    int fd = Fio().Open(path, kFioRead);
    if (fd < 0) return false;
    FileStatInfo info;
    bool ok = Fio().Stat(fd, &info) == 0 && info.is_regular && info.size >= 0 &&
              static_cast<uint64_t>(info.size) <= limit;
    if (ok) {
        out.resize(static_cast<size_t>(info.size));
        size_t got = 0;
        while (got < out.size()) {
            ssize_t n = Fio().Read(fd, out.data() + got, out.size() - got);
            if (n < 0) { ok = false; break; }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        out.resize(got);
    }
    Fio().Close(fd);
    return ok;
}

void AppendUtf16(std::u16string& out, const std::string& bytes, size_t from, bool big_endian) {
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
        unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a)));
    }
}

}  // namespace

bool LpLineReader::Open(const __tnstrW& path, unsigned default_code) {
    bytes_.clear();
    text_.clear();
    pos_ = text_pos_ = 0;
    decoded_ = false;
    code_ = default_code;
    if (path.IsEmpty()) return false;
    return ReadAll(path.ToUtf8(), bytes_, kMaxFileBytes);
}

bool LpLineReader::ReadRawLine(std::string& line) {
    line.clear();
    if (pos_ >= bytes_.size()) return false;
    size_t i = pos_;
    while (i < bytes_.size() && bytes_[i] != '\n' && bytes_[i] != '\r') ++i;
    line.assign(bytes_, pos_, i - pos_);
    if (i < bytes_.size() && bytes_[i] == '\r') {
        ++i;
        if (i < bytes_.size() && bytes_[i] == '\n') ++i;
    } else if (i < bytes_.size()) {
        ++i;
    }
    pos_ = i;
    return true;
}

bool LpLineReader::ReadLine(std::u16string& line) {
    line.clear();
    if (!decoded_) {
        decoded_ = true;
        const std::string& b = bytes_;
        if (b.size() >= 2 && (unsigned char)b[0] == 0xFF && (unsigned char)b[1] == 0xFE) {
            AppendUtf16(text_, b, 2, false);
        } else if (b.size() >= 2 && (unsigned char)b[0] == 0xFE && (unsigned char)b[1] == 0xFF) {
            AppendUtf16(text_, b, 2, true);
        } else {
            size_t from = 0;
            unsigned code = code_;
            if (b.size() >= 3 && (unsigned char)b[0] == 0xEF && (unsigned char)b[1] == 0xBB && (unsigned char)b[2] == 0xBF) {
                from = 3;
                code = kCpUtf8;
            }
            if (code == kCpUtf8) {
                int n = static_cast<int>(b.size() - from);
                text_.resize(b.size() - from + 1);
                int units = n > 0 ? Utf8ToUtf16(b.data() + from, n, text_.data(), static_cast<int>(text_.size())) : 0;
                text_.resize(units > 0 ? static_cast<size_t>(units) : 0);
            } else {
                int n = static_cast<int>(b.size() - from);
                int need = n > 0 ? MultiByteToWide(code, b.data() + from, n, nullptr, 0) : 0;
                text_.resize(need > 0 ? static_cast<size_t>(need) : 0);
                if (need > 0) MultiByteToWide(code, b.data() + from, n, text_.data(), need);
            }
        }
        bytes_.clear();
        bytes_.shrink_to_fit();
    }
    if (text_pos_ >= text_.size()) return false;
    size_t i = text_pos_;
    for (; i < text_.size() && text_[i] != u'\n' && text_[i] != u'\r'; ++i)
        if (text_[i] != 0 && text_[i] != 0x1A) line.push_back(text_[i]);
    if (i < text_.size() && text_[i] == u'\r') {
        ++i;
        if (i < text_.size() && text_[i] == u'\n') ++i;
    } else if (i < text_.size()) {
        ++i;
    }
    text_pos_ = i;
    return true;
}

int WriteTextFileAtomic(const __tnstrW& path, const std::vector<std::u16string>& lines, unsigned code, bool bom) {
    std::string out;
    bool utf16 = code == 0 || code == kCpUtf16LE || code == kCpUtf16BE;
    bool big_endian = code == kCpUtf16BE;
    auto put16 = [&out, big_endian](char16_t c) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        if (big_endian) { out.push_back(hi); out.push_back(lo); } else { out.push_back(lo); out.push_back(hi); }
    };
    if (utf16) put16(0xFEFF);
    else if (code == kCpUtf8 && bom) out.append("\xEF\xBB\xBF");
    for (const std::u16string& line : lines) {
        std::u16string text = line + u"\r\n";
        if (utf16) {
            for (char16_t c : text) put16(c);
        } else if (code == kCpUtf8) {
            std::string bytes(text.size() * 3 + 1, '\0');
            int n = Utf16ToUtf8(text.data(), static_cast<int>(text.size()), bytes.data(), static_cast<int>(bytes.size()));
            if (n < 0) return EINVAL;
            out.append(bytes.data(), static_cast<size_t>(n));
        } else {
            int n = static_cast<int>(text.size());
            int need = WideToMultiByte(code, text.data(), n, nullptr, 0);
            if (need <= 0) return EINVAL;
            std::string bytes(static_cast<size_t>(need), '\0');
            WideToMultiByte(code, text.data(), n, bytes.data(), need);
            out += bytes;
        }
    }
    std::string target = path.ToUtf8();
    std::string temp = target + ".tmp";
    int fd = Fio().Open(temp, kFioWrite | kFioCreate | kFioTruncate, 0644);
    if (fd < 0) return errno ? errno : EIO;
    int err = 0;
    if (WriteFull(fd, out.data(), out.size()) != 0 || Fio().Flush(fd) != 0) err = errno ? errno : EIO;
    if (Fio().Close(fd) != 0 && err == 0) err = errno ? errno : EIO;
    if (err == 0 && Fio().Rename(temp, target) != 0) err = errno ? errno : EIO;
    if (err != 0) {
        Fio().Remove(temp);
        return err;
    }
    Fio().FlushFolderOf(target);
    return 0;
}
