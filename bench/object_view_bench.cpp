// A kept 1-megapixel JPEG drawn 1,000 times as the word list draws it while
// scrolling (the same object, a draw per scroll step, into a 600-pixel
// column so the picture is shrunk), beside one QImageReader decode of the
// same JPEG in the same run. The view decodes once and scales once per
// width; a later draw costs a blit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <memory>

#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "editing/ui/object_views.h"
#include "render/draw_context.h"
#include "render/renderer.h"

namespace {

class Owner : public DicOwner {
public:
    uint32_t IncModifyCount() override { return counter++; }
    uint32_t counter = 1;
};

QByteArray Jpeg() {
    static QByteArray bytes = [] {
        QImage image(1000, 1000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 90);
        return out;
    }();
    return bytes;
}

void BM_DecodeJpeg(benchmark::State& state) {
    const QByteArray bytes = Jpeg();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "JPG");
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMicrosecond);

void BM_DrawKeptJpeg1000(benchmark::State& state) {
    const QByteArray bytes = Jpeg();
    Owner owner;
    JLFileImage kept(&owner, nullptr, 1);
    kept.set_file_name(u"photo.jpg");
    auto* payload = new JLinkObject(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()));
    kept.ShareBytes(payload);
    payload->Release();
    QImage target(620, 800, QImage::Format_RGB32);
    QPainter painter(&target);
    DrawContext dc(target, painter);
    DrawRect first{10, 0, 610, 0};
    kept.Draw(&dc, &first, kViewDraw);  // the first draw decodes
    for (auto _ : state) {
        for (int step = 0; step < 1000; ++step) {
            DrawRect rect{10, -(step % 200), 610, 0};
            benchmark::DoNotOptimize(kept.Draw(&dc, &rect, kViewDraw));
        }
    }
    state.counters["draws"] = 1000;
}
BENCHMARK(BM_DrawKeptJpeg1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallRenderer();
    InstallObjectViews();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
