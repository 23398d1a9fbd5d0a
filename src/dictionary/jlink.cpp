/*
 * Implements the link objects of a dictionary, with their payloads, titles, drawing and stored
 * form, and a process-wide registry of the links alive. Constructing a JLink enters it in the
 * registry and destroying it takes it out, so another link with the same dictionary and id can be
 * found in between. A JLinks list owns its links, while payloads are reference counted and may be
 * shared by clones. CreateLinkObject asks the maker registered for a kind and otherwise falls back
 * to JLUFO, which carries the stored bytes without interpreting them. One mutex guards the
 * registry; it does not cover the maker table.
 */
#include "dictionary/jlink.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "dictionary/dic_bytes.h"
#include "dictionary/linked_file_path.h"
#include "foundation/encodings.h"

namespace {

// The live-object registry: every constructed JLink, in construction order.
struct Registry {
    std::mutex lock;
    std::vector<JLink*> links;
};

// The registry is never deleted, so a link destroyed during static destruction can still lock it
// and leave.
Registry& Live() {
    static Registry* registry = new Registry;  // lives to the very end of the process
    return *registry;
}

// Indexed directly by the kind byte; 256 slots cover every uint8_t, so no range check is needed.
LinkMaker g_makers[256] = {};

const char16_t kLinkFailure[] = u"<<Link failure>>";

}  // namespace

bool DicOwner::FindLinkedFile(const char16_t* name, uint32_t flags, __tnstrW& out) {
    return FindLinkedFileIn(name, nullptr, nullptr, flags, out);
}

bool DicOwner::ShortLinkName(const char16_t* path, __tnstrW& relative) {
    const __tnstrW global = GlobalLinkFolder();
    return ::ShortLinkName(path, nullptr, nullptr, global.c_str(), relative);
}

// ---- payloads

TMemoryObject::~TMemoryObject() {
    // With a source, data_ is not this object's to free: only the reference is given back.
    // Otherwise the block is deleted unless it was marked as not owned.
    if (source_)
        source_->Release();
    else if (!not_owned_)
        delete[] data_;
}

// Takes ownership of `block`, which must come from new[] and differ from the block held now, since
// that one is freed first.
void TMemoryObject::SetData(uint8_t* block, uint32_t count) {
    if (!source_ && !not_owned_) delete[] data_;
    data_ = block;
    size_ = count;
    not_owned_ = false;
    if (source_) {
        source_->Release();
        source_ = nullptr;
    }
}

JLinkObject::JLinkObject(const uint8_t* bytes, uint32_t count) { SetCopy(bytes, count); }

bool JLinkObject::SetCopy(const uint8_t* bytes, uint32_t count) {
    if (bytes && bytes == data_) return true;
    // A count of 0 still gets one byte, so data_ is not null and CopyOut succeeds for an empty
    // payload. Allocating before SetData keeps the old data when memory runs out.
    auto* block = new (std::nothrow) uint8_t[count ? count : 1];
    if (!block) return false;
    if (bytes && count)
        std::memcpy(block, bytes, count);
    else
        std::memset(block, 0, count ? count : 1);
    SetData(block, count);
    return true;
}

bool JLinkObject::CopyOut(uint8_t* place) const {
    if (place == data_) return true;
    if (!data_) return false;
    if (size_) std::memcpy(place, data_, size_);
    return true;
}

void JLinkObject::Release() {
    // fetch_sub answers the count before the subtraction, so 1 means that the last reference has
    // just gone.
    if (refs_.fetch_sub(1) == 1) delete this;
}

// ---- JLink

JLink::JLink(uint8_t kind, DicOwner* dictionary, uint32_t id) : kind_(kind), dictionary_(dictionary), id_(id) {
    Registry& r = Live();
    std::lock_guard<std::mutex> hold(r.lock);
    r.links.push_back(this);
}

JLink::~JLink() { LeaveRegistry(); }

void JLink::LeaveRegistry() {
    Registry& r = Live();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = std::find(r.links.rbegin(), r.links.rend(), this);
    // A reverse iterator's base() lies one past its element, hence the step before converting.
    // With three links and a match at index 2, base() is 3 and next(it).base() is 2. A link no
    // longer listed is ignored, so leaving twice does no harm.
    if (it != r.links.rend()) r.links.erase(std::next(it).base());
}

