// The attachment objects: the live list, the common parts of every kind
// (id, title, the kept stored form) and the binary, file-link and sound
// kinds. The OLE kind is in jlink_ole.cpp.
#include "engine/jlink.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "dictionary/dic_bytes.h"
#include "engine/japa.h"
#include "engine/qarn.h"
#include "foundation/encodings.h"

namespace qnapiu {

namespace {

struct LiveList {
    std::mutex lock;
    std::vector<JLink*> links;
};

// Made on first use and gone with the module (no static object of the
// library holds links).
LiveList& Live() {
    static LiveList list;
    return list;
}

size_t TextUnits(const std::u16string& s) {
    size_t nul = s.find(u'\0');
    return nul == std::u16string::npos ? s.size() : nul;
}

size_t EncodedBytes(const std::u16string& s) {
    const size_t n = TextUnits(s);
    return n ? static_cast<size_t>(Bocu1Encode(s.data(), s.data() + n, nullptr)) : 0;
}

// BOCU-1 bytes of the text and a NUL; answers the bytes written.
size_t PutText(const std::u16string& s, uint8_t* out) {
    const size_t n = TextUnits(s);
    uint8_t* end = n ? Bocu1EncodeRange(s.data(), s.data() + n, out, nullptr) : out;
    *end = 0;
    return static_cast<size_t>(end - out) + 1;
}

// A NUL-terminated text at [at, length); the offset after its NUL, or 0
// when there is none.
size_t TakeText(const uint8_t* stored, size_t length, size_t at, std::u16string* out) {
    if (at >= length) return 0;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(stored + at, 0, length - at));
    if (!nul) return 0;
    const size_t n = static_cast<size_t>(nul - (stored + at));
    *out = DecodeText(stored + at, n);
    return at + n + 1;
}

void PutFormat(const WaveFormat& f, uint8_t* out) {
    WriteLE16(out, f.format_tag);
    WriteLE16(out + 2, f.channels);
    WriteLE32(out + 4, f.samples_per_second);
    WriteLE32(out + 8, f.bytes_per_second);
    WriteLE16(out + 12, f.block_align);
    WriteLE16(out + 14, f.bits_per_sample);
}

WaveFormat TakeFormat(const uint8_t* in) {
    WaveFormat f;
    f.format_tag = ReadLE16(in);
    f.channels = ReadLE16(in + 2);
    f.samples_per_second = ReadLE32(in + 4);
    f.bytes_per_second = ReadLE32(in + 8);
    f.block_align = ReadLE16(in + 12);
    f.bits_per_sample = ReadLE16(in + 14);
    return f;
}

constexpr uint16_t kFileHead = 6;
constexpr uint16_t kVoiceHead = 22;
constexpr uint16_t kVoiceHeadOld = 24;

}  // namespace

// ---- JLinkObject

