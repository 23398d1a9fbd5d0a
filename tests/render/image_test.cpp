// Pictures: the memory stream's rules, loading from memory, files and
// resources, the fit modes and the colour key as pixels, damaged and
// enormous pictures, the clipboard copy and the full-width folding.
#include "render/image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/file_io.h"
#include "render/memory_stream.h"
#include "render/text_fold.h"
#include "render_test_util.h"

namespace {

// PNG is lossless, so the tests can compare drawn pixels with the exact colours put in here.
QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The format has no alpha channel and pixels read back with 0xFF in the top byte, so colours are
// written with that byte set.
QImage Solid(int w, int h, QRgb color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// An 8 x 8 icon: white, with a black 4 x 4 square in the middle.
QImage Icon() {
    QImage icon = Solid(8, 8, 0xFFFFFFFF);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) icon.setPixel(x, y, 0xFF000000);
    return icon;
}

struct Canvas {
    explicit Canvas(int w = 120, int h = 80, QRgb fill = 0xFFFFFFFF) : image(w, h, QImage::Format_RGB32) {
        image.fill(fill);
        painter.begin(&image);
    }
    // The order of the members matters: dc refers to image and painter and so comes last, and the
    // painter is destroyed before the image it paints on, as Qt requires.
    QImage image;
    QPainter painter;
    DrawContext dc{image, painter};
};

// All steps share one stream, so each one depends on the position the step before it left behind.
TEST(MemoryStream, ReadSeekStatAndClone) {
    const char block[] = "0123456789";
    MemoryStream stream(block, 10);
    char buffer[16] = {};
    uint32_t read = 0;
    EXPECT_EQ(stream.Read(buffer, 4, &read), kStreamOk);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    // The rows run in order on a block of 10 bytes. From the end, -11 would land at -1 and is
    // refused, while -10 lands at 0. Position 10, just past the last byte, is allowed, 11 is not.
    // From 10, -3 gives 7, and 4 more would give 11, so the position stays at 7. An unknown origin
    // has a result code of its own.
    struct SeekCase {
        int64_t offset;
        int origin;
        int32_t result;
        int64_t position;   // afterwards
    };
    // Start at 4; failures keep the position.
    for (SeekCase c : {SeekCase{-11, kStreamSeekEnd, kStreamInvalidPointer, 4}, SeekCase{-10, kStreamSeekEnd, kStreamOk, 0},
                       SeekCase{1, kStreamSeekEnd, kStreamInvalidPointer, 0}, SeekCase{10, kStreamSeekSet, kStreamOk, 10},
                       SeekCase{11, kStreamSeekSet, kStreamInvalidPointer, 10}, SeekCase{-1, kStreamSeekSet, kStreamInvalidPointer, 10},
                       SeekCase{-3, kStreamSeekCur, kStreamOk, 7}, SeekCase{4, kStreamSeekCur, kStreamInvalidPointer, 7},
                       SeekCase{INT64_MIN, kStreamSeekCur, kStreamInvalidPointer, 7}, SeekCase{0, 3, kStreamInvalidArg, 7}}) {
        // The 99 shows whether the call wrote its output: a refused seek must leave it alone.
        uint64_t at = 99;
        EXPECT_EQ(stream.Seek(c.offset, c.origin, &at), c.result) << c.offset << " from " << c.origin;
        EXPECT_EQ(stream.Position(), c.position) << c.offset << " from " << c.origin;
        EXPECT_EQ(stream.pos(), c.position);
        EXPECT_EQ(int64_t(at), c.result == kStreamOk ? c.position : 99);
    }
    // At 7: three bytes are left, then nothing.
    EXPECT_EQ(stream.Read(buffer, 16, &read), kStreamOk);
    // A short read still succeeds and reports its count; kStreamFalse comes only once no byte is
    // left.
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(stream.Read(buffer, 16, &read), kStreamFalse);
    EXPECT_EQ(read, 0u);
    // The count starts at 5 to prove that a refused write sets it to 0.
    uint32_t written = 5;
    EXPECT_EQ(stream.Write("x", 1, &written), kStreamAccessDenied);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(stream.write("x", 1), -1);

    StreamStat stat;
    ASSERT_EQ(stream.Stat(&stat), kStreamOk);
    EXPECT_EQ(stat.name, nullptr);
    EXPECT_EQ(stat.type, 3u);
    EXPECT_EQ(stat.size, 10u);
    EXPECT_EQ(stat.mode, 0x20u);

    // The clone reads the same block of memory but has its own position, which starts at 0
    // although the original stands at 10.
    auto clone = stream.Clone();
    EXPECT_EQ(clone->Position(), 0);
    EXPECT_EQ(clone->Block(), stream.Block());
    EXPECT_EQ(clone->read(3), QByteArray("012"));
    EXPECT_EQ(stream.Position(), 10);   // the original did not move
}

TEST(TNImage, FitWidthShrinksAWiderPictureAndKeepsANarrowerOne) {
    const QByteArray wide = Png(Solid(100, 50, 0xFFFF0000));
    const QByteArray narrow = Png(Solid(30, 10, 0xFFFF0000));
    struct Case {
        const QByteArray* bytes;
        int fit;
        QRect drawn;
    };
    // The target is 40 wide and 30 high. Fitting 100 x 50 to that width gives 40 x 20, since 50 *
    // 40 / 100 is 20; the 30 x 10 picture is narrower and keeps its size. The natural size runs
    // past the target without being clipped, and stretching ignores the proportions.
    for (Case c : {Case{&wide, kImageFitWidth, QRect(5, 6, 40, 20)}, Case{&narrow, kImageFitWidth, QRect(5, 6, 30, 10)},
                   Case{&wide, kImageNaturalSize, QRect(5, 6, 100, 50)}, Case{&narrow, kImageStretch, QRect(5, 6, 40, 30)}}) {
        TNImage image(c.bytes->constData(), size_t(c.bytes->size()));
        ASSERT_TRUE(image.IsUsable());
        Canvas canvas;
        EXPECT_TRUE(image.Draw(&canvas.dc, DrawRect{5, 6, 45, 36}, 1, c.fit, kNoTransparentColor));
        EXPECT_TRUE(IsExactly(AreaOf(canvas.image, 0xFFFF0000), c.drawn)) << c.fit << " " << c.drawn.width();
        // Without flag 1 nothing is drawn, and that is no failure.
        Canvas untouched;
        EXPECT_TRUE(image.Draw(&untouched.dc, DrawRect{5, 6, 45, 36}, 0, c.fit, kNoTransparentColor));
        EXPECT_TRUE(InkBox(untouched.image).isNull());
    }
}

TEST(TNImage, StretchWithAWhiteKeyLeavesTheDestinationWhereTheIconIsWhite) {
    const QByteArray bytes = Png(Icon());
    TNImage icon(bytes.constData(), size_t(bytes.size()));
    // The blue ground tells pixels left alone by the key from white ones that were drawn.
    Canvas canvas(40, 40, 0xFF0000FF);
    ASSERT_TRUE(icon.Draw(&canvas.dc, DrawRect{4, 4, 36, 36}, 1, kImageStretch, 0xFFFFFF));
    // The icon is 4 times its size: black from 12 to 28, blue elsewhere.
    for (auto [x, y] : {std::pair{5, 5}, {34, 20}, {20, 34}, {10, 10}, {0, 0}})
        EXPECT_EQ(canvas.image.pixel(x, y), 0xFF0000FFu) << x << "," << y;
    for (auto [x, y] : {std::pair{14, 14}, {20, 20}, {25, 14}}) EXPECT_EQ(canvas.image.pixel(x, y), 0xFF000000u);
    // The whole canvas is searched, so white left at the edges of the scaled icon would show up as
    // well.
    EXPECT_EQ(AreaOf(canvas.image, 0xFFFFFFFF).count, 0);
    // Without the key the white shows.
    Canvas plain(40, 40, 0xFF0000FF);
    ASSERT_TRUE(icon.Draw(&plain.dc, DrawRect{4, 4, 36, 36}, 1, kImageStretch, kNoTransparentColor));
    EXPECT_EQ(plain.image.pixel(5, 5), 0xFFFFFFFFu);
}

TEST(TNImage, TwoImagesFromOneBlockDrawIndependently) {
    const QByteArray bytes = Png(Icon());
    auto first = std::make_unique<TNImage>(bytes.constData(), size_t(bytes.size()));
    TNImage second(bytes.constData(), size_t(bytes.size()));
    ASSERT_TRUE(first->IsUsable());
    ASSERT_TRUE(second.IsUsable());
    EXPECT_NE(first->Stream(), second.Stream());
    Canvas canvas;
    EXPECT_TRUE(first->Draw(&canvas.dc, DrawRect{0, 0, 8, 8}, 1, kImageNaturalSize, kNoTransparentColor));
    // The first image is destroyed before the second one draws at all, so the second cannot depend
    // on anything the first owned.
    first.reset();
    EXPECT_TRUE(second.Draw(&canvas.dc, DrawRect{50, 0, 58, 8}, 1, kImageNaturalSize, kNoTransparentColor));
    // Two icons with a black square of 4 x 4 each make 32 pixels.
    EXPECT_EQ(AreaOf(canvas.image, 0xFF000000).count, 32);
    EXPECT_EQ(canvas.image.pixel(52, 2), 0xFF000000u);
}

// A PNG whose header announces other sizes, with its checksum mended, so
// that only the sizes are wrong.
QByteArray WithSizes(QByteArray png, uint32_t w, uint32_t h) {
    // PNG stores its numbers with the highest byte first.
    auto put = [&png](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, w);
    put(20, h);
    // The checksum covers the chunk type at byte 12 and the 13 bytes of header data after it, 17
    // in all, and is stored behind them at 29. It has to be computed after both sizes are written.
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    put(29, crc);
    return png;
}

TEST(TNImage, DamagedTruncatedAndEnormousPicturesAreNotUsable) {
    const QByteArray good = Png(Solid(64, 64, 0xFF336699));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first 33 bytes are the signature (8) and the complete header chunk (25), so header_only
    // has valid sizes but no pixels. The junk bytes are given with a length because they contain a
    // zero byte, which would otherwise end them. At four bytes a pixel the enormous picture would
    // need 40 GB, so it has to be refused, not allocated.
    for (const Case& c : {Case{"truncated", good.left(good.size() / 2)}, Case{"header_only", good.left(33)},
                          Case{"not_a_picture", QByteArray("GIF89a\x01\x00 junk", 14)}, Case{"empty", QByteArray()},
                          Case{"enormous", WithSizes(good, 100000, 100000)}, Case{"zero_wide", WithSizes(good, 0, 64)}}) {
        TNImage image(c.bytes.constData(), size_t(c.bytes.size()));
        EXPECT_FALSE(image.IsUsable()) << c.name;
        EXPECT_EQ(image.width(), 0) << c.name;
        Canvas canvas;
        EXPECT_FALSE(image.Draw(&canvas.dc, DrawRect{0, 0, 100, 100}, 1, kImageNaturalSize, kNoTransparentColor))
            << c.name;
        EXPECT_TRUE(InkBox(canvas.image).isNull()) << c.name;
        EXPECT_FALSE(image.CopyToClipboard(nullptr)) << c.name;
    }
    // A null block is refused even though the length claims 10 bytes.
    TNImage none(nullptr, 10);
    EXPECT_FALSE(none.IsUsable());
}

// An empty array is how this loader reports an id it does not know.
QByteArray FromTable(int id) { return id == 7 ? Png(Icon()) : QByteArray(); }

TEST(TNImage, FromFilesAndResources) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(Icon().save(path, "PNG"));
    const std::u16string p = path.toStdU16String();
    TNImage from_file(p.c_str());
    EXPECT_TRUE(from_file.IsUsable());
    EXPECT_EQ(from_file.width(), 8);
    TNImage missing_file(u"/nonexistent/icon.png");
    EXPECT_FALSE(missing_file.IsUsable());
    {
        // A read error on the way gives no picture.
        FaultInjectingFileIo faults;
        faults.Arm(FileOp::Read, 1, EIO);
        // The scope is declared after faults and therefore ends first, so file access never goes
        // through a destroyed object.
        ScopedFileIo scope(&faults);
        EXPECT_FALSE(TNImage(p.c_str()).IsUsable());
    }

