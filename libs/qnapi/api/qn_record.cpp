// The record and edit calls of both access libraries, one source built
// into each over its binding (api/qn_binding.h): whole entries added and
// replaced, erasures, renames, one text or the attribute byte changed, and
// the import of one record under a merge mode (QNQueryRecord).
#include "api/qn_binding.h"
#include "dictionary/dic_bytes.h"

using qnapi::Guarded;
using qnapi_bind::Ch;
using qnapi_bind::Key;
namespace engine = qnapi_bind::engine;

namespace {

bool Empty(const Ch* word) { return !word || !*word; }

int32_t ChangeText(_QNC* h, const Ch* word, const Ch* text, bool translation) {
    auto* d = qnapi_bind::EditedDic(h);
    if (!d || Empty(word)) return 0;
    const Key key(word);
    if (!key.Fits()) return 0;
    engine::Japa body;
    if (d->Find(key.arg(), &body) != 1) return 0;
    (translation ? body.translation : body.example) = qnapi_bind::TextOrNone(text);
    return d->Update(key.arg(), &body) == 0 ? 1 : qnapi_bind::ChangeRefused(h, d);
}

int32_t Failed(_QNC* h, qnapi_bind::Edited* d) {
    h->lastError = qnapi_bind::ErrorOf(d);
    return 0;
}

}  // namespace

QN_EXPORT int32_t QNRecord(_QNC* h, const QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = qnapi_bind::EditedDic(h);
        if (!d || !record || Empty(record->word)) return 0;
        engine::Japa body;
        qnapi_bind::api::BodyFromRecord(record, qnapi_bind::FileDic(h), &body);
        return qnapi_bind::RecordEntry(d, Key(record->word), &body) < 0 ? Failed(h, d) : 1;
    });
}

QN_EXPORT int32_t QNUpdate(_QNC* h, const QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = qnapi_bind::EditedDic(h);
        if (!d || !record || Empty(record->word)) return 0;
        const Key key(record->word);
        // A word the dictionary does not hold exactly answers 0, no error.
        if (!key.Fits() || d->Find(key.arg(), nullptr) != 1) return 0;
        engine::Japa body;
        qnapi_bind::api::BodyFromRecord(record, qnapi_bind::FileDic(h), &body);
        return d->Update(key.arg(), &body) < 0 ? Failed(h, d) : 1;
    });
}

QN_EXPORT int32_t QNErase(_QNC* h, const Ch* word) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = qnapi_bind::EditedDic(h);
        if (!d || Empty(word)) return 0;
        return d->Erase(Key(word).arg()) < 0 ? Failed(h, d) : 1;
    });
}

QN_EXPORT int32_t QNRename(_QNC* h, const Ch* old_word, const Ch* new_word) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = qnapi_bind::EditedDic(h);
        if (!d || Empty(old_word) || !qnapi_bind::RenameTakes(new_word)) return 0;
        return d->Rename(Key(old_word).arg(), Key(new_word).arg()) == 0 ? 1 : qnapi_bind::ChangeRefused(h, d);
    });
}

QN_EXPORT int32_t QNChangeJapa(_QNC* h, const Ch* word, const Ch* translation) {
    return Guarded<int32_t>(0, [&] { return ChangeText(h, word, translation, true); });
}

QN_EXPORT int32_t QNChangeExp(_QNC* h, const Ch* word, const Ch* example) {
    return Guarded<int32_t>(0, [&] { return ChangeText(h, word, example, false); });
}

QN_EXPORT int32_t QNSetAttr(_QNC* h, const Ch* word, int32_t value) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* q = qnapi_bind::FileDic(h);
        if (!q || Empty(word)) return 0;
        return q->SetAttrBits(Key(word).arg(), static_cast<uint8_t>(value), 0xFF) == 1 ? 1 : 0;
    });
}

QN_EXPORT int32_t QNChangeLevel(_QNC* h, const Ch* word, int32_t level) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* q = qnapi_bind::FileDic(h);
        if (!q || Empty(word)) return 0;
        // A level is 0 to 15: the marks above it stay as they are.
        return q->SetAttrBits(Key(word).arg(), static_cast<uint8_t>(level & 0x0F), 0x0F) == 1 ? 1 : 0;
    });
}

QN_EXPORT int32_t QNAddLevel(_QNC* h, const Ch* word, int32_t delta, int32_t minimum, int32_t maximum) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* q = qnapi_bind::FileDic(h);
        if (!q || Empty(word)) return 0;
        return q->AddLevel(Key(word).arg(), delta, minimum, maximum) == 1 ? 1 : 0;
    });
}

QN_EXPORT int32_t QNQueryRecord(_QNC* h, const QNEntryRec* record, QNQueryBlock* block) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        auto* q = qnapi_bind::FileDic(h);
        if (!q || !record || !block || Empty(record->word)) return 0;
        engine::Japa incoming;
        qnapi_bind::api::BodyFromRecord(record, q, &incoming);
        const Key key(record->word);
        const size_t longest = ReadLE16(q->header() + engine::kMaxHeadword);
        const bool word_too_long = qnapi_bind::TooLongToStore(record->word, key, longest);
        engine::Japa stored;
        const int held = qnapi_bind::Locate(q, key, &stored);
        if (held < 0) return -1;
        int32_t result = 0;
        bool over = false;
        if (!held) {
            over = qnapi_bind::CutToLimits(incoming) || word_too_long;
            if (incoming.translation.empty()) incoming.translation = qnapi_bind::UnknownTranslation();
            if (!over) {
                if (qnapi_bind::AddNew(q, key, &incoming) == 0)
                    ++block->added;
                else
                    result = -1;
            }
        } else {
            if (qnapi_bind::SameTexts(incoming, stored)) return 0;
            engine::Japa* write = nullptr;
            const uint32_t flags = static_cast<uint32_t>(block->mergeFlags);
            switch (block->mode) {
                case QN_QUERY_KEEP_LONGER:
                    if (incoming.translation.size() < stored.translation.size()) return 0;
                    write = &incoming;
                    break;
                case QN_QUERY_OVERWRITE:
                    write = &incoming;
                    break;
                case QN_QUERY_APPEND_COMMA:
                case QN_QUERY_APPEND_LINE:
                case QN_QUERY_MERGE:
                    // Appended with a comma or a line break between the
                    // texts, or merged field by field.
                    if (qnapi_bind::MergeInto(stored, incoming, block->mode == QN_QUERY_APPEND_COMMA,
                                              block->mode == QN_QUERY_APPEND_LINE, q, flags) < 0)
                        return -1;
                    write = &stored;
                    break;
                default:  // QN_QUERY_SKIP, and modes without a meaning
                    return 0;
            }
            over = qnapi_bind::OverLimits(*write) || word_too_long;
            if (!over && q->Update(key.arg(), write) < 0) result = -1;
            ++block->existing;
        }
        if (over) ++block->tooLong;
        return result;
    });
}
