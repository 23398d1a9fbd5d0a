// The attachment objects that both access libraries carry, written once
// over the text of the library's stored forms (a traits type T):
//   JLinkT    the base of every kind: id, title, display values, the live
//             list, a stored form kept whole when it cannot be taken in;
//   JLUFOT    kind 0, binary data of a kind the library does not know;
//   JLFileT   kind 2, a link to a file;
//   JLVoiceT  kind 3, a sound: a linked wave file or embedded wave data;
//   JLRawT    a stored form kept whole for the record searches, which look
//             at titles and paths without making objects.
// The OLE kind (and the EPWING reference of the legacy library) belongs to
// each library. JLinkObject is the reference-counted byte payload that
// clones share; a payload made around a caller's bytes (QNSetDataBinary)
// never copies or frees them.
//
// T gives: Text (the in-memory text), Owner (the library's dictionary
// object), Bytes(text) (stored bytes without the NUL), Put(text, out)
// (stored bytes and a NUL; answers the bytes written), Take(bytes, n)
// (a text from n stored bytes), Ascii(s) (a literal as Text), NextId(owner)
// (the owner's next attachment id), Make(kind, owner) (the library's new
// object of a kind byte), and kLinkedSoundNameSize (a linked sound stores
// the file name's bytes + 1 in its size field, else 0).
//
// Every live object is in one list per library, through which objects of
// one dictionary that carry the same id share their contents (ShareById,
// FindTwin). A dictionary that goes away detaches the objects that still
// name it (DetachLinks).
//
// Ownership: an entry body owns its objects; an object does not own its
// dictionary; payloads live until their last reference.
// Threads: the live list has its own lock; an object and its payload
// counts are used by one thread at a time (callers of the libraries
// serialise their calls).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "dictionary/dic_bytes.h"

namespace qnapi {

// Object kinds (the type byte in front of a stored form).
enum LinkKind : uint8_t { kLinkBinary = 0, kLinkOle = 1, kLinkFile = 2, kLinkVoice = 3, kLinkEPWing = 7 };

// Object errors.
inline constexpr int kLinkNothingToStore = 256;
inline constexpr int kLinkNoMemory = 257;

// A reference-counted byte payload.
class JLinkObject {
public:
    // A copy of `size` bytes; null when the memory cannot be had.
    static JLinkObject* Copy(const uint8_t* data, size_t size) {
        auto* copy = new (std::nothrow) uint8_t[size ? size : 1];
        if (!copy) return nullptr;
        if (size) std::memcpy(copy, data, size);
        auto* o = new (std::nothrow) JLinkObject;
        if (!o) {
            delete[] copy;
            return nullptr;
        }
        o->data_ = copy;
        o->size_ = size;
        o->owned_ = true;
        return o;
    }
    // A holder around the caller's bytes, which stay the caller's.
    static JLinkObject* Borrow(const uint8_t* data, size_t size) {
        auto* o = new (std::nothrow) JLinkObject;
        if (!o) return nullptr;
        o->data_ = data;
        o->size_ = data ? size : 0;
        return o;
    }

    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ <= 0) delete this;
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    JLinkObject() = default;
    ~JLinkObject() {
        if (owned_) delete[] data_;
    }
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int refs_ = 1;
    bool owned_ = false;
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

// The OLE parameter values an OLE object reports (the interface's OLE
// parameter record from offset 36).
struct OleParams {
    int32_t rect[4] = {0, 0, 0, 0};
    int32_t kind = 0;
    int16_t scale = 100;
    int16_t ratio = 100;
    int32_t data_size = 0;
};

template <class T>
class JLinkT {
public:
    using Text = typename T::Text;
    using Owner = typename T::Owner;

    virtual ~JLinkT();
    JLinkT(const JLinkT&) = delete;
    JLinkT& operator=(const JLinkT&) = delete;

    // A new object of the kind byte for `dictionary`, with id 0; it reads
    // its stored form with Set.
    static std::unique_ptr<JLinkT> Make(uint8_t kind, Owner* dictionary) { return T::Make(kind, dictionary); }

