// AllSearchParam: the record cursor of one dictionary. It holds where a key
// lookup left its result (`found`), where a stepwise walk stands
// (`entryIndex`, `recordOffset`, `key`), and the data-block buffer through
// which both read blocks. Every dictionary embeds one (its built-in cursor,
// whose lookup result is the position that inserts, replacements and
// erasures work on); callers that keep walks apart pass cursors of their
// own. The search conditions (text, mode, level range, headword prefix,
// language normalisation) are carried here with the field tests that the
// walk's record test (record_match.cpp) applies to the stored bytes.
//
// Ownership: a cursor owns its buffer when `ownsDataBuf` is set; the
// built-in cursor borrows the data layer's buffer. It owns its worker
// (AllSearchThread), which is stopped before the cursor changes. While
// normalisation is on it holds a reference to the language processor.
// Threads: a cursor belongs to one thread at a time. `dicCount` is read by
// the walk of the owning thread only, so it needs no atomic.
// Invariants: `key` points into `keyBuf` after its two leading bytes 13 10;
// the walk position and `found` are separate (a lookup fills `found` only).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dictionary/bocu_needle.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/index_block_memo.h"
#include "dictionary/qarn_data.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"

struct CodeContext;
class AllSearchThread;
class DicLangProc;
class HQarnData;
class IndexData;
class QarnRegExp;
struct PlainBlocks;
class TDataBuf;
class TNkf;

// Selector bit of the search inside linked and embedded files.
inline constexpr uint32_t kSelectFileContents = 0x2000000;
// Selectors under which the record test looks at the attribute alone (4:
// every record), never at a text: a walk with one of them needs no finder
// for its text.
inline constexpr bool SelectsByAttribute(uint32_t selector) {
    return selector == 4 || selector == 0x10 || selector == 0xC || selector == 0x40 || selector == 0x100;
}
class mtFindStr;

// The key bytes with which a typed text searches a dictionary whose
// processor is `lang_proc` (null: none) and whose key coding is `context`:
// the text mapped through the processor's main table, as its headwords'
// keys were formed; a key text (one holding a TAB) as it stands; and, when
// the mapping leaves no key, the text's own bytes. Answers false (and an
// empty *key) only when memory fails.
bool TypedKeyBytes(const char16_t* text, DicLangProc* lang_proc, const CodeContext* context, __tnstrA* key);

class AllSearchParam {
public:
    AllSearchParam();
    virtual ~AllSearchParam();
    AllSearchParam(const AllSearchParam&) = delete;
    AllSearchParam& operator=(const AllSearchParam&) = delete;

