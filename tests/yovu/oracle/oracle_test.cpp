// The driver beside an independent reader (Debian's libeb, through
// eb_oracle) on the producer's books (a two-subbook EPWING book with gaiji,
// the same text in the EB layout, a book of Debian's edict) and on our
// writer's EB-font book: titles and subbook counts, exact and
// prefix hits with their headings, every entry's text, every gaiji glyph.
//
// Normalisation: both sides' texts are compared in NFKC (the driver writes
// half-width forms where libeb keeps full-width ones), references as "<" and
// ">", line ends as "\n", gaiji as nothing (or "[XXXX]" without a font).
// libeb folds kana and letter case when it matches keys; the driver
// compares key bytes as they are. So the hits are equal for words without
// kana or letters, and the driver's are a subset of libeb's for the rest.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "yovu/book_writer.h"
#include "engine/decoder.h"
#include "engine/ep_convert.h"
#include "engine/epwing.h"
#include "engine/index_search.h"
#include "yovu/yovu_test_util.h"

using namespace yovu;
using namespace yovu_test;

namespace {

struct Hit {
    int64_t heading;
    int64_t text;
    std::string headline;
};

struct Prepared {
    std::string folder;
    std::u16string catalog;
    int subbooks = 0;
    std::vector<std::vector<std::string>> words;   // per subbook, UTF-8
    bool ready = false;
    std::string skip;
};

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The oracle's answers, kept beside the books: a key of the commands and of
// the book's files' sizes and times finds an earlier run's answers.
std::vector<std::vector<std::string>> Oracle(const Prepared& p, const std::vector<std::string>& commands) {
    size_t h = 0;
    for (const std::string& c : commands) h = h * 1000003u ^ std::hash<std::string>()(c);
    std::string files;
    std::ifstream list;
    struct stat st;
    std::string probe[] = {"catalogs", "CATALOG", "CATALOGS", "sub1/data/honmon", "SUB1/START", "SUB1/DATA/HONMON",
                           "edict/data/honmon"};
    for (const std::string& f : probe)
        if (stat((p.folder + f).c_str(), &st) == 0) files += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtime) + ";";
    h ^= std::hash<std::string>()(files);
    std::string cache = p.folder + "oracle-" + std::to_string(h) + ".txt";
    std::vector<std::vector<std::string>> answers;
    std::ifstream in(cache);
    if (in) {
        std::string line;
        std::vector<std::string> current;
        while (std::getline(in, line)) {
            if (line == ".") {
                answers.push_back(current);
                current.clear();
            } else {
                current.push_back(line);
            }
        }
        if (answers.size() == commands.size()) return answers;
        answers.clear();
    }
    answers = RunOracle(p.folder, commands);
    if (answers.size() == commands.size()) {
        std::ofstream out(cache + ".tmp");
        for (const auto& a : answers) {
            for (const std::string& l : a) out << l << "\n";
            out << ".\n";
        }
        out.close();
        rename((cache + ".tmp").c_str(), cache.c_str());
    }
    return answers;
}

std::vector<Hit> ParseHits(const std::vector<std::string>& answer) {
    std::vector<Hit> hits;
    for (size_t i = 1; i < answer.size(); ++i) {
        std::istringstream in(answer[i]);
        std::string tag;
        Hit h;
        in >> tag >> h.heading >> h.text;
        std::getline(in, h.headline);
        if (!h.headline.empty() && h.headline[0] == ' ') h.headline.erase(0, 1);
        hits.push_back(h);
    }
    return hits;
}

