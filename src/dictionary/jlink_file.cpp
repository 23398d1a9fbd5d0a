/*
 * Stores, reads back, draws and opens an entry's file objects: links that keep just a name, and
 * files whose bytes sit in the entry. Both share one record front (identifier, title, a header
 * that states its own length, file name); an embedded file's bytes follow it up to the record's
 * end. A record that cannot be parsed is, where possible, kept whole under state 257 and written
 * back with nothing but its identifier replaced. Embedded bytes are reference-counted and shared
 * with clones and with live objects of the same dictionary and identifier. Drawing, hit tests and
 * copying go through a view made on first use.
 */
#include "dictionary/jlink_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"
#include "dictionary/japa.h"
#include "dictionary/jlink_ole.h"
#include "dictionary/linked_file_path.h"
#include "foundation/encodings.h"
#include "foundation/error_messages.h"
#include "foundation/file_io.h"
#include "foundation/debug_trace.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "foundation/system_helpers.h"

namespace {

// Two bytes for the length itself and two for each zoom value.
constexpr uint16_t kHeaderWritten = 6;
// DrawThroughView ORs the play state into the draw flags, so these values must not overlap the
// flag bits tested there.
constexpr int kPlayPressed = 0x10000000;
constexpr int kPlayHover = 0x20000000;

// Atomic, so that installing a prompt and loading it may happen on different threads. Null makes
// the save command answer 0.
std::atomic<SaveFileAsPrompt> g_save_prompt{nullptr};

// Decodes the NUL-terminated BOCU-1 text [bytes, nul) into `out`.
void DecodeName(const uint8_t* bytes, const uint8_t* nul, __tnstrW& out) {
    const uint8_t* cursor = bytes;
    const auto n = static_cast<int>(nul - bytes);
    char16_t* text = Bocu1Decode(&cursor, nul, 2 * n, nullptr, nullptr, nullptr);
    // A failed decode leaves the name empty instead of keeping the previous one.
    if (text)
        out.Attach(text);
    else
        out.Clear();
}

// Exact size, found by encoding without an output buffer. An empty name takes 1 byte, its NUL; a
// negative answer from the encoder counts as 0 bytes.
uint32_t NameStoredSize(const __tnstrW& name) {
    int n = name.IsEmpty() ? 0 : Bocu1Encode(name.c_str(), nullptr, nullptr);
    return static_cast<uint32_t>(n < 0 ? 0 : n) + 1;
}

// Writes the name as BOCU-1 and a NUL; null when it does not fit.
uint8_t* WriteName(const __tnstrW& name, uint8_t* place, uint8_t* end) {
    // The room is checked before a byte is written, so a name that does not fit leaves `place`
    // untouched.
    if (static_cast<size_t>(end - place) < NameStoredSize(name)) return nullptr;
    uint8_t* at = place;
    if (!name.IsEmpty()) at = Bocu1EncodeRange(name.c_str(), name.c_str() + name.Length(), place, nullptr);
    *at++ = 0;
    return at;
}

}  // namespace

QARN_SEAM("SetSaveFileAsPrompt", [] { return g_save_prompt.load() == nullptr; });

// ---- JLFileCommon

JLFileCommon::JLFileCommon(uint8_t kind, DicOwner* dictionary, const char16_t* name, uint32_t id)
    : JLink(kind, dictionary, id), file_name_(name ? name : u"") {}

JLFileCommon::~JLFileCommon() { ReleaseRaw(); }

// No path is remembered here: CanOpen, Open and DeleteLinkedFiles each ask again.
bool JLFileCommon::GetFullPath(__tnstrW& out) {
    if (dictionary_) return dictionary_->FindLinkedFile(file_name_.c_str(), kLinkInBaseFolder, out);
    return FindLinkedFileIn(file_name_.c_str(), nullptr, nullptr, kLinkInBaseFolder, out);
}

bool JLFileCommon::IsSoundFile() const { return IsSoundFileExt(file_name_.c_str(), nullptr); }

