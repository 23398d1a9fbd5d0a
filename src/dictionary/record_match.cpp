// The record test of the dictionary's search walks: whether the record at a
// cursor's position meets the cursor's conditions. Fields are tested where
// they are stored: only the fields the search looks at are decoded, one at
// a time into the cursor's buffer, and the translation is first scanned for
// the search text's byte form (BocuNeedle) so that most records are never
// decoded.
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/block_format.h"
#include "dictionary/data_buf.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/index_data.h"
#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "dictionary/linked_file_search.h"
#include "foundation/encodings.h"

namespace {

constexpr uint32_t kModeAllFields = 0x4000000;
constexpr uint32_t kFurtherFields = 0x6A0;       // example, pronunciation, object titles, file-link names
constexpr size_t kTextUnits = 0x40001;
// TAB, which ends a key's sort part: no other code point's stored form
// holds its byte.
constexpr uint8_t kTab = 9;

constexpr size_t kNoTab = ~size_t{0};

// Where a key's shown part (after its first TAB, at `first_tab`, or the
// whole key without one: kNoTab) stands whole in its record's suffix, which
// holds the key from `prefix` on; null when part of it is shared with the
// key before.
const uint8_t* StoredShownPart(size_t first_tab, uint32_t prefix, const uint8_t* suffix) {
    if (first_tab == kNoTab) return prefix == 0 ? suffix : nullptr;
    return first_tab >= prefix ? suffix + (first_tab - prefix) + 1 : nullptr;
}

// The first byte of the stored form of the placeholder translation "?".
uint8_t PlaceholderByte() {
    static const uint8_t byte = [] {
        uint8_t bytes[8] = {};
        Bocu1Encode(u"?", nullptr, bytes);
        return bytes[0];
    }();
    return byte;
}

const uint8_t* FindNul(const uint8_t* from, const uint8_t* end) {
    return static_cast<const uint8_t*>(std::memchr(from, 0, static_cast<size_t>(end - from)));
}

// The results of the further fields of one record, by selector bit: a bit
// in `hit` for each field kind that matched at least once.
struct FieldHits {
    uint32_t hit = 0;
    uint32_t seen = 0;  // example (0x20) and pronunciation (0x80) fields met
    // The attached-object fields (tag, value, length) for the file-contents
    // test, which runs last: it may start a converter, so it waits until
    // the record's other fields have had their say.
    struct ObjectField {
        uint8_t tag;
        const uint8_t* value;
        uint32_t length;
    };
    std::vector<ObjectField> objects;
};

// Tests the title (and, for file links, the file name) of an object whose
// stored form [stored, end) begins with its 4-byte identifier.
void TestObject(AllSearchParam* c, uint32_t sel, uint8_t kind, const uint8_t* stored, const uint8_t* end,
                FieldHits* hits) {
    if (end - stored < 4) return;
    const uint8_t* title = stored + 4;
    const uint8_t* after = nullptr;
    const size_t title_room = 2 * static_cast<size_t>(end - title) + 2;
    const bool want_title = (sel & 0x200) && !(hits->hit & 0x200);
    if (want_title) {
        if (c->DecodeAndTest(title, end, title_room, 0, &after)) hits->hit |= 0x200;
    } else {
        after = FindNul(title, end);
        if (after) ++after;
    }
    // A file link: after the title's NUL, a header whose 16-bit length
    // stands at its start, then the file name.
    if (kind != 2 || !(sel & 0x400) || (hits->hit & 0x400) || !after) return;
    if (end - after < 2) return;
    const uint16_t header = ReadLE16(after);
    if (header > end - after) return;
    const uint8_t* name = after + header;
    if (c->DecodeAndTest(name, end, 2 * static_cast<size_t>(end - name) + 2, 0, nullptr)) hits->hit |= 0x400;
}

// Walks the tagged fields of an extended record from `p` (after the
// translation's NUL) and tests those the selector names.
void TestFurtherFields(AllSearchParam* c, uint32_t sel, const uint8_t* p, const uint8_t* end, int length_size,
                       FieldHits* hits) {
    while (p < end) {
        const uint8_t tag = *p++;
        const uint8_t* value = p;
        uint32_t value_length = 0;
        const uint8_t* stored_end = end;
        if (tag & 0x10) {
            if (end - p < length_size) return;
            const uint32_t n = length_size == 2 ? ReadLE16(p) : ReadLE32(p);
            p += length_size;
            if (n > static_cast<uint64_t>(end - p)) return;
            value = p;
            value_length = n;
            stored_end = p + n;
        }
        if (tag & 0x40) {
            if (!(tag & 0x10)) return;
            if (tag & 0x04) {
                if (sel & kSelectFileContents) hits->objects.push_back({tag, value, value_length});
                // A compressed object keeps its identifier and title in the
                // uncompressed prefix; its kind follows the prefix count m.
                if (value_length >= 2) {
                    const uint8_t m = value[0];
                    if ((sel & 0x200) && !(hits->hit & 0x200) && m > 4 && uint32_t{m} + 1 <= value_length) {
                        const uint8_t* title = value + 2 + 4;
                        const uint8_t* prefix_end = value + 1 + m;
                        if (title <= prefix_end &&
                            c->DecodeAndTest(title, prefix_end, 2 * static_cast<size_t>(prefix_end - title) + 2, 0,
                                             nullptr))
                            hits->hit |= 0x200;
                    }
                }
            } else {
                const uint32_t kind = (tag & 0x3F) == 0x11 ? 0x20 : (tag & 0x3F) == 0x12 ? 0x80 : 0;
                hits->seen |= kind;
                if (kind && (sel & kind) && !(hits->hit & kind) &&
                    c->ExpandAndTest(value, value_length, kind == 0x20 ? 32 : 128))
                    hits->hit |= kind;
            }
            p = stored_end;
            continue;
        }
        if (tag & 0x10) {
            p = stored_end;
            const uint8_t* value_end = value + value_length;
            if (tag == 0x11) hits->seen |= 0x20;
            if (tag == 0x12) hits->seen |= 0x80;
            if (tag == 0x11 && (sel & 0x20) && !(hits->hit & 0x20)) {
                if (c->DecodeAndTest(value, value_end, kTextUnits, 32, nullptr)) hits->hit |= 0x20;
            } else if (tag == 0x12 && (sel & 0x80) && !(hits->hit & 0x80)) {
                if (c->DecodeAndTest(value, value_end, kTextUnits, 128, nullptr)) hits->hit |= 0x80;
            } else if (tag == 0x14 && value_length >= 1) {
                TestObject(c, sel, value[0], value + 1, value_end, hits);
                if (sel & kSelectFileContents) hits->objects.push_back({tag, value, value_length});
            }
            continue;
        }
        if (tag == 0x01 || tag == 0x02) {
            const uint32_t kind = tag == 0x01 ? 0x20 : 0x80;
            hits->seen |= kind;
            const uint8_t* after = nullptr;
            if ((sel & kind) && !(hits->hit & kind)) {
                if (c->DecodeAndTest(p, end, kTextUnits, tag == 0x01 ? 32 : 128, &after)) hits->hit |= kind;
            } else {
                after = FindNul(p, end);
                if (after) ++after;
            }
            if (!after) return;  // a text that runs to the record's end ends the fields
            p = after;
        } else if (tag == 0x05) {
            // An EPWING reference: an object without a title.
            if (end - p < 6) return;
            if ((sel & 0x200) && !(hits->hit & 0x200) && c->TestTextLen(u"", 0, 0)) hits->hit |= 0x200;
            p += 6;
        } else {
            return;  // the end tag, or a tag without a length this walk cannot skip
        }
    }
}

}  // namespace

