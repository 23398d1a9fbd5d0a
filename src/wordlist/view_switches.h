// The process-wide display switches of the word list that entry drawing
// reads: the fields rendered with mark-up (HTMLEnabled), the level display
// form (LevelValue) and the template copy switch (TempCopy). The
// dictionary-name switch is SetShowDicNames (dictionary/multi_word.h), the
// tab width Draw4Params::tabCol (render/draw4_params.h). The program sets
// followFileLinks from its command line at start-up.
//
// Only the active page publishes its options into them (Squre::
// PublishDisplayOptions); TempCopy is set whenever options are read.
// Threads: GUI thread only; not locked.
#pragma once

#include <cstdint>

struct SquViewSwitches {
    int htmlEnabled = 0xFFF7;  // bit 8 (pronunciation) off by default
    int levelValue = 0;        // 0 bars, 1 bars and number, 2 number inside the bars
    int tempCopy = 0;
    // The command line's "-v": a move of the cursor up or down pops up the
    // first "file:" link of the entry it reaches (Squre::PopupFileLink).
    bool followFileLinks = false;
};

SquViewSwitches& SquSwitches();
