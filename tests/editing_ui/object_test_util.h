// Shared pieces of the object-view and objects-dialog tests: a folder of
// files made in the test, the renderer and the object views installed, a
// caption painter that records the texts drawn, and clipboard helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dictionary/caption_painter.h"
#include "dictionary/file_object_util.h"
#include "editing/ui/object_views.h"
#include "foundation/clipboard.h"
#include "foundation/ui/window_helpers.h"
#include "render/renderer.h"
#include "render/ui/renderer_ui.h"
#include "ui_support/ui_env.h"

// Forwards to the renderer's painter and keeps every text laid out.
class RecordingPainter : public CaptionPainter {
public:
    // Puts itself in place of the current painter and keeps that one to forward to, so the
    // renderer has to be installed before a recorder is made. Recorders that overlap must end in
    // reverse order, because each puts back the painter it found.
    RecordingPainter() : next_(SetCaptionPainter(this)) {}
    ~RecordingPainter() override { SetCaptionPainter(next_); }
    int Draw4Text(DrawContext* dc, const char16_t* markup, DrawRect* rect, int width, unsigned flags) override {
        texts.push_back(QString::fromUtf16(markup));
        return next_->Draw4Text(dc, markup, rect, width, flags);
    }
    void InvertRect(DrawContext* dc, const DrawRect& rect) override { next_->InvertRect(dc, rect); }
    int BorderWidth() override { return next_->BorderWidth(); }
    void SetZoom(DrawContext* dc, int x, int y, int zx, int zy) override { next_->SetZoom(dc, x, y, zx, zy); }
    // Compares whole strings: a text is found only if it was passed to Draw4Text exactly so,
    // markup included.
    bool Saw(const QString& text) const { return texts.contains(text); }
    QStringList texts;

private:
    CaptionPainter* next_;
};

// Gives each test a folder of its own, removed with its contents in TearDown(). Files are made by
// name inside it, and the makers return the full path.
class ObjectFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag outlives the single test, so the renderer and the clipboard access are
        // installed once per process, while the object views are installed again for each test.
        static bool installed = false;
        if (!installed) {
            InstallRenderer();
            InstallRendererUi();
            SetClipboardAccess(&QtClipboardAccess::Instance());
            installed = true;
        }
        InstallObjectViews();
        // mkdtemp writes the name it chose over the X characters, so this must be a writable
        // array, and it is read only after the call.
        char pattern[] = "/tmp/qarn-objects-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::u16string U16Path(const std::string& name) const { return Utf8ToU16(Path(name)); }
    std::string Make(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    std::string MakeImage(const std::string& name, int w, int h, QColor colour, const char* format = "PNG") const {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        image.save(QString::fromStdString(Path(name)), format);
        return Path(name);
    }
    std::string dir_;
    ObjectMakers makers_;
};

inline void SetClipboardFiles(const std::vector<std::string>& paths) {
    // The clipboard takes ownership of the data in setMimeData(), so it is not deleted here.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data->setUrls(urls);
    QApplication::clipboard()->setMimeData(data);
}

inline std::string ClipboardText() { return QApplication::clipboard()->text().toStdString(); }