bool IndexData::RecordMatches(AllSearchParam* c, TDataBuf* b, int32_t offset) {
    const uint8_t* img = b->image();
    uint8_t attribute;
    const uint8_t* body;
    uint32_t body_length;
    const uint8_t* suffix = nullptr;  // normal form: the stored part of the key
    size_t suffix_length = 0;
    const bool long_form = b->IsLongForm();
    if (long_form) {
        BlockRecordWalker w(img, b->ImageBytes());
        RecordView rv;
        if (w.LongRecord(&rv) < 0) return false;
        attribute = rv.attribute;
        body = rv.body;
        body_length = rv.body_length;
    } else {
        const uint32_t n = ReadLE16(img + offset);
        if (static_cast<uint64_t>(offset) + 4 + n > b->ImageBytes()) return false;
        suffix = img + offset + 4;
        const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, n));
        if (!nul) return false;
        suffix_length = static_cast<size_t>(nul - suffix);
        attribute = img[offset + 3];
        body = nul + 1;
        body_length = n - static_cast<uint32_t>(nul - suffix) - 1;
    }
    const uint32_t sel = c->selector;
    if (sel == 0x10) return (attribute & 0x40) != 0;
    if (sel == 4) return true;
    if (sel == 0xC) return (attribute & 0x20) != 0;
    if (sel == 0x40) {
        const uint32_t level = attribute & 0x0F;
        return level >= c->levelLow && level <= c->levelHigh;
    }
    if (sel == 0x100) return body_length > 0 && body[0] == PlaceholderByte();
    // With the block scan, a field is tested only where the needle may
    // stand in it (any field may match: a field left out is a miss).
    bool key_may = true, body_may = true;
    if (c->blockScan && !long_form) {
        // The walk's scan that stopped here found the key's length and its
        // shown part.
        const AllSearchParam::WalkStop& stop = c->walkStop;
        const bool known = stop.block == b->current_block() && stop.at == offset && stop.count == c->dicCount;
        const size_t key_length = known ? stop.keyLength : KeyLen(c->key);
        const uint32_t prefix = img[offset + 2];
        const uint8_t* limit = img + b->ImageBytes();
        if ((sel & 0x1) && prefix + suffix_length == key_length) {
            // The displayed part, when the suffix stores it whole (as the
            // walk's scan tells).
            const uint8_t* display = nullptr;
            if (known) {
                display = stop.display >= 0 ? img + stop.display : nullptr;
            } else {
                const auto* tab = static_cast<const uint8_t*>(std::memchr(c->key, kTab, key_length));
                display = StoredShownPart(tab ? static_cast<size_t>(tab - c->key) : kNoTab, prefix, suffix);
            }
            key_may = display ? c->DisplayMayHold(display, suffix + suffix_length, limit, b->current_block())
                              : c->KeyMayHoldNext(b->current_block(), offset,
                                                  static_cast<int32_t>(body + body_length - img), prefix, key_length,
                                                  suffix, limit);
        }
        if (sel & 0x2) {
            const uint8_t* hit = c->ScanHit(body, img + offset, limit, b->current_block());
            body_may = hit && hit < body + body_length;
        }
    }
    const bool all = (c->mode & kModeAllFields) != 0;
    bool any_tested = false;
    // True when this field's answer decides the record's.
    auto decides = [&](bool hit) {
        any_tested = true;
        return hit ? !all : all;
    };
    if ((sel & 0x1) && key_may && decides(c->TestKey(c->key))) return !all;
    const uint8_t* body_end = body + body_length;
    const uint8_t* translation_nul = (attribute & kAttrExtended) ? FindNul(body, body_end) : nullptr;
    if ((sel & 0x2) && body_may) {
        // The translation runs to its NUL in an extended body, else to the
        // body's end.
        const uint8_t* end = translation_nul ? translation_nul : body_end;
        if (decides(c->ScanAndTest(body, end, kTextUnits, 2, img + b->ImageBytes(), b->current_block()))) return !all;
    }
    if (sel & (kFurtherFields | kSelectFileContents)) {
        FieldHits hits;
        if ((attribute & kAttrExtended) && translation_nul)
            TestFurtherFields(c, sel, translation_nul + 1, body_end, long_form ? 4 : 2, &hits);
        // A selected text field the record lacks is tested as an empty text.
        for (uint32_t kind : {0x20u, 0x80u}) {
            if (!(sel & kind)) continue;
            const bool hit = (hits.seen & kind) ? (hits.hit & kind) != 0 : c->TestTextLen(u"", 0, kind == 0x20 ? 32 : 128);
            if (decides(hit)) return !all;
        }
        if ((sel & 0x200) && decides((hits.hit & 0x200) != 0)) return !all;
        if ((sel & 0x400) && decides((hits.hit & 0x400) != 0)) return !all;
        if (sel & kSelectFileContents) {
            bool hit = false;
            for (const FieldHits::ObjectField& f : hits.objects)
                if ((hit = SearchLinkedFileField(this, c, f.value, f.tag & 0x40, f.length))) break;
            if (decides(hit)) return !all;
        }
    }
    return all && any_tested;
}

