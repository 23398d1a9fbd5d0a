// The dictionary utilities that the group settings dialog starts without
// another area's front end: converting a native dictionary into a text
// dictionary (one-line text or CSV, by the chosen name's extension), and
// building the reversed (Japanese-English) dictionary, whose headwords are
// the source's translation items and whose translations are the source's
// headwords. Both write their new file beside its place and put it there
// only when whole; the source is only read.
//
// Threads: the GUI thread.
#pragma once

#include "groups/ui/dic_setting_dialog.h"

class BuiltInDicUtilities : public DicUtilities {
public:
    bool HasConvert() override { return true; }
    bool HasWaei() override { return true; }
    int Convert(QWidget* owner, const char16_t* file) override;
    int Waei(QWidget* owner, const char16_t* file) override;

    // The work of the two commands once the target is chosen: 0, or the
    // engine's error number.
    static int ConvertToText(const char16_t* source, const char16_t* target);
    static int MakeReversed(const char16_t* source, const char16_t* target);
};