// Runs `take` with the registry locked, so the sibling cannot leave it meanwhile. The mutex is not
// recursive: `take` must not create, destroy or look up links. Only the first match is tried, and
// its answer is final.
bool JLink::TakeFromSibling(DicOwner* dictionary, uint32_t id, const std::function<bool(JLink&)>& take) const {
    Registry& r = Live();
    std::lock_guard<std::mutex> hold(r.lock);
    for (JLink* link : r.links)
        if (link != this && link->dictionary() == dictionary && link->id() == id) return take(*link);
    return false;
}

// The answer is a position in construction order and can shift once the lock is released and an
// earlier link leaves. Pass the answer plus 1 to continue the search.
int FindLinkInRegistry(int start, DicOwner* dictionary, uint32_t id) {
    Registry& r = Live();
    std::lock_guard<std::mutex> hold(r.lock);
    for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < r.links.size(); ++i)
        if (r.links[i]->dictionary() == dictionary && r.links[i]->id() == id) return static_cast<int>(i);
    return -1;
}

int LiveLinkCount() {
    Registry& r = Live();
    std::lock_guard<std::mutex> hold(r.lock);
    return static_cast<int>(r.links.size());
}

// The lock ends with the return, so the caller must make sure that the link found stays alive;
// TakeFromSibling avoids that need.
JLink* JLink::FindSibling(DicOwner* dictionary, uint32_t id) const {
    Registry& r = Live();
    std::lock_guard<std::mutex> hold(r.lock);
    for (JLink* link : r.links)
        if (link != this && link->dictionary() == dictionary && link->id() == id) return link;
    return nullptr;
}

uint32_t JLink::TitleStoredSize() const {
    int n = title_.IsEmpty() ? 0 : Bocu1Encode(title_.c_str(), nullptr, nullptr);
    return static_cast<uint32_t>(n < 0 ? 0 : n) + 1;
}

// An upper bound got without encoding: three bytes per unit and the final zero, so 4 units give
// 13.
uint32_t JLink::TitleSizeBound() const { return 3 * static_cast<uint32_t>(title_.Length()) + 1; }

uint8_t* JLink::WriteTitle(uint8_t* place, size_t capacity) const {
    size_t need = TitleStoredSize();
    if (need > capacity) return nullptr;
    uint8_t* end = place;
    if (!title_.IsEmpty()) {
        const char16_t* t = title_.c_str();
        end = Bocu1EncodeRange(t, t + title_.Length(), place, nullptr);
    }
    *end++ = 0;
    return end;
}

// Answers the bytes consumed, including the zero, so a caller can step to what follows: 41 42 00
// 43 decodes two bytes and answers 3. If decoding fails the old title stays, but the answer is the
// same.
size_t JLink::SetTitleFromBytes(const uint8_t* bytes, size_t count) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, count));
    size_t n = nul ? static_cast<size_t>(nul - bytes) : count;
    const uint8_t* cursor = bytes;
    int units = 0;
    char16_t* text = Bocu1Decode(&cursor, bytes + n, static_cast<int>(2 * n), nullptr, &units, nullptr);
    if (text) title_.Attach(text);
    return nul ? n + 1 : count;
}

void JLink::CopyZoom(JLink* other) const {
    if (other) other->set_zoom(zoom_x_, zoom_y_);
}

void JLink::SetZoomMapping(DrawContext* dc, int x, int y) const {
    if (zoom_x_ == 100 && zoom_y_ == 100) return;
    // zoom y of 100 keeps the x scale on both axes (isotropic).
    int sy = zoom_y_ == 100 ? zoom_x_ : zoom_x_ * zoom_y_ / 100;
    // zoom_y_ is relative to zoom_x_: 200 and 50 give a vertical scale of 100.
    Painter().SetZoom(dc, x, y, zoom_x_, sy);
}

void JLink::ResetMapping(DrawContext* dc) const {
    if (zoom_x_ == 100 && zoom_y_ == 100) return;
    Painter().SetZoom(dc, 0, 0, 100, 100);
}

