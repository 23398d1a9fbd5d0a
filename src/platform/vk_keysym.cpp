#include "platform/vk_keysym.h"

#include <cstdio>

namespace {

struct Row {
    int vk;
    uint32_t keysym;
    const char* name;
};

// Keysym values as the X protocol defines them (keysymdef.h), written out
// so that this table builds without X headers.
constexpr Row kRows[] = {
    {0x08, 0xFF08, "Backspace"}, {0x09, 0xFF09, "Tab"},     {0x0C, 0xFF0B, "Clear"},   {0x0D, 0xFF0D, "Enter"},
    {0x10, 0xFFE1, "Shift"},     {0x10, 0xFFE2, "Shift"},   {0x11, 0xFFE3, "Ctrl"},    {0x11, 0xFFE4, "Ctrl"},
    {0x12, 0xFFE9, "Alt"},       {0x12, 0xFFEA, "Alt"},     {0x13, 0xFF13, "Pause"},   {0x14, 0xFFE5, "CapsLock"},
    {0x1B, 0xFF1B, "Esc"},       {0x20, 0x0020, "Space"},   {0x21, 0xFF55, "PageUp"},  {0x22, 0xFF56, "PageDown"},
    {0x23, 0xFF57, "End"},       {0x24, 0xFF50, "Home"},    {0x25, 0xFF51, "Left"},    {0x26, 0xFF52, "Up"},
    {0x27, 0xFF53, "Right"},     {0x28, 0xFF54, "Down"},    {0x2C, 0xFF61, "PrintScreen"},
    {0x2D, 0xFF63, "Insert"},    {0x2E, 0xFFFF, "Delete"},  {0x2F, 0xFF6A, "Help"},    {0x5B, 0xFFEB, "LWin"},
    {0x5C, 0xFFEC, "RWin"},      {0x5D, 0xFF67, "Apps"},    {0x6A, 0xFFAA, "Num*"},    {0x6B, 0xFFAB, "Num+"},
    {0x6C, 0xFFAC, "NumSep"},    {0x6D, 0xFFAD, "Num-"},    {0x6E, 0xFFAE, "Num."},    {0x6F, 0xFFAF, "Num/"},
    {0x90, 0xFF7F, "NumLock"},   {0x91, 0xFF14, "ScrollLock"},
    {0xBA, 0x003B, ";"},         {0xBB, 0x003D, "="},       {0xBC, 0x002C, ","},       {0xBD, 0x002D, "-"},
    {0xBE, 0x002E, "."},         {0xBF, 0x002F, "/"},       {0xC0, 0x0060, "`"},       {0xDB, 0x005B, "["},
    {0xDC, 0x005C, "\\"},        {0xDD, 0x005D, "]"},       {0xDE, 0x0027, "'"},
};

}  // namespace

uint32_t VkToKeysym(int vk) {
    if (vk >= '0' && vk <= '9') return static_cast<uint32_t>(vk);
    if (vk >= 'A' && vk <= 'Z') return static_cast<uint32_t>(vk - 'A' + 'a');
    if (vk >= 0x60 && vk <= 0x69) return 0xFFB0 + static_cast<uint32_t>(vk - 0x60);  // KP_0..KP_9
    if (vk >= 0x70 && vk <= 0x87) return 0xFFBE + static_cast<uint32_t>(vk - 0x70);  // F1..F24
    for (const Row& r : kRows)
        if (r.vk == vk) return r.keysym;
    return 0;
}

int KeysymToVk(uint32_t keysym) {
    if (keysym >= '0' && keysym <= '9') return static_cast<int>(keysym);
    if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
    if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym);
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return 0x60 + static_cast<int>(keysym - 0xFFB0);
    if (keysym >= 0xFFBE && keysym <= 0xFFD5) return 0x70 + static_cast<int>(keysym - 0xFFBE);
    for (const Row& r : kRows)
        if (r.keysym == keysym) return r.vk;
    return 0;
}

const char* VkName(int vk, char* buffer, int size) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        std::snprintf(buffer, static_cast<size_t>(size), "%c", vk);
    } else if (vk >= 0x70 && vk <= 0x87) {
        std::snprintf(buffer, static_cast<size_t>(size), "F%d", vk - 0x70 + 1);
    } else if (vk >= 0x60 && vk <= 0x69) {
        std::snprintf(buffer, static_cast<size_t>(size), "Num%d", vk - 0x60);
    } else {
        const char* name = nullptr;
        for (const Row& r : kRows)
            if (r.vk == vk) name = r.name;
        if (name) std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
        else std::snprintf(buffer, static_cast<size_t>(size), "vk 0x%02X", vk);
    }
    return buffer;
}