    // The loader is shared by the whole process, so the previous one is kept and put back at the
    // end. The checks in between do not return early, which would skip that step.
    ImageResourceLoader previous = SetImageResourceLoader(&FromTable);
    TNImage resource(7);
    EXPECT_TRUE(resource.IsUsable());
    EXPECT_FALSE(resource.IsNull());
    TNImage absent(8);
    EXPECT_TRUE(absent.IsNull());
    EXPECT_FALSE(absent.IsUsable());
    Canvas canvas;
    EXPECT_FALSE(absent.Draw(&canvas.dc, DrawRect{0, 0, 8, 8}, 1, kImageNaturalSize, kNoTransparentColor));
    SetImageResourceLoader(previous);
    EXPECT_TRUE(TGdiplus::Instance().Started());
}

TEST(TNImage, CopyToTheClipboard) {
    const QByteArray bytes = Png(Icon());
    TNImage icon(bytes.constData(), size_t(bytes.size()));
    ASSERT_TRUE(icon.CopyToClipboard(nullptr));
    QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(8, 8));
    // The mask drops the alpha byte, so only the colour of a pixel inside the black square counts.
    EXPECT_EQ(copied.pixel(3, 3) & 0xFFFFFF, 0u);
}

TEST(TextFold, FullWidthAsciiAndQuotes) {
    struct Case {
        std::u16string in, out;
    };
    // Full-width characters from U+FF01 to U+FF5D lie 0xFEE0 above their ASCII forms: U+FF21
    // becomes 0x41, the letter A. The neighbours U+FF00 and U+FF5E stay as they are. Of the curly
    // quotes, U+2019 and U+201D are folded and U+201C is not.
    for (const Case& c : {Case{u"\uFF01\uFF21\uFF3A\uFF41\uFF5A\uFF5D", u"!AZaz}"}, Case{u"\uFF00\uFF5E\u3042", u"\uFF00\uFF5E\u3042"},
                          Case{u"it\u2019s \u201Dx\u201D \u201C", u"it's \"x\" \u201C"}, Case{u"", u""}}) {
        std::u16string in_place = c.in;
        // Source and destination may be the same buffer, as each unit is replaced by exactly one.
        FullWidthToAscii(in_place.data(), in_place.data());
        EXPECT_EQ(in_place, c.out);
        // The copy is allocated with new[] and belongs to the caller.
        char16_t* copy = ToHalfWidthCopy(c.in.c_str());
        EXPECT_EQ(std::u16string(copy), c.out);
        delete[] copy;
    }
    // Room for more than the source: the rest may be written by the caller.
    char16_t* roomy = ToHalfWidthCopy(u"\uFF41b", 10);
    EXPECT_EQ(std::u16string(roomy), u"ab");
    roomy[9] = u'z';
    // Index 10 is still within the array: the room of 10 units does not include the terminator.
    roomy[10] = 0;
    delete[] roomy;
    // A null source gives an allocated empty string, not a null pointer, and it has to be deleted
    // like any other copy.
    char16_t* empty = ToHalfWidthCopy(nullptr);
    EXPECT_EQ(empty[0], 0);
    delete[] empty;
}

}  // namespace