// Our writer's EB book: fonts inside its text file, fixed-length index
// keys. (libeb reads no latin book of our writer as latin: the latin layout
// is checked against the writer's own positions in the reader's tests.)
void WriteOurBooks(const std::string& dir) {
    WBook eb;
    eb.layout = WLayout::kEB;
    eb.title = Jis("外字辞典");
    eb.fixedKeyLength = 16;
    WFont wide, narrow;
    wide.first = 0xA121;
    narrow.width = 8;
    narrow.first = 0xA121;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> g(32), n(16);
        for (int y = 0; y < 16; ++y) {
            g[size_t(y * 2)] = uint8_t(0x81 << (i + y % 3));
            g[size_t(y * 2 + 1)] = uint8_t(y * (i + 1));
            n[size_t(y)] = uint8_t((y + i) * 17);
        }
        wide.glyphs.push_back(g);
        narrow.glyphs.push_back(n);
    }
    eb.wide = wide;
    eb.narrow = narrow;
    // Kana keys, and keys of ideographs, which libeb matches without
    // folding, so that their hits must be equal; one is a prefix of another.
    const char* words[] = {"あい", "あいう", "かき", "さ", "さしす", "山", "山川", "川"};
    std::string list;
    for (const char* word : words) {
        std::string body = Jis(word) + "\x1F\x0A" + Jis("外字") + "\xA1\x22" + Jis("と") + "\xA1\x21";
        eb.entries.push_back({{Jis(word)}, Jis(word), body});
        list += std::string(word) + "\n";
    }
    WriteBook(eb, dir + "ebfont/");
    std::ofstream(dir + "ebfont/words-0.txt") << list;
}

Prepared& Book(const std::string& name) {
    static std::map<std::string, Prepared> books;
    Prepared& p = books[name];
    if (p.ready || !p.skip.empty()) return p;
    if (!HaveOracle()) {
        p.skip = "eb_oracle was not built (libeb16-dev missing)";
        return p;
    }
    std::string dir = BooksDir() + "/";
    if (name == "ebfont") {
        // ctest runs this book's cases in processes side by side: each
        // writes a copy of its own, so that none rewrites the book under
        // another one's reader; the copy goes when the process ends.
        struct OwnCopy {
            std::string folder;
            ~OwnCopy() { std::filesystem::remove_all(folder); }
        };
        static const OwnCopy own = [] {
            const std::string folder = BooksDir() + "/own-" + std::to_string(getpid()) + "/";
            std::filesystem::create_directories(folder);
            WriteOurBooks(folder);
            return OwnCopy{folder};
        }();
        dir = own.folder;
    } else if (!EnsureBooks(name == "edict" ? "edict" : "sample")) {
        p.skip = "the book producer (freepwing) is missing";
        return p;
    }
    p.folder = dir + name + "/";
    const char* catalogs[] = {"catalogs", "CATALOGS", "CATALOG"};
    for (const char* c : catalogs) {
        struct stat st;
        if (stat((p.folder + c).c_str(), &st) == 0) {
            p.catalog = U16(p.folder + c);
            break;
        }
    }
    EPWing reader;
    p.subbooks = reader.CountDocuments(p.catalog);
    for (int s = 0; s < p.subbooks; ++s) p.words.push_back(ReadLines(p.folder + "words-" + std::to_string(s) + ".txt"));
    p.ready = true;
    return p;
}

bool Ideograph(char16_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || c == 0x3005; }
bool Kana(char16_t c) { return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC; }

// Words libeb matches without folding: ideographs and the repeat mark.
bool FoldFree(const std::string& utf8) {
    std::u16string w = U16(utf8);
    for (char16_t c : w)
        if (!Ideograph(c)) return false;
    return !w.empty();
}
// Words whose only folding in libeb is of kana, which can only add hits.
bool KanaFolded(const std::string& utf8) {
    std::u16string w = U16(utf8);
    for (char16_t c : w)
        if (!Ideograph(c) && !Kana(c)) return false;
    return !w.empty();
}

std::string OurText(EPWing& reader, int64_t position, int line_limit) {
    std::u16string text;
    if (!reader.Seek(position)) return "";
    DecodeRequest q;
    q.text = &text;
    q.lineLimit = line_limit;
    DecodeBookText(reader, q);
    return Normal(U8(text));
}

