#include "platform/ini_file.h"

#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cerrno>

#include "foundation/codepage.h"

namespace {

constexpr int64_t kMaxIniBytes = 64ll * 1024 * 1024;

std::u16string Fold(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(u_toupper(c));
    }
    return out;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameIdentity(const FileStatInfo& a, const FileStatInfo& b) {
    return a.inode == b.inode && a.device == b.device && a.size == b.size &&
           a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec;
}

}  // namespace

struct IniStore::Op {
    enum Kind { kSet, kDeleteKey, kDeleteSection } kind;
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

struct IniStore::Doc {
    struct Line {
        std::u16string raw;
        bool entry = false;
        std::u16string folded_key;  // entries only
        std::u16string key;
        std::u16string value;       // trimmed and unquoted
    };
    struct Section {
        std::u16string name;
        std::u16string folded;
        std::u16string header;  // the "[name]" line as read
        std::vector<Line> lines;
    };

    IniEncoding encoding = IniEncoding::kUtf8;
    std::vector<Line> preamble;
    std::vector<Section> sections;
    std::vector<Op> pending;
    FileStatInfo identity{};
    bool exists = false;
    bool valid = false;  // mirrors the file as `identity` names it
    bool unreadable = false;

    void Parse(const std::u16string& text) {
        preamble.clear();
        sections.clear();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = pos;
            while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
            std::u16string_view raw(text.data() + pos, end - pos);
            pos = end;
            if (pos < text.size() && text[pos] == u'\r') {
                ++pos;
                if (pos < text.size() && text[pos] == u'\n') ++pos;
            } else if (pos < text.size()) {
                ++pos;  // a bare LF
            }
            AddLine(raw);
        }
    }

    void AddLine(std::u16string_view raw) {
        std::u16string_view t = Trim(raw);
        if (!t.empty() && t.front() == u'[') {
            size_t close = t.find(u']');
            std::u16string_view name = t.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
            name = Trim(name);
            Section s;
            s.name.assign(name);
            s.folded = Fold(name);
            s.header.assign(raw);
            sections.push_back(std::move(s));
            return;
        }
        Line line;
        line.raw.assign(raw);
        size_t eq = t.find(u'=');
        if (!t.empty() && t.front() != u';' && eq != std::u16string_view::npos && !sections.empty()) {
            std::u16string_view key = Trim(t.substr(0, eq));
            std::u16string_view value = Trim(t.substr(eq + 1));
            if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')) {
                value = value.substr(1, value.size() - 2);
            }
            line.entry = true;
            line.key.assign(key);
            line.folded_key = Fold(key);
            line.value.assign(value);
        }
        (sections.empty() ? preamble : sections.back().lines).push_back(std::move(line));
    }

    Section* FindSection(const std::u16string& folded) {
        for (Section& s : sections) {
            if (s.folded == folded) return &s;
        }
        return nullptr;
    }

    static Line* FindKey(Section* s, const std::u16string& folded_key) {
        for (Line& l : s->lines) {
            if (l.entry && l.folded_key == folded_key) return &l;
        }
        return nullptr;
    }

    static std::u16string EntryLine(const std::u16string& key, const std::u16string& value) {
        bool quote = !value.empty() &&
                     (IsBlank(value.front()) || IsBlank(value.back()) ||
                      (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')));
        std::u16string line = key + u"=";
        if (quote) line += u"\"" + value + u"\"";
        else line += value;
        return line;
    }

    void ApplyOp(const Op& op) {
        std::u16string folded = Fold(op.section);
        if (op.kind == Op::kDeleteSection) {
            for (size_t i = sections.size(); i-- > 0;) {
                if (sections[i].folded == folded) sections.erase(sections.begin() + static_cast<long>(i));
            }
            return;
        }
        Section* s = FindSection(folded);
        std::u16string folded_key = Fold(op.key);
        if (op.kind == Op::kDeleteKey) {
            if (!s) return;
            for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
                if (it->entry && it->folded_key == folded_key) {
                    s->lines.erase(it);
                    return;
                }
            }
            return;
        }
        if (!s) {
            Section fresh;
            fresh.name = op.section;
            fresh.folded = folded;
            fresh.header = u"[" + op.section + u"]";
            sections.push_back(std::move(fresh));
            s = &sections.back();
        }
        Line* l = FindKey(s, folded_key);
        if (!l) {
            // New entries go after the section's last entry, before trailing
            // blank lines that separate it from the next section.
            size_t at = s->lines.size();
            while (at > 0 && !s->lines[at - 1].entry && Trim(s->lines[at - 1].raw).empty()) --at;
            Line fresh;
            fresh.entry = true;
            fresh.key = op.key;
            fresh.folded_key = folded_key;
            s->lines.insert(s->lines.begin() + static_cast<long>(at), std::move(fresh));
            l = &s->lines[at];
        }
        l->value = op.value;
        l->raw = EntryLine(l->key, op.value);
    }

    std::u16string Text() const {
        std::u16string out;
        for (const Line& l : preamble) out += l.raw + u"\r\n";
        for (const Section& s : sections) {
            out += s.header + u"\r\n";
            for (const Line& l : s.lines) out += l.raw + u"\r\n";
        }
        return out;
    }
};