int IndexData::ScanToRecord(AllSearchParam* c, TDataBuf* b, bool from_here) {
    const int32_t offset = c->recordOffset;
    uint8_t* const key = c->key;
    const uint8_t* img = b->image();
    const uint32_t size = b->ImageBytes();
    const uint8_t* const limit = img + size;
    const int32_t block = b->current_block();
    const uint32_t sel = c->selector;
    // Going on from the record the scan stopped at, what it found there
    // stands.
    AllSearchParam::WalkStop& stop = c->walkStop;
    const bool same_stop = !from_here && stop.block == block && stop.at == offset && stop.count == c->dicCount;
    size_t key_length = same_stop ? stop.keyLength : KeyLen(key);
    // Where the current key's first TAB stands (kNoTab: it has none; kAsk:
    // not looked at yet, only the part the next record shares matters). A
    // key whose TAB lies in its suffix, or that shares nothing, stores its
    // displayed part whole: the block's scan alone tells whether the
    // headword may hold the text.
    constexpr size_t kAsk = kNoTab - 1;
    size_t tab = kAsk;
    uint32_t at = static_cast<uint32_t>(offset) + (from_here ? 0 : 4 + ReadLE16(img + offset));
    if (at > size) {
        error_ = kDicErrDamaged;
        return -1;
    }
    // The table is the file's as it stands for this whole call (walks hold
    // the reader side); a walk going on in a later call belongs to the same
    // table only when its epoch is still the one the walk began at.
    PlainBlocks* const table = PlainTable(c);
    // Whether every record from the block's first to here stores its shown
    // part whole: a walk from the first record, or one going on from the
    // record where that walk stopped.
    bool plain = table && (from_here ? offset == 2 : same_stop && stop.plain && stop.epoch == table->epoch);
    // The block's end: a block found plain throughout is marked so.
    auto block_end = [&](int32_t end_offset) {
        c->recordOffset = end_offset;
        stop.block = -1;
        if (plain) table->MarkPlain(block);
        return 0;
    };
    // A record to test: the walk goes on from it.
    auto stop_at = [&](uint32_t record, const uint8_t* display) {
        c->recordOffset = static_cast<int32_t>(record);
        stop.block = block;
        stop.at = c->recordOffset;
        stop.count = c->dicCount;
        stop.epoch = table ? table->epoch : 0;
        stop.plain = plain;
        stop.keyLength = static_cast<uint32_t>(key_length);
        stop.display = display ? static_cast<int32_t>(display - img) : -1;
        return 1;
    };
    for (;;) {
        if (at + 2 > size) return block_end(-1);
        const uint32_t n = ReadLE16(img + at);
        if (n == 0) return block_end(static_cast<int32_t>(at));
        const uint8_t* suffix = img + at + 4;
        const uint32_t prefix = img[at + 2];
        if (uint64_t{at} + 4 + n > size || prefix > key_length) {
            error_ = kDicErrDamaged;
            return -1;
        }
        const uint8_t* nul = nullptr;
        const uint8_t* suffix_tab = nullptr;
#if defined(__SSE2__)
        // The suffix is found and copied 32 bytes at a time (16 near the
        // record's end): each look finds the NUL and the first TAB, and the
        // stores copy the bytes (the key buffer has room for a whole chunk
        // after the longest key; what follows the NUL there is not read).
        // Loads stay inside the record.
        static_assert(sizeof(AllSearchParam::keyBuf) >= 2 + kMaxKeyBytes + 32,
                      "a 32-byte copy after the key's end stays in the key buffer");
        {
            const uint8_t* const record_end = suffix + n;
            const uint8_t* from = suffix;
            uint8_t* to = key + prefix;
            const __m128i tabs = _mm_set1_epi8(static_cast<char>(kTab));
            const __m128i zero = _mm_setzero_si128();
            // One chunk of 16 << wide bytes; false when it holds no NUL.
            auto chunk = [&](bool wide) {
                const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), lo);
                auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, zero)));
                auto tab_bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, tabs)));
                if (wide) {
                    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), hi);
                    zeros |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, zero))) << 16;
                    tab_bits |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, tabs))) << 16;
                }
                if (zeros) tab_bits &= (zeros & (0u - zeros)) - 1;  // the TABs before the NUL
                if (tab_bits && !suffix_tab) suffix_tab = from + __builtin_ctz(tab_bits);
                if (zeros) {
                    nul = from + __builtin_ctz(zeros);
                    return true;
                }
                from += wide ? 32 : 16;
                to += wide ? 32 : 16;
                return false;
            };
            bool found = false;
            while (!found && record_end - from >= 32 && to + 32 <= key + kMaxKeyBytes + 32) found = chunk(true);
            if (!found && record_end - from >= 16 && to + 16 <= key + kMaxKeyBytes + 32) chunk(false);
        }
