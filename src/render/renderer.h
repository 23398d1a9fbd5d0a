// The entry renderer's start-up call. InstallRenderer makes THyperLinks the
// link list of every search-pool item and installs the renderer as the
// painter of attached objects' captions (dictionary/caption_painter.h), so
// that objects draw their captions through Draw4Text, and makes the
// engine attach highlight words (render/hl_dic.h) to its dictionaries. Start-up calls it
// once before pools are filled; tests that need the renderer call it too.
// Threads: GUI thread, at start-up.
#pragma once

void InstallRenderer();