// Answers true only when a sound file's state changed, which its callers turn into their redraw
// answers. The state is recorded before the sound test, so it changes for other files too.
bool JLFileCommon::SetPlayState(int state, void* status) {
    if (state == play_state_) return false;
    play_state_ = state;
    if (!IsSoundFile()) return false;
    if (!status) return true;
    auto* s = static_cast<PlayStatus*>(status);
    // Only hovering shows a text, the title if there is one. Pressing or leaving passes null.
    if (state == kPlayHover) {
        const char16_t* text = title_.IsEmpty() ? GetFileNamePtr(file_name_.c_str()) : title_.c_str();
        s->ShowPlaying(text);
    } else {
        s->ShowPlaying(nullptr);
    }
    return true;
}

int JLFileCommon::SoundQuery(int flag) {
    if (!IsSoundFile() || flag) return JLink::SoundQuery(flag);
    // 3 when this press changed the state, 2 when it was already pressed.
    return SetPlayState(kPlayPressed, nullptr) ? 3 : 2;
}

int JLFileCommon::SoundState() {
    JLink::SoundState();
    if (!IsSoundFile()) return 0;
    return SetPlayState(kPlayHover, nullptr) ? 1 : 0;
}

int JLFileCommon::HitTest(int x, int y, int flag, void* status) {
    JFileLinkView* view = GetView();
    int state = 0;
    // A zero flag, a missing view or a point outside leaves the state at 0, which also ends an
    // earlier hover or press.
    if (flag && view && view->HitTest(x, y)) {
        auto* s = static_cast<PlayStatus*>(status);
        state = (s && s->pressed) ? kPlayPressed : kPlayHover;
    }
    return SetPlayState(state, status) ? 1 : 0;
}

void JLFileCommon::ReleaseView() {
    // The view is told to release what it holds, but the object stays in view_ and GetView answers
    // it again.
    if (view_) view_->Release();
}

int JLFileCommon::CopyToClipboard(void* owner_window) {
    JFileLinkView* view = GetView();
    return view && view->Copy(owner_window) ? 1 : 0;
}

uint32_t JLFileCommon::CommonStoredSize() const {
    if (raw_) return raw_->size();
    // Damaged and too short to keep: nothing to store.
    if (state_ == 257) return 0;
    // An upper bound: the title counts at its largest, the name exactly. Of the 11, 4 are the
    // identifier and 6 the header up to the zoom values, leaving 1 spare.
    return TitleSizeBound() + NameStoredSize(file_name_) + 11 + static_cast<uint32_t>(header_rest_.size());
}

uint8_t* JLFileCommon::WriteCommon(uint8_t* place, uint32_t capacity) const {
    uint8_t* const end = place + capacity;
    if (capacity < 4) return nullptr;
    WriteLE32(place, id_);
    uint8_t* at = WriteTitle(place + 4, capacity - 4);
    if (!at) return nullptr;
    // The header as it was read while the zoom is unchanged; a zoom that
    // changed needs the 6-byte form at least.
    const bool zoom_kept = zoom_x_ == read_zoom_x_ && zoom_y_ == read_zoom_y_;
    // Example: a header read with length 4 and unchanged zoom goes back as 4 bytes, its 2 unknown
    // bytes included. If the zoom became 150, length 6 is written and those 2 bytes are dropped,
    // because the zoom values take their place.
    uint16_t length = header_length_;
    bool with_rest = true;
    if (length < kHeaderWritten && !zoom_kept) {
        length = kHeaderWritten;
        with_rest = false;
    }
    // Covers the length, the zoom values and the rest together, since `length` counts all of them;
    // WriteName checks its own room.
    if (static_cast<size_t>(end - at) < length) return nullptr;
    WriteLE16(at, length);
    uint8_t* next = at + 2;
    if (length >= kHeaderWritten) {
        WriteLE16(at + 2, static_cast<uint16_t>(zoom_x_));
        WriteLE16(at + 4, static_cast<uint16_t>(zoom_y_));
        next = at + 6;
    }
    if (with_rest && !header_rest_.empty()) std::memcpy(next, header_rest_.data(), header_rest_.size());
    // The name's position comes from `length`, just as ReadCommon finds it: with length 10, 6
    // known bytes and 4 further ones come before it.
    return WriteName(file_name_, at + length, end);
}