    uint8_t kind() const { return kind_; }
    // The kind byte the record codec writes in front of the stored form.
    virtual uint8_t StoredKind() const { return kind_; }
    Owner* dictionary() const { return dictionary_; }
    void set_dictionary(Owner* dictionary) { dictionary_ = dictionary; }
    uint32_t id() const { return id_; }
    virtual void SetId(uint32_t id);
    const Text& title() const { return title_; }
    void set_title(const typename Text::value_type* title) { title_ = title ? title : Text(); }
    void set_title(const Text& title) { title_ = title; }
    int error() const { return error_; }
    // Display scale and height ratio in percent.
    int16_t scale() const { return scale_; }
    int16_t ratio() const { return ratio_; }
    void set_display(int16_t scale, int16_t ratio) { scale_ = scale, ratio_ = ratio; }

    // Bytes of the stored form; 0 means there is nothing to store.
    virtual uint32_t GetLength() const { return raw_.empty() ? StoredLength() : static_cast<uint32_t>(raw_.size()); }
    // Bytes after the stored title that stay uncompressed when the record
    // codec compresses the stored form.
    virtual uint32_t GetHeadLength() const { return 0; }
    // Writes the stored form into `out`, exactly `room` bytes, which must
    // be what GetLength answers now; false (error 256 when there is
    // nothing to store) otherwise.
    virtual bool Get(uint8_t* out, uint32_t room);
    // Takes the object's state from a stored form. False when the form
    // could not be taken in: the object then keeps the bytes as they are.
    virtual bool Set(const uint8_t* stored, size_t length);
    // Takes id and title from a stored form and, when another live object
    // of the same dictionary has that id, shares its contents instead of
    // reading them; false when there is no such object (or the kind does
    // not share).
    virtual bool ShareById(const uint8_t* stored, size_t length) { return false; }
    // A copy of the same kind for `dictionary` (null: this one's own),
    // keeping id, title, display values and contents; payloads are shared.
    virtual std::unique_ptr<JLinkT> Clone(Owner* dictionary) const = 0;
    virtual Text Describe() const = 0;
    virtual bool HasContent() const = 0;
    // Whether the object holds a stored form it could not take in.
    bool raw() const { return !raw_.empty(); }
    // An object a caller made through the interface (and may delete), as
    // opposed to one an entry body owns.
    bool loose() const { return loose_; }
    void set_loose(bool loose) { loose_ = loose; }
    const std::vector<uint8_t>& raw_bytes() const { return raw_; }

    // The live object, other than this one, of the same dictionary with
    // `id`, or null.
    JLinkT* FindTwin(uint32_t id) const;

protected:
    JLinkT(uint8_t kind, Owner* dictionary, uint32_t id);

    virtual uint32_t StoredLength() const = 0;
    virtual bool Write(uint8_t* out, uint32_t room) = 0;
    virtual bool Read(const uint8_t* stored, size_t length) = 0;
    // Drops what the object holds before another stored form is read.
    virtual void Reset() {}
    void CopyCommon(JLinkT& to) const {
        to.title_ = title_;
        to.scale_ = scale_;
        to.ratio_ = ratio_;
        to.raw_ = raw_;
    }
    // Reads id and title; the offset after the title's NUL, or 0 when the
    // form is too short for them.
    size_t ReadIdTitle(const uint8_t* stored, size_t length);
    // id and title as stored; answers the bytes written.
    size_t WriteIdTitle(uint8_t* out) const {
        WriteLE32(out, id_);
        return 4 + T::Put(title_, out + 4);
    }
    size_t TitleBytes() const { return T::Bytes(title_) + 1; }
    // A NUL-terminated text at [at, length); the offset after its NUL, or
    // 0 when there is none.
    static size_t TakeText(const uint8_t* stored, size_t length, size_t at, Text* out);

