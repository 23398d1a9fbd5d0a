// The record and edit calls: whole entries added and replaced, erasures,
// renames, one text or the attribute byte changed, and the import of one
// record under a merge mode (QNQueryRecord).
#include <algorithm>

#include "api/qn_internal.h"
#include "dictionary/dic_bytes.h"
#include "engine/japa.h"

using qnapi::Guarded;
using qnapi::K;
using qnapi::KeyOf;
using qnapi::Open;
using qnapi::Units;
using qnapiu::Japa;
using qnapiu::Qarn;

namespace {

// Texts an import takes, in UTF-16 units.
constexpr size_t kTranslationLimit = 10000;
// All three limits are inclusive: OverLimits lets an example of 100000 units pass and reports one
// of 100001.
constexpr size_t kExampleLimit = 100000;
constexpr size_t kPronunciationLimit = 1000;

// A null pointer and a text holding just its NUL count alike as no word.
bool Empty(const char16_t* word) { return !word || !*word; }

bool OverLimits(const Japa& j) {
    return j.translation.size() > kTranslationLimit || j.example.size() > kExampleLimit ||
           j.pronunciation.size() > kPronunciationLimit;
}

// Cuts the texts to the limits; true when one was longer.
bool CutToLimits(Japa& j) {
    // Measured before the cuts, since afterwards no text would be over its limit.
    const bool over = OverLimits(j);
    if (j.translation.size() > kTranslationLimit) j.translation.resize(kTranslationLimit);
    if (j.example.size() > kExampleLimit) j.example.resize(kExampleLimit);
    if (j.pronunciation.size() > kPronunciationLimit) j.pronunciation.resize(kPronunciationLimit);
    return over;
}

// Reads the whole body, replaces one text and writes the whole body back, so the other texts, the
// attribute and the links go back as they were read. A null text stores an empty one. Returns 1
// after the write, otherwise 0.
int32_t ChangeText(_QNC* h, const QNWCHAR* word, const QNWCHAR* text, bool translation) {
    Qarn* q = Open(h);
    if (!q || Empty(word)) return 0;
    const std::string key = KeyOf(word);
    if (key.size() > qnapiu::kMaxKey) return 0;
    Japa body;
    // Find gives 1 for an exact key alone, so an absent word and a failed read both end here.
    if (q->Find(K(key), &body) != 1) return 0;
    (translation ? body.translation : body.example) = text ? text : u"";
    return q->Update(K(key), &body) == 0 ? 1 : 0;
}

}  // namespace

// Returns 1 when the engine took the entry. When Record fails, its error number is copied into the
// handle, where it outlasts this call.
QN_EXPORT int32_t QNRecord(_QNC* h, const QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || !record || Empty(record->word)) return 0;
        Japa body;
        qnapi::BodyFromRecord(record, q, &body);
        // The temporary string from KeyOf lives until the end of this full expression, so the key
        // handed to Record stays valid during the call.
        if (q->Record(K(KeyOf(record->word)), &body, true) < 0) {
            h->lastError = q->error();
            return 0;
        }
        return 1;
    });
}

// Replaces the body of a word that must already be stored. Find gets a null record here because
// its answer alone matters; the stored body is not decoded.
QN_EXPORT int32_t QNUpdate(_QNC* h, const QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || !record || Empty(record->word)) return 0;
        const std::string key = KeyOf(record->word);
        // A word the dictionary does not hold exactly answers 0, no error.
        if (key.size() > qnapiu::kMaxKey || q->Find(K(key), nullptr) != 1) return 0;
        Japa body;
        qnapi::BodyFromRecord(record, q, &body);
        if (q->Update(K(key), &body) < 0) {
            h->lastError = q->error();
            return 0;
        }
        return 1;
    });
}

QN_EXPORT int32_t QNErase(_QNC* h, const QNWCHAR* word) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || Empty(word)) return 0;
        if (q->Erase(K(KeyOf(word))) < 0) {
            h->lastError = q->error();
            return 0;
        }
        return 1;
    });
}

// Rename answers zero for success, which turns into 1 here; its other answers become 0.
QN_EXPORT int32_t QNRename(_QNC* h, const QNWCHAR* old_word, const QNWCHAR* new_word) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || Empty(old_word)) return 0;
        return q->Rename(K(KeyOf(old_word)), K(KeyOf(new_word))) == 0 ? 1 : 0;
    });
}

QN_EXPORT int32_t QNChangeJapa(_QNC* h, const QNWCHAR* word, const QNWCHAR* translation) {
    return Guarded<int32_t>(0, [&] { return ChangeText(h, word, translation, true); });
}

QN_EXPORT int32_t QNChangeExp(_QNC* h, const QNWCHAR* word, const QNWCHAR* example) {
    return Guarded<int32_t>(0, [&] { return ChangeText(h, word, example, false); });
}