// On success *rest is the offset just after the name's NUL. Example: identifier 4 bytes, empty
// title 1, so the header is at 5; with length 6 the name is at 11, and 3 name bytes with a NUL
// give *rest = 15. On failure *rest is not set.
bool JLFileCommon::ReadCommon(const uint8_t* bytes, uint32_t count, uint32_t* rest) {
    header_length_ = kHeaderWritten;
    header_rest_.clear();
    read_zoom_x_ = read_zoom_y_ = 100;
    file_name_.Clear();
    auto damaged = [&] {
        KeepRaw(bytes, count);
        state_ = 257;
        return false;
    };
    if (count < 4) return damaged();
    SetId(ReadLE32(bytes));
    // Without a NUL the title would take all remaining bytes. With this test, `at` stays within
    // `count` and the subtractions below cannot wrap.
    if (!std::memchr(bytes + 4, 0, count - 4)) return damaged();
    uint32_t at = 4 + static_cast<uint32_t>(SetTitleFromBytes(bytes + 4, count - 4));
    if (count - at < 2) return damaged();
    const uint16_t length = ReadLE16(bytes + at);
    // The name starts `length` bytes after the header's start: below 2 it
    // would overlap the length itself.
    if (length < 2 || length > count - at) return damaged();
    const uint8_t* rest_from = bytes + at + 2;
    // Headers of 2 to 5 bytes have no room for both zoom values: the zoom stays 100 and what
    // follows the length is kept as unknown bytes.
    if (length >= kHeaderWritten) {
        read_zoom_x_ = ReadLE16(bytes + at + 2);
        read_zoom_y_ = ReadLE16(bytes + at + 4);
        rest_from = bytes + at + 6;
    }
    const uint8_t* name = bytes + at + length;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(name, 0, count - at - length));
    // A name starting exactly at the end searches 0 bytes and also ends up here as damaged.
    if (!nul) return damaged();
    // The record parsed, so bytes kept from an earlier damaged read must go: a remaining raw_
    // would take precedence when storing.
    ReleaseRaw();
    header_length_ = length;
    header_rest_.assign(rest_from, name);
    // Current and read zoom now agree, which lets WriteCommon return a short header in its old
    // form until the zoom is changed.
    set_zoom(read_zoom_x_, read_zoom_y_);
    DecodeName(name, nul, file_name_);
    state_ = 0;
    *rest = static_cast<uint32_t>(nul + 1 - bytes);
    return true;
}

uint8_t* JLFileCommon::WriteRaw(uint8_t* place, uint32_t capacity) const {
    if (!raw_ || capacity < raw_->size() || raw_->size() < 4) return nullptr;
    std::memcpy(place, raw_->data(), raw_->size());
    // The identifier is patched in the written copy only. The payload may be shared with clones
    // that have other identifiers.
    WriteLE32(place, id_);
    return place + raw_->size();
}

void JLFileCommon::KeepRaw(const uint8_t* bytes, uint32_t count) {
    ReleaseRaw();
    // Fewer than 4 bytes hold no identifier: such an object is left out.
    if (count < 4) return;
    // If memory runs out, raw_ stays null; with state 257 the object then reports size 0 and is
    // not stored.
    auto* raw = new (std::nothrow) JLinkObject(bytes, count);
    if (raw && raw->IsValid())
        raw_ = raw;
    else if (raw)
        raw->Release();
}

void JLFileCommon::ReleaseRaw() {
    if (raw_) raw_->Release();
    raw_ = nullptr;
}

// Leaves out the identifier, the view and the play state. `other` must not hold raw bytes yet, as
// its pointer is overwritten without a release.
void JLFileCommon::CopyCommonTo(JLFileCommon* other) const {
    other->title_ = title_;
    other->file_name_ = file_name_;
    other->header_length_ = header_length_;
    other->header_rest_ = header_rest_;
    other->read_zoom_x_ = read_zoom_x_;
    other->read_zoom_y_ = read_zoom_y_;
    CopyZoom(other);
    if (raw_) {
        raw_->AddRef();
        other->raw_ = raw_;
        // State 257 has to go along with the raw bytes, so that the copy counts as damaged too.
        other->state_ = state_;
    }
}