#endif
        if (!nul) {
            nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, n));
            if (!nul || prefix + static_cast<size_t>(nul - suffix) > kMaxKeyBytes) {
                error_ = kDicErrDamaged;
                return -1;
            }
            std::memcpy(key + prefix, suffix, static_cast<size_t>(nul - suffix) + 1);
            suffix_tab = static_cast<const uint8_t*>(std::memchr(suffix, kTab, static_cast<size_t>(nul - suffix)));
        } else if (prefix + static_cast<size_t>(nul - suffix) > kMaxKeyBytes) {
            error_ = kDicErrDamaged;
            return -1;
        }
        const size_t suffix_length = static_cast<size_t>(nul - suffix);
        key_length = prefix + suffix_length;
        if (tab == kAsk) {
            // The shared part is still the key before's (the copy wrote after it).
            const void* t = std::memchr(key, kTab, prefix);
            tab = t ? static_cast<size_t>(static_cast<const uint8_t*>(t) - key) : kNoTab;
        }
        // A TAB the shared part holds stays the key's first; else the
        // first is the suffix's, if any.
        if (tab == kNoTab || tab >= prefix) tab = suffix_tab ? prefix + static_cast<size_t>(suffix_tab - suffix) : kNoTab;
        // The displayed part, when it is stored whole here.
        const uint8_t* display = StoredShownPart(tab, prefix, suffix);
        plain = plain && display;
        const uint32_t next = at + 4 + n;
        if (sel & 0x1) {
            const bool may = display ? c->DisplayMayHold(display, nul, limit, block)
                                     : c->KeyMayHoldNext(block, static_cast<int32_t>(at), static_cast<int32_t>(next),
                                                         prefix, key_length, suffix, limit);
            if (may) return stop_at(at, display);
        }
        if (sel & 0x2) {
            const uint8_t* hit = c->ScanHit(nul + 1, img + at, limit, block);
            if (hit && hit < img + next) return stop_at(at, display);
        }
        at = next;
    }
}
