// The dictionary utilities that the group settings dialog starts without
// another area's front end: converting a native dictionary into a text
// dictionary (one-line text or CSV, by the chosen name's extension),
// building the reversed (Japanese-English) dictionary, whose headwords are
// the source's translation items and whose translations are the source's
// headwords, and putting the words with the memorisation mark into the word
// book (the bookmarks, marked). New files are written beside their place
// and put there only when whole; the source is only read.
//
// Threads: the GUI thread.
#pragma once

#include "groups/ui/dic_setting_dialog.h"

class BuiltInDicUtilities : public DicUtilities {
public:
    bool HasConvert() override { return true; }
    bool HasWaei() override { return true; }
    bool HasBookmark() override { return true; }
    int Bookmark(QWidget* owner, const char16_t* file) override;
    int Convert(QWidget* owner, const char16_t* file) override;
    int Waei(QWidget* owner, const char16_t* file) override;

    // The work of the two commands once the target is chosen: 0, or the
    // engine's error number.
    static int ConvertToText(const char16_t* source, const char16_t* target);
    static int MakeReversed(const char16_t* source, const char16_t* target);
    // Adds the marked words to the word book and saves it; 0 with their
    // count, or the engine's error number.
    static int MarkedWordsToBook(const char16_t* source, int* count);
};
