// The WM_COPYDATA command interface of the main window: other programs (the
// quit program, the browser relay, a second start of this program, any
// other) send a command code in dwData and an optional UTF-16 text; the
// answer is the command's result. The handlers are members of
// TMainMessages (main_messages.h); this header holds the pieces that read
// the sender's bytes, which come from outside and are checked here.
//
// Codes: 1 alive, 2 version, 8 exit, 16 is-group, 17 select group, 128 has
// a dictionary, 129 release the pop-up state, 256-263 pop-up commands, 272
// spell check, 291 simulated input, 304 bring backing files up to date;
// any other code answers 0.
//
// Threads: GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The text of a payload: the UTF-16LE units up to the first NUL, or up to
// the end of the bytes when the sender left the NUL out; an odd last byte
// (half a unit) is dropped. No bytes: no text at all.
struct CopyDataText {
    bool present = false;
    std::u16string text;
};
CopyDataText ReadCopyDataText(const std::vector<uint8_t>& data);

// "major.minor.build" packed as major << 24 | minor << 16 | build (each
// part kept to its field); 0 when the text does not start with a number.
uint32_t PackVersionText(const char16_t* text);

enum : uint64_t {
    kCopyAlive = 1,
    kCopyVersion = 2,
    kCopyExit = 8,
    kCopyIsGroup = 16,
    kCopySelectGroup = 17,
    kCopyHasDictionary = 128,
    kCopyReleaseDicMan = 129,
    kCopyPopupSearch = 256,
    kCopyPopupSearch2 = 257,
    kCopyPopupSearch3 = 258,
    kCopyPopupPoint = 259,
    kCopyPopupConfig = 260,
    kCopyPopupDialog = 261,
    kCopySourceUrl = 263,
    kCopySpellCheck = 272,
    kCopySimulateInput = 291,
    kCopyUpdateFiles = 304,
};
