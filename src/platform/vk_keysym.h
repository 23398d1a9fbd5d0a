// Virtual-key codes (the key codes of the hot-key list ShortCut\PARAMS and
// of the hook's key reports) and X11 keysyms, in one table: the hot keys
// grab the keysym of a code, report-all reports the code of a keysym.
//
// Letters map to their lower-case keysyms (the code names the key, not the
// character); the numeric keypad's digits and operators have codes of
// their own; both Shift, Ctrl and Alt keys share one code each, as do the
// two Windows keys' grab (the hook's masks 8 and 16 both stand for Mod4).
//
// Threads: constant data, safe from any thread.
#pragma once

#include <cstdint>

// The keysym of a virtual-key code, 0 when it has none.
uint32_t VkToKeysym(int vk);
// The virtual-key code of a keysym (either case for letters), 0 when none.
int KeysymToVk(uint32_t keysym);
// A short name for traces ("F5", "Q", "vk 0x..").
const char* VkName(int vk, char* buffer, int size);
