// Drawing of the book references of entries (JLEPWing) through the book
// driver, on the renderer's context. InstallEPWingRefDrawer puts it behind
// the engine's seam (start-up). GUI thread only.
#pragma once

#include "dictionary/jlink.h"

int DrawEPWingRef(JLEPWing* ref, DrawContext* dc, DrawRect* rect, unsigned flags);
void InstallEPWingRefDrawer();
