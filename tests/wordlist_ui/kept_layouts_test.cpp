// The page keeps the laid-out fields of the entries it drew: a list painted
// from kept layouts is pixel for pixel the list laid out anew, after moves
// that scroll it and after every change a kept layout must not survive
// (the view's width, a field's font, an entry's text, the display options).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "render/draw4_params.h"
#include "wordlist/view_switches.h"
#include "wordlist_ui/page_fixture.h"

namespace {

struct Sample {
    const char16_t* word;
    const char16_t* pron;
    const char16_t* trans;
    const char16_t* example;
    int level;
};

// Latin with umlauts and wrapped lines, Japanese wrapped between any two
// characters, mark-up (styles, sizes, colours, references, bare links,
// character references, examples, a box), tabs and control characters.
const Sample kSamples[] = {
    {u"Wörterbuch", u"ˈvœʁtɐˌbuːx",
     u"dictionary; lexicon; a book that lists the words of a language with their meanings, often in another "
     u"language, Nachschlagewerk für Wörter und Wendungen",
     u"ein zweisprachiges Wörterbuch benutzen", 5},
    {u"辞書", u"じしょ",
     u"これは日本語の長い訳文です。列の幅を越えると、語の切れ目がなくても文字の間で折り返されます。"
     u"二行目から三行目へと続きます。",
     u"辞書を引く", 0},
    {u"Auszeichnung", u"<b>ˈaʊ̯sˌt͡saɪ̯çnʊŋ</b>",
     u"<b>bold</b> and <i>italic</i>, <u>underlined</u>, <s>struck</s>, <font size=5 color=red>big red</font> "
     u"<small>small</small> with <word:Hinweis> and http://example.org/wb &#x263A; <ex>shown with examples</ex>",
     u"", 12},
    {u"Tabelle", u"", u"column\tafter a tab\tand\x01 a control, then a long run of words that wraps at the end",
     u"Spalte\tZeile", 3},
    {u"Kasten", u"", u"<bx title=\"Notes\">the body of a closed box</bx> after the box", u"", 0},
    {u"道", u"みち", u"Straße 道 (みち) road; street; 通り、道路 and the way of doing things", u"道を歩く", 1},
};

class KeptLayouts : public PageTest {
protected:
    void FillSamples(int count) {
        page_->ResetList();
        for (int i = 0; i < count; ++i) {
            const Sample& s = kSamples[i % std::size(kSamples)];
            auto e = std::make_unique<Japa>();
            e->pronunciation = s.pron;
            e->translation = s.trans;
            e->example = s.example;
            e->attribute = static_cast<uint8_t>(s.level);
            const std::u16string word = std::u16string(s.word) + u" " + Word3(i);
            page_->AppendEntry(new __tnstrW(word.c_str()), e.release(), 0, DicSet::All());
        }
        page_->top = 0;
        Show();
        page_->SetCursor(0, false);
        Flush();
    }
    QImage Repaint() {
        page_->InvalidateView();
        Flush();
        return Picture();
    }
    // The picture laid out anew: the page keeps no layouts meanwhile.
    QImage Anew() {
        page_->layouts.SetCapacity(0);
        const QImage picture = Repaint();
        page_->layouts.SetCapacity(2048);
        return picture;
    }
};

TEST_F(KeptLayouts, PaintedFromThemTheListIsTheListLaidOutAnew) {
    FillSamples(40);
    const QImage anew = Anew();
    Repaint();
    const uint64_t stores = page_->layouts.stores, hits = page_->layouts.hits;
    EXPECT_TRUE(Repaint() == anew);
    EXPECT_TRUE(Repaint() == anew);
    EXPECT_GT(page_->layouts.hits, hits);
    EXPECT_EQ(page_->layouts.stores, stores) << "an entry drawn before is not laid out again";
    anew.save(QString::fromStdString(ScreenshotPath("wordlist_kept_layouts.png")));

    // Line steps down and back up, each scrolling the picture and drawing
    // only what it uncovers, parts of entries among it.
    for (int i = 0; i < 30; ++i) {
        page_->CursorDown();
        Flush();
    }
    ASSERT_GT(page_->top, 5);
    const QImage down = Picture();
    EXPECT_TRUE(down == Anew());
    for (int i = 0; i < 12; ++i) {
        page_->CursorUp();
        Flush();
    }
    const QImage up = Picture();
    EXPECT_TRUE(up == Anew());
}

// The view lays out no more of an entry than it shows. An entry taller than
// the view, first in the list and after a short one, looks as the top of a
// view tall enough for all of it shows it, with every link found, and its
// height, measured once it matters, is the whole entry's.
TEST_F(KeptLayouts, AnEntryTallerThanTheViewLooksAsInAViewThatHoldsIt) {
    std::u16string longText;
    for (int i = 0; i < 40; ++i)
        longText += u"Absatz " + Word3(i) + u" mit <word:Verweis" + Word3(i) +
                    u"> und Wörtern, die am Ende der Zeile umbrechen, http://example.org/" + Word3(i) + u"\n";
    longText += u"<bx title=\"Notiz\">ein Kasten ganz unten</bx> 終わりの行です。";
    for (const int before : {0, 1}) {
        SCOPED_TRACE(before);
        view_->resize(kWidth, kHeight);
        Flush();
        page_->ResetList();
        for (int i = 0; i < before + 3; ++i) {
            auto e = std::make_unique<Japa>();
            e->translation = i == before ? longText.c_str() : kSamples[i % std::size(kSamples)].trans;
            page_->AppendEntry(new __tnstrW((u"lang " + Word3(i)).c_str()), e.release(), 0, DicSet::All());
        }
        page_->top = 0;
        Show();
        page_->SetCursor(0, false);
        Flush();
        const QImage shown = Repaint();
        ASSERT_NE(page_->pool.Item(before)->Links(), nullptr);
        const int links = page_->pool.Item(before)->Links()->Count();
        EXPECT_EQ(page_->lastVisible, 0) << "the long entry runs past the view";
        page_->MeasureMissing(before, before);
        const int measured = page_->lineHeights[before];

        view_->resize(kWidth, kHeight * 8);
        Flush();
        const QImage whole = Repaint();
        ASSERT_GT(page_->lastVisible, before) << "the tall view holds the whole entry";
        EXPECT_TRUE(whole.copy(0, 0, kWidth, kHeight) == shown);
        EXPECT_EQ(page_->lineHeights[before], measured);
        EXPECT_GT(measured, 2 * kHeight);
        EXPECT_EQ(page_->pool.Item(before)->Links()->Count(), links);
        EXPECT_GE(links, 80);
        if (before == 1) shown.save(QString::fromStdString(ScreenshotPath("wordlist_taller_than_view.png")));
    }
}

class KeptLayoutChanges;

struct Change {
    const char* name;
    std::function<void(KeptLayoutChanges&)> apply;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

// HtmlEnabled's bit for mark-up in pronunciations.
constexpr int kPronunciationMarkup = 8;

class KeptLayoutChanges : public KeptLayouts, public ::testing::WithParamInterface<Change> {
public:
    void Narrow(int by) {
        view_->resize(kWidth - by, kHeight);
        Flush();
    }
    Squre& Page() { return *page_; }
};

TEST_P(KeptLayoutChanges, NoKeptLayoutOutlivesIt) {
    FillSamples(12);
    const QImage before = Repaint();
    GetParam().apply(*this);
    page_->ClearHeights();
    const QImage kept = Repaint();
    const QImage anew = Anew();
    EXPECT_FALSE(kept == before) << "the change shows";
    EXPECT_TRUE(kept == anew);
    kept.save(QString::fromStdString(ScreenshotPath(std::string("wordlist_kept_layouts_") + GetParam().name + ".png")));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptLayoutChanges,
    ::testing::Values(
        Change{"width", [](KeptLayoutChanges& t) { t.Narrow(97); }},
        Change{"translation_font",
               [](KeptLayoutChanges&) {
                   SquFonts().SetOwnFont(kSquItemTrans, true);
                   SquFonts().items[kSquItemTrans].faceName = u"DejaVu Serif";
                   SquFonts().items[kSquItemTrans].height = -17;
               }},
        Change{"headword_style", [](KeptLayoutChanges&) {
                   SquFonts().SetOwnFont(kSquItemWord, true);
                   SquFonts().items[kSquItemWord] = SquFonts().common;
                   SquFonts().items[kSquItemWord].style = kStyleBold | kStyleItalic;
               }},
        Change{"entry_text",
               [](KeptLayoutChanges& t) {
                   t.Page().pool.Item(1)->Entry()->translation =
                       u"ein anderer Text, der an einer anderen Stelle umbricht als der erste, 別の訳文";
               }},
        Change{"concatenated_example", [](KeptLayoutChanges& t) { t.Page().concatExp = true; }},
        Change{"pronunciation_line", [](KeptLayoutChanges& t) { t.Page().pronCR = true; }},
        Change{"pronunciation_markup",
               [](KeptLayoutChanges& t) {
                   t.Page().htmlEnabled |= kPronunciationMarkup;
                   t.Page().PublishDisplayOptions();
               }},
        Change{"tab_stops",
               [](KeptLayoutChanges& t) {
                   t.Page().tabCol = 11;
                   t.Page().PublishDisplayOptions();
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
