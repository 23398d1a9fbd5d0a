// A list of 30 entries from real dictionaries: 15 headwords of Debian's
// German-English and 15 of its Japanese-English dictd dictionaries
// (dict-freedict-deu-eng, dict-freedict-jpn-eng), turned into TSV by
// tools/freedict_to_tsv.py and imported with qnconv32, as a user would.
// The picture is saved for the eye; glyphs, marks and levels are measured.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "groups/bookmark_marks.h"
#include "wordlist_ui/imported_dictionary.h"
#include "wordlist_ui/page_fixture.h"

namespace {

const std::string kDictd = "/usr/share/dictd/freedict-";

// The index lines of `count` headwords from `first` on, in the index's order.
std::string IndexSlice(const std::string& index, const std::string& first, int count) {
    std::ifstream in(index);
    std::string line, out;
    std::set<std::string> words;
    bool taking = false;
    while (std::getline(in, line)) {
        const std::string word = line.substr(0, line.find('\t'));
        if (!taking && word != first) continue;
        taking = true;
        if (!words.count(word)) {
            if (static_cast<int>(words.size()) == count) break;
            words.insert(word);
        }
        out += line + "\n";
    }
    return out;
}

class RealDictionaries : public PageTest {
protected:
    static constexpr int kTall = 3000;

    void MakeGroup() override {
        for (const auto& [name, first] : {std::pair<std::string, std::string>{"deu-eng", "vogel"},
                                          std::pair<std::string, std::string>{"jpn-eng", "辞書"}}) {
            const std::string index = kDictd + name + ".index", data = kDictd + name + ".dict.dz";
            ASSERT_TRUE(std::ifstream(index).good()) << index << " (scripts/setup installs dict-freedict-" << name << ")";
            const std::string slice = folder_ + "/" + name + ".index", tsv = folder_ + "/" + name + ".tsv",
                              dic = folder_ + "/" + name + ".dic";
            std::ofstream(slice) << IndexSlice(index, first, 15);
            ASSERT_EQ(RunProgram({"python3", std::string(QARN_SOURCE_DIR) + "/tools/freedict_to_tsv.py", slice, data, tsv}), 0);
            ASSERT_EQ(ImportTsv(tsv, dic), 0);
            ASSERT_EQ(page_->group->Open(-1, Utf8ToU16(dic).c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
    }
};

TEST_F(RealDictionaries, ThirtyEntriesShowTheirGlyphsMarksAndLevels) {
    view_->resize(960, kTall);
    Flush();
    MultiQarn& group = *page_->group;
    Fill(u"", 30);
    ASSERT_EQ(page_->pool.Count(), 30);
    // Latin headwords sort before Japanese ones.
    EXPECT_EQ(PoolWord(0).substr(0, 5), u"vogel");
    EXPECT_EQ(PoolWord(15).substr(0, 2), u"辞書");
    // A bookmarked word shows the memory mark; a modified mark and a level
    // are written to the dictionaries.
    const std::u16string marked(page_->pool.Word(1)), modified(page_->pool.Word(16)), levelled(page_->pool.Word(3));
    struct Bookmarks : TBookmarkFinder {
        std::u16string word;
        bool Find(const char16_t* w) override { return word == GetDisplayWord(w); }
    } bookmarks;
    bookmarks.word = GetDisplayWord(marked.c_str());
    TBookmarkFinder* previous = SetBookmarkFinder(&bookmarks);
    ASSERT_GE(group.SetAttrAll(modified.c_str(), 0x40), 0);
    ASSERT_GE(group.ChangeAttrBitsAll(levelled.c_str(), 7, 0), 0);
    for (const std::u16string& w : {marked, modified, levelled}) page_->UpdateWord(w.c_str(), 0);
    SetBookmarkFinder(previous);
    ASSERT_EQ(page_->pool.Count(), 30);
    ASSERT_EQ(page_->pool.Item(1)->Entry()->attribute & 0x20, 0x20);
    ASSERT_EQ(page_->pool.Item(3)->Entry()->attribute & 0x0F, 7);
    word_.SetText(page_->pool.Word(2));
    page_->SetCursor(2, false);
    Show();
    const QImage picture = Picture();
    picture.save(QString::fromStdString(ScreenshotPath("wordlist_real_dictionaries.png")));
    for (int part = 0; part * 900 < picture.height(); ++part)
        picture.copy(0, part * 900, picture.width(), 900)
            .save(QString::fromStdString(ScreenshotPath("wordlist_real_dictionaries_" + std::to_string(part + 1) + ".png")));
    ASSERT_GE(page_->lastVisible, 25) << "the view shows most of the list";

    const auto inked = [&](int line, int left, int right) {
        const int top = page_->LineTop(line), bottom = top + page_->lineHeights[page_->top + line];
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += picture.pixel(x, y) != Background();
        return n;
    };
    // Every visible headword and translation has glyphs.
    const int word = items_.Left(kSquItemWord), trans = items_.Left(kSquItemTrans);
    for (int line = 0; line <= page_->lastVisible; ++line) {
        EXPECT_GT(inked(line, word, word + items_.Width(kSquItemWord)), 20) << line;
        EXPECT_GT(inked(line, trans, view_->ClientWidth()), 100) << line;
    }
    // The Japanese headwords are in the headword font or its fallback.
    {
        Squre::DrawScope scope(page_.get());
        const QFontMetricsF metrics(SquFont(kSquItemWord)->font);
        for (char16_t c : PoolWord(15)) EXPECT_TRUE(metrics.inFontUcs4(c)) << int(c);
    }
    // The marks in their boxes, the level's bars in the text colour.
    const auto colourIn = [&](int line, int left, int right, auto test) {
        const int top = page_->LineTop(line);
        for (int y = top; y < top + page_->boxHeight; ++y)
            for (int x = left; x < right; ++x)
                if (test(QColor(picture.pixel(x, y)))) return true;
        return false;
    };
    const int marks = items_.Left(kSquItemMarks);
    const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; };
    const auto blue = [](const QColor& c) { return c.blue() > 180 && c.red() < 80; };
    EXPECT_TRUE(colourIn(1, marks, marks + page_->boxWidth, red));
    EXPECT_FALSE(colourIn(0, marks, marks + 2 * page_->boxWidth, red));
    EXPECT_TRUE(colourIn(16, marks + page_->boxWidth, marks + 2 * page_->boxWidth, blue));
    const int level = items_.Left(kSquItemLevel);
    EXPECT_TRUE(colourIn(3, level, level + items_.Width(kSquItemLevel),
                         [&](const QColor& c) { return c.rgb() == QColor(TextColour()).rgb(); }));
    // The current line's bar.
    EXPECT_EQ(picture.pixel(word, page_->LineTop(2) + 1), TextColour());
}

}  // namespace
