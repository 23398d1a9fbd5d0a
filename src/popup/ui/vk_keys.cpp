/*
 * Translates Qt keys and modifiers into the pop-up windows' key codes, and writes a shortcut as
 * text. A shortcut is one int with the key code in the low byte and the modifier bits above it, so
 * the results of QtKeyToVk and QtModifiersToShift can be joined with |.
 */
#include "popup/ui/vk_keys.h"

int QtKeyToVk(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    // Both ranges are consecutive, so the distance carries over: Key_F8 is 7 past Key_F1, giving
    // 0x70 + 7 = 0x77.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return kVkF1 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return kVkBack;
        case Qt::Key_Tab: case Qt::Key_Backtab: return kVkTab;
        case Qt::Key_Return: case Qt::Key_Enter: return kVkReturn;
        case Qt::Key_Escape: return kVkEscape;
        case Qt::Key_Space: return kVkSpace;
        case Qt::Key_PageUp: return kVkPrior;
        case Qt::Key_PageDown: return kVkNext;
        case Qt::Key_End: return kVkEnd;
        case Qt::Key_Home: return kVkHome;
        case Qt::Key_Left: return kVkLeft;
        case Qt::Key_Up: return kVkUp;
        case Qt::Key_Right: return kVkRight;
        case Qt::Key_Down: return kVkDown;
        case Qt::Key_Insert: return kVkInsert;
        case Qt::Key_Delete: return kVkDelete;
        case Qt::Key_Muhenkan: return kVkNonConvert;
        default: return 0;
    }
}

// Modifiers other than these three, such as the keypad flag, are dropped.
int QtModifiersToShift(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= kScShift;
    if (m & Qt::ControlModifier) s |= kScCtrl;
    if (m & Qt::AltModifier) s |= kScAlt;
    return s;
}

QString ShortcutText(int sc) {
    if (!sc) return {};
    QString s;
    if (sc & kScCtrl) s += "Ctrl+";
    if (sc & kScShift) s += "Shift+";
    if (sc & kScAlt) s += "Alt+";
    const int k = sc & 0xFF;
    switch (k) {
        case kVkReturn: return s + "Enter";
        case kVkSpace: return s + "Space";
        case kVkTab: return s + "Tab";
        case kVkRight: return s + "Right";
        default:
            // The reverse of the F-key step in QtKeyToVk: 0x77 - 0x70 + 1 gives "F8".
            if (k >= kVkF1 && k < kVkF1 + 24) return s + "F" + QString::number(k - kVkF1 + 1);
            return s + QChar(k);
    }
}
