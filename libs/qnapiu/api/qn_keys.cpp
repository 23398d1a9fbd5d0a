// Words as key bytes, and the check of the object pointers a caller hands
// back.
#include "api/qn_internal.h"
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

qnapiu::JLink* LinkOf(QNObject* object) {
    return qnapiu::IsLiveLink(object) ? reinterpret_cast<qnapiu::JLink*>(object) : nullptr;
}

}  // namespace qnapi