// The mask 0xFF offers all eight attribute bits for change, where QNChangeLevel offers the low
// four. The cast keeps the low byte of the value: 0x123 passes 0x23.
QN_EXPORT int32_t QNSetAttr(_QNC* h, const QNWCHAR* word, int32_t value) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || Empty(word)) return 0;
        return q->SetAttrBits(K(KeyOf(word)), static_cast<uint8_t>(value), 0xFF) == 1 ? 1 : 0;
    });
}

// The level is masked, not clamped: 18 becomes 2 and -1 becomes 15.
QN_EXPORT int32_t QNChangeLevel(_QNC* h, const QNWCHAR* word, int32_t level) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || Empty(word)) return 0;
        // A level is 0 to 15: the marks above it stay as they are.
        return q->SetAttrBits(K(KeyOf(word)), static_cast<uint8_t>(level & 0x0F), 0x0F) == 1 ? 1 : 0;
    });
}

// The sum and its bounds are left to the engine's AddLevel; an answer other than 1 is reported as
// 0.
QN_EXPORT int32_t QNAddLevel(_QNC* h, const QNWCHAR* word, int32_t delta, int32_t minimum, int32_t maximum) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || Empty(word)) return 0;
        return q->AddLevel(K(KeyOf(word)), delta, minimum, maximum) == 1 ? 1 : 0;
    });
}

// Imports one record. The return value separates engine failures (-1) from the rest (0); what
// became of the record shows in the block's counters added, existing and tooLong. A 0 with no
// counter moved means refused arguments, equal texts, or a mode that left the stored entry alone.
QN_EXPORT int32_t QNQueryRecord(_QNC* h, const QNEntryRec* record, QNQueryBlock* block) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        Qarn* q = Open(h);
        if (!q || !record || !block || Empty(record->word)) return 0;
        Japa incoming;
        qnapi::BodyFromRecord(record, q, &incoming);
        const size_t longest = ReadLE16(q->header() + qnapiu::kMaxHeadword);
        const std::string key = KeyOf(record->word);
        // A word longer than a key can be is never stored, whatever the
        // header's maximum says.
        const bool word_too_long = Units(record->word) > longest || key.size() > qnapiu::kMaxKey;
        // The position this search leaves is used again below: its key decides whether the word is
        // held, and ReadCurrent reads the stored body from it without a second look-up.
        const int located = q->Search(K(key));
        if (located < 0) return -1;
        // The same word only when the whole key agrees: a word that shares
        // its first bytes with a stored one is another word.
        const bool held = located == 1 && KeyCompare(q->find_position().key, K(key)) == 0;
        int32_t result = 0;
        bool over = false;
        if (!held) {
            // A new record with a text over its limit is counted in tooLong and not added, as is
            // one whose word is too long.
            over = CutToLimits(incoming);
            // A new entry always gets a translation; the "?" is what the question mode of
            // IndexData::Matches looks for.
            if (incoming.translation.empty()) incoming.translation = u"?";
            over = over || word_too_long;
            if (!over) {
                qnapiu::RehomeLinks(incoming.links, q);
                if (q->AddAtFind(K(key), &incoming) == 0)
                    ++block->added;
                else
                    result = -1;
            }
        } else {
            Japa stored;
            if (q->ReadCurrent(&stored) < 0) return -1;
            // Three texts decide. A record that differs in its attribute or links alone counts as
            // unchanged and moves no counter.
            if (incoming.translation == stored.translation && incoming.example == stored.example &&
                incoming.pronunciation == stored.pronunciation)
                return 0;
            // Points at whichever body is to be stored: the incoming one when it replaces, the
            // stored one when it has been merged into.
            Japa* write = nullptr;
            const uint32_t flags = static_cast<uint32_t>(block->mergeFlags);
            switch (block->mode) {
                case QN_QUERY_KEEP_LONGER:
                    // Equal lengths go to the incoming record: 5 units against 5 overwrite, 4
                    // against 5 leave the entry alone.
                    if (incoming.translation.size() < stored.translation.size()) return 0;
                    write = &incoming;
                    break;
                case QN_QUERY_OVERWRITE:
                    write = &incoming;
                    break;
                case QN_QUERY_APPEND_COMMA:
                case QN_QUERY_APPEND_LINE:
                    stored.Merge(incoming, block->mode == QN_QUERY_APPEND_COMMA ? u"," : u"\r\n", q, flags);
                    write = &stored;
                    break;
                case QN_QUERY_MERGE:
                    stored.Merge(incoming, nullptr, q, flags);
                    write = &stored;
                    break;
                default:  // QN_QUERY_SKIP, and modes without a meaning
                    return 0;
            }
            // Measured after the merge, because two texts within the limit can exceed it together.
            // A merged translation of 11001 units is not cut: the stored entry stays as it was,
            // and both existing and tooLong go up.
            over = OverLimits(*write) || word_too_long;
            if (!over && q->Update(K(key), write) < 0) result = -1;
            ++block->existing;
        }
        if (over) ++block->tooLong;
        return result;
    });
}