int JLFileCommon::DrawThroughView(DrawContext* dc, DrawRect* rect, unsigned flags, int width_limit) {
    JFileLinkView* view = GetView();
    if (!view) return DrawCaption(dc, rect, flags, nullptr, true);
    // The play state reaches the view as extra flag bits.
    const unsigned joined = flags | static_cast<unsigned>(play_state_);
    int height;
    if (joined & (0x100 | 0x20))
        height = view->Draw(dc, rect, joined, display_value_);
    else
        height = view->DrawLimited(dc, rect, joined, width_limit, display_value_);
    // A frame needs bit 0x01 and at least one of 0x08 and 0x20: flags 0x09 draw it, 0x01 alone
    // does not.
    if ((flags & 0x01) && (flags & 0x28)) view->Frame(dc, *rect);
    return height;
}

// ---- JLFile

JLFile::JLFile(DicOwner* dictionary, const char16_t* name, uint32_t id) : JLFileCommon(2, dictionary, name, id) {}

uint32_t JLFile::GetStoredSize() { return CommonStoredSize(); }

uint8_t* JLFile::WriteStored(uint8_t* place, uint32_t capacity) {
    // Tested before the state, because a damaged record that was kept whole also has state 257 and
    // can still be written.
    if (raw_) return WriteRaw(place, capacity);
    if (state_ == 257) return nullptr;
    return WriteCommon(place, capacity);
}

bool JLFile::ReadStored(const uint8_t* bytes, uint32_t count) {
    uint32_t rest = 0;
    return ReadCommon(bytes, count, &rest);
}

JLink* JLFile::CloneFor(DicOwner* dictionary) {
    // Another dictionary gives the clone a new identifier from its counter. With null or the same
    // dictionary the clone keeps the identifier.
    const bool other = dictionary && dictionary != dictionary_;
    auto* clone = new (std::nothrow) JLFile(other ? dictionary : dictionary_, file_name_.c_str(),
                                            other ? dictionary->IncModifyCount() : id_);
    if (clone) CopyCommonTo(clone);
    return clone;
}

const char16_t* JLFile::GetDisplayName(__tnstrW& out) {
    out = u"File:";
    out.tnstrAppend(file_name_.c_str());
    return out.c_str();
}

int JLFile::Draw(DrawContext* dc, DrawRect* rect, unsigned flags) {
    return DrawThroughView(dc, rect, flags, kViewWorkAreaLimit);
}

// Every command opens the file; the number is not looked at.
int JLFile::DoCommand(void* owner_window, int command) { return Open(owner_window, 1, 0); }

int JLFile::AddToMenu(LinkMenu* menu, int position, int command_id) {
    if (!menu) return 0;
    // The item is enabled only if the file can be found at the moment the menu is built.
    menu->InsertItem(position, GetResTextDefault(kMsgObjectOpen), command_id, CanOpen() != 0);
    return 1;
}

int JLFile::CanOpen() {
    __tnstrW path;
    return GetFullPath(path) ? 1 : 0;
}

int JLFile::Open(void* owner, int activate, int flags) {
    __tnstrW path;
    if (!GetFullPath(path)) return 0;
    if (IsSoundFile()) return AudioPlayer().Play(path.c_str(), true, 0) ? 1 : 0;
    return OpenLinkedFile(owner, path.c_str()) ? 1 : 0;
}

JFileLinkView* JLFile::GetView() {
    if (!view_) view_.reset(MakeFileLinkView(this));
    return view_.get();
}

// ---- JLFileImage

JLFileImage::JLFileImage(DicOwner* dictionary, const char16_t* name, uint32_t id)
    : JLFileCommon(5, dictionary, nullptr, id) {
    if (!name || !*name) return;
    // The result is not needed: after a failed read the name is still set, but without bytes
    // GetStoredSize answers 0.
    ReadFile(name);
    file_name_ = __tnstrW(std::u16string_view(BareEmbeddedName(name)));
}

