#include "platform/key_table.h"

namespace {

constexpr int kNamed = 0xFF;
constexpr int kChar = 0x7E;

constexpr TKeyRow kRows[kKeyRowCount] = {
    {0, u"None", kNamed},
    {224, u"LDown", kNamed}, {225, u"RDown", kNamed}, {226, u"MDown", kNamed},
    {227, u"LUp", kNamed},   {228, u"RUp", kNamed},   {229, u"MUp", kNamed},
    {112, u"F1", kNamed},  {113, u"F2", kNamed},  {114, u"F3", kNamed},  {115, u"F4", kNamed},
    {116, u"F5", kNamed},  {117, u"F6", kNamed},  {118, u"F7", kNamed},  {119, u"F8", kNamed},
    {120, u"F9", kNamed},  {121, u"F10", kNamed}, {122, u"F11", kNamed}, {123, u"F12", kNamed},
    {124, u"F13", kNamed}, {125, u"F14", kNamed}, {126, u"F15", kNamed}, {127, u"F16", kNamed},
    {128, u"F17", kNamed}, {129, u"F18", kNamed}, {130, u"F19", kNamed}, {131, u"F20", kNamed},
    {28, u"変換", kNamed}, {29, u"無変換", kNamed}, {21, u"かな", kNamed}, {25, u"漢字", kNamed},
    {13, u"Enter", kNamed}, {27, u"Esc", kNamed},    {9, u"Tab", kNamed},     {32, u"Space", kNamed},
    {33, u"PageUp", kNamed}, {34, u"PageDown", kNamed}, {35, u"End", kNamed}, {36, u"Home", kNamed},
    {37, u"Left", kNamed},  {39, u"Right", kNamed},  {38, u"Up", kNamed},     {40, u"Down", kNamed},
    {45, u"Insert", kNamed}, {46, u"Delete", kNamed}, {47, u"Help", kNamed},
    {96, u"0(num)", kNamed},  {97, u"1(num)", kNamed},  {98, u"2(num)", kNamed},  {99, u"3(num)", kNamed},
    {100, u"4(num)", kNamed}, {101, u"5(num)", kNamed}, {102, u"6(num)", kNamed}, {103, u"7(num)", kNamed},
    {104, u"8(num)", kNamed}, {105, u"9(num)", kNamed},
    {49, u"1", kChar}, {50, u"2", kChar}, {51, u"3", kChar}, {52, u"4", kChar}, {53, u"5", kChar},
    {54, u"6", kChar}, {55, u"7", kChar}, {56, u"8", kChar}, {57, u"9", kChar}, {48, u"0", kChar},
    {65, u"A", kChar}, {66, u"B", kChar}, {67, u"C", kChar}, {68, u"D", kChar}, {69, u"E", kChar},
    {70, u"F", kChar}, {71, u"G", kChar}, {72, u"H", kChar}, {73, u"I", kChar}, {74, u"J", kChar},
    {75, u"K", kChar}, {76, u"L", kChar}, {77, u"M", kChar}, {78, u"N", kChar}, {79, u"O", kChar},
    {80, u"P", kChar}, {81, u"Q", kChar}, {82, u"R", kChar}, {83, u"S", kChar}, {84, u"T", kChar},
    {85, u"U", kChar}, {86, u"V", kChar}, {87, u"W", kChar}, {88, u"X", kChar}, {89, u"Y", kChar},
    {90, u"Z", kChar},
    {45, u"-", kChar}, {94, u"^", kChar}, {64, u"@", kChar}, {91, u"[", kChar}, {59, u";", kChar},
    {58, u":", kChar}, {93, u"]", kChar}, {44, u",", kChar}, {46, u".", kChar}, {47, u"/", kChar},
    {92, u"\\", kChar},
};

}  // namespace

const TKeyRow& KeyRowAt(int row) { return kRows[row < 0 || row >= kKeyRowCount ? 0 : row]; }

int KeyComboMask(int modifiers) {
    switch (modifiers) {
        case 1: return 0x01;
        case 2: return 0x02;
        case 3: return 0x08;
        case 4: return 0x04;
        case 6: return 0x20;
        case 7: return 0x40;
        default: return 0x80;
    }
}

int KeyIndexOf(int code, int mask, int* count) {
    int n = 0;
    for (const TKeyRow& row : kRows) {
        if (!(row.allowed & mask)) continue;
        if (row.code == code) {
            if (count) *count = n;
            return n;
        }
        ++n;
    }
    if (count) *count = n;
    return -1;
}

int KeyCodeAt(int index, int mask, int* count) {
    int n = 0;
    for (const TKeyRow& row : kRows) {
        if (!(row.allowed & mask)) continue;
        if (n == index) {
            if (count) *count = n;
            return row.code;
        }
        ++n;
    }
    if (count) *count = n;
    return 0;
}
