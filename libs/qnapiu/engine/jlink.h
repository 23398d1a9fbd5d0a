// The objects attached to an entry of a generation-5 dictionary: JLink is
// the base of every kind, read from and written to the object's stored form
// inside a record (docs/dictionary-format-gen5.md):
//   kind 0 JLUFO  binary data of a kind the library does not know,
//   kind 1 JLOle  an embedded OLE object, kept through the driver's OLE
//                 service (OleItem, engine/ole_item.h),
//   kind 2 JLFile a link to a file,
//   kind 3 JLVoice a sound: a linked wave file or embedded wave data.
// An object field of any other kind byte is read as a JLUFO, which keeps
// the bytes and writes them back behind the kind byte 0.
//
// JLinkObject is the reference-counted byte payload that clones share; a
// payload made around a caller's bytes (QNSetDataBinary) never copies or
// frees them.
//
// Every live JLink is in one process-wide list, through which objects of
// one dictionary that carry the same id share their contents (ShareById,
// FindTwin). A dictionary that goes away detaches the objects that still
// name it (DetachLinks), so that no object keeps a dangling dictionary.
//
// A stored form that cannot be taken in (a damaged form, an OLE image
// without a driver or refused by the OLE service) is kept byte for byte and
// written back unchanged: reading never drops an object's data.
//
// Ownership: an entry body (Japa) owns its objects; an object does not own
// its dictionary; payloads and OLE items live until their last reference.
// Threads: the live list has its own lock; an object itself, its payload
// counts and the OLE items are used by one thread at a time (callers of the
// library serialise their calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qnapiu {

class Qarn;
class OleItem;

// Object kinds (the type byte in front of a stored form).
enum LinkKind : uint8_t { kLinkBinary = 0, kLinkOle = 1, kLinkFile = 2, kLinkVoice = 3 };

// Object errors.
inline constexpr int kLinkNothingToStore = 256;
inline constexpr int kLinkNoMemory = 257;

// A reference-counted byte payload.
class JLinkObject {
public:
    // A copy of `size` bytes; null when the memory cannot be had.
    static JLinkObject* Copy(const uint8_t* data, size_t size);
    // A holder around the caller's bytes, which stay the caller's.
    static JLinkObject* Borrow(const uint8_t* data, size_t size);

    void AddRef() { ++refs_; }
    void Release();
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    JLinkObject() = default;
    ~JLinkObject();
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int refs_ = 1;
    bool owned_ = false;
};

class JLink {
public:
    virtual ~JLink();
    JLink(const JLink&) = delete;
    JLink& operator=(const JLink&) = delete;

    // A new object of the kind byte for `dictionary` (kinds above 3 make a
    // JLUFO), with id 0; it reads its stored form with Set.
    static std::unique_ptr<JLink> Make(uint8_t kind, Qarn* dictionary);

    uint8_t kind() const { return kind_; }
    Qarn* dictionary() const { return dictionary_; }
    void set_dictionary(Qarn* dictionary) { dictionary_ = dictionary; }
    uint32_t id() const { return id_; }
    virtual void SetId(uint32_t id);
    const std::u16string& title() const { return title_; }
    void set_title(const char16_t* title) { title_ = title ? title : u""; }
    int error() const { return error_; }
    // Display scale and height ratio in percent.
    int16_t scale() const { return scale_; }
    int16_t ratio() const { return ratio_; }
    void set_display(int16_t scale, int16_t ratio) { scale_ = scale, ratio_ = ratio; }