void JLink::DrawFrame(DrawContext* dc, const DrawRect& r) {
    CaptionPainter& p = Painter();
    int b = p.BorderWidth();
    p.InvertRect(dc, DrawRect{r.left, r.top, r.right, r.top + b});
    // The sides stop short of the top and bottom bars, because a corner inverted twice would
    // return to its old colours. With a border of 2 and a height of 50 they run from 2 to 48.
    p.InvertRect(dc, DrawRect{r.left, r.top + b, r.left + b, r.bottom - b});
    p.InvertRect(dc, DrawRect{r.right - b, r.top + b, r.right, r.bottom - b});
    p.InvertRect(dc, DrawRect{r.left, r.bottom - b, r.right, r.bottom});
    frame_width_ = r.right - r.left;
    frame_height_ = r.bottom - r.top;
    int s = 5 * b;
    p.InvertRect(dc, DrawRect{r.left + 1, r.top + 1, r.left + 1 + s, r.top + 1 + s});
    p.InvertRect(dc, DrawRect{r.right - 1 - s, r.top + 1, r.right - 1, r.top + 1 + s});
    p.InvertRect(dc, DrawRect{r.left + 1, r.bottom - 1 - s, r.left + 1 + s, r.bottom - 1});
    p.InvertRect(dc, DrawRect{r.right - 1 - s, r.bottom - 1 - s, r.right - 1, r.bottom - 1});
}

int JLink::DrawCaption(DrawContext* dc, DrawRect* rect, unsigned flags, const char16_t* caption, bool with_title) {
    ResetMapping(dc);
    CaptionPainter& p = Painter();
    bool measure_only = !(flags & 0x01) || (flags & 0x100);
    unsigned text_flags = measure_only ? kDrawTextMeasure : kDrawTextDraw;
    int width = rect->right - rect->left;
    DrawRect r1{rect->left, rect->top, rect->right, rect->top};
    int h1 = p.Draw4Text(dc, caption ? caption : kLinkFailure, &r1, width, text_flags);
    int h2 = 0;
    int right = r1.right;
    if (with_title && !title_.IsEmpty()) {
        DrawRect r2{rect->left, rect->top + h1, rect->right, rect->top + h1};
        h2 = p.Draw4Text(dc, title_.c_str(), &r2, width, text_flags);
        right = std::max(r1.right, r2.right);
    }
    rect->right = right;
    rect->bottom = rect->top + h1 + h2;
    // The frame encloses the caption only: with h1 = 20 and h2 = 16 it is 20 high, while the
    // answer is 36.
    if ((flags & 0x01) && with_title && (flags & (0x08 | 0x20)))
        DrawFrame(dc, DrawRect{rect->left, rect->top, rect->right, rect->top + h1});
    return h1 + h2;
}

int JLink::Draw(DrawContext* dc, DrawRect* rect, unsigned flags) {
    __tnstrW name;
    const char16_t* caption = GetDisplayName(name);
    return DrawCaption(dc, rect, flags, caption, true);
}

// ---- JLinks

int JLinks::Add(JLink* link) {
    items_.emplace_back(link);
    return Count() - 1;
}

void JLinks::Delete(int i) {
    if (i >= 0 && i < Count()) items_.erase(items_.begin() + i);
}

JLink* JLinks::Detach(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    // Releasing first leaves an empty pointer for erase to remove, so the link survives and
    // belongs to the caller.
    JLink* link = items_[static_cast<size_t>(i)].release();
    items_.erase(items_.begin() + i);
    return link;
}

int JLinks::FindById(uint32_t id) const {
    for (int i = 0; i < Count(); ++i)
        if (Get(i)->id() == id) return i;
    return -1;
}

int JLinks::FindKind(uint8_t kind, int start) const {
    for (int i = std::max(start, 0); i < Count(); ++i)
        if (Get(i)->kind() == kind) return i;
    return -1;
}

int JLinks::FindFlagged(int start) const {
    for (int i = std::max(start, 0); i < Count(); ++i)
        if (Get(i)->IsMainObject()) return i;
    return -1;
}

JLink* JLinks::GetMainObject(bool fall_back) const {
    int i = FindFlagged(0);
    if (i >= 0) return Get(i);
    if (fall_back) {
        i = FindKind(1, 0);
        if (i >= 0) return Get(i);
    }
    return nullptr;
}

int JLinks::SetOwner(DicOwner* dictionary) {
    for (auto& link : items_) {
        if (link->dictionary() == dictionary) continue;
        link->set_dictionary(dictionary);
        // An id counts within one dictionary, so a link that moves draws a new one from its new
        // owner. Links already there keep theirs, and a null owner leaves the id alone.
        if (dictionary) link->SetId(dictionary->IncModifyCount());
    }
    return Count();
}

// ---- JLUFO

JLUFO::JLUFO(uint8_t stored_kind, DicOwner* dictionary, uint32_t id) : JLink(stored_kind, dictionary, id) {}