std::string Prefix(const std::string& utf8, size_t chars) {
    std::u16string w = U16(utf8);
    return U8(w.substr(0, std::min(chars, w.size())));
}

class AgainstLibeb : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        p_ = &Book(GetParam());
        if (!p_->skip.empty()) GTEST_SKIP() << p_->skip;
    }
    std::unique_ptr<EPWing> Open(int subbook) {
        auto r = std::make_unique<EPWing>();
        EXPECT_TRUE(r->OpenDocument(p_->catalog, subbook, u"")) << "error " << r->error;
        return r;
    }
    // The subbook's distinct search words and libeb's exact hits of each.
    std::vector<std::string> Words(int subbook) const {
        std::vector<std::string> words = p_->words[size_t(subbook)];
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        return words;
    }
    std::vector<std::vector<std::string>> ExactAnswers(int subbook, const std::vector<std::string>& words) const {
        std::vector<std::string> commands = {"sub " + std::to_string(subbook)};
        for (const std::string& w : words) commands.push_back("exact " + w);
        auto answers = Oracle(*p_, commands);
        EXPECT_EQ(answers.size(), commands.size());
        return answers;
    }
    Prepared* p_ = nullptr;
};

}  // namespace

TEST_P(AgainstLibeb, TitlesAndSubbookCounts) {
    std::vector<std::string> commands = {"info"};
    auto answers = Oracle(*p_, commands);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_FALSE(answers[0].empty());
    EXPECT_EQ(answers[0][0], "count " + std::to_string(p_->subbooks));
    EPWing reader;
    for (int s = 0; s < p_->subbooks; ++s) {
        std::u16string title;
        ASSERT_TRUE(reader.GetDocumentTitle(p_->catalog, s, title));
        ASSERT_LT(size_t(s + 1), answers[0].size());
        EXPECT_EQ("title " + std::to_string(s) + " " + U8(title), answers[0][size_t(s + 1)]);
    }
}

TEST_P(AgainstLibeb, ExactHitsAndHeadingsOfEveryHeadword) {
    for (int s = 0; s < p_->subbooks; ++s) {
        std::vector<std::string> words = Words(s);
        auto answers = ExactAnswers(s, words);
        ASSERT_EQ(answers.size(), words.size() + 1);
        auto reader = Open(s);
        HitList hits(256);
        int equal = 0, subset = 0, failures = 0;
        for (size_t i = 0; i < words.size() && failures < 10; ++i) {
            std::vector<Hit> theirs = ParseHits(answers[i + 1]);
            hits.Clear();
            IndexSearch(*reader, Sjis(words[i]).c_str(), &hits.data);
            std::vector<int64_t> ours = hits.Positions();
            std::vector<int64_t> their_texts;
            for (const Hit& h : theirs) their_texts.push_back(h.text);
            if (FoldFree(words[i])) {
                // Ours: the exact hits, then the heading of the entry that follows.
                if (ours.size() == their_texts.size() + 1) ours.pop_back();
                EXPECT_EQ(ours, their_texts) << words[i];
                failures += ours != their_texts;
                ++equal;
            } else if (KanaFolded(words[i])) {
                // Every exact hit of ours is one of libeb's, and the word
                // itself is found; the last of ours may be the heading that
                // follows.
                std::set<int64_t> all(their_texts.begin(), their_texts.end());
                size_t found = 0;
                for (int64_t t : ours) found += all.count(t);
                EXPECT_GE(found + 1, ours.size()) << words[i];
                EXPECT_TRUE(found > 0 || their_texts.empty()) << words[i];
                failures += found + 1 < ours.size() || (found == 0 && !their_texts.empty());
                ++subset;
            }
            for (const Hit& h : theirs) {
                std::string headline = OurText(*reader, h.heading, kLineLimitFirst);
                EXPECT_EQ(headline, Normal(h.headline)) << words[i] << " at " << h.heading;
                failures += headline != Normal(h.headline);
            }
        }
        EXPECT_GT(equal + subset, 0);
    }
}