    // Bytes of the stored form; 0 means there is nothing to store.
    uint32_t GetLength() const;
    // Bytes after the stored title that stay uncompressed when the record
    // codec compresses the stored form.
    virtual uint32_t GetHeadLength() const { return 0; }
    // Writes the stored form into `out`, exactly `room` bytes, which must
    // be what GetLength answers now; false (error 256 when there is
    // nothing to store) otherwise.
    bool Get(uint8_t* out, uint32_t room);
    // Takes the object's state from a stored form. False when the form
    // could not be taken in: the object then keeps the bytes as they are.
    bool Set(const uint8_t* stored, size_t length);
    // Takes id and title from a stored form and, when another live object
    // of the same dictionary has that id, shares its contents instead of
    // reading them; false when there is no such object (or the kind does
    // not share).
    virtual bool ShareById(const uint8_t* stored, size_t length) { return false; }
    // A copy of the same kind for `dictionary` (null: this one's own),
    // keeping id, title, display values and contents; payloads are shared.
    virtual std::unique_ptr<JLink> Clone(Qarn* dictionary) const = 0;
    virtual std::u16string Describe() const = 0;
    virtual bool HasContent() const = 0;
    // Whether the object holds a stored form it could not take in.
    bool raw() const { return !raw_.empty(); }
    // An object a caller made through the interface (and may delete), as
    // opposed to one an entry body owns.
    bool loose() const { return loose_; }
    void set_loose(bool loose) { loose_ = loose; }
    const std::vector<uint8_t>& raw_bytes() const { return raw_; }

protected:
    JLink(uint8_t kind, Qarn* dictionary, uint32_t id);

    virtual uint32_t StoredLength() const = 0;
    virtual bool Write(uint8_t* out, uint32_t room) = 0;
    virtual bool Read(const uint8_t* stored, size_t length) = 0;
    // Drops what the object holds before another stored form is read.
    virtual void Reset() {}
    void CopyCommon(JLink& to) const;
    // The live object, other than this one, of the same dictionary with
    // `id`, or null.
    JLink* FindTwin(uint32_t id) const;
    // Reads id and title; the offset after the title's NUL, or 0 when the
    // form is too short for them.
    size_t ReadIdTitle(const uint8_t* stored, size_t length);
    // id and title as stored; answers the bytes written.
    size_t WriteIdTitle(uint8_t* out) const;
    size_t TitleBytes() const;

    uint8_t kind_;
    std::u16string title_;
    Qarn* dictionary_;
    uint32_t id_;
    int error_ = 0;
    int16_t scale_ = 100;
    int16_t ratio_ = 100;
    std::vector<uint8_t> raw_;  // a stored form kept as it came
    bool loose_ = false;
};

class JLUFO : public JLink {
public:
    JLUFO(Qarn* dictionary, uint32_t id) : JLink(kLinkBinary, dictionary, id) {}
    ~JLUFO() override;
    // Replaces the payload by a holder around the caller's bytes.
    void SetBorrowed(const uint8_t* data, size_t size, uint32_t extra);
    const JLinkObject* payload() const { return payload_; }
    uint32_t extra() const { return extra_; }
    std::unique_ptr<JLink> Clone(Qarn* dictionary) const override;
    std::u16string Describe() const override { return u"<<Unknown Object>>"; }
    bool HasContent() const override { return false; }

protected:
    uint32_t StoredLength() const override;
    bool Write(uint8_t* out, uint32_t room) override;
    bool Read(const uint8_t* stored, size_t length) override;
    void Reset() override;

private:
    JLinkObject* payload_ = nullptr;
    uint32_t extra_ = 0;
};

class JLFile : public JLink {
public:
    JLFile(Qarn* dictionary, const char16_t* path, uint32_t id);
    const std::u16string& path() const { return path_; }
    void set_path(const char16_t* path) { path_ = path ? path : u""; }
    std::unique_ptr<JLink> Clone(Qarn* dictionary) const override;
    std::u16string Describe() const override { return u"File:" + path_; }
    bool HasContent() const override { return true; }

protected:
    uint32_t StoredLength() const override;
    bool Write(uint8_t* out, uint32_t room) override;
    bool Read(const uint8_t* stored, size_t length) override;

private:
    std::u16string path_;
};

// The wave format block, as the system's PCMWAVEFORMAT lays it out.
struct WaveFormat {
    uint16_t format_tag = 0;  // 0: a linked file
    uint16_t channels = 0;
    uint32_t samples_per_second = 0;
    uint32_t bytes_per_second = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
};