    // Sets up the conditions and puts the walk before the first entry
    // (stopping a worker first). False only when the mode asks for a regular
    // expression and neither `regexp` nor a previously set one is there.
    // A regular expression passed here stays the caller's. With mode bit
    // 0x10000 texts (the search text and every field) are folded through
    // `lang_proc`'s search table before they are compared.
    bool Init(const char16_t* text, uint32_t mode, QarnRegExp* regexp, const CodeContext* context,
              DicLangProc* lang_proc = nullptr);
    // Replaces the expression (deleting an owned previous one) and looks up
    // its nodes for the headword, translation, example and pronunciation.
    void SetRegExp(QarnRegExp* expression, bool owned);
    // The field tests of the walk: the regular expression's node for
    // `field_id` (1, 2, 32, 128) when one is set, else the plain test of the
    // mode. TestTextLen looks at the first `length` units only.
    bool TestText(const char16_t* field, int field_id);
    bool TestTextLen(const char16_t* field, size_t length, int field_id);
    // Decodes the BOCU-1 field at [bytes, end), up to its NUL and at most
    // `capacity` units, into the decode buffer (mapping code points with
    // `map`), folds it when normalising, and tests it. *after, when asked,
    // receives the position after the field's NUL (null without one).
    bool DecodeAndTest(const uint8_t* bytes, const uint8_t* end, size_t capacity, int field_id,
                       const uint8_t** after, CodeMapFunc map = nullptr);
    // Expands a compressed field (its bytes after the length) and tests the
    // text it holds; false when it cannot be expanded.
    bool ExpandAndTest(const uint8_t* field, uint32_t length, int field_id);
    // As DecodeAndTest for a field without a NUL inside, looking first for
    // the search text's byte form and decoding only around the places it
    // shows. With `limit` (the end of the block image holding the field,
    // whose number is `block`) the look runs on to there once and serves
    // the fields after this one in the same block too.
    bool ScanAndTest(const uint8_t* bytes, const uint8_t* end, size_t capacity, int field_id,
                     const uint8_t* limit = nullptr, int32_t block = -1);
    // The headword test on full key bytes: the display part (after a TAB)
    // decoded with the key context.
    bool TestKey(const uint8_t* key_bytes);
    // The needles the block scan looks for: the search text's, or the
    // required literals of a regular expression.
    size_t ScanNeedles() const { return expressionNeedles.empty() ? 1 : expressionNeedles.size(); }
    const BocuNeedle& ScanNeedle(size_t k) const { return expressionNeedles.empty() ? needle : expressionNeedles[k]; }
    // The first place of scan needle `k` at or after `from` in the block
    // image that ends at `limit` (block number `block`), with `begin` (at
    // most `from`, in the same record) as the earliest byte the needle's
    // first unit may stand on; null when there is none. Kept from one call
    // to the next while the places asked for go forward through the block.
    const uint8_t* ScanHitOf(size_t k, const uint8_t* from, const uint8_t* begin, const uint8_t* limit, int32_t block) {
        if (scanLimit == limit && scanBlock == block && scanCount == dicCount && k < scans.size()) {
            const NeedleScan& scan = scans[k];
            if (scan.from && from >= scan.from && (!scan.hit || scan.hit >= from)) return scan.hit;
        }
        return Rescan(k, from, begin, limit, block);
    }
    // The first place of any scan needle at or after `from`, as ScanHitOf.
    const uint8_t* ScanHit(const uint8_t* from, const uint8_t* begin, const uint8_t* limit, int32_t block) {
        if (expressionNeedles.size() <= 1) return ScanHitOf(0, from, begin, limit, block);
        return FirstScanHit(from, begin, limit, block);
    }
    // For a walk with `blockScan`: whether the needle may stand in the key
    // of the record at `offset` of `block`, which is `key` (`key_length`
    // bytes) sharing `prefix` bytes with the record's predecessor and
    // storing the rest at `suffix` in the image that ends at `limit` (the
    // caller has checked that the suffix holds the rest of the key). The
    // key's first place is carried from one record to the next, so that
    // only the places across the shared part's end and in the suffix are
    // looked at; `next` is the offset of the record that follows.
    bool KeyMayHold(int32_t block, int32_t offset, int32_t next, uint32_t prefix, size_t key_length,
                    const uint8_t* suffix, const uint8_t* limit);
    // KeyMayHold for the usual step of a walk: one scan needle, and the
    // record after the one asked about last (or a record that shares
    // nothing). Settles here, without a call, the records where no place
    // may start across the shared part's end or in the suffix's first four
    // bytes; the rest go to KeyMayHold.
    bool KeyMayHoldNext(int32_t block, int32_t offset, int32_t next, uint32_t prefix, size_t key_length,
                        const uint8_t* suffix, const uint8_t* limit) {
        const bool same_file = keyScanBlock == block && keyScanCount == dicCount;
        if (expressionNeedles.size() > 1 ||
            (same_file ? keyScanAt == offset || (keyScanNext != offset && prefix != 0) : prefix != 0))
            return KeyMayHold(block, offset, next, prefix, key_length, suffix, limit);
        const BocuNeedle& n = ScanNeedle(0);
        const auto length = static_cast<uint32_t>(n.length());
        if (keyPlaceEnd > prefix) {
            // A place across the shared part's end holds the pair of bytes
            // there; one that starts in the suffix's first bytes, its first
            // byte there.
            if (prefix < key_length) {
                const uint32_t reach = std::min(prefix, length - 1) + 1;
                if (prefix > 0 && (n.Positions(key[prefix]) & (n.Positions(key[prefix - 1]) << 1) &
                                   (reach >= 32 ? ~0u : (1u << reach) - 1)))
                    return KeyMayHold(block, offset, next, prefix, key_length, suffix, limit);
                const size_t room = key_length - prefix + 1 > length ? key_length - prefix + 1 - length : 0;
                for (size_t s = 0; s < room && s < 4; ++s)
                    if (n.Positions(suffix[s]) & 1)
                        return KeyMayHold(block, offset, next, prefix, key_length, suffix, limit);
            }
            keyPlaceEnd = SuffixPlaceEnd(0, prefix, key_length, suffix, limit, block);
        }
        keyScanCount = dicCount;
        keyScanBlock = block;
        keyScanAt = offset;
        keyScanNext = next;
        return keyPlaceEnd != kNoPlace;
    }
    // For a walk with `blockScan`: whether a scan needle may stand in the
    // displayed part of a key (after its first TAB, or the whole key
    // without one), which the headword test looks at alone, where that part
    // is stored whole at [display, end) of the block image that ends at
    // `limit` (block number `block`). The part starts in the state a field
    // starts in (a TAB resets it), so the block's scan shows every place in
    // it.
    bool DisplayMayHold(const uint8_t* display, const uint8_t* end, const uint8_t* limit, int32_t block) {
        for (size_t k = 0; k < ScanNeedles(); ++k) {
            const auto length = static_cast<ptrdiff_t>(ScanNeedle(k).length());
            if (end - display < length) continue;
            const uint8_t* at = ScanHitOf(k, display, display, limit, block);
            if (at && at + length <= end) return true;
        }
        return false;
    }
    // Decodes and tests the stretch between reset bytes around each place
    // of `n` in the field [bytes, end), from `at` (null: none) on, until one
    // matches: for a text or an expression whose matches hold a place of
    // `n` and no reset byte.
    bool SegmentsMatch(const BocuNeedle& n, const uint8_t* bytes, const uint8_t* end, const uint8_t* at,
                       size_t capacity, int field_id);
    // Where the first place of scan needle `k` after the suffix's first
    // four bytes ends in the key (as KeyMayHold describes the suffix), from
    // the block's scan; kNoPlace without one.
    uint32_t SuffixPlaceEnd(size_t k, uint32_t prefix, size_t key_length, const uint8_t* suffix, const uint8_t* limit,
                            int32_t block) {
        const auto length = static_cast<uint32_t>(ScanNeedle(k).length());
        const size_t suffix_length = key_length - prefix;
        if (suffix_length < size_t{4} + length) return kNoPlace;
        const uint8_t* at = ScanHitOf(k, suffix + 4, suffix, limit, block);
        if (!at || at + length > suffix + suffix_length) return kNoPlace;
        return prefix + static_cast<uint32_t>(at - suffix) + length;
    }
    // True when one of the expression's literals shows in [bytes, end).
    bool AnyExpressionNeedle(const uint8_t* bytes, const uint8_t* end) const;
    // As AnyExpressionNeedle, confirming the literals whose needles cover
    // their tails (see TailStands) in the field [bytes, end).
    bool AnyExpressionLiteral(const uint8_t* bytes, const uint8_t* end);
    // For a needle that covers its text's tail: whether the text stands in
    // the field [bytes, end) at `at` (a place of the needle) or a later
    // place, walking the field's characters once, up to the last place
    // looked at, without writing them out.
    bool TailStands(const BocuNeedle& n, const uint8_t* bytes, const uint8_t* at, const uint8_t* end);
    // The cursor's buffer for decoded field texts, with room for `units`
    // units and a NUL; grown, never shrunk, while the cursor lives. Null
    // when it cannot grow.
    char16_t* DecodeBuffer(size_t units);
    // Replaces the buffer (deleting an owned one, never writing it back).
    void SetDataBuf(TDataBuf* buffer, bool owned);
    // Steps `recordOffset` back one record, rebuilding `key`; 1, or 0 (no
    // change) on the block's first record.
    int PrevRecord(HQarnData* data);
    // The block's last record with its key in `keyBuf`; `recordOffset` is
    // the caller's to set.
    int32_t LastRecord(HQarnData* data);
    // Stops the worker (waiting for it) and deletes it; deletes an owned
    // buffer, a borrowed one stays bound.
    void Release();
    // Makes the worker of this cursor's walk over `dic` on first use and
    // starts it in the given direction; false when it cannot be made.
    // With `entries` the worker decodes each hit's entry; `batches` as
    // AllSearchThread::Start takes it.
    bool EnsureWorker(IndexData* dic, bool forward, bool entries = true, bool batches = false);
    // Stops the worker (waiting) and drops the hits it queued: the walk's
    // position is about to change.
    void ResetWorker();
    // Asks a worker to stop (a file test it runs ends at its next look);
    // with `wait` until it has.
    void StopThread(bool wait);
    // The code converter of the file-contents test, made on first use over
    // NkfLibraryName(); owned, one per cursor.
    TNkf* GetCodeConverter();

