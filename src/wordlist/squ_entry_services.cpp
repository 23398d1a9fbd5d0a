/*
 * Holds the installed entry services and the page setup, and hands them to the code that asks;
 * with no services installed, EntryServices falls back to one shared default object.
 */
#include "wordlist/squ_entry_services.h"

#include <utility>

#include "foundation/seams.h"

namespace {

SquEntryServices* g_services = nullptr;

SquPageSetup& PageSetup() {
    static SquPageSetup setup;
    return setup;
}

}  // namespace

SquEntryServices& EntryServices() {
    static SquEntryServices defaults;
    return g_services ? *g_services : defaults;
}

QARN_SEAM("SetEntryServices", [] { return seams::InnermostIsDefault(g_services); });
QARN_SEAM("SetSquPageSetup", [] { return !PageSetup(); });

SquEntryServices* SetEntryServices(SquEntryServices* services) { return std::exchange(g_services, services); }

void SetSquPageSetup(SquPageSetup setup) { PageSetup() = std::move(setup); }

void RunSquPageSetup(Squre& page) {
    // An empty std::function throws when called, hence the test.
    if (PageSetup()) PageSetup()(page);
}
