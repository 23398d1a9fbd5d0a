// The entry record of the interface in both directions, and the checks of
// the object pointers a caller hands back.
#include <vector>

#include "api/qn_internal.h"
#include "foundation/debug_trace.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"

namespace qnapi {

size_t Units(const char16_t* text) { return text ? SafeStrLen(text) : 0; }

std::string KeyOf(const char16_t* word) {
    const size_t n = Units(word);
    std::string key(3 * n + 1, '\0');
    const int bytes = n ? Bocu1Encode(word, word + n, reinterpret_cast<uint8_t*>(key.data())) : 0;
    key.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    return key;
}

void FillRecord(_QNC* h, QNEntryRec* record) {
    if (!record) return;
    const qnapiu::Japa& j = h->curRecord;
    record->word = h->curWord.c_str();
    record->translation = j.translation.c_str();
    record->example = j.example.c_str();
    record->pronunciation = j.pronunciation.c_str();
    record->attribute = j.attribute;
    const size_t n = j.links.size();
    if (n > QN_RECORD_OBJECTS)
        DebugTrace("QNAPIU: %zu objects of \"%s\", the record holds %d", n, U16ToUtf8(h->curWord).c_str(),
                   QN_RECORD_OBJECTS);
    const size_t shown = n > QN_RECORD_OBJECTS ? QN_RECORD_OBJECTS : n;
    record->objectCount = static_cast<int32_t>(shown);
    for (size_t i = 0; i < shown; ++i) record->objects[i] = ObjectOf(j.links[i].get());
}

void BodyFromRecord(const QNEntryRec* record, qnapiu::Qarn* dictionary, qnapiu::Japa* body) {
    body->Clear();
    if (record->translation) body->translation = record->translation;
    if (record->example) body->example = record->example;
    if (record->pronunciation) body->pronunciation = record->pronunciation;
    body->attribute = record->attribute;
    // The caller states how many pointers its record carries.
    for (int32_t i = 0; i < record->objectCount; ++i) {
        qnapiu::JLink* link = LinkOf(record->objects[i]);
        if (link)
            body->links.push_back(link->Clone(dictionary));
        else
            DebugTrace("QNAPIU: object %d of a record is no object of this library", i);
    }
}

qnapiu::JLink* LinkOf(QNObject* object) {
    return qnapiu::IsLiveLink(object) ? reinterpret_cast<qnapiu::JLink*>(object) : nullptr;
}

}  // namespace qnapi