JLFileImage::~JLFileImage() {
    // Must come first: while registered, another thread's Preset could find this object and take
    // bytes_ just as it is being released.
    LeaveRegistry();
    // The view's temporary copy goes before the bytes it was made from.
    view_.reset();
    if (bytes_) bytes_->Release();
}

// Replaces the current bytes only after the whole file was read; any failure leaves them as they
// were.
bool JLFileImage::ReadFile(const char16_t* path) {
    int fd = Fio().Open(PathToNative(path), kFioRead | kFioRegularOnly);
    if (fd < 0) return false;
    FileStatInfo info;
    const uint64_t room = dictionary_ ? dictionary_->RecordRoom() : DicOwner::kDefaultRecordRoom;
    // Refused before a byte is read when no record could hold it.
    bool ok = Fio().Stat(fd, &info) == 0 && info.size >= 0 && static_cast<uint64_t>(info.size) <= room;
    JLinkObject* bytes = nullptr;
    if (ok) {
        const auto size = static_cast<uint32_t>(info.size);
        // Null source bytes give a block of `size` bytes, which the loop fills before anyone else
        // can see it.
        bytes = new (std::nothrow) JLinkObject(nullptr, size);
        ok = bytes && bytes->IsValid();
        uint32_t got = 0;
        // A read may deliver less than asked for, so it repeats until `size` bytes are there.
        // Bytes added to the file after the Stat call are not read.
        while (ok && got < size) {
            ssize_t n = Fio().Read(fd, const_cast<uint8_t*>(bytes->data()) + got, size - got);
            if (n <= 0) ok = false;  // a file that got shorter leaves no bytes
            else got += static_cast<uint32_t>(n);
        }
    }
    Fio().Close(fd);
    if (!ok) {
        if (bytes) bytes->Release();
        return false;
    }
    // The new payload starts with one reference; sharing makes it two, and the release leaves the
    // one held by bytes_.
    ShareBytes(bytes);
    bytes->Release();
    return true;
}

// The new reference is taken before the old one is dropped. Null just gives up the current bytes.
void JLFileImage::ShareBytes(JLinkObject* bytes) {
    if (bytes == bytes_) return;
    if (bytes) bytes->AddRef();
    if (bytes_) bytes_->Release();
    bytes_ = bytes;
}

// True means a live sibling supplied everything, bytes included, and *rest is not set. False means
// ReadCommon ran, and state_ tells whether it succeeded.
bool JLFileImage::Preset(const uint8_t* bytes, uint32_t count, uint32_t* rest) {
    ShareBytes(nullptr);
    const uint32_t id = count >= 4 ? ReadLE32(bytes) : 0;
    DebugTrace("JLFileImage::Preset: id=%d %08X %08X", static_cast<int>(id),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(bytes)),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    // The copying and the new reference happen inside the callback, while the registry keeps the
    // sibling alive.
    if (count >= 4 && TakeFromSibling(dictionary_, id, [this](JLink& sibling) {
            auto* image = dynamic_cast<JLFileImage*>(&sibling);
            // A sibling without bytes is no help; the record is then parsed instead.
            if (!image || !image->bytes_) return false;
            SetId(image->id_);
            image->CopyCommonTo(this);
            ShareBytes(image->bytes_);
            return true;
        }))
        return true;
    ReadCommon(bytes, count, rest);
    return false;
}

uint32_t JLFileImage::GetStoredSize() {
    if (raw_) return raw_->size();
    // Without its bytes an embedded file is not stored at all, not even its name.
    if (!bytes_ || state_ == 257) return 0;
    return CommonStoredSize() + bytes_->size();
}

uint8_t* JLFileImage::WriteStored(uint8_t* place, uint32_t capacity) {
    if (raw_) return WriteRaw(place, capacity);
    if (!bytes_) {
        state_ = 256;
        return nullptr;
    }
    uint8_t* at = WriteCommon(place, capacity);
    // No length is stored for the bytes: ReadStored takes all that follows the name, so the record
    // must end exactly at the returned position.
    if (!at || static_cast<size_t>(place + capacity - at) < bytes_->size() || !bytes_->CopyOut(at)) return nullptr;
    return at + bytes_->size();
}

