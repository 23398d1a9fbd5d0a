/*
 * Keeps three replaceable hooks, for opening files, playing sounds and making views, and supplies
 * the plain behaviour behind each. The default player hands its path to the opener, so it starts
 * nothing until an opener is set. Both plain views draw through one routine that paints a virtual
 * caption, which the image view overrides along with the path and copy steps. Copying an embedded
 * file first runs MakeTempFile, whose remembered path then serves later calls and the destructor.
 */
#include "dictionary/file_link_view.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "dictionary/jlink_file.h"
#include "dictionary/linked_file_path.h"
#include "foundation/clipboard.h"
#include "foundation/error_messages.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"

namespace {

std::atomic<LinkFileOpener> g_opener{nullptr};
TAudioFile g_default_player;
// Neither this pointer nor g_views ever holds null, because their setters turn null into the
// default; readers dereference them without a test. Only g_opener may be null.
std::atomic<TAudioFile*> g_player{&g_default_player};

class PlainViews : public FileViewFactory {
public:
    JFileLinkView* MakeLinkView(JLFile* link) override { return new JFileLinkView(link); }
    JFileImageView* MakeImageView(JLFileImage* image) override { return new JFileImageView(image); }
};
PlainViews g_plain_views;
std::atomic<FileViewFactory*> g_views{&g_plain_views};

constexpr int kTempNames = 10000;  // "QN0_" to "QN9999_"

}  // namespace

QARN_SEAM("SetLinkFileOpener", [] { return g_opener.load() == nullptr; });
QARN_SEAM("SetAudioPlayer", [] { return g_player.load() == &g_default_player; });
QARN_SEAM("SetFileViewFactory", [] { return g_views.load() == &g_plain_views; });

LinkFileOpener SetLinkFileOpener(LinkFileOpener opener) { return g_opener.exchange(opener); }

bool OpenLinkedFile(void* owner, const char16_t* path) {
    // One load serves both the test and the call, so an exchange on another thread cannot slip a
    // null in between.
    LinkFileOpener opener = g_opener.load();
    return opener && path && *path && opener(owner, path);
}

// There is no playback here to stop, so stop_first and value have no effect.
int TAudioFile::Play(const char16_t* path, bool stop_first, int value) { return OpenLinkedFile(nullptr, path) ? 1 : 0; }

TAudioFile& AudioPlayer() { return *g_player.load(); }

TAudioFile* SetAudioPlayer(TAudioFile* player) { return g_player.exchange(player ? player : &g_default_player); }

FileViewFactory* SetFileViewFactory(FileViewFactory* factory) {
    return g_views.exchange(factory ? factory : &g_plain_views);
}

JFileLinkView* MakeFileLinkView(JLFile* link) { return g_views.load()->MakeLinkView(link); }

JFileImageView* MakeFileImageView(JLFileImage* image) { return g_views.load()->MakeImageView(image); }

// ---- the plain file-link view

__tnstrW JFileLinkView::Caption() {
    __tnstrW name;
    owner_->GetDisplayName(name);
    __tnstrW path;
    // The path is fetched only for the answer whether the file exists. The message for a missing
    // file carries the stored file name, not the display name.
    if (GetFullPath(path, false)) return name;
    return FormatMessageText(kMsgLinkedFileMissing, "s", owner_->file_name().c_str());
}

int JFileLinkView::DrawCaptionOnly(DrawContext* dc, DrawRect* rect, unsigned flags) {
    __tnstrW caption = Caption();
    return owner_->DrawCaption(dc, rect, flags, caption.c_str(), true);
}

int JFileLinkView::Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int display_value) {
    return DrawCaptionOnly(dc, rect, flags);
}

// The width limit is ignored: kViewWorkAreaLimit and kViewNoLimit draw alike.
int JFileLinkView::DrawLimited(DrawContext* dc, DrawRect* rect, unsigned flags, int width_limit, int display_value) {
    return DrawCaptionOnly(dc, rect, flags);
}

bool JFileLinkView::Copy(void* owner_window) {
    __tnstrW path;
    const bool found = GetFullPath(path, false);
    // A missing file still puts its stored name on the clipboard; only the false answer tells the
    // caller.
    const __tnstrW& text = found ? path : owner_->file_name();
    Clipboard().SetText(owner_window, text.view());
    return found;
}

void JFileLinkView::Frame(DrawContext* dc, const DrawRect& rect) { owner_->DrawFrame(dc, rect); }

bool JFileLinkView::GetFullPath(__tnstrW& out, bool prefer_stored_name) { return owner_->GetFullPath(out); }

// ---- the plain embedded-file view

JFileImageView::JFileImageView(JLFileImage* owner) : JFileLinkView(owner), image_(owner) {}

JFileImageView::~JFileImageView() {
    // The path is set only after a successful write, so this removes only a file the view itself
    // created.
    if (!temp_path_.IsEmpty()) Fio().Remove(PathToNative(temp_path_.c_str()));
}

// Answers true even before a temporary copy exists; out is then the stored name.
bool JFileImageView::GetFullPath(__tnstrW& out, bool prefer_stored_name) {
    if (!temp_path_.IsEmpty() && !prefer_stored_name)
        out = temp_path_;
    else
        out = image_->file_name();
    return true;
}

__tnstrW JFileImageView::Caption() {
    // The flag changes only in MakeTempFile, so the display name shows until a first attempt has
    // failed.
    if (failed_) return __tnstrW(GetResTextDefault(kMsgNoTempFile));
    __tnstrW name;
    image_->GetDisplayName(name);
    return name;
}

bool JFileImageView::Copy(void* owner_window) {
    if (!MakeTempFile()) return false;
    Clipboard().SetText(owner_window, temp_path_.view());
    return true;
}

bool JFileImageView::MakeTempFile() {
    if (!temp_path_.IsEmpty() && FileExists(temp_path_.c_str())) return true;
    // The old copy is gone by now; forgetting its path keeps GetFullPath from handing it out if
    // the steps below fail.
    temp_path_.Clear();
    JLinkObject* bytes = image_->bytes();
    const std::u16string bare = BareEmbeddedName(image_->file_name().c_str());
    const __tnstrW folder = GetTempFolder();
    // Set ahead of the early returns so that each of them leaves the failure recorded; only a
    // completed write clears it.
    failed_ = true;
    if (!bytes || bare.empty() || folder.IsEmpty()) return false;
    for (int n = 0; n < kTempNames; ++n) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "QN%d_", n);
        __tnstrW path = folder;
        // No separator is inserted, so the folder text has to end with one.
        path.tnstrAppend(__tnstrW(prefix, true).c_str());
        path.tnstrAppend(bare.c_str());
        const std::string native = PathToNative(path.c_str());
        // Exclusive and private: an existing file (or a link planted under
        // the name) is never written through, and the copy never executes.
        const int error =
            WriteFileBytes(native, bytes->data(), bytes->size(), kFioWrite | kFioCreate | kFioExclusive, 0600);
        // Only a taken name is worth another try: with QN0_a.pdf present, the next is QN1_a.pdf.
        // Other errors end the loop at once.
        if (error == EEXIST) continue;
        if (error) return false;
        temp_path_ = std::move(path);
        failed_ = false;
        return true;
    }
    return false;
}
