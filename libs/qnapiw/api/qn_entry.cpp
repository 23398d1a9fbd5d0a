// The entry record of the interface in both directions.
#include "api/qn_internal.h"
#include "foundation/debug_trace.h"

namespace qnapiw_api {

// The texts are lent, not copied: the record's pointers lead into curWord and curRecord on the
// handle, so they hold only until either one changes. QNReadAux calls this right after reading an
// entry into both.
void FillRecord(_QNC* h, QNEntryRec* record) {
    // The objects of the previous record go now: their pointers were valid
    // until this call.
    h->curObjects.clear();
    // Without a record the call still drops the previous objects.
    if (!record) return;
    const qnapiw::Japa& j = h->curRecord;
    record->word = h->curWord.c_str();
    record->translation = j.translation.c_str();
    record->example = j.example.c_str();
    record->pronunciation = j.pronunciation.c_str();
    record->attribute = j.attribute;
    const size_t n = j.links.size();
    if (n > QN_RECORD_OBJECTS)
        DebugTrace("QNAPIW: %zu objects of \"%s\", the record holds %d", n, h->curWord.c_str(), QN_RECORD_OBJECTS);
    const size_t shown = n > QN_RECORD_OBJECTS ? QN_RECORD_OBJECTS : n;
    qnapiw::Qarn* owner = Engine(h);
    for (size_t i = 0; i < shown; ++i) h->curObjects.push_back(qnapiw::ToObject(j.links[i], owner));
    record->objectCount = static_cast<int32_t>(shown);
    // The handle keeps ownership through curObjects; slots from objectCount on are left as the
    // caller had them.
    for (size_t i = 0; i < shown; ++i) record->objects[i] = reinterpret_cast<QNObject*>(h->curObjects[i].get());
}

// The record must not be null; QNWriteAux checks that first and passes no owner.
void BodyFromRecord(const QNEntryRec* record, qnapiw::Qarn* owner, qnapiw::Japa* body) {
    // Clearing first means a null text pointer leaves its field empty.
    body->Clear();
    if (record->translation) body->translation = record->translation;
    if (record->example) body->example = record->example;
    if (record->pronunciation) body->pronunciation = record->pronunciation;
    body->attribute = record->attribute;
    // The caller states how many pointers its record carries.
    const int32_t count = record->objectCount < QN_RECORD_OBJECTS ? record->objectCount : QN_RECORD_OBJECTS;
    // A zero or negative count copies no objects.
    for (int32_t i = 0; i < count; ++i) {
        void* object = record->objects[i];
        // This test must precede the cast, since the pointer comes from the caller.
        if (!qnapiw::IsLiveLink(object)) {
            DebugTrace("QNAPIW: object %d of a record is no object of this library", i);
            continue;
        }
        auto copy = static_cast<qnapiw::Link*>(object)->Clone(owner);
        qnapiw::JLink stored;
        if (qnapiw::ToStored(*copy, &stored)) body->links.push_back(std::move(stored));
    }
}

}  // namespace qnapiw_api
