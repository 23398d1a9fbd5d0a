// The driver's process-wide state: its folder (found from its own module at
// load time), where the code-page files "CP932.TXT" and "CP1252.TXT" and the
// text resources lie; the host call-backs that Init bound; the greatest
// right edge of the last drawing.
//
// Threads: written by the library's load and by Init, read by every call;
// hosts call the driver from one thread, so nothing here is guarded.
#pragma once

#include <string>

#include "yovu.h"

namespace yovu {

struct DriverGlobals {
    std::string folder;                       // UTF-8, ends in '/'
    HyperLinkAddFunc hyperLinkAdd = nullptr;
    SearchAutoLinkTextFunc searchAutoLinkText = nullptr;
    EPWingDriverIF* record = nullptr;          // the host record Init filled
    EPHelpFunc help = nullptr;                 // the legacy host's help function
    int maxRight = 0;
};

DriverGlobals& Globals();

}  // namespace yovu
