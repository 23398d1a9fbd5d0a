// Entry points of the search driver, the mouse layer, the page's links, the
// key commands, the entry commands and the page's frame. They do nothing
// until those parts of the engine are in place; the view and the page
// engine already call them.
#include "wordlist/squre.h"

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

// The mouse layer and the page's links.
void Squre::CancelHover() {}
void Squre::CaptureCancelSelection() {}
void Squre::CaptureEndSelection() {}
void Squre::CaptureForgetSelection() {}
void Squre::CaptureShiftLines(int) {}
void Squre::CaptureSetHoverLine(int) {}
int Squre::CaptureSelectedObject() const { return -1; }
void Squre::CaptureSetObjectCorner(int, int) {}
bool Squre::CaptureHeadwordSelection(int, int*, int*) const { return false; }
void Squre::CaptureRedrawSelection(int) {}
void Squre::CaptureBeginPaint() {}
void Squre::CaptureEndPaint() {}
void Squre::PopupFileLink() {}

// The page's frame.
void Squre::ForgetObjectEdits(const char16_t*) {}
