// Book-to-dictionary conversion: MakeEPWingIndex walks the default
// word-search index of each chosen subbook and hands every headword,
// decoded to 8-bit text, with the text position of its entry, to the
// host's entry call-back, which makes the dictionary entry.
//
// EPWingIndex is the reader of the subbook being converted: its hit
// handler decodes each index entry's heading (first line, white space
// collapsed, codes without replacement dropped), keeps the walk's progress
// and calls the host. The selection record points to it while its subbook
// is converted, so the host can read entry texts through it (GetTextS).
//
// The conversion shows two things to the user (the copyright notice, and a
// message for a subbook that does not open) through ConversionUi, which
// the dialog layer installs; without it nothing is shown.
//
// Threads: runs on the caller's thread; the host's call-back may pump
// events and sets the abort flag to stop.
#pragma once

#include <cstdint>
#include <string>

#include "engine/epwing.h"
#include "yovu.h"

namespace yovu {

class EPWingIndex : public EPWing {
public:
    intptr_t user = 0;
    EPIndexEntryFunc entry = nullptr;
    uint8_t abort = 0;
    int32_t lastLevel = -1;
    int32_t convertOptions = 1;   // the selection's options, handed to the call-back

    bool OnHit(EBSearchInfo* state, const uint8_t* key, int key_length, int64_t heading, int64_t text,
               EBData* hits) override;
    // Walks the whole default index (or until the abort flag is set): 1,
    // 0 when there is none, -1 when a page of it cannot be read (a cut or
    // damaged book: the walk stops there).
    int ConvertIndex();
};

// Runs of characters up to U+0020 become one space; a final space goes.
std::u16string CollapseSpaces(const std::u16string& text);

struct ConversionUi {
    // The copyright notice (lines ended by CR LF), shown modally.
    void (*showCopyright)(const std::u16string& text) = nullptr;
    void (*showMessage)(const std::u16string& caption, const std::u16string& text) = nullptr;
    // Driver text by id (empty when unknown).
    std::u16string (*text)(uint32_t id) = nullptr;
};
ConversionUi& ConversionHooks();

// 1 when at least one subbook could be attempted, 0 without a call-back or
// subbooks, -1 when a subbook's index broke off (the conversion stops
// there; its host then knows that the book was not read whole).
int32_t MakeEPWingIndex(bool show_copyright, const std::u16string& catalog, DocumentSelection* selection,
                        EPSubbookFilterFunc filter, EPIndexEntryFunc entry, intptr_t user);

}  // namespace yovu
