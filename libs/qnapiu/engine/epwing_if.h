// The records that cross the boundary between a host and the EPWING driver
// library ("YOVU.DLL", here libyovu.so): the driver interface record that
// the driver's Init fills, and the 29-entry function table of its OLE
// object service that SetFuncAddress fills. Both are laid out without gaps
// with native pointers, in the order of the driver's interface; a driver
// built for this host includes this header.
//
// The Unicode access library uses the OLE service only; it never calls the
// driver's book entry points, which it keeps as opaque pointers.
//
// Threads: the driver runs on its caller's thread and takes no locks.
#pragma once

#include <cstdint>

#include "qnapi/ole_table.h"

extern "C" {

// The host's help function (window, topic); the driver keeps it.
typedef int32_t (*EPWingHelpFunction)(void* window, int32_t topic, int32_t reserved);

// The driver interface record. The host writes the first field and sets the
// version to -1; Init writes the rest.
struct EPWingDriverIF {
    const char16_t* host_module_path;  // UTF-16 path of the host's own module
    int32_t version;                   // major * 256 + minor
    void* entry_points[21];            // Init ... GaijiEdit, in the driver's order
    uint8_t auto_link;                 // cleared by Init
    uint8_t room[63];                  // host-owned; the driver never reads it
};

}  // extern "C"

// The OLE service's function table (UTF-16 texts).
using OleFuncTable = qnapi::OleFuncTableT<char16_t>;

extern "C" {

// The driver's exports that bind it.
typedef int32_t (*EPWingInitFunction)(void* module, void* host_window, EPWingDriverIF* record, intptr_t reserved,
                                      EPWingHelpFunction help);
typedef int32_t (*EPWingSetFuncAddressFunction)(void* module, OleFuncTable* table);

}  // extern "C"