    uint32_t dicCount = 0;
    // The block number of the entry the cursor stands on.
    IndexBlockMemo blockMemo;
    // A cursor never set up for a search walks every record.
    uint32_t mode = 4;
    uint32_t selector = 4;
    uint32_t levelLow = 0;
    uint32_t levelHigh = 15;
    __tnstrW text;
    uint32_t textLen = 0;
    __tnstrA prefixKey;
    uint32_t prefixLen = 0;
    bool prefixMode = false;
    const CodeContext* codeContext = nullptr;
    bool normalize = false;
    // The processor whose search table folds texts, referenced while
    // `normalize` is on; null otherwise.
    DicLangProc* langProc = nullptr;
    // The substring finder of `text`, made by Init for the full-text modes.
    std::unique_ptr<mtFindStr> finder;
    QarnRegExp* regexp = nullptr;
    bool ownsRegexp = false;
    // Nodes for the field ids 1, 2, 32 and 128; null: the whole expression.
    QarnRegExp* regexpNodes[4] = {};
    // The plain test chosen for the mode (kFind... below).
    uint8_t plainTest = 0;
    enum : uint8_t { kFind = 0, kFindNoCase = 1, kBegins = 2, kBeginsNoCase = 3 };
    // The byte form of `text` for the plain substring tests (unusable when
    // the test cannot be decided that way); `keyNeedle` when it also serves
    // key bytes (keys without a code mapping).
    BocuNeedle needle;
    bool keyNeedle = false;
    // For a regular expression: the byte forms of its required literals
    // (one of them stands in every field it matches); empty without.
    std::vector<BocuNeedle> expressionNeedles;
    // Every match of the expression lies between two reset bytes
    // (BocuNeedle::StaysBetweenResets): a field is tested on the stretches
    // around its literals' places only.
    bool expressionLocal = false;
    // The walk's record test looks at the needles' places in each block
    // image first (ScanHit, KeyMayHold) and tests only the fields where a
    // place stands: set by Init for plain substring tests and expressions
    // with required literals over the headword and the translation, any of
    // which may match.
    bool blockScan = false;
    // The key tracked by KeyMayHold: its record, the record after it, and
    // where the needle's first place in it ends (kNoPlace: none).
    static constexpr uint32_t kNoPlace = 0xFFFFFFFF;
    int32_t keyScanBlock = -1;
    int32_t keyScanAt = -1;
    int32_t keyScanNext = -1;
    uint32_t keyScanCount = 0;  // the dictionary's change count then
    uint32_t keyPlaceEnd = kNoPlace;
    // The slow paths of ScanHitOf (a new look) and of ScanHit (several
    // needles).
    const uint8_t* Rescan(size_t k, const uint8_t* from, const uint8_t* begin, const uint8_t* limit, int32_t block);
    const uint8_t* FirstScanHit(const uint8_t* from, const uint8_t* begin, const uint8_t* limit, int32_t block);
    // The last looks through a block image, for each scan needle: from
    // `from` on, its first place before `scanLimit` is `hit` (null: none).
    struct NeedleScan {
        const uint8_t* from = nullptr;
        const uint8_t* hit = nullptr;
    };
    std::vector<NeedleScan> scans;
    const uint8_t* scanLimit = nullptr;
    int32_t scanBlock = -1;
    // The dictionary's change count the looks were made at: a block read
    // after a change may hold other bytes at the same place.
    uint32_t scanCount = 0;
    // The dictionary's plain-block table this walk reads and marks
    // (IndexData::PlainTable); shared with the dictionary and other cursors.
    std::shared_ptr<PlainBlocks> plainBlocks;
    // Where the walk's scan last stopped at a record to test
    // (IndexData::ScanToRecord), at which change count and plain-block
    // epoch, and what it found: the key's length, the offset of the key's
    // shown part in the image when the record stores it whole (-1: not
    // whole), and whether every record from the block's first to this one
    // stores its shown part whole. Block -1: none.
    struct WalkStop {
        int32_t block = -1;
        int32_t at = -1;
        uint32_t count = 0;
        uint64_t epoch = 0;
        bool plain = false;
        uint32_t keyLength = 0;
        int32_t display = -1;
    } walkStop;
    std::unique_ptr<char16_t[]> decodeBuf;
    size_t decodeCapacity = 0;
    int32_t entryIndex = -1;
    int32_t recordOffset = -1;
    // Set by a step that decoded an entry whose stored bytes are damaged
    // (Japa::Decode answered false): the entry holds what decoded.
    bool entryDamaged = false;
    uint8_t* key;
    uint8_t keyBuf[kMaxKeyBytes + 4 + 32];
    QarnBlockPos found;
    TDataBuf* dataBuf = nullptr;
    bool ownsDataBuf = false;
    // Runs the walk on a thread of its own in threaded searches; owned.
    // Read by the front end at every poll of a threaded search: on a cache
    // line of its own, apart from the walk's state that the worker writes.
    alignas(64) std::unique_ptr<AllSearchThread> worker;
    std::unique_ptr<TNkf> codeConv;
    // Set while the walk is being stopped: a running file test (a
    // converter, a long decode) gives up at once.
    std::atomic<bool> fileTestCancel{false};
};
