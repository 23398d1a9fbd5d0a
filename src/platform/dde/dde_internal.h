// Shared between the DDE layer's files; not for its users.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dde/dde.h"
#include "platform/winmsg.h"

// Largest data of one handle: what one window message carries, less the
// frame's own fields.
inline constexpr size_t kDdeMaxData = kWinMsgMaxData - 4096;

std::u16string DdeUpperKey(std::u16string_view text);
// A new reference on the atom of `text` (0 when it is too long).
HSZ DdeStringFor(std::u16string_view text);
bool DdeInstanceKnown(uint32_t inst);
void DdeSetError(uint32_t inst, uint32_t error);
// Moves the bytes out of a data handle and frees it.
bool DdeTakeData(HDDEDATA data, uint32_t* format, std::vector<uint8_t>* bytes);
void DdeFreeInstanceData(uint32_t inst);
