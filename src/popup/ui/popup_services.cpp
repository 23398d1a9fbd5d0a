/*
 * Keeps one process-wide table of callable slots through which the pop-up code reaches the rest of
 * the program, and loads and saves the pop-up settings with its help. Callers fill the slots in
 * the object that PopupServices() returns; the functions here test a slot before calling it, so an
 * empty one yields null instead of a call. Load and save share one helper that opens the group's
 * key, so both address the same place.
 */
#include "popup/ui/popup_services.h"

#include <memory>

#include "foundation/seams.h"
#include "popup/popup_options.h"
#include "settings/reg_key.h"

// Built on the first call, so code running during static initialisation can use it whatever the
// link order. The reference stays the same for later calls, but access to the slots is not locked.
TPopupServices& PopupServices() {
    static TPopupServices services;
    return services;
}

// Each predicate answers true while its slot is empty. It reads the slot when called, not at
// registration, so a slot filled later is seen.
QARN_SEAM("TPopupServices.activeGroup", [] { return !PopupServices().activeGroup; });
QARN_SEAM("TPopupServices.openGroupKey", [] { return !PopupServices().openGroupKey; });
QARN_SEAM("TPopupServices.mainEnabled", [] { return !PopupServices().mainEnabled; });
QARN_SEAM("TPopupServices.registerWord", [] { return !PopupServices().registerWord; });
QARN_SEAM("TPopupServices.recordHistory", [] { return !PopupServices().recordHistory; });
QARN_SEAM("TPopupServices.setNotice", [] { return !PopupServices().setNotice; });
QARN_SEAM("TPopupServices.webSiteCount", [] { return !PopupServices().webSiteCount; });
QARN_SEAM("TPopupServices.webSiteName", [] { return !PopupServices().webSiteName; });
QARN_SEAM("TPopupServices.translationKey", [] { return !PopupServices().translationKey; });
QARN_SEAM("TPopupServices.speak", [] { return !PopupServices().speak; });
QARN_SEAM("TPopupServices.speechAvailable", [] { return !PopupServices().speechAvailable; });
QARN_SEAM("TPopupServices.showSpeechUnavailable", [] { return !PopupServices().showSpeechUnavailable; });
QARN_SEAM("TPopupServices.speakLine", [] { return !PopupServices().speakLine; });
QARN_SEAM("TPopupServices.speechPosition", [] { return !PopupServices().speechPosition; });
QARN_SEAM("TPopupServices.cloudSpeechPlaying", [] { return !PopupServices().cloudSpeechPlaying; });
QARN_SEAM("TPopupServices.stopSpeaking", [] { return !PopupServices().stopSpeaking; });
QARN_SEAM("TPopupServices.translate", [] { return !PopupServices().translate; });
QARN_SEAM("TPopupServices.suggest", [] { return !PopupServices().suggest; });
QARN_SEAM("TPopupServices.webWindowSearch", [] { return !PopupServices().webWindowSearch; });

MultiQarn* GetActiveDicGroup() {
    auto& s = PopupServices();
    return s.activeGroup ? s.activeGroup() : nullptr;
}

namespace {

// Runs fn exactly once, even without a key: with the slot empty it gets null and 0, so fn must
// accept a null key.
template <class Fn>
void WithGroupKey(Fn fn) {
    auto& s = PopupServices();
    int uniq = 0;
    // Takes ownership: the slot must return null or an object that may be deleted. The key lives
    // only until fn returns, so fn must not keep the pointer.
    std::unique_ptr<TRegKey> key(s.openGroupKey ? s.openGroupKey(&uniq) : nullptr);
    fn(key.get(), uniq);
}

}  // namespace

void LoadPopupSettings() {
    // The key is already released when the search window settings are loaded; those do not depend
    // on the group.
    WithGroupKey([](TRegKey* key, int uniq) { LoadPopupOptions(PopupOptions(), key, uniq); });
    LoadPopupSearchWindowSettings(PopupSearchWindowSettings());
}

void SavePopupSettings() {
    WithGroupKey([](TRegKey* key, int uniq) { SavePopupOptions(PopupOptions(), key, uniq); });
    SavePopupSearchWindowSettings(PopupSearchWindowSettings());
}
