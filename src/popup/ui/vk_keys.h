// Virtual-key codes of the pop-up windows' key interface (the codes the
// owner's key commands take) and their shortcut modifiers: Shift 0x2000,
// Ctrl 0x4000, Alt 0x8000.
#pragma once

#include <QString>
#include <Qt>

inline constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20,
                     kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26,
                     kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70,
                     kVkF8 = 0x77, kVkNonConvert = 0x1D;
inline constexpr int kScShift = 0x2000, kScCtrl = 0x4000, kScAlt = 0x8000;

// 0 for a key without a code.
int QtKeyToVk(int qt_key);
int QtModifiersToShift(Qt::KeyboardModifiers modifiers);
// "Ctrl+Shift+F8" and the like; empty for 0.
QString ShortcutText(int shortcut);
