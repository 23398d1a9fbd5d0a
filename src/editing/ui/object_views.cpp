/*
 * Measures, draws, hit-tests and copies the files attached to dictionary entries. The link view
 * and the kept-file view each describe their file in a ViewSource and pass it to a JLinkView,
 * which chooses by file kind between text, speaker picture, browser, image and icon. A drawing
 * pass stores the size it used; Measure and HitTest rely on that size, and a height_ of -1 means
 * there is none. InstallObjectViews registers the factory for both views and has to run before
 * they can be made through it.
 */
#include "editing/ui/object_views.h"

#include <QClipboard>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>

#include "desktop/ui/file_dialogs.h"
#include "dictionary/jlink_file.h"
#include "dictionary/linked_file_path.h"
#include "foundation/clipboard.h"
#include "foundation/error_messages.h"
#include "foundation/file_io.h"
#include "foundation/file_kinds.h"
#include "foundation/logs.h"
#include "foundation/message_ids.h"
#include "foundation/path_utils.h"
#include "foundation/system_helpers.h"
#include "foundation/text_ifile.h"
#include "foundation/ui/window_helpers.h"
#include "render/draw4_params.h"
#include "render/image.h"
#include "render/ui/ie_browser.h"
#include "settings/qn_profile.h"

namespace {

int g_browser_width = 640;
int g_browser_height = 320;

std::u16string U16(const QString& s) { return s.toStdU16String(); }

// File kinds of GetFileTypeByExtension.
enum : int { kKindNone = 0, kKindText = 1, kKindSound = 7, kKindHtml = 13 };

// Kinds that Draw sends to DrawImageFile, and that a kept file can show from its bytes without a
// temporary file.
bool IsPictureKind(int kind) {
    return kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 12 || kind == 14 || kind == 15;
}

int KindOf(const QString& name) { return GetFileTypeByExtension(U16(name).c_str(), nullptr); }

// Bit 0x100 overrides kViewDraw, here as in Drawing: the text is then measured and not painted.
unsigned TextFlags(unsigned flags) {
    return (flags & kViewDraw) && !(flags & 0x100) ? kDrawTextDraw : kDrawTextMeasure;
}

bool Drawing(DrawContext* dc, unsigned flags) { return (flags & kViewDraw) && !(flags & 0x100) && dc && dc->CanDraw(); }

// The renderer's line height for the context's font.
int LineHeight(DrawContext* dc) {
    DrawRect r{0, 0, 1000, 0};
    // At least 1, so that an empty line in DrawTextFile still moves down.
    return std::max(1, Painter().Draw4Text(dc, u"A", &r, 1000, kDrawTextMeasure));
}

// The speaker pictures, decoded once for the program.
const TNImage* SpeakerPicture(int id) {
    // One slot for each id from 5000 to 5030. A picture that turns out unusable keeps its slot
    // too, so it is not decoded again and the answer stays null.
    static std::unique_ptr<TNImage> pictures[31];
    if (id < 5000 || id > 5030) return nullptr;
    auto& slot = pictures[id - 5000];
    if (!slot) slot = std::make_unique<TNImage>(id);
    return slot->IsUsable() ? slot.get() : nullptr;
}

// Without a slash lastIndexOf gives -1, and mid(0) is the whole name.
QString FileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString MissingText(const QString& name) {
    return QString::fromUtf16(FormatMessageText(kMsgLinkedFileMissing, "w", U16(name).c_str()).c_str());
}

}  // namespace

// Each speaker has four ids, chosen by a file name that starts with c and a digit from 0 to 7.
// "c3_bell.wav" under the mouse gives 5000 + 12 + 2 = 5014; "cat.wav" stays at 5000. Pressed wins
// over hover. The highest result, 5030, is the last slot of SpeakerPicture.
int SoundPictureId(const char16_t* name, unsigned flags) {
    const QString file = FileName(QString::fromUtf16(name ? name : u""));
    int id = 5000;
    if (file.size() >= 2 && (file[0] == u'c' || file[0] == u'C') && file[1] >= u'0' && file[1] <= u'7')
        id += 4 * (file[1].unicode() - u'0');
    if (flags & kViewPlayPressed) return id + 1;
    if (flags & kViewPlayHover) return id + 2;
    return id;
}

