/*
 * Reads or writes a dictionary as an XML document, as the mode given to Open decides. For reading,
 * ReadNext takes finished entries from a queue and calls Feed while it is empty; Feed hands a
 * chunk of the file to expat, whose callbacks in Parser fill the current entry and queue it at its
 * end tag. For writing, Open puts the header, Write appends one element per entry, and Close adds
 * the closing root tag, without which the document is incomplete.
 */
#include "conversion/xml_file.h"

#include <expat.h>

#include <cstring>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/text_ofile.h"

namespace {

constexpr size_t kChunk = 64 * 1024;

enum Field { kNone, kWord, kTrans, kExample, kPron };

}  // namespace

struct QarnXmlFile::Parser {
    XML_Parser xml = nullptr;
    std::deque<Entry> ready;
    Entry current;
    bool in_entry = false;
    Field field = kNone;
    // Number of open elements: the root is at 1, an entry at 2, its text elements at 3.
    int depth = 0;
    int error = 0;

    Parser() {
        xml = XML_ParserCreate("UTF-8");
        XML_SetUserData(xml, this);
        XML_SetElementHandler(xml, &Parser::Start, &Parser::End);
        XML_SetCharacterDataHandler(xml, &Parser::Text);
    }
    ~Parser() { XML_ParserFree(xml); }

    static void Start(void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* p = static_cast<Parser*>(data);
        ++p->depth;
        if (std::strcmp(name, "entry") == 0 && p->depth == 2) {
            p->in_entry = true;
            p->current = Entry();
            for (int i = 0; attrs[i] && attrs[i + 1]; i += 2) {
                if (std::strcmp(attrs[i], "attr") != 0) continue;
                long v = std::strtol(attrs[i + 1], nullptr, 10);
                // Bit 0x10 is masked out here as in Write, so "19" (0x13) is read as 3.
                p->current.attr = static_cast<uint8_t>(v & 0xEF);
            }
            return;
        }
        // The field is chosen by elements directly below an entry; a "word" anywhere else collects
        // no text.
        if (!p->in_entry || p->depth != 3) return;
        if (std::strcmp(name, "word") == 0) p->field = kWord;
        else if (std::strcmp(name, "trans") == 0) p->field = kTrans;
        else if (std::strcmp(name, "example") == 0) p->field = kExample;
        else if (std::strcmp(name, "pron") == 0) p->field = kPron;
    }

    static void End(void* data, const XML_Char* name) {
        auto* p = static_cast<Parser*>(data);
        if (p->depth == 3) p->field = kNone;
        // in_entry keeps any other element at this depth from queuing an entry.
        if (p->depth == 2 && p->in_entry) {
            p->in_entry = false;
            p->ready.push_back(std::move(p->current));
        }
        --p->depth;
    }

    // Expat may deliver one text in several calls, so the pieces are appended and the limit is
    // checked against their sum. Stopping the parser makes XML_Parse report an error, and Feed
    // then takes the code from `error`.
    static void Text(void* data, const XML_Char* s, int len) {
        auto* p = static_cast<Parser*>(data);
        std::u16string* target = nullptr;
        switch (p->field) {
            case kWord: target = &p->current.word; break;
            case kTrans: target = &p->current.trans; break;
            case kExample: target = &p->current.example; break;
            case kPron: target = &p->current.pron; break;
            default: return;
        }
        std::u16string piece = Utf8ToU16(std::string_view(s, static_cast<size_t>(len)));
        if (target->size() + piece.size() > Japa::kMaxTextUnits) {
            p->error = kDicErrTooLong;
            XML_StopParser(p->xml, XML_FALSE);
            return;
        }
        target->append(piece);
    }
};

QarnXmlFile::QarnXmlFile() : Dictionary(kFormatXml) {}

QarnXmlFile::~QarnXmlFile() { QarnXmlFile::Close(); }

