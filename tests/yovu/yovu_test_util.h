// Helpers of the book-driver tests: the producer's books (made on first use
// and kept in the build's test-books folder), the libeb oracle, scratch
// folders, and the text conversions the comparisons need.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "yovu/iconv_text.h"
#include "yovu.h"

namespace yovu_test {

inline std::string BooksDir() { return YOVU_BOOKS_DIR; }

inline bool HaveProducer() { return access("/usr/bin/fpwmake", X_OK) == 0 && access("/usr/share/freepwing/catdump", R_OK) == 0; }

// Makes the producer's book `what` ("sample" or "edict") unless the stamp
// of an earlier run is there; tests running in parallel wait on a lock.
inline bool EnsureBooks(const std::string& what) {
    if (!HaveProducer()) return false;
    std::string dir = BooksDir();
    mkdir(dir.c_str(), 0755);
    std::string stamp = dir + "/" + what + ".stamp";
    int lock = open((dir + "/.lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0) return false;
    flock(lock, LOCK_EX);
    bool ok = access(stamp.c_str(), F_OK) == 0;
    if (!ok) {
        std::string cmd = std::string("'") + YOVU_MAKE_BOOKS + "' '" + dir + "' " + what + " >/dev/null";
        ok = std::system(cmd.c_str()) == 0 && access(stamp.c_str(), F_OK) == 0;
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ok;
}

// A scratch folder removed with the object.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/yovu-test-XXXXXX";
        path_ = mkdtemp(name) ? name : "/tmp";
        path_ += "/";
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline std::string Sjis(const std::string& utf8) { return Iconv("UTF-8", "CP932", utf8); }

inline std::u16string U16(const std::string& utf8) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), size_t(s.length()));
}
inline std::string U8(const std::u16string& text) {
    std::string out;
    icu::UnicodeString(reinterpret_cast<const UChar*>(text.data()), int32_t(text.size())).toUTF8String(out);
    return out;
}

// The comparison form of a text: NFKC (half-width forms and full-width
// letters fold together on both sides), the four full-width signs whose
// half-width forms are ASCII but which NFKC keeps (〜 − ‐ ¥) as that ASCII,
// line ends as the two characters "\n".
inline std::string Normal(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(utf8);
    icu::UnicodeString out = nfkc->normalize(in, status);
    out.findAndReplace(icu::UnicodeString(char16_t(0x301C)), icu::UnicodeString(u'~'));
    out.findAndReplace(icu::UnicodeString(char16_t(0x2212)), icu::UnicodeString(u'-'));
    out.findAndReplace(icu::UnicodeString(char16_t(0x2010)), icu::UnicodeString(u'-'));
    out.findAndReplace(icu::UnicodeString(char16_t(0x00A5)), icu::UnicodeString(u'\\'));
    std::string s;
    out.toUTF8String(s);
    std::string r;
    for (char c : s) {
        if (c == '\r') r += "\\n";
        else r.push_back(c);
    }
    return r;
}

// A result list of the driver's kind with its own slots; frees the texts
// the driver put in.
struct HitList {
    std::vector<char16_t*> texts;
    std::vector<int32_t> positions;
    EBData data{};
    explicit HitList(int capacity = 64) : texts(size_t(capacity), nullptr), positions(size_t(capacity), 0) {
        data.capacity = capacity;
        data.texts = texts.data();
        data.positions = positions.data();
    }
    ~HitList() { Clear(); }
    HitList(const HitList&) = delete;
    HitList& operator=(const HitList&) = delete;
    void Clear() {
        for (int i = 0; i < data.count; ++i) {
            free(texts[size_t(i)]);
            texts[size_t(i)] = nullptr;
        }
        data.count = 0;
    }
    std::vector<int64_t> Positions() const {
        return std::vector<int64_t>(positions.begin(), positions.begin() + data.count);
    }
};

#ifdef YOVU_ORACLE
inline bool HaveOracle() { return access(YOVU_ORACLE, X_OK) == 0; }

// Runs the oracle over a list of commands; the answer of each command is
// the list of its lines.
inline std::vector<std::vector<std::string>> RunOracle(const std::string& book, const std::vector<std::string>& commands) {
    TempDir tmp;
    {
        std::ofstream in(tmp.Path() + "cmd");
        for (const std::string& c : commands) in << c << "\n";
    }
    std::string cmd = std::string(YOVU_ORACLE) + " '" + book + "' < '" + tmp.Path() + "cmd' > '" + tmp.Path() + "out'";
    std::vector<std::vector<std::string>> answers;
    if (std::system(cmd.c_str()) != 0) return answers;
    std::ifstream out(tmp.Path() + "out");
    std::string line;
    std::vector<std::string> current;
    while (std::getline(out, line)) {
        if (line == ".") {
            answers.push_back(current);
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    return answers;
}
#endif

}  // namespace yovu_test
