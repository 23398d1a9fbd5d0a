// The views that draw file objects inside entries: a picture, the lines of
// a text file, an embedded web view for an HTML file, a speaker picture for
// a sound file, or the file's icon for anything else; they measure it,
// answer whether a point hits a sound, and copy the content to the
// clipboard (text, audio/wav bytes or a picture).
//
// JFileLinkViewUi (file links) and JFileImageViewUi (files kept inside the
// entry) replace the plain views of the engine (dictionary/file_link_view.h)
// once InstallObjectViews has run. Both draw through JLinkView, which holds
// the layout of the last drawing and the decoded picture: the list redraws
// at every scroll step, so a picture is decoded once and scaled once per
// width, not at every draw.
//
// A kept text or HTML file is drawn from its temporary copy, with the kept
// name used for the kind, the speaker picture and what is shown. Every
// file is outside input: text files are read line by line only as far as
// the height allows (copies at most kCopyLineLimit lines), pictures through
// the bounded reader; a file that cannot be read gives the icon or a text.
//
// Ownership: an object owns its view; a view owns its web view and, for a
// kept file, its temporary copy (deleted with the view).
// Threads: the GUI thread.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

#include "dictionary/file_link_view.h"
#include "render/browser_object.h"

class TNImage;
class JLinkObject;

// Flags of the entry renderer that the views read.
inline constexpr unsigned kViewDraw = 0x1;
inline constexpr unsigned kViewIconOnly = 0x10;
inline constexpr unsigned kViewMeasureOnly = 0x400;
inline constexpr unsigned kViewNameAndTitle = 0x800;
inline constexpr unsigned kViewNoTitle = 0x10000;
inline constexpr unsigned kViewPlayPressed = 0x10000000;
inline constexpr unsigned kViewPlayHover = 0x20000000;

// Lines a text copy takes at most.
inline constexpr int kCopyLineLimit = 32769;
// The size of the speaker pictures and of the file icons.
inline constexpr int kSpeakerWidth = 19;
inline constexpr int kSpeakerHeight = 20;
inline constexpr int kFileIconSize = 32;
// Text files larger than this are shown by their icon.
inline constexpr int64_t kTextViewFileLimit = 64ll << 20;

// The speaker picture id of a sound file's name (5000, or 5000 + 4n for a
// name "c<n>..." with n from 0 to 7; +1 pressed, else +2 hovered).
int SoundPictureId(const char16_t* name, unsigned flags);
// A path whose "|" lies inside the extension ends there ("page.htm|top" is
// "page.htm"); any other path stays whole.
QString StripExtensionTail(const QString& path);
// The size an HTML view takes (Common\BrowserWidth, Common\BrowserHeight;
// 640 by 320 until set).
void SetBrowserViewSize(int width, int height);
int BrowserViewWidth();
int BrowserViewHeight();

// What one drawing is about: the file whose content is shown, the name
// whose extension gives the kind and the speaker picture, the kept bytes of
// a picture (null: read the file).
struct ViewSource {
    QString content_path;
    QString name;
    QString display;  // the name the missing-file text and a failed copy give
    bool found = false;
    const JLinkObject* bytes = nullptr;
    bool kept = false;
};

class JLinkView {
public:
    explicit JLinkView(JLFileCommon* owner) : owner_(owner) {}
    ~JLinkView();
    JLinkView(const JLinkView&) = delete;
    JLinkView& operator=(const JLinkView&) = delete;

    // Answers the last layout without drawing; lays out (not drawing) when
    // there is none.
    int Measure(DrawContext* dc, DrawRect* rect, unsigned flags, const ViewSource& source);
    // Lays out and, with kViewDraw, draws within `max_height`; sets the
    // rectangle's right and bottom to the space used; answers the height.
    int Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int max_height, const ViewSource& source);
    bool Copy(void* window, const ViewSource& source);
    bool HitTest(int x, int y, const ViewSource& source) const;
    void Release();

    int width() const { return width_; }
    int height() const { return height_; }
    int title_height() const { return title_height_; }
    bool HasBrowser() const { return browser_ != nullptr; }
    // Decodes done so far (pictures are decoded once per source).
    int decode_count() const { return decodes_; }

private:
    int TextBox(DrawContext* dc, DrawRect* rect, unsigned flags, const QString& text);
    // 1 drawn, 0 too large (the icon instead), -1 cannot be opened.
    int DrawTextFile(DrawContext* dc, const DrawRect& rect, unsigned flags, int max_height, const QString& path,
                     int* w, int* h);
    bool DrawSoundIcon(DrawContext* dc, const DrawRect& rect, unsigned flags, const QString& name, int* w, int* h);
    bool DrawImageFile(DrawContext* dc, const DrawRect& rect, unsigned flags, const ViewSource& source, int* w,
                       int* h);
    bool DrawHtml(DrawContext* dc, const DrawRect& rect, unsigned flags, const QString& path, int* w, int* h);
    bool DrawIcon(DrawContext* dc, const DrawRect& rect, unsigned flags, const QString& path, int* w, int* h);
    // The decoded picture of the source (cached); null when it cannot be had.
    const QImage* Picture(const ViewSource& source);
    bool CopyText(void* window, const QString& path, const QString& fallback);
    bool CopySound(const QString& path);
    bool CopyImage(void* window, const ViewSource& source);

    JLFileCommon* owner_;
    int width_ = 0;
    int height_ = -1;  // -1: not laid out
    int title_height_ = 0;
    std::unique_ptr<TBrowserObject> browser_;
    // The picture cache: what it was decoded from, the picture, and its
    // copy scaled to the last width asked for.
    QString picture_key_;
    bool picture_failed_ = false;
    QImage picture_;
    QImage scaled_;
    int decodes_ = 0;
};

class JFileLinkViewUi final : public JFileLinkView {
public:
    explicit JFileLinkViewUi(JLFile* owner);
    int Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int display_value) override;
    int DrawLimited(DrawContext* dc, DrawRect* rect, unsigned flags, int width_limit, int display_value) override;
    bool Copy(void* owner_window) override;
    bool HitTest(int x, int y) override;
    void Release() override { view_.Release(); }
    JLinkView& view() { return view_; }

private:
    ViewSource Source();
    JLinkView view_;
};

class JFileImageViewUi final : public JFileImageView {
public:
    explicit JFileImageViewUi(JLFileImage* owner);
    int Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int display_value) override;
    int DrawLimited(DrawContext* dc, DrawRect* rect, unsigned flags, int width_limit, int display_value) override;
    bool Copy(void* owner_window) override;
    bool HitTest(int x, int y) override;
    void Release() override { view_.Release(); }
    JLinkView& view() { return view_; }

private:
    // With `for_content` the kinds shown from a file (0, 1, 13) get their
    // temporary copy first; false when it cannot be made.
    bool Source(ViewSource* source, bool for_content);
    int NoTempFile(DrawContext* dc, DrawRect* rect, unsigned flags);
    JLFileImage* image_;
    JLinkView view_;
};

// Installs the views above as the engine's file views, reads the HTML view
// size from the settings and makes the speaker pictures available as image
// resources. Start-up calls it once, after InstallRendererUi.
void InstallObjectViews();