// Cuts a "|" part that follows the last dot: "page.htm|top" becomes "page.htm", while "a|b.txt" is
// left whole because its bar comes before the dot.
QString StripExtensionTail(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0) return path;
    const qsizetype bar = path.indexOf(u'|', dot);
    return bar < 0 ? path : path.left(bar);
}

// Zero and negative sizes fall back to the defaults, so DrawHtml has a positive height to work
// with.
void SetBrowserViewSize(int width, int height) {
    g_browser_width = width > 0 ? width : 640;
    g_browser_height = height > 0 ? height : 320;
}
int BrowserViewWidth() { return g_browser_width; }
int BrowserViewHeight() { return g_browser_height; }

// ---- JLinkView

JLinkView::~JLinkView() = default;

// The next drawing pass makes a new browser and loads the page again.
void JLinkView::Release() { browser_.reset(); }

int JLinkView::TextBox(DrawContext* dc, DrawRect* rect, unsigned flags, const QString& text) {
    // Dropping the stored size makes the next Measure go through Draw and look at the file again,
    // so a file that turns up later replaces the message.
    height_ = -1;
    title_height_ = 0;
    return owner_->DrawCaption(dc, rect, flags, U16(text).c_str(), true);
}

// Answers from the size of the last drawing pass when there is one, without opening the file.
// Otherwise it runs Draw with kViewDraw cleared, which stores nothing, so each call measures anew
// until something has been drawn.
int JLinkView::Measure(DrawContext* dc, DrawRect* rect, unsigned flags, const ViewSource& source) {
    if (height_ < 0) return Draw(dc, rect, flags & ~kViewDraw, kViewNoLimit, source);
    int title = 0;
    // width_ and height_ leave the title out, so it is measured again at the present width and
    // added: a height of 48 and a title of 16 give 64.
    int right = rect->left + width_;
    if (!(flags & kViewNameAndTitle) && !owner_->title().IsEmpty()) {
        DrawRect r{rect->left, rect->top + height_, rect->right, rect->top + height_};
        Painter().Draw4Text(dc, owner_->title().c_str(), &r, rect->right - rect->left, kDrawTextMeasure);
        title = r.bottom - r.top;
        right = std::max(right, r.right);
    }
    rect->right = right;
    rect->bottom = rect->top + height_ + title;
    return height_ + title;
}

// rect is both input and output: its left, top and right bound the drawing, and its right and
// bottom come back fitted to the content. A branch that cannot show the file leaves done false,
// and the file icon takes its place.
int JLinkView::Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int max_height, const ViewSource& source) {
    const DrawRect area = *rect;
    const int area_width = std::max(0, area.right - area.left);
    const QString name = StripExtensionTail(source.name);
    const QString path = StripExtensionTail(source.content_path);
    const int kind = KindOf(name);
    int w = 0, h = 0, title = 0, title_right = area.left;

    if (flags & kViewNameAndTitle) {
        DrawRect box = area;
        h = owner_->DrawCaption(dc, &box, flags, U16(name).c_str(), false);
        w = box.right - box.left;
    } else {
        bool done = false;
        if (!(flags & kViewIconOnly)) {
            if (!source.found) return TextBox(dc, rect, flags, MissingText(source.display));
            if (kind == kKindText) {
                // Three answers: negative when the file cannot be opened, 0 when it is too large
                // and gets an icon, positive when drawn.
                const int drawn = DrawTextFile(dc, area, flags, max_height, path, &w, &h);
                if (drawn < 0) return TextBox(dc, rect, flags, MissingText(path));
                done = drawn > 0;
            } else if (kind == kKindSound) {
                done = DrawSoundIcon(dc, area, flags, name, &w, &h);
            } else if (kind == kKindHtml) {
                done = DrawHtml(dc, area, flags, path, &w, &h);
            } else if (IsPictureKind(kind)) {
                done = DrawImageFile(dc, area, flags, source, &w, &h);
            }
        }
        if (!done) {
            // A browser left from an earlier pass is a control of its own and would stay on screen
            // with the icon.
            browser_.reset();
            if (!DrawIcon(dc, area, flags, path, &w, &h)) {
                // Even without an icon the path is shown as a caption, and no size is stored for
                // it.
                height_ = -1;
                title_height_ = 0;
                return owner_->DrawCaption(dc, rect, flags, U16(path).c_str(), false);
            }
        }
    }
    if (!(flags & kViewNoTitle) && !owner_->title().IsEmpty()) {
        DrawRect r{area.left, area.top + h, area.right, area.top + h};
        Painter().Draw4Text(dc, owner_->title().c_str(), &r, area_width, TextFlags(flags));
        title = r.bottom - r.top;
        title_right = r.right;
    }
    // Only kViewDraw is tested, not bit 0x100: a pass with both paints nothing but still stores
    // the size.
    if (flags & kViewDraw) {
        width_ = w;
        height_ = h;
        title_height_ = title;
    }
    rect->right = std::max(area.left + w, title ? title_right : area.left);
    // Content and title are stacked, so the heights add up, while the width is that of the wider
    // one.
    rect->bottom = area.top + h + title;
    return h + title;
}