JLUFO::~JLUFO() {
    if (payload_) payload_->Release();
}

void JLUFO::SetPayload(JLinkObject* payload) {
    // Without this test, setting the same payload again could release its last reference and then
    // use the deleted object.
    if (payload == payload_) return;
    if (payload_) payload_->Release();
    payload_ = payload;
    if (payload_) payload_->AddRef();
}

uint32_t JLUFO::GetStoredSize() { return payload_ ? 8 + payload_->size() : 0; }

// Layout: id in bytes 0 to 3, extra_ in 4 to 7, both little-endian, then the payload. A 10-byte
// payload needs 18; with less room nothing is written.
uint8_t* JLUFO::WriteStored(uint8_t* place, uint32_t capacity) {
    uint32_t need = 8 + (payload_ ? payload_->size() : 0);
    if (capacity < need) return nullptr;
    WriteLE32(place, id_);
    WriteLE32(place + 4, extra_);
    if (payload_ && payload_->size()) std::memcpy(place + 8, payload_->data(), payload_->size());
    return place + need;
}

bool JLUFO::ReadStored(const uint8_t* bytes, uint32_t count) {
    if (payload_) {
        payload_->Release();
        payload_ = nullptr;
    }
    uint8_t head[8] = {0};
    // A short record is accepted, its missing header bytes reading as zero. A payload exists only
    // from the ninth byte on.
    std::memcpy(head, bytes, count < 8 ? count : 8);
    id_ = ReadLE32(head);
    extra_ = ReadLE32(head + 4);
    if (count < 9) return true;
    auto* payload = new (std::nothrow) JLinkObject(bytes + 8, count - 8);
    if (!payload || !payload->IsValid()) {
        if (payload) payload->Release();
        state_ = 257;
        return false;
    }
    // The reference made with the object passes to this link; SetPayload would add a second one.
    payload_ = payload;
    return true;
}

JLink* JLUFO::CloneFor(DicOwner* dictionary) {
    JLUFO* clone;
    if (dictionary && dictionary != dictionary_)
        clone = new JLUFO(kind_, dictionary, dictionary->IncModifyCount());
    else
        clone = new JLUFO(kind_, dictionary_, id_);
    // The clone shares the payload and adds a reference; the bytes are not copied.
    clone->SetPayload(payload_);
    clone->id_ = id_;
    clone->extra_ = extra_;
    clone->title_ = title_;
    CopyZoom(clone);
    return clone;
}

const char16_t* JLUFO::GetDisplayName(__tnstrW& out) {
    out = u"<<Unknown Object>>";
    return out.c_str();
}

// ---- EPWING references and the kind makers

JLink* JLEPWing::CloneFor(DicOwner* dictionary) {
    DicOwner* d = dictionary ? dictionary : dictionary_;
    // Only a move to another dictionary draws a new id; null or the same dictionary keeps the old
    // one.
    uint32_t id = (dictionary && dictionary != dictionary_) ? dictionary->IncModifyCount() : id_;
    auto* clone = new JLEPWing(d, id, value16_, value32_);
    clone->title_ = title_;
    CopyZoom(clone);
    return clone;
}

const char16_t* JLEPWing::GetDisplayName(__tnstrW& out) {
    out = u"<<EPWING>>";
    return out.c_str();
}

// A later call for the same kind replaces the maker. The write takes no lock, so register before
// other threads create links.
void RegisterLinkMaker(uint8_t kind, LinkMaker maker) { g_makers[kind] = maker; }

JLink* CreateLinkObject(DicOwner* dictionary, uint8_t kind, uint32_t* kind_bit, bool lazy) {
    uint32_t bit = 0;
    JLink* link = nullptr;
    if (g_makers[kind]) {
        link = g_makers[kind](dictionary, kind, lazy);
        if (kind == 1) bit = 0x02;
        if (kind == 2 || kind == 5) bit = 0x04;
        if (kind == 7) bit = 0x20;
    } else if (!lazy) {
        // Reached only when the kind has no maker; a lazy call gets null instead. The id of 0
        // holds until ReadStored sets the stored one.
        link = new (std::nothrow) JLUFO(kind, dictionary, 0);
    }
    if (kind_bit) *kind_bit = link ? bit : 0;
    return link;
}

JLink* CreateEPWingReference(DicOwner* dictionary, uint32_t id, uint16_t value16, uint32_t value32) {
    return new (std::nothrow) JLEPWing(dictionary, id, value16, value32);
}
