// Message texts of the page's searches (their wording lives in the
// program's text resources).
#pragma once

#include <cstdint>

inline constexpr uint32_t kMsgNotFound = 0x100002AC;
inline constexpr uint32_t kMsgSearching = 0x100002AD;
inline constexpr uint32_t kMsgSubSearching = 0x100002AE;
inline constexpr uint32_t kMsgHistoryUnreadable = 0x1000026D;
inline constexpr uint32_t kMsgHistoryCaption = 0x1000032A;
// An output search for the browser that found nothing.
inline constexpr uint32_t kMsgNothingWritten = 0x10000200;
