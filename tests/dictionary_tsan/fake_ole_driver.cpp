// A stand-in book driver with an OLE service of one entry point: Init
// accepts (version word 300), SetFuncAddress fills OLEGetVersion (272) and
// leaves the other 28 entries null.
#include <cstdint>

#include "yovu.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int32_t Version() { return 272; }
}  // namespace

FAKE_EXPORT uint8_t Init(void*, void*, EPWingDriverIF* record, intptr_t, EPHelpFunc) {
    record->version = 300;
    return 1;
}

FAKE_EXPORT uint8_t SetFuncAddress(void*, void** table) {
    for (int i = 0; i < 29; ++i) table[i] = nullptr;
    table[0] = reinterpret_cast<void*>(&Version);
    return 1;
}
