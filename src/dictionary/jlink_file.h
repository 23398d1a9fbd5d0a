// File objects of entries: the file link (JLFile, kind 2), which names a
// file that stays outside the dictionary, and the embedded file
// (JLFileImage, kind 5), which carries the file's bytes inside the entry
// and keeps only its bare name. JLFileCommon holds what both share: the
// stored name, the look-up of the file (linked_file_path.h), the common
// part of the stored form and the view (file_link_view.h).
//
// Stored form (docs/dictionary-format.md, "File objects"): identifier (4),
// title (BOCU-1, NUL), header length (2; 6 when written), zoom x and zoom y
// (2 each, present when the header length is above 5), the name (BOCU-1,
// NUL) header-length bytes after the header's start, and for kind 5 the
// file's bytes up to the end. The stored form is outside input: every
// length is checked against the bytes there, and a form that does not
// hold together leaves the object in state 257 with its bytes kept whole,
// so that it is written back unchanged (with the current identifier) and
// nothing the file held is lost. A header longer than 6 bytes, or shorter
// (2 to 5: no zoom), is written back as it was read while the zoom stays
// as read, so entries round-trip byte for byte.
//
// Ownership: an entry owns its objects; an object owns its view; the bytes
// of an embedded file (JLinkObject) are shared by reference with clones and
// with siblings found through the live-object registry.
// Threads: an object is used by one thread at a time; the views only on the
// GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/file_link_view.h"
#include "dictionary/jlink.h"
#include "foundation/strings.h"

class Japa;

class JLFileCommon : public JLink {
public:
    ~JLFileCommon() override;

    const __tnstrW& file_name() const { return file_name_; }
    void set_file_name(const char16_t* name) { file_name_ = name ? name : u""; }
    int display_value() const { return display_value_; }
    int play_state() const { return play_state_; }

    // The file for the stored name (linked_file_path.h, with the program
    // folder last); true when found. Not found: `out` holds the last
    // candidate, whose file-name part and extension are the stored name's.
    bool GetFullPath(__tnstrW& out);
    bool IsSoundFile() const;
    // A linked or embedded sound file plays in place (mp3, wav, wma, ogg, mid).
    bool IsInlineAudio() override { return IsSoundFile(); }

    // Operations 28 to 30 of the object table.
    virtual int Open(void* owner, int activate, int flags) = 0;
    bool SetPlayState(int state, void* status);
    virtual JFileLinkView* GetView() = 0;

    void SetDisplayValue(int value) override { display_value_ = value; }
    int SoundQuery(int flag) override;
    int SoundState() override;
    int HitTest(int x, int y, int flag, void* status) override;
    void ReleaseView() override;
    int CanOpen() override { return 1; }
    int IsMainObject() override { return IsSoundFile() ? 1 : 0; }
    int CopyToClipboard(void* owner_window) override;

    // Status record of HitTest and SetPlayState: its first operation gets
    // the text shown for the playing object (null to clear it); its second
    // field tells the kind of pointer-over state.
    struct PlayStatus {
        virtual ~PlayStatus() = default;
        virtual void ShowPlaying(const char16_t* text) = 0;
        bool pressed = false;
    };

protected:
    JLFileCommon(uint8_t kind, DicOwner* dictionary, const char16_t* name, uint32_t id);

    // Room for the common part (without a kind's bytes).
    uint32_t CommonStoredSize() const;
    // Writes the common part; the end, or null when it does not fit.
    uint8_t* WriteCommon(uint8_t* place, uint32_t capacity) const;
    // Reads the common part of [bytes, bytes + count): true with the offset
    // after the name's NUL in `*rest`. False (state 257) when a length runs
    // past the bytes: the whole form is then kept in raw_.
    bool ReadCommon(const uint8_t* bytes, uint32_t count, uint32_t* rest);
    // The kept form of a damaged object, with the current identifier.
    uint8_t* WriteRaw(uint8_t* place, uint32_t capacity) const;
    void KeepRaw(const uint8_t* bytes, uint32_t count);
    void ReleaseRaw();
    void CopyCommonTo(JLFileCommon* other) const;
    int DrawThroughView(DrawContext* dc, DrawRect* rect, unsigned flags, int width_limit);

