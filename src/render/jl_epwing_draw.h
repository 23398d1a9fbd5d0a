// Drawing of the book references of entries (JLEPWing) through the book
// driver, on the renderer's context, and the references the driver finds in
// that text (through the application's export HyperLinkAdd). A reference
// drawn for real in a view (DrawContext::objectLinks) gets the areas of its
// links from the driver, so that a click on one follows it.
// InstallEPWingRefDrawer puts both behind their seams (start-up).
// GUI thread only.
#pragma once

#include "dictionary/jlink.h"

class THyperLinks;
class Japa;

int DrawEPWingRef(JLEPWing* ref, DrawContext* dc, DrawRect* rect, unsigned flags);
// Appends the references the driver finds in the book text of each
// attached book reference; answers the number appended.
int FindBookReferences(THyperLinks* links, const Japa& entry);
void InstallEPWingRefDrawer();