int JLinkView::DrawTextFile(DrawContext* dc, const DrawRect& rect, unsigned flags, int max_height, const QString& path,
                            int* w, int* h) {
    const std::u16string p = U16(path);
    FileStatInfo info;
    // A failed StatPath is not an error yet; Open below decides. A file of exactly the limit is
    // still read.
    if (Fio().StatPath(PathToNative(p.c_str()), &info) == 0 && info.size > kTextViewFileLimit) return 0;
    TIFile file;
    if (file.Open(p.c_str(), 0) < 0) return -1;
    const int width = std::max(0, rect.right - rect.left);
    const int line_height = LineHeight(dc);
    const unsigned text_flags = TextFlags(flags);
    Draw4Params& params = GetDraw4Params();
    std::u16string line;
    int y = 0;
    // The limit is tested before each line, so the last one may pass it: with lines of 16 and a
    // limit of 40, three are drawn and the height is 48.
    while (y < max_height && file.ReadLine(line) >= 0) {
        if (line.empty()) {
            y += line_height;
            continue;
        }
        const uint8_t markup = params.markup;
        // The parameters are shared by the whole renderer, so markup is switched off just for this
        // call and put back after it. File text is thus drawn literally.
        params.markup = 0;
        DrawRect r{rect.left, rect.top + y, rect.right, rect.top + y};
        y += Painter().Draw4Text(dc, line.c_str(), &r, width, text_flags);
        params.markup = markup;
    }
    file.Close();
    *w = width;
    *h = y;
    return 1;
}

bool JLinkView::DrawSoundIcon(DrawContext* dc, const DrawRect& rect, unsigned flags, const QString& name, int* w,
                              int* h) {
    const TNImage* picture = SpeakerPicture(SoundPictureId(U16(name).c_str(), flags));
    if (!picture) return false;
    if (Drawing(dc, flags)) dc->painter->drawImage(QPoint(rect.left, rect.top), picture->Picture());
    *w = picture->width();
    *h = picture->height();
    return true;
}

// Decodes the picture only when its key changes: the address and size of kept bytes, or the path,
// size and modification time of a file. An edited file is therefore read again at the next paint.
// The answer points to picture_, which a later call for another key overwrites.
const QImage* JLinkView::Picture(const ViewSource& source) {
    QString key;
    if (source.bytes) {
        key = QStringLiteral("kept:%1:%2")
                  .arg(reinterpret_cast<quintptr>(source.bytes->data()))
                  .arg(source.bytes->size());
    } else {
        FileStatInfo info;
        const std::u16string p = U16(source.content_path);
        if (Fio().StatPath(PathToNative(p.c_str()), &info) != 0 || !info.is_regular) return nullptr;
        key = QStringLiteral("file:%1:%2:%3:%4")
                  .arg(source.content_path)
                  .arg(info.size)
                  .arg(info.mtime_sec)
                  .arg(info.mtime_nsec);
    }
    if (key != picture_key_) {
        picture_key_ = key;
        // The scaled copy is compared by size alone in DrawImageFile, so it must go with the old
        // picture, or a new one of equal size would show the old image.
        scaled_ = QImage();
        ++decodes_;
        std::unique_ptr<TNImage> image =
            source.bytes ? std::make_unique<TNImage>(source.bytes->data(), size_t(source.bytes->size()))
                         : std::make_unique<TNImage>(U16(source.content_path).c_str());
        // The failure is remembered with the key, so a broken file is not decoded at every paint.
        picture_failed_ = !image->IsUsable();
        picture_ = picture_failed_ ? QImage() : image->Picture();
    }
    return picture_failed_ ? nullptr : &picture_;
}