JLinkObject* JLinkObject::Copy(const uint8_t* data, size_t size) {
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

JLinkObject* JLinkObject::Borrow(const uint8_t* data, size_t size) {
    auto* o = new (std::nothrow) JLinkObject;
    if (!o) return nullptr;
    o->data_ = data;
    o->size_ = data ? size : 0;
    return o;
}

JLinkObject::~JLinkObject() {
    if (owned_) delete[] data_;
}

void JLinkObject::Release() {
    if (--refs_ <= 0) delete this;
}

// ---- JLink

JLink::JLink(uint8_t kind, Qarn* dictionary, uint32_t id) : kind_(kind), dictionary_(dictionary), id_(id) {
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.links.push_back(this);
}

JLink::~JLink() {
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    // Objects of an entry usually go in the order they came: look from the
    // back.
    auto it = std::find(live.links.rbegin(), live.links.rend(), this);
    if (it != live.links.rend()) live.links.erase(std::next(it).base());
}

std::unique_ptr<JLink> JLink::Make(uint8_t kind, Qarn* dictionary) {
    switch (kind) {
        case kLinkOle:
            return std::make_unique<JLOle>(dictionary, nullptr);
        case kLinkFile:
            return std::make_unique<JLFile>(dictionary, nullptr, 0);
        case kLinkVoice:
            return std::make_unique<JLVoice>(dictionary, 0);
        default:
            return std::make_unique<JLUFO>(dictionary, 0);
    }
}

void JLink::SetId(uint32_t id) {
    id_ = id;
    // A kept stored form begins with the id, as every kind's form does.
    if (raw_.size() >= 4) WriteLE32(raw_.data(), id);
}

uint32_t JLink::GetLength() const { return raw_.empty() ? StoredLength() : static_cast<uint32_t>(raw_.size()); }

bool JLink::Get(uint8_t* out, uint32_t room) {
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

bool JLink::Set(const uint8_t* stored, size_t length) {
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

void JLink::CopyCommon(JLink& to) const {
    to.title_ = title_;
    to.scale_ = scale_;
    to.ratio_ = ratio_;
    to.raw_ = raw_;
}

JLink* JLink::FindTwin(uint32_t id) const {
    if (!dictionary_) return nullptr;
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    for (JLink* l : live.links)
        if (l != this && l->dictionary_ == dictionary_ && l->id_ == id && l->raw_.empty()) return l;
    return nullptr;
}

size_t JLink::ReadIdTitle(const uint8_t* stored, size_t length) {
    if (length < 5) return 0;
    id_ = ReadLE32(stored);
    return TakeText(stored, length, 4, &title_);
}

size_t JLink::WriteIdTitle(uint8_t* out) const {
    WriteLE32(out, id_);
    return 4 + PutText(title_, out + 4);
}

size_t JLink::TitleBytes() const { return EncodedBytes(title_) + 1; }

// ---- JLUFO

JLUFO::~JLUFO() { Reset(); }

void JLUFO::Reset() {
    if (payload_) payload_->Release();
    payload_ = nullptr;
}

void JLUFO::SetBorrowed(const uint8_t* data, size_t size, uint32_t extra) {
    Reset();
    raw_.clear();
    // A holder that never frees the caller's bytes: the last release
    // deletes only the holder.
    payload_ = JLinkObject::Borrow(data, size);
    extra_ = extra;
}

uint32_t JLUFO::StoredLength() const { return payload_ ? static_cast<uint32_t>(payload_->size() + 8) : 0; }

bool JLUFO::Write(uint8_t* out, uint32_t room) {
    WriteLE32(out, id_);
    WriteLE32(out + 4, extra_);
    if (payload_->size()) std::memcpy(out + 8, payload_->data(), payload_->size());
    return true;
}

bool JLUFO::Read(const uint8_t* stored, size_t length) {
    // A form shorter than the id and the extra value reads them as far as
    // they go (a damaged form: it is kept as it came).
    uint8_t head[8] = {0};
    std::memcpy(head, stored, std::min<size_t>(length, 8));
    id_ = ReadLE32(head);
    extra_ = ReadLE32(head + 4);
    if (length < 8) return false;
    if (length == 8) return true;
    payload_ = JLinkObject::Copy(stored + 8, length - 8);
    if (!payload_) {
        error_ = kLinkNoMemory;
        return false;
    }
    return true;
}

std::unique_ptr<JLink> JLUFO::Clone(Qarn* dictionary) const {
    auto c = std::make_unique<JLUFO>(dictionary ? dictionary : dictionary_, id_);
    CopyCommon(*c);
    c->extra_ = extra_;
    c->payload_ = payload_;
    if (payload_) payload_->AddRef();
    return c;
}

// ---- JLFile

JLFile::JLFile(Qarn* dictionary, const char16_t* path, uint32_t id)
    : JLink(kLinkFile, dictionary, id), path_(path ? path : u"") {}

uint32_t JLFile::StoredLength() const {
    return static_cast<uint32_t>(4 + TitleBytes() + kFileHead + EncodedBytes(path_) + 1);
}

bool JLFile::Write(uint8_t* out, uint32_t room) {
    size_t at = WriteIdTitle(out);
    WriteLE16(out + at, kFileHead);
    WriteLE16(out + at + 2, static_cast<uint16_t>(scale_));
    WriteLE16(out + at + 4, static_cast<uint16_t>(ratio_));
    at += kFileHead;
    at += PutText(path_, out + at);
    return at == room;
}

bool JLFile::Read(const uint8_t* stored, size_t length) {
    const size_t head = ReadIdTitle(stored, length);
    if (head == 0 || head + 2 > length) return false;
    const uint16_t head_length = ReadLE16(stored + head);
    if (head_length > 5 && head + 6 <= length) {
        scale_ = static_cast<int16_t>(ReadLE16(stored + head + 2));
        ratio_ = static_cast<int16_t>(ReadLE16(stored + head + 4));
    }
    // The path starts at the head's own length (never inside its length
    // word).
    return TakeText(stored, length, head + std::max<uint16_t>(head_length, 2), &path_) != 0;
}

std::unique_ptr<JLink> JLFile::Clone(Qarn* dictionary) const {
    auto c = std::make_unique<JLFile>(dictionary ? dictionary : dictionary_, path_.c_str(), id_);
    c->title_ = title_;
    c->raw_ = raw_;
    return c;
}

std::unique_ptr<JLink> MakeFileLink(Qarn* dictionary, const char16_t* path, size_t path_length, uint32_t id) {
    std::u16string p(path, path_length);
    return std::make_unique<JLFile>(dictionary, p.c_str(), id);
}

// ---- JLVoice

JLVoice::JLVoice(Qarn* dictionary, uint32_t id, const WaveFormat* format, const uint8_t* data, size_t size)
    : JLink(kLinkVoice, dictionary, id) {
    if (format) format_ = *format;
    if (data) data_ = JLinkObject::Copy(data, size);
}

JLVoice::~JLVoice() { Reset(); }

void JLVoice::Reset() {
    if (data_) data_->Release();
    data_ = nullptr;
    file_name_.clear();
}

void JLVoice::SetLinkedFile(const char16_t* name, const WaveFormat& format) {
    Reset();
    raw_.clear();
    file_name_ = name ? name : u"";
    format_ = format;
}

uint32_t JLVoice::StoredLength() const {
    const size_t base = 4 + TitleBytes() + kVoiceHead;
    if (data_) return static_cast<uint32_t>(base + data_->size());
    if (!file_name_.empty()) return static_cast<uint32_t>(base + EncodedBytes(file_name_) + 1);
    return 0;
}

bool JLVoice::Write(uint8_t* out, uint32_t room) {
    size_t at = WriteIdTitle(out);
    WriteLE16(out + at, kVoiceHead);
    WriteLE32(out + at + 2, data_ ? static_cast<uint32_t>(data_->size()) : 0);
    WaveFormat f = format_;
    if (!data_) f.format_tag = 0;
    PutFormat(f, out + at + 6);
    at += kVoiceHead;
    if (data_) {
        if (data_->size()) std::memcpy(out + at, data_->data(), data_->size());
        at += data_->size();
    } else {
        at += PutText(file_name_, out + at);
    }
    return at == room;
}

bool JLVoice::ShareById(const uint8_t* stored, size_t length) {
    Reset();
    if (ReadIdTitle(stored, length) == 0) return false;
    JLink* twin = FindTwin(id_);
    if (!twin || twin->kind() != kLinkVoice) return false;
    auto* v = static_cast<JLVoice*>(twin);
    format_ = v->format_;
    data_ = v->data_;
    if (data_) data_->AddRef();
    file_name_ = v->file_name_;
    return true;
}

bool JLVoice::Read(const uint8_t* stored, size_t length) {
    if (ShareById(stored, length)) return true;
    const size_t head = ReadIdTitle(stored, length);
    if (head == 0 || head + 2 > length) return false;
    const uint16_t head_length = ReadLE16(stored + head);
    size_t size_at = 0, format_at = 0;
    if (head_length == kVoiceHead) {
        size_at = head + 2, format_at = head + 6;
    } else if (head_length == kVoiceHeadOld) {
        size_at = head + 4, format_at = head + 8;
    } else {
        return false;
    }
    const size_t body = head + head_length;
    if (body > length) return false;
    format_ = TakeFormat(stored + format_at);
    const uint32_t size = ReadLE32(stored + size_at);
    if (format_.format_tag == 0) return TakeText(stored, length, body, &file_name_) != 0;
    if (size > length - body) return false;
    data_ = JLinkObject::Copy(stored + body, size);
    if (!data_) error_ = kLinkNoMemory;
    return data_ != nullptr;
}

std::unique_ptr<JLink> JLVoice::Clone(Qarn* dictionary) const {
    auto c = std::make_unique<JLVoice>(dictionary ? dictionary : dictionary_, id_, &format_);
    CopyCommon(*c);
    c->data_ = data_;
    if (data_) data_->AddRef();
    c->file_name_ = file_name_;
    return c;
}

std::u16string JLVoice::Describe() const {
    if (data_) return u"<<Sound>>";
    if (!file_name_.empty()) return u"<<Sound file>> " + file_name_;
    return u"<<Link failure>>";
}

// ---- JLRaw

JLRaw::JLRaw(uint8_t kind, const uint8_t* stored, size_t length) : JLink(kind, nullptr, 0) {
    raw_.assign(stored, stored + length);
    if (length >= 4) id_ = ReadLE32(stored);
}

bool JLRaw::Read(const uint8_t*, size_t) { return false; }

std::unique_ptr<JLink> JLRaw::Clone(Qarn* dictionary) const {
    return std::make_unique<JLRaw>(kind_, raw_.data(), raw_.size());
}

// ---- the live list

size_t RehomeLinks(std::vector<std::unique_ptr<JLink>>& links, Qarn* dictionary) {
    for (auto& l : links) {
        if (l->dictionary() == dictionary) continue;
        l->set_dictionary(dictionary);
        l->SetId(dictionary ? dictionary->NextObjectId() : 0);
    }
    return links.size();
}

void DetachLinks(const Qarn* dictionary) {
    if (!dictionary) return;
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    for (JLink* l : live.links)
        if (l->dictionary() == dictionary) l->set_dictionary(nullptr);
}

bool IsLiveLink(const void* link) {
    if (!link) return false;
    LiveList& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    return std::find(live.links.rbegin(), live.links.rend(), link) != live.links.rend();
}

}  // namespace qnapiu
