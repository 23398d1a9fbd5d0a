// Pictures in entries: TNImage loads a picture from a file, a memory block
// or an "IMAGE" resource of the program and draws it into a rectangle of a
// view's picture, optionally with one colour left out (icons drawn on any
// background); it also copies itself to the clipboard.
//
// Pictures come from dictionaries and linked files, so they are outside
// input: the reader works with an allocation limit and a file is read
// whole only below a size limit; a damaged, truncated or enormous picture
// gives an image that is not usable and does not draw, never a crash.
//
// TGdiplus: the holder of the picture library's start-up flag. Pictures
// need no start-up here; the flag is kept for the callers that ask for it.
//
// Ownership: a TNImage owns its decoded picture, the stream it read and
// whatever bytes it read itself (a file, a resource); a memory block given
// by the caller is borrowed for the picture's life.
// Threads: GUI thread only (the clipboard; the holder is unguarded).
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dictionary/caption_painter.h"
#include "render/draw_context.h"

class MemoryStream;

class TGdiplus {
public:
    static TGdiplus& Instance();
    void Start() { started_ = true; }
    void Shutdown() { started_ = false; }
    bool Started() const { return started_; }

private:
    bool started_ = false;
};

// Where "IMAGE" resources come from; start-up installs the program's
// loader. Without one every resource is missing. Answers the previous one.
using ImageResourceLoader = QByteArray (*)(int id);
ImageResourceLoader SetImageResourceLoader(ImageResourceLoader loader);

// Fit modes of Draw.
inline constexpr int kImageNaturalSize = 0;
inline constexpr int kImageFitWidth = 1;   // shrink to the rectangle's width, keeping the aspect
inline constexpr int kImageStretch = 2;    // stretch to the rectangle
// No colour is left out.
inline constexpr int64_t kNoTransparentColor = -1;

// Limits for pictures read from outside.
inline constexpr int kImageAllocationLimitMb = 128;
inline constexpr int64_t kImageFileLimit = int64_t(kImageAllocationLimitMb) << 20;

// The whole file through the file seam; empty when it is missing, cannot
// be read or holds more than `limit` bytes.
QByteArray ReadFileBytes(const char16_t* path, int64_t limit);

class TNImageBase {
public:
    virtual ~TNImageBase() = default;
    virtual bool IsUsable() const = 0;
    virtual bool Draw(DrawContext* dc, const DrawRect& rect, unsigned flags, int fit, int64_t transparent) = 0;
    virtual bool CopyToClipboard(void* window) = 0;
};

class TNImage final : public TNImageBase {
public:
    explicit TNImage(const char16_t* path);
    TNImage(const void* block, size_t size);
    // A missing or empty resource gives no picture at all.
    explicit TNImage(int resource_id);
    ~TNImage() override;
    TNImage(const TNImage&) = delete;
    TNImage& operator=(const TNImage&) = delete;

    // True when a picture loaded with both sizes above 0.
    bool IsUsable() const override;
    // Without flag 1 nothing is drawn and the answer is true. The picture's
    // top-left corner is the rectangle's; `transparent` (a COLORREF, or
    // kNoTransparentColor) is the colour left out. False when there is no
    // picture or no painter to draw with.
    bool Draw(DrawContext* dc, const DrawRect& rect, unsigned flags, int fit, int64_t transparent) override;
    bool CopyToClipboard(void* window) override;

    int width() const { return width_; }
    int height() const { return height_; }
    // The picture is missing (a missing resource) rather than unreadable.
    bool IsNull() const { return missing_; }
    // The decoded picture (null when not usable).
    const QImage& Picture() const { return image_; }
    const MemoryStream* Stream() const { return stream_.get(); }

private:
    void Load();
    const QImage& Keyed(COLORREF key);

    int width_ = 0;
    int height_ = 0;
    bool missing_ = false;
    QImage image_;
    QByteArray bytes_;   // what the picture read itself
    std::unique_ptr<MemoryStream> stream_;
    QImage keyed_;
    COLORREF keyed_color_ = 0;
};
