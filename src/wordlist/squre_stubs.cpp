// Entry points of the page engine, the mouse layer, the page's links and
// the entry commands. They do nothing until those parts of the engine are
// in place; the view already calls them.
#include "wordlist/squre.h"

void Squre::Paint(DrawContext*, const DrawRect&) {}
void Squre::OnScrollBar(int, int*) {}
void Squre::LButtonDown(int, int, int) {}
void Squre::RButtonDown(int, int, int) {}
void Squre::MouseMove(int, int, int) {}
void Squre::LButtonUp(int, int, int) {}
void Squre::RButtonUp(int, int, int) {}
void Squre::DoubleClick(int, int, int) {}
void Squre::OnTimer(int) {}
intptr_t Squre::OnOleNotify(int, intptr_t) { return 1; }
bool Squre::LinkMove(bool) { return false; }
void Squre::Command(int) {}
void Squre::FontLarger() {}
void Squre::FontSmaller() {}
void Squre::FontsZoomed() {}
intptr_t Squre::KeyCommand(uintptr_t, intptr_t) { return 0; }
intptr_t Squre::CharCommand(uintptr_t, intptr_t) { return 0; }
void Squre::WheelUp() {}
void Squre::WheelDown() {}
void Squre::RebuildList() {}