bool JLFileImage::ReadStored(const uint8_t* bytes, uint32_t count) {
    uint32_t rest = 0;
    if (Preset(bytes, count, &rest)) return true;
    // Reliable here, because a false Preset has just run ReadCommon, which sets state_ either way.
    if (state_ == 257) return false;
    auto* kept = new (std::nothrow) JLinkObject(bytes + rest, count - rest);
    if (!kept || !kept->IsValid()) {
        if (kept) kept->Release();
        // Out of memory for the bytes: the whole record is kept if possible, so that it can still
        // be written back.
        KeepRaw(bytes, count);
        state_ = 257;
        return false;
    }
    ShareBytes(kept);
    kept->Release();
    return true;
}

// Succeeds only if a live sibling already holds the bytes, as a prefix alone cannot supply them.
bool JLFileImage::TakeOverPrefix(const uint8_t* prefix, uint32_t count) {
    uint32_t rest = 0;
    if (Preset(prefix, count, &rest)) return true;
    // Only the prefix was read: what it held must not be taken for the
    // whole object (ReadStored starts over on the expanded bytes).
    ReleaseRaw();
    state_ = 0;
    return false;
}

JLink* JLFileImage::CloneFor(DicOwner* dictionary) {
    const bool other = dictionary && dictionary != dictionary_;
    // The null name keeps the constructor from reading a file; the clone shares the payload
    // instead of copying it.
    auto* clone = new (std::nothrow)
        JLFileImage(other ? dictionary : dictionary_, nullptr, other ? dictionary->IncModifyCount() : id_);
    if (!clone) return nullptr;
    CopyCommonTo(clone);
    clone->ShareBytes(bytes_);
    return clone;
}

const char16_t* JLFileImage::GetDisplayName(__tnstrW& out) {
    out = u"Image:";
    out.tnstrAppend(file_name_.c_str());
    return out.c_str();
}

int JLFileImage::Draw(DrawContext* dc, DrawRect* rect, unsigned flags) {
    if (!bytes_) return DrawCaption(dc, rect, flags, nullptr, true);
    return DrawThroughView(dc, rect, flags, kViewNoLimit);
}

int JLFileImage::DoCommand(void* owner_window, int command) {
    // Bit 0x8000 is ignored, so 0x8001 saves just as 1 does.
    const int c = command & ~0x8000;
    if (c == 0) return Open(owner_window, 1, 0);
    if (c != 1) return 0;
    // Loaded once, so that the pointer tested is the one called even if the prompt is exchanged
    // meanwhile.
    SaveFileAsPrompt prompt = g_save_prompt.load();
    __tnstrW path;
    if (!prompt || !prompt(owner_window, file_name_.c_str(), path)) return 0;
    return SaveBytesAs(path.c_str()) ? 1 : 0;
}

bool JLFileImage::SaveBytesAs(const char16_t* path) const {
    if (!bytes_ || !path || !*path) return false;
    return WriteFileBytes(PathToNative(path), bytes_->data(), bytes_->size(), kFioWrite | kFioCreate | kFioTruncate,
                          0644) == 0;
}

int JLFileImage::AddToMenu(LinkMenu* menu, int position, int command_id) {
    if (!menu) return 0;
    // The offsets 0 and 1 from command_id match the open and save commands of DoCommand.
    menu->InsertItem(position, GetResTextDefault(kMsgObjectSaveAs), command_id + 1, true);
    menu->InsertItem(position, GetResTextDefault(kMsgObjectOpen), command_id, true);
    return 1;
}

int JLFileImage::Open(void* owner, int activate, int flags) {
    // The cast holds because this class's GetView creates its view only through MakeFileImageView.
    auto* view = static_cast<JFileImageView*>(GetView());
    if (!view || !view->MakeTempFile()) {
        // With no bytes there was nothing to write out, so it fails without a message.
        if (bytes_) ShowMessageById(owner, kMsgNoTempFile, kMsgErrorCaption, kMbOk | kMbIconWarning);
        return 0;
    }
    const __tnstrW& path = view->temp_path();
    if (IsSoundFile()) return AudioPlayer().Play(path.c_str(), true, 0) ? 1 : 0;
    return OpenLinkedFile(owner, path.c_str()) ? 1 : 0;
}

