// The search inside linked and embedded files (selector 0x2000000) over a
// group of three dictionaries whose entries link UTF-8 and Shift_JIS text
// files and embed UTF-8 and UTF-16 ones: the merged walk and the threaded
// walk give the hits of a brute-force model of the same files.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/dic_header.h"
#include "dictionary/jlink_file.h"
#include "dictionary/qarn.h"
#include "foundation/code_converter.h"
#include "groups/multi_qarn.h"
#include "platform/temp_home.h"

namespace {

// The text files of the links: some hold the needles, in one code or
// another. Each has a few lines of Japanese, as such files do, from which
// the code converter tells Shift_JIS.
std::string LinkedText(int f) {
    std::string text = "file " + std::to_string(f) + " first line\n";
    text += "これは辞書の項目からリンクされた説明のファイルです。\n";
    text += "日本語の文章が何行か続きます。検索の試験に使います。\n";
    if (f % 4 == 0) text += "a Needle stands here\n";
    if (f % 5 == 0) text += "ニードルも\n";
    text += "last line\n";
    return text;
}

std::string ToSjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size(), out_left = out.size();
    char* op = out.data();
    iconv(cd, &in, &in_left, &op, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

std::string ToUtf16WithMark(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (char16_t u : Utf8ToU16(utf8)) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

struct Rec {
    std::u16string word;
    std::u16string translation;
    std::vector<int> links;      // linked files f<n>.txt
    std::string embedded_text;   // UTF-8 text of an embedded file, "" none
    bool embedded_utf16 = false;
};

constexpr int kWords = 150;
constexpr int kFiles = 20;
bool Holds(int d, int i) { return d == 0 ? i % 2 == 0 : d == 1 ? i % 3 == 0 : i % 5 != 1; }

std::vector<Rec> Records(int d) {
    std::vector<Rec> out;
    for (int i = 0; i < kWords; ++i) {
        if (!Holds(d, i)) continue;
        char word[16];
        std::snprintf(word, sizeof word, "w%04d", i);
        Rec r;
        r.word = Utf8ToU16(word);
        r.translation = Utf8ToU16("t" + std::to_string(d) + (i % 11 == 0 ? " needle in the text" : " plain"));
        if (i % 3 != 1) r.links.push_back((i * 7 + d) % kFiles);
        if (i % 7 == 0) r.links.push_back((i + 3) % kFiles);
        if (i % 3 == 1 || i % 10 == 0) {
            r.embedded_text = "kept " + std::to_string(i) + (i % 4 == 1 ? "\nneedle kept\n" : "\nnothing\n");
            if (i % 8 == 1) r.embedded_text += "ニードル\n";
            r.embedded_utf16 = i % 2 == 0;
        }
        if (i % 13 == 0) r.links.push_back(-1);  // a link to a file that is not there
        out.push_back(r);
    }
    return out;
}

struct Case {
    const char* name;
    const char16_t* text;
    uint32_t mode;
};

bool LineHas(const std::string& text, const std::string& needle, bool no_case) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    };
    return no_case ? lower(text).find(lower(needle)) != std::string::npos : text.find(needle) != std::string::npos;
}

class GroupFileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFileObjectMakers();
        old_nkf_ = NkfLibraryName();
        NkfLibraryName() = __tnstrW(QARN_BIN_DIR "/nkfu.dll", true);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = FreshFolder("gfs_" + name);
        const std::string links = folder_ + "/links";
        std::filesystem::create_directories(links);
        for (int f = 0; f < kFiles; ++f) {
            const std::string text = LinkedText(f);
            std::ofstream(links + "/f" + std::to_string(f) + ".txt", std::ios::binary)
                << (f % 2 ? ToSjis(text) : text);
        }
        for (int d = 0; d < 3; ++d) {
            records_.push_back(Records(d));
            std::filesystem::create_directories(folder_ + "/d" + std::to_string(d));
            std::u16string path = Utf8ToU16(folder_ + "/d" + std::to_string(d) + "/words.dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (const Rec& r : records_.back()) {
                Japa e;
                e.translation = r.translation.c_str();
                for (int f : r.links) {
                    const std::string name = f < 0 ? "gone.txt" : "f" + std::to_string(f) + ".txt";
                    e.objects.Add(new JLFile(&q, Utf8ToU16(name).c_str(), q.IncModifyCount()));
                }
                if (!r.embedded_text.empty()) {
                    const std::string bytes = r.embedded_utf16 ? ToUtf16WithMark(r.embedded_text) : r.embedded_text;
                    const std::string kept = folder_ + "/kept.txt";
                    std::ofstream(kept, std::ios::binary) << bytes;
                    e.objects.Add(new JLFileImage(&q, Utf8ToU16(kept).c_str(), q.IncModifyCount()));
                }
                ASSERT_EQ(q.Record(r.word.c_str(), &e, true), 0) << q.error();
            }
            q.Close();
            // The link folder is relative: it counts from the dictionary's.
            ASSERT_EQ(group_.Open(-1, path.c_str(), nullptr, nullptr, u"../links", 0, nullptr), 0);
        }
    }
    void TearDown() override {
        group_.CloseAll();
        NkfLibraryName() = old_nkf_;
        for (uint8_t kind : {1, 2, 5}) RegisterLinkMaker(kind, nullptr);
    }

    bool ModelHit(const Rec& r, const Case& c) const {
        const std::string needle = U16ToUtf8(c.text);
        const bool no_case = (c.mode & 0x800) != 0;
        if ((c.mode & 0x2) && LineHas(U16ToUtf8(r.translation), needle, no_case)) return true;
        for (int f : r.links)
            if (f >= 0 && LineHas(LinkedText(f), needle, no_case)) return true;
        return !r.embedded_text.empty() && LineHas(r.embedded_text, needle, no_case);
    }
    std::map<std::u16string, int> Model(const Case& c) const {
        std::map<std::u16string, int> hits;
        for (int d = 0; d < 3; ++d)
            for (const Rec& r : records_[d])
                if (ModelHit(r, c)) ++hits[r.word];
        return hits;
    }

    __tnstrW old_nkf_;
    std::string folder_;
    std::vector<std::vector<Rec>> records_;
    MultiQarn group_;
};