bool IniStore::Decode(const std::vector<uint8_t>& bytes, std::u16string* text, IniEncoding* encoding) {
    text->clear();
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        bool le = b[0] == 0xFF;
        *encoding = le ? IniEncoding::kUtf16LE : IniEncoding::kUtf16BE;
        text->reserve((n - 2) / 2);
        for (size_t i = 2; i + 1 < n; i += 2) {
            text->push_back(static_cast<char16_t>(le ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1])));
        }
        return true;
    }
    size_t skip = 0;
    *encoding = IniEncoding::kUtf8;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        skip = 3;
        *encoding = IniEncoding::kUtf8Bom;
    }
    if (n == skip) return true;
    const char* src = reinterpret_cast<const char*>(b + skip);
    const int32_t len = static_cast<int32_t>(n - skip);
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, src, len, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status)) {
        status = U_ZERO_ERROR;
        text->resize(static_cast<size_t>(units));
        u_strFromUTF8(reinterpret_cast<UChar*>(text->data()), units, &units, src, len, &status);
        if (U_SUCCESS(status)) return true;
    }
    if (skip) return false;  // marked UTF-8 that is not
    *encoding = IniEncoding::kAnsi;
    int need = MultiByteToWide(kCpAnsi, src, len, nullptr, 0);
    if (need <= 0) return false;
    text->resize(static_cast<size_t>(need));
    int got = MultiByteToWide(kCpAnsi, src, len, text->data(), need);
    if (got <= 0) return false;
    text->resize(static_cast<size_t>(got));
    return true;
}

namespace {

void AppendUtf8(const std::u16string& text, std::vector<uint8_t>* out) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t need = 0;
    u_strToUTF8WithSub(nullptr, 0, &need, reinterpret_cast<const UChar*>(text.data()),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    size_t at = out->size();
    out->resize(at + static_cast<size_t>(need));
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(reinterpret_cast<char*>(out->data() + at), need, &need,
                       reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), 0xFFFD,
                       nullptr, &status);
}

// Answers false when the text does not survive the ANSI code page.
bool EncodeAnsi(const std::u16string& text, std::vector<uint8_t>* out) {
    if (text.empty()) return true;
    int n = static_cast<int>(text.size());
    int need = WideToMultiByte(kCpAnsi, text.data(), n, nullptr, 0);
    if (need <= 0) return false;
    std::string bytes(static_cast<size_t>(need), '\0');
    if (WideToMultiByte(kCpAnsi, text.data(), n, bytes.data(), need) != need) return false;
    std::u16string back(text.size() + 1, u'\0');
    int got = MultiByteToWide(kCpAnsi, bytes.data(), need, back.data(), static_cast<int>(back.size()));
    if (got != n || back.compare(0, text.size(), text) != 0) return false;
    out->insert(out->end(), bytes.begin(), bytes.end());
    return true;
}

std::vector<uint8_t> Encode(const std::u16string& text, IniEncoding* encoding) {
    std::vector<uint8_t> out;
    switch (*encoding) {
    case IniEncoding::kUtf16LE:
    case IniEncoding::kUtf16BE: {
        bool le = *encoding == IniEncoding::kUtf16LE;
        out.reserve(2 + 2 * text.size());
        out.push_back(le ? 0xFF : 0xFE);
        out.push_back(le ? 0xFE : 0xFF);
        for (char16_t c : text) {
            uint8_t lo = static_cast<uint8_t>(c), hi = static_cast<uint8_t>(c >> 8);
            out.push_back(le ? lo : hi);
            out.push_back(le ? hi : lo);
        }
        return out;
    }
    case IniEncoding::kUtf8Bom:
        out = {0xEF, 0xBB, 0xBF};
        AppendUtf8(text, &out);
        return out;
    case IniEncoding::kAnsi:
        if (EncodeAnsi(text, &out)) return out;
        out.clear();
        *encoding = IniEncoding::kUtf8;
        [[fallthrough]];
    case IniEncoding::kUtf8:
        AppendUtf8(text, &out);
        return out;
    }
    return out;
}

