// A stand-in book driver: Init writes the version word FAKE_VERSION and
// remembers the window it was given; nothing else.
#include "yovu.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
__attribute__((visibility("default"))) void* g_fake_window = nullptr;
__attribute__((visibility("default"))) int g_fake_inits = 0;
}

FAKE_EXPORT uint8_t Init(void*, void* window, EPWingDriverIF* record, intptr_t, EPHelpFunc) {
    ++g_fake_inits;
    g_fake_window = window;
    record->version = FAKE_VERSION;
    return 1;
}
