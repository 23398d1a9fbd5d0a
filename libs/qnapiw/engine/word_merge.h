// The word-list merges of the legacy library's imports: the shared merge
// (qnapi/word_list_merge.h) over CP932 codes and their class tables, with
// the byte limits the record merge (japa.h) gives and the normalisation of
// the merge options (0x01: leaders to 0x8160, each run of delimiters one
// ",", full-width characters folded to half-width; 0x10: 0x819F and 0x819C
// to ","). Bit 1 of the merge's own flags says the text is single-byte:
// every byte is then one character, and translations are not normalised.
#pragma once

#include <cstdint>
#include <string>

#include "engine/japa.h"

namespace qnapiw {

// The merge lists the record merge calls for merges without a separator.
const MergeLists& LegacyMergeLists();

// The normalisation of the merge options over CP932 text.
std::string NormaliseForMerge(const std::string& text, uint32_t options, bool single_byte);

}  // namespace qnapiw