bool JLinkView::DrawImageFile(DrawContext* dc, const DrawRect& rect, unsigned flags, const ViewSource& source, int* w,
                              int* h) {
    const QImage* picture = Picture(source);
    if (!picture) return false;
    const int room = std::max(1, rect.right - rect.left);
    int width = picture->width(), height = picture->height();
    if (width > room) {
        // Shrinks to the room but does not enlarge: 1000 by 500 in a room of 400 becomes 400 by
        // 200. The product is taken in 64 bits so that large pictures do not overflow, and the
        // height stays at least 1.
        height = std::max(1, int(int64_t(height) * room / width));
        width = room;
    }
    if (Drawing(dc, flags)) {
        if (width == picture->width()) {
            dc->painter->drawImage(QPoint(rect.left, rect.top), *picture);
        } else {
            // Smooth scaling is slow, so the result is kept and reused while the target size stays
            // the same.
            if (scaled_.width() != width || scaled_.height() != height)
                scaled_ = picture->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            dc->painter->drawImage(QPoint(rect.left, rect.top), scaled_);
        }
    }
    *w = width;
    *h = height;
    return true;
}

// The browser is made at the first real drawing and then only moved and resized; path is not
// loaded again until the browser has been released. Measuring does not create one.
bool JLinkView::DrawHtml(DrawContext* dc, const DrawRect& rect, unsigned flags, const QString& path, int* w, int* h) {
    const int width = std::max(0, rect.right - rect.left);
    if (browser_) {
        if (Drawing(dc, flags)) {
            browser_->SetWidth(width);
            browser_->SetTop(rect.top);
        }
        *w = width;
        *h = g_browser_height;
        return true;
    }
    if (flags & kViewMeasureOnly) {
        *w = std::min(width, g_browser_width);
        *h = g_browser_height;
        return true;
    }
    // parent_control is untyped, so whoever fills it in must store a QWidget pointer. Without one
    // the answer is false and Draw shows the icon.
    auto* parent = static_cast<QWidget*>(dc ? dc->parent_control : nullptr);
    if (!parent) {
        TraceLogPrintf("%s:%s:%d", "object_views", "JFileLinkView::DrawHtml", __LINE__);
        return false;
    }
    *w = width;
    *h = g_browser_height;
    if (Drawing(dc, flags)) {
        WaitCursor(true);
        auto browser = std::make_unique<IEBrowser>(parent);
        browser->SetBounds(rect.left, rect.top, width, g_browser_height);
        browser->Navigate(U16(path).c_str());
        browser_ = std::move(browser);
        WaitCursor(false);
    }
    return true;
}

bool JLinkView::DrawIcon(DrawContext* dc, const DrawRect& rect, unsigned flags, const QString& path, int* w, int* h) {
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    if (icon.isNull()) return false;
    if (Drawing(dc, flags)) {
        const QPixmap pixmap = icon.pixmap(kFileIconSize, kFileIconSize);
        if (pixmap.isNull()) return false;
        // Drawing into a fixed rectangle stretches a pixmap that comes smaller than asked for,
        // which keeps the reported size true.
        dc->painter->drawPixmap(QRect(rect.left, rect.top, kFileIconSize, kFileIconSize), pixmap);
    }
    *w = kFileIconSize;
    *h = kFileIconSize;
    return true;
}

