#include "popup/ui/popup_services.h"

TPopupServices& PopupServices() {
    static TPopupServices services;
    return services;
}

MultiQarn* GetActiveDicGroup() {
    auto& s = PopupServices();
    return s.activeGroup ? s.activeGroup() : nullptr;
}
