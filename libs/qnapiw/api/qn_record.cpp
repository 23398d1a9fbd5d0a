// The record and edit calls: whole entries added and replaced, erasures,
// renames, one text or the attribute byte changed, and the import of one
// record under a merge mode (QNQueryRecord). Words go to the engine as
// their bytes; the limits of an import are in bytes.
#include "api/qn_internal.h"
#include "dictionary/dic_bytes.h"
#include "engine/word_merge.h"

using namespace qnapiw_api;
using qnapiw::Japa;
using qnapiw::Qarn;

namespace {

// Must run right after the failing engine call, while the engine still holds that call's error
// number.
int32_t Failed(_QNC* h, qnapiw::TUniversalDic* d) {
    h->lastError = d->ErrorCode();
    return 0;
}

// Reads the whole stored body, replaces one text and writes the whole body back, so the other
// text, the attribute and the objects read with it go back too. A null text empties the field. A
// word that is not found answers 0 and leaves lastError alone.
int32_t ChangeText(_QNC* h, const char* word, const char* text, bool translation) {
    auto* d = Open(h);
    if (!d || Empty(word)) return 0;
    Japa body;
    if (d->Find(word, &body) != 1) return 0;
    (translation ? body.translation : body.example) = text ? text : "";
    return d->Update(word, &body) == 0 ? 1 : Failed(h, d);
}

}  // namespace

// Makes no look-up of its own before recording, unlike QNUpdate. Any result that is not negative
// counts as success.
QN_EXPORT int32_t QNRecord(_QNC* h, const QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d || !record || Empty(record->word)) return 0;
        Japa body;
        BodyFromRecord(record, Engine(h), &body);
        return d->Record(record->word, &body) < 0 ? Failed(h, d) : 1;
    });
}

QN_EXPORT int32_t QNUpdate(_QNC* h, const QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d || !record || Empty(record->word)) return 0;
        // A word the dictionary does not hold exactly answers 0, no error.
        if (d->Find(record->word, nullptr) != 1) return 0;
        // The new body starts empty and is filled from the caller's record alone; nothing of the
        // stored entry is merged in. To change a single text, QNChangeJapa and QNChangeExp keep
        // the rest.
        Japa body;
        BodyFromRecord(record, Engine(h), &body);
        return d->Update(record->word, &body) < 0 ? Failed(h, d) : 1;
    });
}

QN_EXPORT int32_t QNErase(_QNC* h, const char* word) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d || Empty(word)) return 0;
        return d->Erase(word) < 0 ? Failed(h, d) : 1;
    });
}

QN_EXPORT int32_t QNRename(_QNC* h, const char* old_word, const char* new_word) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d || Empty(old_word) || Empty(new_word)) return 0;
        // Only 0 is success here, while QNRecord, QNUpdate and QNErase fail on negative results
        // alone.
        return d->Rename(old_word, new_word) == 0 ? 1 : Failed(h, d);
    });
}

QN_EXPORT int32_t QNChangeJapa(_QNC* h, const char* word, const char* translation) {
    return Guarded<int32_t>(0, [&] { return ChangeText(h, word, translation, true); });
}

QN_EXPORT int32_t QNChangeExp(_QNC* h, const char* word, const char* example) {
    return Guarded<int32_t>(0, [&] { return ChangeText(h, word, example, false); });
}

// The mask 0xFF covers the whole attribute byte, level and marks alike. Higher bits of the value
// are dropped: 0x141 is passed on as 0x41.
QN_EXPORT int32_t QNSetAttr(_QNC* h, const char* word, int32_t value) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Engine(h);
        if (!q || Empty(word)) return 0;
        return q->SetAttrBits(word, static_cast<uint8_t>(value), 0xFF) == 1 ? 1 : 0;
    });
}

// Touches only the low four bits, so the marks in the upper half stay. The level wraps and is not
// capped: 18 becomes 2.
QN_EXPORT int32_t QNChangeLevel(_QNC* h, const char* word, int32_t level) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Engine(h);
        if (!q || Empty(word)) return 0;
        return q->SetAttrBits(word, static_cast<uint8_t>(level & 0x0F), 0x0F) == 1 ? 1 : 0;
    });
}

