// The main window's private messages: the codes that other parts of the
// program post to the window (PostAppMessage on TUIMain::GetHandle()) and
// that its message dispatch (app/ui/shell/main_messages.h) handles.
#pragma once

#include <cstdint>

enum : uint32_t {
    kMsgWordChanged = 0x8005,
    kMsgCodecProgress = 0x800A,
    kMsgClipWordEdit = 0x8014,
    kMsgPageKeyCommand = 0x8201,
    kMsgPopupRequest = 0x802C,
    kMsgPendingPopupSearch = 0x8038,
    kMsgOpenCommand = 0x8039,
    kMsgClipCapture = 0x803A,
    kMsgSetFocus = 0x8223,
    kMsgCallProc = 0x8225,
    kMsgCallObject = 0x8226,
    kMsgCallFunc = 0x8227,
    kMsgSuggestions = 0x8230,
    kMsgDroppedFiles = 0x8240,
    kMsgDicEditEvent = 0x8250,
};
