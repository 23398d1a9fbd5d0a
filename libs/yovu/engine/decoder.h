// DecodeBookText: one entry of a subbook, read from the reader's current
// position, turned into drawing on the host's painter, into plain UTF-16
// text, or into references handed to the host's link list. Control codes
// (0x1F xx) are interpreted as docs/epwing-books.md lists them; JIS X 0208
// characters become Shift-JIS run text; gaiji are drawn from the
// subbook's fonts or replaced from its conversion tables.
//
// The run buffer holds 524,288 bytes: a run that would grow past it is
// flushed first, so a line of any length is decoded whole and nothing is
// written past the buffer. End of file, a read error or a bad position ends
// the entry with the text decoded so far.
//
// Threads: one thread at a time (the run buffer is per thread; the
// greatest right edge is the driver's global).
#pragma once

#include <cstdint>
#include <string>

#include "yovu.h"

namespace yovu {

class EPWing;

// Line limits: 255 ends the entry at its first line end; n > 0 at the
// n-th; 0 at the 513th.
inline constexpr int kLineLimitFirst = 255;
inline constexpr int kRunBufferSize = 524288;

struct DecodeRequest {
    Draw4Context* context = nullptr;   // drawing, or null
    const EPRect* rect = nullptr;      // with drawing; the pen starts at (left, top)
    int kind = 0;                      // carried by callers, not used
    uint32_t flags = 0;                // bit 0 draws gaiji; the whole value goes to the renderer
    std::u16string* text = nullptr;    // plain text output, or null
    int lineLimit = 0;
    EPEnphList* emphasis = nullptr;
    void* links = nullptr;             // the host's link list
};

struct DecodeResult {
    int height = 0;       // pixels used; 0 without a rectangle
    int lineEnds = 0;     // line ends decoded
};

DecodeResult DecodeBookText(EPWing& reader, const DecodeRequest& request);

}  // namespace yovu
