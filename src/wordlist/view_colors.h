// Colours and screen resolution of the word-list view.
//
// View colours are 0x00BBGGRR values in which -1 (kColorDefault) stands for
// the system's window colour (backgrounds) or window-text colour (text).
// Settings may hold any 32-bit value: the resolvers below turn -1 into the
// palette's colour and cut everything else to its 24 colour bits, so that
// drawing never sees more; the value itself is kept and written back as
// read.
//
// Threads: GUI thread (the application palette and screens).
#pragma once

#include "render/draw_context.h"

inline constexpr COLORREF kColorDefault = 0xFFFFFFFF;

COLORREF SystemWindowColor();
COLORREF SystemTextColor();
COLORREF ResolveBackColor(COLORREF color);
COLORREF ResolveTextColor(COLORREF color);

// The colour of the cursor bar's headword while it differs from the word
// input: the luminance of both colours averaged, the text colour's colour
// differences kept, all in integer arithmetic (Y = (299 R + 587 G + 114 B)
// / 255, differences R x 1000 / 255 - Y and B x 1000 / 255 - Y; channels
// clamped to 0..255). Both colours are taken as resolved colours.
COLORREF MixCursorColor(COLORREF text_color, COLORREF back_color);

// The primary screen's logical dots per inch (vertical), 96 without one.
int ScreenLogicalDpi();