// x and y count from the view's top left corner. Only sound files can be hit, and only on the
// speaker, as height_ leaves out the title. With a height_ of -1 no point matches.
bool JLinkView::HitTest(int x, int y, const ViewSource& source) const {
    return IsSoundFileExt(U16(StripExtensionTail(source.name)).c_str(), nullptr) && x >= 0 && x < width_ && y >= 0 &&
           y < height_;
}

// The answer tells whether the content was copied: a missing file puts its name on the clipboard
// and still answers false. An unknown kind leaves the clipboard alone.
bool JLinkView::Copy(void* window, const ViewSource& source) {
    if (!source.found) {
        Clipboard().SetText(window, U16(source.display));
        return false;
    }
    const QString path = StripExtensionTail(source.content_path);
    const int kind = KindOf(StripExtensionTail(source.name));
    if (kind == kKindNone) return false;
    if (kind == kKindText || kind == kKindHtml) return CopyText(window, path, source.display);
    if (kind == kKindSound) return CopySound(path);
    return CopyImage(window, source);
}

bool JLinkView::CopyText(void* window, const QString& path, const QString& fallback) {
    TIFile file;
    if (file.Open(U16(path).c_str(), 0) < 0) {
        Clipboard().SetText(window, U16(fallback));
        return false;
    }
    std::u16string text;
    std::u16string line;
    // Reading stops after kCopyLineLimit lines, and each line taken, the last included, ends in a
    // carriage return and line feed.
    for (int n = 0; n < kCopyLineLimit && file.ReadLine(line) >= 0; ++n) {
        text += line;
        text += u"\r\n";
    }
    file.Close();
    return Clipboard().SetText(window, text);
}

bool JLinkView::CopySound(const QString& path) {
    const QByteArray bytes = ReadFileBytes(U16(path).c_str(), kImageFileLimit);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Tested before the QMimeData is made, as only setMimeData passes its ownership to the
    // clipboard.
    if (bytes.isEmpty() || !clipboard) return false;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("audio/wav"), bytes);
    clipboard->setMimeData(data);
    return true;
}

// Also serves the kinds that Copy does not single out: if nothing can be decoded, the path is
// copied as text.
bool JLinkView::CopyImage(void* window, const ViewSource& source) {
    const QImage* picture = Picture(source);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (picture && clipboard) {
        clipboard->setImage(*picture);
        return true;
    }
    return Clipboard().SetText(window, U16(source.content_path));
}

// ---- the file-link view

JFileLinkViewUi::JFileLinkViewUi(JLFile* owner) : JFileLinkView(owner), view_(owner) {}

// Looks the file up afresh at each call, so a moved or deleted link is noticed.
ViewSource JFileLinkViewUi::Source() {
    ViewSource s;
    __tnstrW path;
    s.found = GetFullPath(path, false);
    s.content_path = QString::fromUtf16(path.c_str());
    // "page.htm|top" is looked for as "page.htm".
    const QString stored = QString::fromUtf16(owner_->file_name().c_str());
    const QString stripped = StripExtensionTail(stored);
    // The stored name is tried whole first, because a file name may itself contain a bar; the
    // shortened name is only the second attempt.
    if (!s.found && stripped != stored) {
        const std::u16string name = U16(stripped);
        __tnstrW found;
        DicOwner* dictionary = owner_->dictionary();
        s.found = dictionary ? dictionary->FindLinkedFile(name.c_str(), kLinkInBaseFolder, found)
                             : FindLinkedFileIn(name.c_str(), nullptr, nullptr, kLinkInBaseFolder, found);
        if (s.found) s.content_path = QString::fromUtf16(found.c_str());
    }
    s.name = s.content_path;
    s.display = QString::fromUtf16(owner_->file_name().c_str());
    return s;
}

// Only measures, unless no size is stored; painting is the part of DrawLimited.
int JFileLinkViewUi::Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int) {
    return view_.Measure(dc, rect, flags, Source());
}

int JFileLinkViewUi::DrawLimited(DrawContext* dc, DrawRect* rect, unsigned flags, int width_limit, int) {
    int limit = width_limit;
    if (limit == kViewWorkAreaLimit) {
        QScreen* screen = QGuiApplication::screenAt(QPoint(rect->left, rect->top));
        if (!screen) screen = QGuiApplication::primaryScreen();
        // On a screen with 1920 usable pixels across the limit is 3840. It reaches JLinkView::Draw
        // as max_height, which only text files heed.
        limit = screen ? 2 * screen->availableGeometry().width() : kViewNoLimit;
    }
    return view_.Draw(dc, rect, flags, limit, Source());
}

