// What file objects in entries (jlink_file.h) need of the program around
// the engine, as seams and interfaces with plain defaults:
//
//   - OpenLinkedFile: opens a file with its program. Start-up installs the
//     safe opener's file entry (SafeOpenFile: a path taken as a file, never
//     parsed as "|verb|file|parameters"; programs, scripts and desktop
//     entries ask first). Until then nothing is opened (false).
//   - TAudioFile: plays a sound file. The default opens it through
//     OpenLinkedFile; the audio front end may install its own.
//   - LinkMenu: the menu an object adds its items to (the word list
//     implements it over its context menu).
//   - JFileLinkView / JFileImageView: how a file object is drawn, copied
//     and hit. The defaults draw a caption through the caption painter,
//     put the path on the clipboard as text and have no sound area; word
//     editing installs richer views through SetFileViewFactory. The
//     temporary copy of an embedded file (MakeTempFile) is real: a new
//     file "QN<n>_<name>" (n from 0 to 9999) in the private temporary
//     folder, created exclusively with mode 0600, so an existing file is
//     never overwritten and the copy is never executable; it is deleted
//     with the view.
//
// Ownership: a file object owns its view; installed openers, players and
// factories belong to their installer and outlive their installation.
// Threads: views are used on the GUI thread; the seams may be read from
// any thread once installed at start-up.
#pragma once

#include <string>

#include "dictionary/caption_painter.h"
#include "foundation/strings.h"

class JLFile;
class JLFileCommon;
class JLFileImage;

// Opens `path` (a file) with its program; true when a program was started.
using LinkFileOpener = bool (*)(void* owner, const char16_t* path);
// Installs the opener (null: none) and answers the previous one.
LinkFileOpener SetLinkFileOpener(LinkFileOpener opener);
bool OpenLinkedFile(void* owner, const char16_t* path);

class TAudioFile {
public:
    virtual ~TAudioFile() = default;
    // Plays the file, first stopping what plays when `stop_first`; answers
    // 1 when it started, 0 when not.
    virtual int Play(const char16_t* path, bool stop_first, int value);
    virtual void Stop() {}
};
// The player in use (never null) and its replacement (null: the default).
TAudioFile& AudioPlayer();
TAudioFile* SetAudioPlayer(TAudioFile* player);

class LinkMenu {
public:
    virtual ~LinkMenu() = default;
    virtual void InsertItem(int position, const char16_t* text, int command_id, bool enabled) = 0;
};

// Width limit that asks the view for twice the width of the work area of
// the monitor nearest the rectangle (the view knows the monitors).
inline constexpr int kViewWorkAreaLimit = -2;
inline constexpr int kViewNoLimit = 0x7fffffff;

class JFileLinkView {
public:
    explicit JFileLinkView(JLFileCommon* owner) : owner_(owner) {}
    virtual ~JFileLinkView() = default;
    JFileLinkView(const JFileLinkView&) = delete;
    JFileLinkView& operator=(const JFileLinkView&) = delete;

    // The two drawing operations; both answer the height and set the
    // rectangle's right and bottom to the space used.
    virtual int Draw(DrawContext* dc, DrawRect* rect, unsigned flags, int display_value);
    virtual int DrawLimited(DrawContext* dc, DrawRect* rect, unsigned flags, int width_limit, int display_value);
    // The file's content to the clipboard; the default copies the path as
    // text and answers false when the file is missing.
    virtual bool Copy(void* owner_window);
    // Whether a point (relative to the content) hits the sound area.
    virtual bool HitTest(int x, int y) { return false; }
    virtual void Release() {}
    // Frames the object's rectangle.
    virtual void Frame(DrawContext* dc, const DrawRect& rect);
    // The file the view shows; true when it exists.
    virtual bool GetFullPath(__tnstrW& out, bool prefer_stored_name);

protected:
    // The caption of the default drawing: the display name, or text
    // 0x1000013D with it when the file is missing.
    virtual __tnstrW Caption();
    int DrawCaptionOnly(DrawContext* dc, DrawRect* rect, unsigned flags);

    JLFileCommon* owner_;
};

class JFileImageView : public JFileLinkView {
public:
    explicit JFileImageView(JLFileImage* owner);
    ~JFileImageView() override;

    bool GetFullPath(__tnstrW& out, bool prefer_stored_name) override;
    bool Copy(void* owner_window) override;
    // The temporary copy of the kept bytes (see the header); true when it
    // exists afterwards. WriteTempFile is the same step.
    virtual bool MakeTempFile();
    bool WriteTempFile() { return MakeTempFile(); }
    const __tnstrW& temp_path() const { return temp_path_; }

protected:
    __tnstrW Caption() override;

private:
    JLFileImage* image_;
    __tnstrW temp_path_;
    bool failed_ = false;
};

class FileViewFactory {
public:
    virtual ~FileViewFactory() = default;
    virtual JFileLinkView* MakeLinkView(JLFile* link) = 0;
    virtual JFileImageView* MakeImageView(JLFileImage* image) = 0;
};
// Installs the factory of the views (null: the plain ones); answers the
// previous one.
FileViewFactory* SetFileViewFactory(FileViewFactory* factory);
JFileLinkView* MakeFileLinkView(JLFile* link);
JFileImageView* MakeFileImageView(JLFileImage* image);