class JLVoice : public JLink {
public:
    JLVoice(Qarn* dictionary, uint32_t id, const WaveFormat* format = nullptr, const uint8_t* data = nullptr,
            size_t size = 0);
    ~JLVoice() override;
    const WaveFormat& format() const { return format_; }
    WaveFormat& format() { return format_; }
    const JLinkObject* data() const { return data_; }
    const std::u16string& file_name() const { return file_name_; }
    // A linked sound: the file name, no data.
    void SetLinkedFile(const char16_t* name, const WaveFormat& format);
    bool ShareById(const uint8_t* stored, size_t length) override;
    std::unique_ptr<JLink> Clone(Qarn* dictionary) const override;
    std::u16string Describe() const override;
    bool HasContent() const override { return data_ || !file_name_.empty(); }

protected:
    uint32_t StoredLength() const override;
    bool Write(uint8_t* out, uint32_t room) override;
    bool Read(const uint8_t* stored, size_t length) override;
    void Reset() override;

private:
    WaveFormat format_;
    JLinkObject* data_ = nullptr;
    std::u16string file_name_;
};

// The OLE parameter values an OLE object reports (the interface's OLE
// parameter record from offset 36).
struct OleParams {
    int32_t rect[4] = {0, 0, 0, 0};
    int32_t kind = 0;
    int16_t scale = 100;
    int16_t ratio = 100;
    int32_t data_size = 0;
};

class JLOle : public JLink {
public:
    static constexpr uint32_t kHeadLength = 77;

    // Holds `item` (taking over the caller's reference) or none.
    JLOle(Qarn* dictionary, OleItem* item);
    ~JLOle() override;
    void SetId(uint32_t id) override;
    OleItem* item() const { return item_; }
    // Makes the object's item when it has none, with the next id of its
    // dictionary (0 without one); false when no item could be made.
    bool EnsureItem();
    // Rebuilds the object from a data image through the OLE service, making
    // its item first; false when there is no service or it refuses the
    // image (the object is then as it was).
    bool StoreImage(const uint8_t* image, int32_t length, int32_t aspect);
    // The values of the interface's parameter record: from the item, or
    // from the head of a stored form kept without an item. False when the
    // object has neither.
    bool Params(OleParams* out) const;
    // The data image into `buffer` (null: only its size) and the draw
    // aspect; the image's size, 0 when there is none.
    int32_t Data(uint8_t* buffer, int32_t* aspect) const;
    uint32_t GetHeadLength() const override { return kHeadLength; }
    bool ShareById(const uint8_t* stored, size_t length) override;
    std::unique_ptr<JLink> Clone(Qarn* dictionary) const override;
    std::u16string Describe() const override;
    bool HasContent() const override { return item_ != nullptr; }

protected:
    uint32_t StoredLength() const override;
    bool Write(uint8_t* out, uint32_t room) override;
    bool Read(const uint8_t* stored, size_t length) override;
    void Reset() override;

private:
    // The data image and head of a stored form kept without an item.
    bool RawImage(const uint8_t** image, size_t* size, size_t* head) const;

    OleItem* item_ = nullptr;
};

// A stored form kept whole with its kind byte, for the record searches,
// which look at titles and paths without making objects (no driver is
// touched and no id is shared).
class JLRaw : public JLink {
public:
    JLRaw(uint8_t kind, const uint8_t* stored, size_t length);
    const std::vector<uint8_t>& stored() const { return raw_; }
    std::unique_ptr<JLink> Clone(Qarn* dictionary) const override;
    std::u16string Describe() const override { return u""; }
    bool HasContent() const override { return false; }

protected:
    uint32_t StoredLength() const override { return 0; }
    bool Write(uint8_t*, uint32_t) override { return false; }
    bool Read(const uint8_t* stored, size_t length) override;
};

// Binds every object of `links` that belongs to another dictionary to
// `dictionary`, with a new id from its counter; answers the list's length.
size_t RehomeLinks(std::vector<std::unique_ptr<JLink>>& links, Qarn* dictionary);
// Objects that still name `dictionary` name none from now on.
void DetachLinks(const Qarn* dictionary);
// Whether `link` is a live object of this library (a pointer a caller hands
// back through the interface is checked with it).
bool IsLiveLink(const void* link);
// A file link (kind 2) to `path` with `id`.
std::unique_ptr<JLink> MakeFileLink(Qarn* dictionary, const char16_t* path, size_t path_length, uint32_t id);

}  // namespace qnapiu