    uint8_t kind_;
    Text title_;
    Owner* dictionary_;
    uint32_t id_;
    int error_ = 0;
    int16_t scale_ = 100;
    int16_t ratio_ = 100;
    std::vector<uint8_t> raw_;  // a stored form kept as it came
    bool loose_ = false;

public:
    // The live objects of the library: made on first use, gone with the
    // module.
    struct LiveList {
        std::mutex lock;
        std::vector<JLinkT*> links;
    };
    static LiveList& Live() {
        static LiveList list;
        return list;
    }
};

template <class T>
class JLUFOT : public JLinkT<T> {
public:
    using Base = JLinkT<T>;
    using typename Base::Owner;
    using typename Base::Text;

    // `stored_kind`: the kind byte the object was read with (0 for one
    // made here); it is written back under it.
    JLUFOT(Owner* dictionary, uint32_t id, uint8_t stored_kind = kLinkBinary)
        : Base(kLinkBinary, dictionary, id), stored_kind_(stored_kind) {}
    ~JLUFOT() override { Reset(); }
    uint8_t StoredKind() const override { return stored_kind_; }
    // Replaces the payload by a holder around the caller's bytes.
    void SetBorrowed(const uint8_t* data, size_t size, uint32_t extra) {
        Reset();
        this->raw_.clear();
        // A holder that never frees the caller's bytes: the last release
        // deletes only the holder.
        payload_ = JLinkObject::Borrow(data, size);
        extra_ = extra;
    }
    const JLinkObject* payload() const { return payload_; }
    uint32_t extra() const { return extra_; }
    std::unique_ptr<Base> Clone(Owner* dictionary) const override {
        auto c = std::make_unique<JLUFOT>(dictionary ? dictionary : this->dictionary_, this->id_, stored_kind_);
        this->CopyCommon(*c);
        c->extra_ = extra_;
        c->payload_ = payload_;
        if (payload_) payload_->AddRef();
        return c;
    }
    Text Describe() const override { return T::Ascii("<<Unknown Object>>"); }
    bool HasContent() const override { return false; }

protected:
    uint32_t StoredLength() const override { return payload_ ? static_cast<uint32_t>(payload_->size() + 8) : 0; }
    bool Write(uint8_t* out, uint32_t room) override {
        WriteLE32(out, this->id_);
        WriteLE32(out + 4, extra_);
        if (payload_->size()) std::memcpy(out + 8, payload_->data(), payload_->size());
        return true;
    }
    bool Read(const uint8_t* stored, size_t length) override;
    void Reset() override {
        if (payload_) payload_->Release();
        payload_ = nullptr;
    }

private:
    JLinkObject* payload_ = nullptr;
    uint32_t extra_ = 0;
    uint8_t stored_kind_;
};

template <class T>
class JLFileT : public JLinkT<T> {
public:
    using Base = JLinkT<T>;
    using typename Base::Owner;
    using typename Base::Text;

    JLFileT(Owner* dictionary, const typename Text::value_type* path, uint32_t id)
        : Base(kLinkFile, dictionary, id), path_(path ? path : Text()) {}
    const Text& path() const { return path_; }
    void set_path(const typename Text::value_type* path) { path_ = path ? path : Text(); }
    std::unique_ptr<Base> Clone(Owner* dictionary) const override {
        auto c = std::make_unique<JLFileT>(dictionary ? dictionary : this->dictionary_, path_.c_str(), this->id_);
        c->title_ = this->title_;
        c->raw_ = this->raw_;
        return c;
    }
    Text Describe() const override { return T::Ascii("File:") + path_; }
    bool HasContent() const override { return true; }

protected:
    static constexpr uint16_t kHead = 6;
    uint32_t StoredLength() const override {
        return static_cast<uint32_t>(4 + this->TitleBytes() + kHead + T::Bytes(path_) + 1);
    }
    bool Write(uint8_t* out, uint32_t room) override {
        size_t at = this->WriteIdTitle(out);
        WriteLE16(out + at, kHead);
        WriteLE16(out + at + 2, static_cast<uint16_t>(this->scale_));
        WriteLE16(out + at + 4, static_cast<uint16_t>(this->ratio_));
        at += kHead;
        at += T::Put(path_, out + at);
        return at == room;
    }
    bool Read(const uint8_t* stored, size_t length) override {
        const size_t head = this->ReadIdTitle(stored, length);
        if (head == 0 || head + 2 > length) return false;
        const uint16_t head_length = ReadLE16(stored + head);
        if (head_length > 5 && head + 6 <= length) {
            this->scale_ = static_cast<int16_t>(ReadLE16(stored + head + 2));
            this->ratio_ = static_cast<int16_t>(ReadLE16(stored + head + 4));
        }
        // The path starts at the head's own length (never inside its
        // length word).
        return Base::TakeText(stored, length, head + std::max<uint16_t>(head_length, 2), &path_) != 0;
    }

private:
    Text path_;
};

template <class T>
class JLVoiceT : public JLinkT<T> {
public:
    using Base = JLinkT<T>;
    using typename Base::Owner;
    using typename Base::Text;