int QarnXmlFile::Open(const char16_t* path, int mode) {
    Close();
    error_ = 0;
    if (!path || !path[0]) return Fail(kDicErrNotFound);
    path_ = path;
    if ((mode & 3) == kDicModeRead) {
        fd_ = Fio().Open(path_.ToUtf8(), kFioRead);
        if (fd_ < 0) return Fail(kDicErrNotFound);
        FileStatInfo info;
        size_ = Fio().Stat(fd_, &info) == 0 ? info.size : 0;
        read_ = 0;
        at_end_ = false;
        parser_ = std::make_unique<Parser>();
        return 0;
    }
    // Appending to an XML document would put entries after its root; the
    // file is always written whole.
    auto out = std::make_unique<TOFile>();
    if (out->Create(path) != 0) return Fail(kDicErrNotFound);
    out->SetCodePage(65001);
    if (out->Write(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qarn-dictionary>\n") < 0) return Fail(kDicErrReadWrite);
    // Kept only once the header is written, because Close adds the closing tag to whatever out_
    // holds.
    out_ = std::move(out);
    return 0;
}

// True means that reading may go on, not that an entry is ready: a long entry can span several
// chunks, so ReadNext calls again.
bool QarnXmlFile::Feed() {
    if (at_end_ || !parser_) return false;
    std::vector<char> buffer(kChunk);
    ssize_t n = Fio().Read(fd_, buffer.data(), buffer.size());
    if (n < 0) {
        error_ = kDicErrReadWrite;
        at_end_ = true;
        return false;
    }
    read_ += n;
    bool last = n == 0;
    // The read of 0 bytes at the end is passed on as the final call, which lets expat report a
    // document that stops before its root is closed.
    if (XML_Parse(parser_->xml, buffer.data(), static_cast<int>(n), last) == XML_STATUS_ERROR) {
        error_ = parser_->error ? parser_->error : kDicErrReadWrite;
        at_end_ = true;
        // Entries completed before the fault are still handed out; the end then comes with error_
        // already set.
        return !parser_->ready.empty();
    }
    if (last) at_end_ = true;
    return true;
}

int QarnXmlFile::ReadNext(__tnstrW& word, Japa& japa) {
    if (!parser_) return Fail(kDicErrUnsupported);
    while (parser_->ready.empty()) {
        // At the plain end error_ stays 0, which is how a caller tells it from a failed read.
        if (!Feed() && parser_->ready.empty()) return -1;
        if (at_end_ && parser_->ready.empty()) return -1;
    }
    Entry e = std::move(parser_->ready.front());
    parser_->ready.pop_front();
    word.AssignWideString(e.word);
    japa.translation.AssignWideString(e.trans);
    japa.example.AssignWideString(e.example);
    japa.pronunciation.AssignWideString(e.pron);
    japa.attribute = e.attr;
    return 0;
}

namespace {

void AppendEscaped(std::u16string& out, std::u16string_view text) {
    for (char16_t c : text) {
        switch (c) {
            case u'&': out.append(u"&amp;"); break;
            case u'<': out.append(u"&lt;"); break;
            case u'>': out.append(u"&gt;"); break;
            case u'"': out.append(u"&quot;"); break;
            // An XML parser turns a plain CR LF into LF but leaves character references alone, so
            // CR LF is written as a reference followed by a line feed and reads back as both.
            case u'\r': out.append(u"&#13;"); break;
            // Needs its own case, as the default branch would drop it as a control character.
            case u'\n': out.push_back(u'\n'); break;
            case u'\t': out.append(u"&#9;"); break;
            default:
                // Control characters cannot stand in XML 1.0 at all.
                if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) out.push_back(c);
        }
    }
}

void AppendElement(std::u16string& out, const char16_t* name, std::u16string_view text) {
    if (text.empty()) return;
    out.push_back(u'<');
    out.append(name);
    out.push_back(u'>');
    AppendEscaped(out, text);
    out.append(u"</");
    out.append(name);
    out.push_back(u'>');
}

}  // namespace

int QarnXmlFile::Write(const char16_t* word, const Japa& japa) {
    error_ = 0;
    if (!out_) return Fail(kDicErrUnsupported);
    std::u16string line = u"<entry attr=\"";
    line.append(__tnstrW(static_cast<int>(japa.attribute & 0xEF)).view());
    line.append(u"\">");
    AppendElement(line, u"word", word ? std::u16string_view(word) : std::u16string_view());
    AppendElement(line, u"trans", japa.translation.view());
    AppendElement(line, u"example", japa.example.view());
    AppendElement(line, u"pron", japa.pronunciation.view());
    line.append(u"</entry>\n");
    if (out_->WriteText(line.data(), static_cast<int>(line.size())) < 0) return Fail(kDicErrReadWrite);
    return 0;
}

int QarnXmlFile::Close() {
    int rc = 0;
    if (out_) {
        if (out_->Write(u"</qarn-dictionary>\n") < 0 || out_->Close() != 0) {
            error_ = kDicErrReadWrite;
            rc = -1;
        }
        out_.reset();
    }
    parser_.reset();
    if (fd_ >= 0) {
        Fio().Close(fd_);
        fd_ = -1;
    }
    return rc;
}

// Counts the bytes given to expat, not the entries handed out: after the first chunk of 65536
// bytes a file of 262144 stands at 25, and 100 can be reached while entries still wait in the
// queue.
int QarnXmlFile::GetProgress() {
    if (size_ <= 0) return 0;
    if (read_ >= size_) return 100;
    return static_cast<int>(read_ * 100 / size_);
}