JFileLinkView* JLFileImage::GetView() {
    if (!view_) view_.reset(MakeFileImageView(this));
    return view_.get();
}

// ---- entries, prompts, makers

int DeleteLinkedFiles(void* owner_window, Japa* entry) {
    // The entry's links are not removed, and the answer is its object count whatever the user
    // chose; 0 only for a null or object-free entry.
    if (!entry) return 0;
    std::vector<__tnstrW> files;
    for (int i = 0; i < entry->objects.Count(); ++i) {
        // Embedded files and other kinds fail this cast and are passed over.
        auto* link = dynamic_cast<JLFile*>(entry->objects.Get(i));
        __tnstrW path;
        if (!link || !link->GetFullPath(path)) continue;
        FileStatInfo info;
        // Only a regular file is offered: never a folder, a device or a
        // symbolic link (whose target is not this entry's to delete).
        if (Fio().LinkStatPath(PathToNative(path.c_str()), &info) != 0 || !info.is_regular || info.is_symlink)
            continue;
        // Two links can lead to the same file; it is listed and deleted once.
        if (std::none_of(files.begin(), files.end(), [&](const __tnstrW& f) { return f.view() == path.view(); }))
            files.push_back(path);
    }
    if (!files.empty()) {
        __tnstrW question = GetResTextDefault(kMsgDeleteLinkedFiles);
        for (const __tnstrW& f : files) {
            question.tnstrAppend(u"\n");
            question.tnstrAppend(f.c_str());
        }
        const int answer = ShowMessageBox(owner_window, question.c_str(), GetResTextDefault(kMsgConfirmCaption),
                                          kMbYesNo | kMbIconQuestion | kMbDefButton2);
        if (answer == kIdYes) {
            for (const __tnstrW& f : files) {
                FileStatInfo info;
                const std::string native = PathToNative(f.c_str());
                // Checked again: the file may have been replaced meanwhile.
                const bool deleted = Fio().LinkStatPath(native, &info) == 0 && info.is_regular && !info.is_symlink &&
                                     Fio().Remove(native) == 0;
                // A failure is reported for that file and the loop goes on with the next.
                if (!deleted) {
                    __tnstrW text = FormatMessageText(kMsgLinkedFileNotDeleted, "s", f.c_str());
                    ShowMessageBox(owner_window, text.c_str(), GetResTextDefault(kMsgDeleteFilesCaption),
                                   kMbOk | kMbIconWarning);
                }
            }
        }
    }
    return entry->objects.Count();
}

// Answers the previous prompt, so a caller can put it back.
SaveFileAsPrompt SetSaveFileAsPrompt(SaveFileAsPrompt prompt) { return g_save_prompt.exchange(prompt); }

namespace {

JLink* MakeOle(DicOwner* dictionary, uint8_t, bool) { return new (std::nothrow) JLOle(dictionary, nullptr); }

JLink* MakeFileLink(DicOwner* dictionary, uint8_t, bool lazy) {
    // A file link keeps no bytes: nothing to take over from a prefix.
    if (lazy) return nullptr;
    return new (std::nothrow) JLFile(dictionary, nullptr, 0);
}

// Made in the lazy form too, since TakeOverPrefix can complete it from a sibling.
JLink* MakeFileImage(DicOwner* dictionary, uint8_t, bool) {
    return new (std::nothrow) JLFileImage(dictionary, nullptr, 0);
}

}  // namespace

// Has to run before entries are decoded: until then objects of these kinds are created as JLUFO,
// which cannot be opened.
void RegisterFileObjectMakers() {
    RegisterLinkMaker(1, &MakeOle);
    RegisterLinkMaker(2, &MakeFileLink);
    RegisterLinkMaker(5, &MakeFileImage);
}