    __tnstrW file_name_;
    std::unique_ptr<JFileLinkView> view_;
    int display_value_ = 0;
    int play_state_ = 0;
    // The header as stored: its length and the bytes after the zoom (or,
    // below 6, after the length), written back while the zoom is as read.
    uint16_t header_length_ = 6;
    std::vector<uint8_t> header_rest_;
    int read_zoom_x_ = 100;
    int read_zoom_y_ = 100;
    JLinkObject* raw_ = nullptr;
};

class JLFile : public JLFileCommon {
public:
    JLFile(DicOwner* dictionary, const char16_t* name, uint32_t id);

    // The kind code of the stored name's extension (GetFileTypeByExtension).
    int GetFileKind() const;

    uint32_t GetStoredSize() override;
    uint8_t* WriteStored(uint8_t* place, uint32_t capacity) override;
    bool ReadStored(const uint8_t* bytes, uint32_t count) override;
    JLink* CloneFor(DicOwner* dictionary) override;
    const char16_t* GetDisplayName(__tnstrW& out) override;
    int Draw(DrawContext* dc, DrawRect* rect, unsigned flags) override;
    int DoCommand(void* owner_window, int command) override;
    int KindFlagA() override { return 1; }
    int AddToMenu(LinkMenu* menu, int position, int command_id) override;
    int HasContent() override { return file_name_.IsEmpty() ? 0 : 1; }
    int DragDrop(int flag) override { return 0; }
    int CanOpen() override;
    int Open(void* owner, int activate, int flags) override;
    JFileLinkView* GetView() override;
};

class JLFileImage : public JLFileCommon {
public:
    // With a non-empty name the file is read whole (a regular file no
    // larger than a record of the dictionary can hold) and only its bare
    // name is kept; a file that cannot be read whole leaves no bytes.
    JLFileImage(DicOwner* dictionary, const char16_t* name, uint32_t id);
    ~JLFileImage() override;

    JLinkObject* bytes() const { return bytes_; }
    // Shares `bytes` (one more reference), dropping the bytes held.
    void ShareBytes(JLinkObject* bytes);
    // Releases the bytes, takes the identifier of the stored form and looks
    // for a sibling (another live kind-5 object of the dictionary with that
    // identifier): with one its identifier, title, name and bytes are taken
    // and the answer is true; without one the common part is read (false).
    bool Preset(const uint8_t* bytes, uint32_t count, uint32_t* rest);
    // Writes the bytes to `path` (the save-as step); true when all went.
    bool SaveBytesAs(const char16_t* path) const;

    uint32_t GetStoredSize() override;
    uint8_t* WriteStored(uint8_t* place, uint32_t capacity) override;
    bool ReadStored(const uint8_t* bytes, uint32_t count) override;
    bool TakeOverPrefix(const uint8_t* prefix, uint32_t count) override;
    JLink* CloneFor(DicOwner* dictionary) override;
    const char16_t* GetDisplayName(__tnstrW& out) override;
    int Draw(DrawContext* dc, DrawRect* rect, unsigned flags) override;
    int DoCommand(void* owner_window, int command) override;
    int AddToMenu(LinkMenu* menu, int position, int command_id) override;
    int HasContent() override { return file_name_.IsEmpty() ? 0 : 1; }
    int Open(void* owner, int activate, int flags) override;
    JFileLinkView* GetView() override;

private:
    bool ReadFile(const char16_t* path);

    JLinkObject* bytes_ = nullptr;
};

// Asks (once, listing the full paths) whether the files that the entry's
// file links name should be deleted too, and deletes them after Yes; only
// regular files are deleted, and a file that cannot be deleted is
// reported. Answers the entry's object count.
int DeleteLinkedFiles(void* owner_window, Japa* entry);

// Save-as dialog seam of embedded files: asks for a path, offering
// `suggested`; false when cancelled. Without one, nothing is saved.
using SaveFileAsPrompt = bool (*)(void* owner_window, const char16_t* suggested, __tnstrW& path);
SaveFileAsPrompt SetSaveFileAsPrompt(SaveFileAsPrompt prompt);

// Registers the makers of kinds 1 (JLOle), 2 (JLFile) and 5 (JLFileImage)
// with the object decoder.
void RegisterFileObjectMakers();
