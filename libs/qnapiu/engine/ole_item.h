// OleItem: the link between an OLE object of an entry (JLOle) and the OLE
// object service of the EPWING driver, reached through the bridge's OLE
// function table (engine/yovu_bridge.h); the shared item of the access
// libraries (qnapi/driver_bridge.h) over this library's bridge. Made, it
// names the application "QNAPIU" to the service.
//
// Ownership: reference-counted; the last Release closes and destroys the
// service's object and gives the bridge use back. Objects of one
// dictionary with the same id share one item.
// Threads: one thread at a time (callers of the library serialise).
#pragma once

#include "engine/yovu_bridge.h"

namespace qnapiu {

using OleItem = qnapi::OleItemT<YOVWIF>;

}  // namespace qnapiu