// 1 read, 0 missing, -1 error or too large.
int ReadFd(int fd, std::vector<uint8_t>* bytes, FileStatInfo* info) {
    if (Fio().Stat(fd, info) != 0) return -1;
    if (info->size < 0 || info->size > kMaxIniBytes) {
        errno = EFBIG;
        return -1;
    }
    bytes->resize(static_cast<size_t>(info->size));
    if (!bytes->empty() && PReadFull(fd, bytes->data(), bytes->size(), 0) != 0) return -1;
    return 1;
}

bool StorableSection(const std::u16string& s) {
    return s.find_first_of(u"]\r\n") == std::u16string::npos && Trim(s).size() == s.size();
}
bool StorableKey(const std::u16string& k) {
    return !k.empty() && k.find_first_of(u"=\r\n") == std::u16string::npos && k.front() != u'[' &&
           k.front() != u';' && Trim(k).size() == k.size();
}

}  // namespace

IniStore& IniStore::Instance() {
    static IniStore* store = new IniStore();  // lives until exit
    return *store;
}

// Answers the cached document of a file, re-read when the file changed.
IniStore::Doc* IniStore::Load(const std::string& path) {
    auto& slot = docs_[path];
    if (!slot) slot = std::make_unique<Doc>();
    Doc* doc = slot.get();
    FileStatInfo now{};
    bool exists = Fio().StatPath(path, &now) == 0;
    if (doc->valid && exists == doc->exists && (!exists || SameIdentity(now, doc->identity))) return doc;
    doc->preamble.clear();
    doc->sections.clear();
    doc->encoding = IniEncoding::kUtf8;
    doc->identity = FileStatInfo{};
    doc->exists = false;
    doc->unreadable = false;
    if (exists) {
        int fd = Fio().Open(path, kFioRead);
        std::vector<uint8_t> bytes;
        int r = fd >= 0 ? ReadFd(fd, &bytes, &doc->identity) : (errno == ENOENT ? 0 : -1);
        if (fd >= 0) Fio().Close(fd);
        std::u16string text;
        if (r > 0 && Decode(bytes, &text, &doc->encoding)) {
            doc->Parse(text);
            doc->exists = true;
        } else if (r != 0) {
            doc->unreadable = true;
        }
    }
    for (const Op& op : doc->pending) doc->ApplyOp(op);
    doc->valid = !doc->unreadable;
    return doc;
}

bool IniStore::CommitLocked(const std::string& path, Doc* doc) {
    if (doc->pending.empty()) return true;
    bool ok = false;
    // Lock the file itself; a writer that renamed a new file over it while
    // we waited leaves us holding the old inode, so check and retry.
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fd = Fio().Open(path, kFioRead | kFioWrite | kFioCreate, 0600);
        if (fd < 0) break;
        FileStatInfo held{}, named{};
        if (Fio().Lock(fd, true, true) == 0 && Fio().Stat(fd, &held) == 0 && Fio().StatPath(path, &named) == 0 &&
            held.inode == named.inode && held.device == named.device) {
            break;
        }
        Fio().Close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        std::vector<uint8_t> bytes;
        FileStatInfo info{};
        std::u16string text;
        IniEncoding encoding = IniEncoding::kUtf8;
        if (ReadFd(fd, &bytes, &info) > 0 && Decode(bytes, &text, &encoding)) {
            doc->Parse(text);
            doc->encoding = encoding;
            for (const Op& op : doc->pending) doc->ApplyOp(op);
            std::vector<uint8_t> image = Encode(doc->Text(), &doc->encoding);
            std::string temp = path + ".tmp." + std::to_string(::getpid());
            int out = Fio().Open(temp, kFioWrite | kFioCreate | kFioTruncate, 0600);
            if (out >= 0) {
                FileStatInfo written{};
                ok = WriteFull(out, image.data(), image.size()) == 0 && Fio().Flush(out) == 0 &&
                     Fio().Stat(out, &written) == 0;
                ok = Fio().Close(out) == 0 && ok;
                ok = ok && Fio().Rename(temp, path) == 0;
                if (ok) {
                    Fio().FlushFolderOf(path);
                    doc->identity = written;
                    doc->exists = true;
                } else {
                    Fio().Remove(temp);
                }
            }
        }
        Fio().Unlock(fd);
        Fio().Close(fd);
    }
    doc->pending.clear();
    doc->valid = ok;  // after a failure, re-read what the file really holds
    return ok;
}

