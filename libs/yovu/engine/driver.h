// The driver's book handle and the work behind its entry points.
//
// EPWingMulti: the host's handle of one book: one reader slot per subbook
// (null until used), and the catalog and gaiji-table paths of the last
// Open, from which the entry points that take a subbook number open it.
// A new handle has one slot holding a fresh, unopened reader.
//
// Texts: the functions here produce std::u16string; the exports (api/)
// turn them into the caller's malloc() blocks.
//
// Ownership: the handle owns its readers. Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/epwing.h"
#include "yovu.h"

namespace yovu {

class EPWingMulti {
public:
    EPWingMulti();
    ~EPWingMulti();
    EPWingMulti(const EPWingMulti&) = delete;
    EPWingMulti& operator=(const EPWingMulti&) = delete;

    // Stores the paths, then answers the subbook's reader, opened; null when
    // it cannot be opened.
    EPWing* Open(const char16_t* catalog, int subbook, const char16_t* gaiji_table);
    // The subbook's reader, opened from the stored paths when needed; null
    // when that fails or the number is negative.
    EPWing* GetBook(int subbook);
    // The reader in a slot without opening it (null when none).
    EPWing* Slot(int subbook) const;
    // Closes one subbook, or every one for -1; numbers outside the slots do nothing.
    int Close(int subbook);
    int Count() const { return int(books_.size()); }
    // A reader for the catalog functions.
    EPWing& Scratch();

private:
    std::vector<std::unique_ptr<EPWing>> books_;
    std::u16string catalog_;
    std::u16string gaiji_table_;
    std::unique_ptr<EPWing> scratch_;
};

// An entry's plain text, lines ended by the reader's newline text.
void EntryText(EPWing& reader, int32_t position, std::u16string& text);
// Draws each position of the list below the last; answers the height.
int DrawEntries(EPWingMulti& book, Draw4Context* context, const EPRect* rect, int subbook, const EBData* positions,
                uint32_t flags, std::u16string* text, EPEnphList* emphasis);
// Decodes the entry without drawing, handing references to the host's list;
// answers 16 times the line ends decoded.
int SearchAutoLink(EPWing& reader, int32_t position, void* links);
// Puts the text on the host application's clipboard; false without one.
bool PutOnClipboard(const std::u16string& text);

}  // namespace yovu