QN_EXPORT int32_t QNAddLevel(_QNC* h, const char* word, int32_t delta, int32_t minimum, int32_t maximum) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Engine(h);
        if (!q || Empty(word)) return 0;
        return q->AddLevel(word, delta, minimum, maximum) == 1 ? 1 : 0;
    });
}

// Imports one entry: an unknown word is recorded, a known one is handled by the block's mode. The
// answer is 0 for stored, skipped and refused entries alike and -1 for a failure, so the outcome
// has to be read from the counters, which add up over many calls on one block.
QN_EXPORT int32_t QNQueryRecord(_QNC* h, const QNEntryRec* record, QNQueryBlock* block) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        Qarn* q = Engine(h);
        if (!q || !record || !block || Empty(record->word)) return 0;
        Japa incoming;
        BodyFromRecord(record, q, &incoming);
        const std::string_view word = record->word;
        // The dictionary's header carries its own headword limit as a little-endian 16-bit number,
        // and kMaxKey applies as well, so the smaller one decides. Both count bytes: 20
        // double-byte characters need 40.
        const size_t longest = ReadLE16(q->header() + qnapiw::kMaxHeadword);
        const bool word_too_long = word.size() > longest || word.size() > qnapiw::kMaxKey;
        Japa stored;
        const int found = q->Find(word, &stored);
        if (found < 0) return -1;
        int32_t result = 0;
        bool over = false;
        if (found == 0) {
            // CutToLimits stands first so that it runs even when the word is too long. If either
            // side is true the entry is not recorded and only tooLong goes up.
            over = incoming.CutToLimits() || word_too_long;
            // An entry is not stored with an empty translation; "?" takes its place, as in the
            // auxiliary file readers.
            if (incoming.translation.empty()) incoming.translation = "?";
            if (!over) {
                if (q->Record(word, &incoming) == 0)
                    ++block->added;
                else
                    result = -1;
            }
        } else {
            // Importing the same entry twice ends here, before any counter moves.
            if (incoming.SameTexts(stored)) return 0;
            Japa* write = nullptr;
            const uint32_t flags = static_cast<uint32_t>(block->mergeFlags);
            switch (block->mode) {
                case QN_QUERY_KEEP_LONGER:
                    // Lengths are compared in bytes and a tie goes to the incoming entry: 10
                    // against 10 overwrites, 9 against 10 leaves the stored entry and the counters
                    // as they are.
                    if (incoming.translation.size() < stored.translation.size()) return 0;
                    write = &incoming;
                    break;
                case QN_QUERY_OVERWRITE:
                    write = &incoming;
                    break;
                case QN_QUERY_APPEND_COMMA:
                case QN_QUERY_APPEND_LINE:
                    // Merge works into the stored body, which is then the one to write back. The
                    // two append modes differ only in the joint placed between the texts.
                    if (qnapiw::Merge(stored, incoming, block->mode == QN_QUERY_APPEND_COMMA ? "," : "\r\n", 0, flags,
                                      qnapiw::LegacyMergeLists()) < 0)
                        return -1;
                    write = &stored;
                    break;
                case QN_QUERY_MERGE:
                    if (qnapiw::Merge(stored, incoming, nullptr, 0, flags, qnapiw::LegacyMergeLists()) < 0) return -1;
                    write = &stored;
                    break;
                default:  // QN_QUERY_SKIP, and modes without a meaning
                    return 0;
            }
            // Nothing is cut on this path: a result over the limits is not written, so the stored
            // entry survives whole.
            over = write->TooLong() || word_too_long;
            if (!over && q->Update(word, write) < 0) result = -1;
            // Counts known words that reached the write stage, whether or not they were written. A
            // merge that grew too long raises both existing and tooLong and still answers 0.
            ++block->existing;
        }
        if (over) ++block->tooLong;
        return result;
    });
}
