#include "popup/ui/popup_services.h"

#include <memory>

#include "popup/popup_options.h"
#include "settings/reg_key.h"

TPopupServices& PopupServices() {
    static TPopupServices services;
    return services;
}

MultiQarn* GetActiveDicGroup() {
    auto& s = PopupServices();
    return s.activeGroup ? s.activeGroup() : nullptr;
}

namespace {

template <class Fn>
void WithGroupKey(Fn fn) {
    auto& s = PopupServices();
    int uniq = 0;
    std::unique_ptr<TRegKey> key(s.openGroupKey ? s.openGroupKey(&uniq) : nullptr);
    fn(key.get(), uniq);
}

}  // namespace

void LoadPopupSettings() {
    WithGroupKey([](TRegKey* key, int uniq) { LoadPopupOptions(PopupOptions(), key, uniq); });
    LoadPopupSearchWindowSettings(PopupSearchWindowSettings());
}

void SavePopupSettings() {
    WithGroupKey([](TRegKey* key, int uniq) { SavePopupOptions(PopupOptions(), key, uniq); });
    SavePopupSearchWindowSettings(PopupSearchWindowSettings());
}
