// Drawing through the exported Draw onto an offscreen image: an entry with
// an emphasised stretch, a wide gaiji and a reference. The picture is saved
// in the build's test output folder (yovu_draw.png); what can be measured
// is asserted: the glyph's ink, the emphasis band, the reference's
// rectangle and colour.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QPainter>

#include "book_writer.h"
#include "yovu.h"
#include "yovu_test_util.h"

using namespace yovu_test;

namespace {

// A 16-dot glyph: a frame one dot wide.
std::vector<uint8_t> Frame() {
    std::vector<uint8_t> g(32, 0);
    for (int y = 0; y < 16; ++y) {
        g[size_t(y * 2)] = (y == 0 || y == 15) ? 0xFF : 0x80;
        g[size_t(y * 2 + 1)] = (y == 0 || y == 15) ? 0xFF : 0x01;
    }
    return g;
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        WBook b;
        b.title = Jis("描画の試験");   // a title of few JIS bytes in 0x40..0x7A (else it reads as latin)
        WFont wide;
        wide.glyphs = {Frame()};
        b.wide = wide;
        // Tokens: 0 emphasis on, 1-2 the two characters, 3 emphasis off (the
        // run is flushed there), 4 the gaiji, 5 the reference code, 6-7 its
        // characters, 8 its end.
        b.entries.push_back({{Jis("あ")}, Jis("あ"),
                             "\x1F\x12" + Jis("強調") + "\x1F\x13" + "\xA1\x21" + "\x1F\x42" + Jis("参照") + "\x1F\x63" +
                                 BcdPosition(2048) + "\x1F\x0A"});
        written_ = WriteBook(b, dir_.Path());
        module_ = dlopen(YOVU_LIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr);
        auto init = reinterpret_cast<EPInitFunc>(dlsym(module_, "Init"));
        ASSERT_EQ(init(module_, nullptr, &rec_, 0, nullptr), 1);
        book_ = rec_.CreateEPObject();
        std::u16string catalog = U16(written_.catalog);
        ASSERT_NE(rec_.Open(book_, catalog.c_str(), 0, nullptr), nullptr);
    }
    void TearDown() override {
        if (book_) rec_.DeleteEPObject(book_);
        if (module_) dlclose(module_);
    }

    // Draws the entry; answers the height.
    int Draw(QImage& image, uint32_t flags, EPEnphList* emphasis, char16_t** text = nullptr) {
        image = QImage(420, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Draw4Context context{};
        context.dc = &painter;
        context.lineHeight = 16;
        context.linkColor = 0xFF0000;   // blue
        context.textColor = 0x000000;
        context.fontHeight = 14;
        context.faceName = u"Noto Sans CJK JP";
        EPRect rect{10, 10, 410, 50};
        int32_t position = int32_t(written_.textPositions[0]);
        char16_t* texts[1] = {nullptr};
        EBData list{1, 1, texts, &position, 0};
        return rec_.Draw(book_, &context, &rect, 0, &list, flags, text, emphasis, 0);
    }

    TempDir dir_;
    WrittenBook written_;
    void* module_ = nullptr;
    EPWingDriverIF rec_{};
    void* book_ = nullptr;
};

}  // namespace

TEST_F(Drawing, GaijiEmphasisAndAReferenceWithItsRectangle) {
    EPEnphRect place{};
    EPEnphText records[2] = {{2, 3, nullptr}, {0, 8, &place}};
    EPEnphList emphasis{2, 0, records};
    QImage image;
    int height = Draw(image, 1, &emphasis);
    mkdir(QARN_TEST_OUTPUT_DIR, 0755);
    image.save(QString(QARN_TEST_OUTPUT_DIR) + "/yovu_draw.png");
    EXPECT_EQ(height, 16);
    EXPECT_EQ(emphasis.next, 2);
    // The reference "<参照>": four units on the first line, after the gaiji.
    EXPECT_EQ(records[1].length, 4);
    EXPECT_EQ(place.top, 10);
    EXPECT_EQ(place.lineHeight, 16);
    EXPECT_EQ(place.lines, 1);
    EXPECT_GT(place.x, 10 + 16);
    EXPECT_GT(place.right, place.x + 20);
    EXPECT_EQ(place.endOffset, place.right - 10);
    int blue = 0;
    for (int y = place.top; y < place.top + place.lineHeight; ++y)
        for (int x = place.x; x < place.right; ++x) {
            QRgb p = image.pixel(x, y);
            if (qBlue(p) > 150 && qRed(p) < 100) ++blue;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GE(rec_.GetMaxRight(), place.right);

    // Without bit 0 the gaiji's width is advanced but nothing is drawn: the
    // difference is the frame's 60 dots, at natural size (16 dots, line 16).
    QImage bare;
    EPEnphList again{2, 0, records};
    Draw(bare, 0, &again);
    int differ = 0;
    QRect cell;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != bare.pixel(x, y)) {
                ++differ;
                cell |= QRect(x, y, 1, 1);
            }
    EXPECT_EQ(differ, 60);
    EXPECT_EQ(cell.size(), QSize(16, 16));
    EXPECT_EQ(cell.top(), 10);

    // The emphasis record inverts a band under "強調"; without it the band
    // is gone.
    QImage plain;
    EPEnphText only_ref[1] = {{0, 8, &place}};
    EPEnphList refs{1, 0, only_ref};
    Draw(plain, 1, &refs);
    QRect band;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != plain.pixel(x, y)) {
                band |= QRect(x, y, 1, 1);
                dark += qGray(image.pixel(x, y)) < 128;
            }
    // A dark band under the two characters only, at the bottom of their line.
    EXPECT_GE(band.left(), 10);
    EXPECT_LE(band.right(), cell.left());
    EXPECT_GE(band.width(), (cell.left() - 10) * 9 / 10);
    EXPECT_LE(band.height(), 4);
    EXPECT_GT(band.top(), 10 + 12);
    EXPECT_GE(dark, band.width());
}

TEST_F(Drawing, TheTextOutputGetsOnlyTheLineEndsWhileDrawing) {
    QImage image;
    char16_t* text = nullptr;
    Draw(image, 1, nullptr, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"\r");
    free(text);
}

TEST_F(Drawing, MeasuringKeepsTheReferenceRectangleUnfilled) {
    EPEnphRect place{};
    place.x = -7;
    EPEnphText records[1] = {{0, 8, &place}};
    EPEnphList emphasis{1, 0, records};
    QImage image;
    Draw(image, 0x400, &emphasis);
    EXPECT_EQ(place.x, -7);
    EXPECT_EQ(records[0].length, 4);
}