const Case kCases[] = {
    {"files", u"needle", 0x2000000},
    {"files_nocase", u"NEEDLE", 0x2000800},
    {"files_japanese", u"ニードル", 0x2000000},
    {"files_or_translation", u"needle", 0x2000002},
};

TEST_F(GroupFileSearch, MergedStepsGiveTheModelsHits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
        ASSERT_EQ(group_.InitSearch(c.text, c.mode, nullptr, state.get()), 0);
        std::map<std::u16string, int> got;
        for (;;) {
            __tnstrW word;
            const int r = group_.NextSearchStep(&word, nullptr, DicSet::All(), state.get());
            if (r == 0) continue;
            if (r != 1) {
                EXPECT_EQ(r, -2);
                break;
            }
            got[word.ToWideString()] = state->sameCount;
        }
        const auto want = Model(c);
        EXPECT_GT(want.size(), 5u);
        EXPECT_EQ(got, want);
    }
}

TEST_F(GroupFileSearch, ThreadedStepsGiveEveryDictionarysHits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
        state->threaded = true;
        ASSERT_EQ(group_.InitSearch(c.text, c.mode, nullptr, state.get()), 0);
        std::map<std::u16string, int> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int r;
        for (;;) {
            __tnstrW word;
            r = group_.NextSearchStep(&word, nullptr, DicSet::All(), state.get());
            if (r == 1) {
                ++got[word.ToWideString()];
            } else if (r == 0) {
                if (std::chrono::steady_clock::now() > deadline) break;
                std::this_thread::yield();
            } else {
                break;
            }
        }
        EXPECT_EQ(r, -2);
        EXPECT_EQ(got, Model(c));
    }
}

}  // namespace