    JLVoiceT(Owner* dictionary, uint32_t id, const WaveFormat* format = nullptr, const uint8_t* data = nullptr,
             size_t size = 0)
        : Base(kLinkVoice, dictionary, id) {
        if (format) format_ = *format;
        if (data) data_ = JLinkObject::Copy(data, size);
    }
    ~JLVoiceT() override { Reset(); }
    const WaveFormat& format() const { return format_; }
    WaveFormat& format() { return format_; }
    const JLinkObject* data() const { return data_; }
    const Text& file_name() const { return file_name_; }
    // A linked sound: the file name, no data.
    void SetLinkedFile(const typename Text::value_type* name, const WaveFormat& format) {
        Reset();
        this->raw_.clear();
        file_name_ = name ? name : Text();
        format_ = format;
    }
    bool ShareById(const uint8_t* stored, size_t length) override;
    std::unique_ptr<Base> Clone(Owner* dictionary) const override {
        auto c = std::make_unique<JLVoiceT>(dictionary ? dictionary : this->dictionary_, this->id_, &format_);
        this->CopyCommon(*c);
        c->data_ = data_;
        if (data_) data_->AddRef();
        c->file_name_ = file_name_;
        return c;
    }
    Text Describe() const override {
        if (data_) return T::Ascii("<<Sound>>");
        if (!file_name_.empty()) return T::Ascii("<<Sound file>> ") + file_name_;
        return T::Ascii("<<Link failure>>");
    }
    bool HasContent() const override { return data_ || !file_name_.empty(); }

protected:
    static constexpr uint16_t kHead = 22;
    static constexpr uint16_t kHeadOld = 24;
    uint32_t StoredLength() const override {
        const size_t base = 4 + this->TitleBytes() + kHead;
        if (data_) return static_cast<uint32_t>(base + data_->size());
        if (!file_name_.empty()) return static_cast<uint32_t>(base + T::Bytes(file_name_) + 1);
        return 0;
    }
    bool Write(uint8_t* out, uint32_t room) override;
    bool Read(const uint8_t* stored, size_t length) override;
    void Reset() override {
        if (data_) data_->Release();
        data_ = nullptr;
        file_name_.clear();
    }

private:
    WaveFormat format_;
    JLinkObject* data_ = nullptr;
    Text file_name_;
};

// A stored form kept whole with its kind byte (no driver is touched and no
// id is shared).
template <class T>
class JLRawT : public JLinkT<T> {
public:
    using Base = JLinkT<T>;
    using typename Base::Owner;
    using typename Base::Text;

