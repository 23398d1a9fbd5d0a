/*
 * Turns a file, a memory block or a program resource into a decoded picture, which it draws or
 * puts on the clipboard. The constructors set up a stream and end in Load, except when a resource
 * is missing. Load fills the image and its sizes only on success, so IsUsable tells Draw and
 * CopyToClipboard how loading went. With a left-out colour Draw uses the copy that Keyed caches.
 */
#include "render/image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>

#include "foundation/debug_monitor.h"
#include "foundation/file.h"
#include "foundation/seams.h"
#include "render/memory_stream.h"

namespace {

ImageResourceLoader g_resource_loader = nullptr;

}  // namespace

QARN_SEAM("SetImageResourceLoader", [] { return g_resource_loader == nullptr; });

// A size equal to the limit is still accepted. Reads take at most 1 MiB at a time, and one that
// stops short gives an empty result, not a partial file.
QByteArray ReadFileBytes(const char16_t* path, int64_t limit) {
    BIFile file;
    if (!path || file.Open(path) < 0) return {};
    int64_t size = file.SeekEnd();
    if (size <= 0 || size > limit || file.Rewind() < 0) return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    int64_t got = 0;
    while (got < size) {
        int n = file.Read(bytes.data() + got, int(std::min<int64_t>(size - got, 1 << 20)));
        if (n <= 0) return {};
        got += n;
    }
    return bytes;
}

TGdiplus& TGdiplus::Instance() {
    static TGdiplus holder;
    return holder;
}

ImageResourceLoader SetImageResourceLoader(ImageResourceLoader loader) {
    ImageResourceLoader old = g_resource_loader;
    g_resource_loader = loader;
    return old;
}

TNImage::TNImage(const char16_t* path) {
    TGdiplus::Instance().Start();
    // bytes_ must be filled before the stream is built on its buffer, and left alone afterwards.
    // An unreadable file gives an empty stream, with IsNull still false.
    bytes_ = ReadFileBytes(path, kImageFileLimit);
    stream_ = std::make_unique<MemoryStream>(bytes_.constData(), size_t(bytes_.size()));
    Load();
}

TNImage::TNImage(const void* block, size_t size) {
    TGdiplus::Instance().Start();
    stream_ = std::make_unique<MemoryStream>(block, block ? size : 0);
    Load();
}

TNImage::TNImage(int resource_id) {
    TGdiplus::Instance().Start();
    if (g_resource_loader) bytes_ = g_resource_loader(resource_id);
    if (bytes_.isEmpty()) {
        // This path makes no stream, so Stream answers null and Load, which dereferences it, must
        // not run.
        missing_ = true;
        return;
    }
    stream_ = std::make_unique<MemoryStream>(bytes_.constData(), size_t(bytes_.size()));
    Load();
}

// Defined here because the header only forward-declares MemoryStream, and unique_ptr needs the
// complete type to delete it.
TNImage::~TNImage() = default;

void TNImage::Load() {
    if (stream_->size() == 0) return;
    QImageReader reader(stream_.get());
    // Qt keeps this limit in a static, so the call sets it for every QImageReader in the program.
    reader.setAllocationLimit(kImageAllocationLimitMb);
    // Refuse an announced size beyond the limit before decoding anything.
    const QSize announced = reader.size();
    // At four bytes a pixel, 8000 by 4000 takes 128,000,000 bytes and passes the limit of
    // 134,217,728; 8000 by 5000 is refused. A picture that announces no size goes on to the read.
    if (announced.isValid() &&
        int64_t(announced.width()) * announced.height() * 4 > (int64_t(kImageAllocationLimitMb) << 20))
        return;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return;
    image_ = std::move(decoded);
    width_ = image_.width();
    height_ = image_.height();
}

bool TNImage::IsUsable() const { return !image_.isNull() && width_ > 0 && height_ > 0; }

const QImage& TNImage::Keyed(COLORREF key) {
    if (!keyed_.isNull() && keyed_color_ == key) return keyed_;
    keyed_ = image_.convertToFormat(QImage::Format_ARGB32);
    // The mask drops alpha on both sides, so a pixel matches by colour alone.
    const QRgb rgb = ToQColor(key).rgb() & 0xFFFFFF;
    for (int y = 0; y < keyed_.height(); ++y) {
        // scanLine detaches keyed_ if the conversion shared its pixels with image_, so the decoded
        // picture stays unchanged.
        QRgb* line = reinterpret_cast<QRgb*>(keyed_.scanLine(y));
        for (int x = 0; x < keyed_.width(); ++x)
            if ((line[x] & 0xFFFFFF) == rgb) line[x] = 0;
    }
    keyed_color_ = key;
    return keyed_;
}

bool TNImage::Draw(DrawContext* dc, const DrawRect& rect, unsigned flags, int fit, int64_t transparent) {
    if (!IsUsable()) return false;
    if (!(flags & 1)) return true;
    const bool keyed = transparent != kNoTransparentColor;
    if (!dc || !dc->painter || !dc->painter->isActive()) {
        if (keyed) DbgPrintf("g.DrawImage=%d", 1);
        return false;
    }
    int w = width_, h = height_;
    const int rect_width = rect.right - rect.left;
    if (fit == kImageStretch) {
        w = rect_width;
        h = rect.bottom - rect.top;
    } else if (fit == kImageFitWidth && rect_width < width_) {
        w = rect_width;
        // A 400 by 300 picture in a rectangle 200 wide becomes 200 by 150; the rectangle's height
        // is not considered.
        h = int(int64_t(height_) * w / width_);
    }
    // An empty target counts as drawn, also when shrinking a very flat picture rounds its height
    // to 0.
    if (w <= 0 || h <= 0) return true;
    QPainter& p = *dc->painter;
    p.save();
    // A keyed picture is an icon: scaled smoothly, the left-out colour would
    // bleed into its edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, !keyed);
    p.drawImage(QRect(rect.left, rect.top, w, h), keyed ? Keyed(COLORREF(transparent)) : image_);
    p.restore();
    return true;
}

bool TNImage::CopyToClipboard(void*) {
    if (!IsUsable()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setImage(image_);
    const QMimeData* data = clipboard->mimeData();
    return data && data->hasImage();
}
