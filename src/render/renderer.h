// The entry renderer's one start-up call. InstallRenderer makes THyperLinks
// the link list of every search-pool item; start-up calls it once before
// pools are filled, and tests that need the renderer call it too.
// Threads: GUI thread, at start-up.
#pragma once

void InstallRenderer();
