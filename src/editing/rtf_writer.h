// WriteRtf: the RTF of an RtfDocument - a colour table when colours are
// used, \b \i \ul \strike \cf \highlight as the formats change, \par
// between paragraphs, \line and \tab, and every character outside
// printable ASCII as \uN with "?" as its fallback. ReadRtf reads the
// result back into an equal document.
//
// Threads: no shared state.
#pragma once

#include <string>

#include "editing/rtf_document.h"

std::string WriteRtf(const RtfDocument& document);