bool JFileLinkViewUi::Copy(void* owner_window) { return view_.Copy(owner_window, Source()); }

bool JFileLinkViewUi::HitTest(int x, int y) { return view_.HitTest(x, y, Source()); }

// ---- the kept-file view

JFileImageViewUi::JFileImageViewUi(JLFileImage* owner) : JFileImageView(owner), image_(owner), view_(owner) {}

// With for_content, a file that is no picture must first be written out, as text, sound and pages
// are read through a path. If that fails the answer is false and s is not filled in. Pictures are
// decoded from bytes and need no file.
bool JFileImageViewUi::Source(ViewSource* s, bool for_content) {
    const QString name = QString::fromUtf16(image_->file_name().c_str());
    const int kind = KindOf(StripExtensionTail(name));
    if (for_content && !IsPictureKind(kind) && !MakeTempFile()) return false;
    s->name = name;
    s->found = true;
    s->kept = true;
    s->bytes = image_->bytes();
    // Without a temporary file the stored name stands in, both as path and as the text shown.
    s->content_path = temp_path().IsEmpty() ? name : QString::fromUtf16(temp_path().c_str());
    s->display = s->content_path;
    return true;
}

int JFileImageViewUi::NoTempFile(DrawContext* dc, DrawRect* rect, unsigned flags) {
    return owner_->DrawCaption(dc, rect, flags, GetResTextDefault(kMsgNoTempFile), true);
}

int JFileImageViewUi::Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int) {
    ViewSource s;
    if (!Source(&s, true)) return NoTempFile(dc, rect, flags);
    return view_.Measure(dc, rect, flags, s);
}

// Both limits are ignored: a kept file is drawn in full.
int JFileImageViewUi::DrawLimited(DrawContext* dc, DrawRect* rect, unsigned flags, int, int) {
    ViewSource s;
    if (!Source(&s, true)) return NoTempFile(dc, rect, flags);
    return view_.Draw(dc, rect, flags, kViewNoLimit, s);
}

bool JFileImageViewUi::Copy(void* owner_window) {
    ViewSource s;
    if (!Source(&s, true)) return false;
    return view_.Copy(owner_window, s);
}

bool JFileImageViewUi::HitTest(int x, int y) {
    ViewSource s;
    // Passing false avoids writing a temporary file just to test a point; Source cannot fail then,
    // so its answer is not needed.
    Source(&s, false);
    return view_.HitTest(x, y, s);
}

// ---- installation

namespace {

class UiViews : public FileViewFactory {
public:
    JFileLinkView* MakeLinkView(JLFile* link) override { return new JFileLinkViewUi(link); }
    JFileImageView* MakeImageView(JLFileImage* image) override { return new JFileImageViewUi(image); }
};

// Any file: the general filter list.
constexpr int kSaveAsFileKind = 15;

bool SaveKeptFileAs(void* owner_window, const char16_t* suggested, __tnstrW& path) {
    // path carries the suggested name into the dialog and the chosen one back; a null suggestion
    // starts it empty.
    path = suggested ? suggested : u"";
    return OpenFileDialog(static_cast<QWidget*>(owner_window), kSaveAsFileKind, path, 0, 0, true, false);
}

}  // namespace

void InstallObjectViews() {
    // Static because the registry is given its address and uses it after this function has
    // returned.
    static UiViews views;
    SetFileViewFactory(&views);
    SetSaveFileAsPrompt(SaveKeptFileAs);
    QnProfile& profile = AppProfile();
    // The defaults apply to missing entries; SetBrowserViewSize also replaces a stored 0 or
    // negative number, so a width of -5 becomes 640.
    SetBrowserViewSize(profile.ReadInteger(u"Common", u"BrowserWidth", 640),
                       profile.ReadInteger(u"Common", u"BrowserHeight", 320));
}