TEST_P(AgainstLibeb, PrefixHitsOfAThousandPrefixes) {
    for (int s = 0; s < p_->subbooks; ++s) {
        std::vector<std::string> prefixes;
        std::set<std::string> seen;
        // Prefixes of one and two characters of words spread over the
        // whole index, up to a thousand.
        std::vector<std::string> words;
        for (const std::string& w : p_->words[size_t(s)])
            if (FoldFree(w)) words.push_back(w);
        size_t step = std::max<size_t>(1, words.size() / 1000);
        for (size_t i = 0; i < words.size() && prefixes.size() < 1000; i += step) {
            for (size_t n = 1; n <= 2 && prefixes.size() < 1000; ++n) {
                std::string prefix = Prefix(words[i], n);
                if (seen.insert(prefix).second) prefixes.push_back(prefix);
            }
        }
        if (prefixes.empty()) continue;
        std::vector<std::string> commands = {"sub " + std::to_string(s)};
        for (const std::string& w : prefixes) commands.push_back("word " + w);
        auto answers = Oracle(*p_, commands);
        ASSERT_EQ(answers.size(), commands.size());
        auto reader = Open(s);
        int failures = 0;
        for (size_t i = 0; i < prefixes.size() && failures < 10; ++i) {
            std::vector<int64_t> theirs;
            for (const Hit& h : ParseHits(answers[i + 1])) {
                theirs.push_back(h.text);
                std::string headline = OurText(*reader, h.heading, kLineLimitFirst);
                EXPECT_EQ(headline, Normal(h.headline)) << prefixes[i] << " at " << h.heading;
                failures += headline != Normal(h.headline);
            }
            HitList hits;
            EBSearchInfo state{};
            bool more = IncSearch(*reader, &state, Sjis(prefixes[i]).c_str(), &hits.data);
            while (more && hits.data.count < 20) more = IncSearch(*reader, &state, nullptr, &hits.data);
            ReleaseSearchState(&state);
            std::vector<int64_t> ours = hits.Positions();
            if (ours.size() > 20) ours.resize(20);
            EXPECT_EQ(ours, theirs) << prefixes[i];
            failures += ours != theirs;
        }
    }
}

TEST_P(AgainstLibeb, EveryEntrysText) {
    for (int s = 0; s < p_->subbooks; ++s) {
        std::vector<std::string> words = Words(s);
        auto hits = ExactAnswers(s, words);
        ASSERT_EQ(hits.size(), words.size() + 1);
        std::set<int64_t> positions;
        for (size_t i = 1; i < hits.size(); ++i)
            for (const Hit& h : ParseHits(hits[i])) positions.insert(h.text);
        std::vector<std::string> texts = {"sub " + std::to_string(s)};
        for (int64_t at : positions) texts.push_back("text " + std::to_string(at));
        auto answers = Oracle(*p_, texts);
        ASSERT_EQ(answers.size(), texts.size());
        auto reader = Open(s);
        int failures = 0;
        size_t i = 1;
        for (int64_t at : positions) {
            ASSERT_FALSE(answers[i].empty());
            std::string theirs = Normal(answers[i][0].substr(2));
            std::string ours = OurText(*reader, at, 0);
            EXPECT_EQ(ours, theirs) << "entry at " << at;
            if (ours != theirs && ++failures >= 10) break;
            ++i;
        }
        EXPECT_FALSE(positions.empty());
    }
}