    JLRawT(uint8_t kind, const uint8_t* stored, size_t length) : Base(kind, nullptr, 0) {
        this->raw_.assign(stored, stored + length);
        if (length >= 4) this->id_ = ReadLE32(stored);
    }
    const std::vector<uint8_t>& stored() const { return this->raw_; }
    std::unique_ptr<Base> Clone(Owner*) const override {
        return std::make_unique<JLRawT>(this->kind_, this->raw_.data(), this->raw_.size());
    }
    Text Describe() const override { return Text(); }
    bool HasContent() const override { return false; }

protected:
    uint32_t StoredLength() const override { return 0; }
    bool Write(uint8_t*, uint32_t) override { return false; }
    bool Read(const uint8_t*, size_t) override { return false; }
};

// Binds every object of `links` that belongs to another dictionary to
// `dictionary`, with a new id from its counter; answers the list's length.
template <class T>
size_t RehomeLinks(std::vector<std::unique_ptr<JLinkT<T>>>& links, typename T::Owner* dictionary) {
    for (auto& l : links) {
        if (l->dictionary() == dictionary) continue;
        l->set_dictionary(dictionary);
        l->SetId(dictionary ? T::NextId(dictionary) : 0);
    }
    return links.size();
}

// Objects that still name `dictionary` name none from now on.
template <class T>
void DetachLinks(const typename T::Owner* dictionary) {
    if (!dictionary) return;
    auto& live = JLinkT<T>::Live();
    std::lock_guard<std::mutex> hold(live.lock);
    for (JLinkT<T>* l : live.links)
        if (l->dictionary() == dictionary) l->set_dictionary(nullptr);
}

// Whether `link` is a live object of this library (a pointer a caller hands
// back through the interface is checked with it).
template <class T>
bool IsLiveLink(const void* link) {
    if (!link) return false;
    auto& live = JLinkT<T>::Live();
    std::lock_guard<std::mutex> hold(live.lock);
    return std::find(live.links.rbegin(), live.links.rend(), link) != live.links.rend();
}

// ---- definitions

template <class T>
JLinkT<T>::JLinkT(uint8_t kind, Owner* dictionary, uint32_t id) : kind_(kind), dictionary_(dictionary), id_(id) {
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.links.push_back(this);
}

template <class T>
JLinkT<T>::~JLinkT() {
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    // Objects of an entry usually go in the order they came: look from the
    // back.
    auto it = std::find(live.links.rbegin(), live.links.rend(), this);
    if (it != live.links.rend()) live.links.erase(std::next(it).base());
}

template <class T>
void JLinkT<T>::SetId(uint32_t id) {
    id_ = id;
    // A kept stored form begins with the id, as every kind's form does.
    if (raw_.size() >= 4) WriteLE32(raw_.data(), id);
}

template <class T>
bool JLinkT<T>::Get(uint8_t* out, uint32_t room) {
    if (!raw_.empty()) {
        if (room != raw_.size()) return false;
        std::memcpy(out, raw_.data(), room);
        return true;
    }
    const uint32_t n = StoredLength();
    if (n == 0) {
        error_ = kLinkNothingToStore;
        return false;
    }
    return room == n && Write(out, room);
}

template <class T>
bool JLinkT<T>::Set(const uint8_t* stored, size_t length) {
    raw_.clear();
    error_ = 0;
    Reset();
    if (Read(stored, length)) return true;
    // What could not be taken in is kept as it came, and written back so.
    try {
        raw_.assign(stored, stored + length);
    } catch (const std::bad_alloc&) {
        error_ = kLinkNoMemory;
        return false;
    }
    if (length >= 4) id_ = ReadLE32(stored);
    return false;
}

template <class T>
JLinkT<T>* JLinkT<T>::FindTwin(uint32_t id) const {
    if (!dictionary_) return nullptr;
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    for (JLinkT* l : live.links)
        if (l != this && l->dictionary_ == dictionary_ && l->id_ == id && l->raw_.empty()) return l;
    return nullptr;
}

template <class T>
size_t JLinkT<T>::TakeText(const uint8_t* stored, size_t length, size_t at, Text* out) {
    if (at >= length) return 0;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(stored + at, 0, length - at));
    if (!nul) return 0;
    const size_t n = static_cast<size_t>(nul - (stored + at));
    *out = T::Take(stored + at, n);
    return at + n + 1;
}

template <class T>
size_t JLinkT<T>::ReadIdTitle(const uint8_t* stored, size_t length) {
    if (length < 5) return 0;
    id_ = ReadLE32(stored);
    return TakeText(stored, length, 4, &title_);
}