bool IniStore::Apply(const std::string& path, Op op) {
    Doc* doc = Load(path);
    if (doc->unreadable) return false;
    doc->ApplyOp(op);
    doc->pending.push_back(std::move(op));
    return defer_depth_ > 0 ? true : CommitLocked(path, doc);
}

bool IniStore::GetString(const std::string& path, const std::u16string& section, const std::u16string& key,
                         std::u16string* value) {
    std::lock_guard<std::mutex> guard(mutex_);
    Doc* doc = Load(path);
    Doc::Section* s = doc->FindSection(Fold(section));
    Doc::Line* l = s ? Doc::FindKey(s, Fold(key)) : nullptr;
    if (!l) return false;
    if (value) *value = l->value;
    return true;
}

bool IniStore::WriteString(const std::string& path, const std::u16string& section, const std::u16string& key,
                           const std::u16string* value) {
    if (!StorableSection(section) || !StorableKey(key)) return false;
    if (value && value->find_first_of(u"\r\n") != std::u16string::npos) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    Op op{value ? Op::kSet : Op::kDeleteKey, section, key, value ? *value : std::u16string()};
    return Apply(path, std::move(op));
}

bool IniStore::DeleteSection(const std::string& path, const std::u16string& section) {
    std::lock_guard<std::mutex> guard(mutex_);
    return Apply(path, Op{Op::kDeleteSection, section, {}, {}});
}

bool IniStore::SectionNames(const std::string& path, std::vector<std::u16string>* names) {
    std::lock_guard<std::mutex> guard(mutex_);
    names->clear();
    Doc* doc = Load(path);
    if (doc->unreadable) return false;
    std::vector<const std::u16string*> seen;
    for (const Doc::Section& s : doc->sections) {
        bool repeated = false;
        for (const std::u16string* f : seen) repeated = repeated || *f == s.folded;
        if (repeated) continue;
        seen.push_back(&s.folded);
        names->push_back(s.name);
    }
    return true;
}

bool IniStore::KeyNames(const std::string& path, const std::u16string& section, std::vector<std::u16string>* names) {
    std::lock_guard<std::mutex> guard(mutex_);
    names->clear();
    Doc* doc = Load(path);
    Doc::Section* s = doc->FindSection(Fold(section));
    if (!s) return !doc->unreadable;
    for (const Doc::Line& l : s->lines) {
        if (l.entry) names->push_back(l.key);
    }
    return true;
}

bool IniStore::SectionHasValues(const std::string& path, const std::u16string& section) {
    std::lock_guard<std::mutex> guard(mutex_);
    Doc* doc = Load(path);
    Doc::Section* s = doc->FindSection(Fold(section));
    if (!s) return false;
    for (const Doc::Line& l : s->lines) {
        if (l.entry) return true;
    }
    return false;
}

IniEncoding IniStore::EncodingOf(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    return Load(path)->encoding;
}

bool IniStore::Flush(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    bool ok = true;
    for (auto& [name, doc] : docs_) {
        if (path.empty() || name == path) ok = CommitLocked(name, doc.get()) && ok;
    }
    return ok;
}

void IniStore::Forget(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto& [name, doc] : docs_) {
        if (path.empty() || name == path) {
            CommitLocked(name, doc.get());
            doc->valid = false;
        }
    }
}

IniStore::DeferCommits::DeferCommits() {
    IniStore& store = Instance();
    std::lock_guard<std::mutex> guard(store.mutex_);
    ++store.defer_depth_;
}

IniStore::DeferCommits::~DeferCommits() {
    IniStore& store = Instance();
    std::lock_guard<std::mutex> guard(store.mutex_);
    if (--store.defer_depth_ == 0) {
        for (auto& [name, doc] : store.docs_) store.CommitLocked(name, doc.get());
    }
}