TEST_P(AgainstLibeb, EveryGaijiBitmap) {
    for (int s = 0; s < p_->subbooks; ++s) {
        auto answers = Oracle(*p_, {"sub " + std::to_string(s), "fonts"});
        ASSERT_EQ(answers.size(), 2u);
        auto reader = Open(s);
        const GaijiBitmap* font = nullptr;
        int glyphs = 0;
        for (const std::string& line : answers[1]) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "narrow" || tag == "wide") {
                font = tag == "wide" ? &reader->wideFont : &reader->narrowFont;
                std::string start;
                in >> start;
                if (start == "none") {
                    EXPECT_TRUE(font->Empty()) << tag;
                } else {
                    int end = 0;
                    in >> end;
                    EXPECT_EQ(font->first, std::stoi(start)) << tag;
                    EXPECT_EQ(font->last, end) << tag;
                }
                continue;
            }
            ASSERT_EQ(tag, "G");
            int code = 0;
            std::string hex;
            in >> code >> hex;
            ASSERT_NE(font, nullptr);
            int cell = font->Cell(uint16_t(code));
            ASSERT_GE(cell, 0) << code;
            QRect r = font->CellRect(cell);
            int row_bytes = (font->width + 7) / 8;
            for (int y = 0; y < font->height; ++y) {
                for (int x = 0; x < font->width; ++x) {
                    int byte = std::stoi(hex.substr(size_t((y * row_bytes + x / 8) * 2), 2), nullptr, 16);
                    bool ink = (byte & (0x80 >> (x % 8))) != 0;
                    bool ours = font->bitmap.pixelIndex(r.x() + x, r.y() + y) == 0;
                    ASSERT_EQ(ours, ink) << "glyph " << code << " at " << x << "," << y;
                }
            }
            ++glyphs;
        }
        if (GetParam() == "jis" || GetParam() == "ebfont") {
            EXPECT_GT(glyphs, 0);
        }
    }
}

namespace {

std::string Collapsed(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (uint8_t(c) <= ' ') {
            if (out.empty() || out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int32_t CollectHeading(EBSearchInfo*, const char* headword, int32_t position, uint8_t*, int32_t, intptr_t user) {
    reinterpret_cast<std::multimap<int64_t, std::string>*>(user)->emplace(position, headword);
    return 1;
}

}  // namespace

// The conversion's walk hands over every entry of the index: each of
// libeb's exact hits for the book's words comes with its heading (first
// line, blanks collapsed), and no entry comes that libeb does not know.
TEST_P(AgainstLibeb, TheConversionWalkGivesEveryHeadingOfTheIndex) {
    for (int s = 0; s < p_->subbooks; ++s) {
        std::vector<std::string> words = Words(s);
        auto answers = ExactAnswers(s, words);
        ASSERT_EQ(answers.size(), words.size() + 1);
        std::set<std::pair<int64_t, std::string>> theirs;
        for (size_t i = 0; i < words.size(); ++i)
            for (const Hit& h : ParseHits(answers[i + 1])) theirs.emplace(h.text, Collapsed(Normal(h.headline)));
        DocumentSelection selection{};
        selection.chosen[0] = int16_t(s);
        selection.chosen[1] = -1;
        selection.count = int16_t(p_->subbooks);
        std::multimap<int64_t, std::string> ours;
        ASSERT_EQ(MakeEPWingIndex(false, p_->catalog, &selection, nullptr, &CollectHeading,
                                  reinterpret_cast<intptr_t>(&ours)),
                  1);
        std::set<std::pair<int64_t, std::string>> ours_set;
        std::set<int64_t> their_texts;
        for (const auto& [text, heading] : ours) ours_set.emplace(text, Collapsed(Normal(Iconv("CP932", "UTF-8", heading))));
        for (const auto& t : theirs) their_texts.insert(t.first);
        int missing = 0, unknown = 0;
        for (const auto& t : theirs)
            if (!ours_set.count(t) && ++missing <= 5) ADD_FAILURE() << "missing " << t.first << " " << t.second;
        for (const auto& o : ours_set)
            if (!their_texts.count(o.first) && ++unknown <= 5) ADD_FAILURE() << "unknown " << o.first << " " << o.second;
        EXPECT_EQ(missing + unknown, 0) << "subbook " << s << ": " << ours.size() << " headwords";
        EXPECT_FALSE(ours.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Books, AgainstLibeb, ::testing::Values("jis", "eb", "edict", "ebfont"));