template <class T>
bool JLUFOT<T>::Read(const uint8_t* stored, size_t length) {
    // A form shorter than the id and the extra value reads them as far as
    // they go (a damaged form: it is kept as it came).
    uint8_t head[8] = {0};
    std::memcpy(head, stored, std::min<size_t>(length, 8));
    this->id_ = ReadLE32(head);
    extra_ = ReadLE32(head + 4);
    if (length < 8) return false;
    if (length == 8) return true;
    payload_ = JLinkObject::Copy(stored + 8, length - 8);
    if (!payload_) {
        this->error_ = kLinkNoMemory;
        return false;
    }
    return true;
}

namespace link_detail {

inline void PutFormat(const WaveFormat& f, uint8_t* out) {
    WriteLE16(out, f.format_tag);
    WriteLE16(out + 2, f.channels);
    WriteLE32(out + 4, f.samples_per_second);
    WriteLE32(out + 8, f.bytes_per_second);
    WriteLE16(out + 12, f.block_align);
    WriteLE16(out + 14, f.bits_per_sample);
}

inline WaveFormat TakeFormat(const uint8_t* in) {
    WaveFormat f;
    f.format_tag = ReadLE16(in);
    f.channels = ReadLE16(in + 2);
    f.samples_per_second = ReadLE32(in + 4);
    f.bytes_per_second = ReadLE32(in + 8);
    f.block_align = ReadLE16(in + 12);
    f.bits_per_sample = ReadLE16(in + 14);
    return f;
}

}  // namespace link_detail

template <class T>
bool JLVoiceT<T>::Write(uint8_t* out, uint32_t room) {
    size_t at = this->WriteIdTitle(out);
    WriteLE16(out + at, kHead);
    uint32_t size = 0;
    if (data_) size = static_cast<uint32_t>(data_->size());
    else if (T::kLinkedSoundNameSize) size = static_cast<uint32_t>(T::Bytes(file_name_) + 1);
    WriteLE32(out + at + 2, size);
    WaveFormat f = format_;
    if (!data_) f.format_tag = 0;
    link_detail::PutFormat(f, out + at + 6);
    at += kHead;
    if (data_) {
        if (data_->size()) std::memcpy(out + at, data_->data(), data_->size());
        at += data_->size();
    } else {
        at += T::Put(file_name_, out + at);
    }
    return at == room;
}

template <class T>
bool JLVoiceT<T>::ShareById(const uint8_t* stored, size_t length) {
    Reset();
    if (this->ReadIdTitle(stored, length) == 0) return false;
    Base* twin = this->FindTwin(this->id_);
    if (!twin || twin->kind() != kLinkVoice) return false;
    auto* v = static_cast<JLVoiceT*>(twin);
    format_ = v->format_;
    data_ = v->data_;
    if (data_) data_->AddRef();
    file_name_ = v->file_name_;
    return true;
}

template <class T>
bool JLVoiceT<T>::Read(const uint8_t* stored, size_t length) {
    if (ShareById(stored, length)) return true;
    const size_t head = this->ReadIdTitle(stored, length);
    if (head == 0 || head + 2 > length) return false;
    const uint16_t head_length = ReadLE16(stored + head);
    size_t size_at = 0, format_at = 0;
    if (head_length == kHead) {
        size_at = head + 2, format_at = head + 6;
    } else if (head_length == kHeadOld) {
        size_at = head + 4, format_at = head + 8;
    } else {
        return false;
    }
    const size_t body = head + head_length;
    if (body > length) return false;
    format_ = link_detail::TakeFormat(stored + format_at);
    const uint32_t size = ReadLE32(stored + size_at);
    if (format_.format_tag == 0) return Base::TakeText(stored, length, body, &file_name_) != 0;
    if (size > length - body) return false;
    data_ = JLinkObject::Copy(stored + body, size);
    if (!data_) this->error_ = kLinkNoMemory;
    return data_ != nullptr;
}

}  // namespace qnapi
