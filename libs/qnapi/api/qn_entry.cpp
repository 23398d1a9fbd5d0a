// The entry record of the interface in both directions, for both access
// libraries, one source built into each over its binding
// (api/qn_binding.h): filling a caller's record from the handle's latest
// hit, and an entry body from a caller's record.
#include "api/qn_binding.h"
#include "foundation/debug_trace.h"

namespace api = qnapi_bind::api;
namespace engine = qnapi_bind::engine;

// The word, the three texts, the attribute byte, the count and at most
// QN_RECORD_OBJECTS object pointers (a trace line tells of more).
void api::FillRecord(_QNC* h, QNEntryRec* record) {
    qnapi_bind::DropShownObjects(h);
    if (!record) return;
    const engine::Japa& j = h->curRecord;
    record->word = h->curWord.c_str();
    record->translation = j.translation.c_str();
    record->example = j.example.c_str();
    record->pronunciation = j.pronunciation.c_str();
    record->attribute = j.attribute;
    const size_t n = j.links.size();
    if (n > QN_RECORD_OBJECTS)
        DebugTrace("%s: %zu objects of \"%s\", the record holds %d", qnapi_bind::kTraceName, n,
                   qnapi_bind::TraceText(h->curWord).c_str(), QN_RECORD_OBJECTS);
    qnapi_bind::ShowObjects(h, record, n > QN_RECORD_OBJECTS ? QN_RECORD_OBJECTS : n);
}

// Each text given, the attribute byte as it is, and a copy of each live
// object for `owner` (pointers that are no live object are left out).
void api::BodyFromRecord(const QNEntryRec* record, engine::Qarn* owner, engine::Japa* body) {
    body->Clear();
    if (record->translation) body->translation = record->translation;
    if (record->example) body->example = record->example;
    if (record->pronunciation) body->pronunciation = record->pronunciation;
    body->attribute = record->attribute;
    // The caller states how many pointers its record carries.
    const int32_t count = qnapi_bind::ObjectsHandedBack(record);
    for (int32_t i = 0; i < count; ++i)
        if (!qnapi_bind::CopyObject(record->objects[i], owner, body))
            DebugTrace("%s: object %d of a record is no object of this library", qnapi_bind::kTraceName, i);
}
