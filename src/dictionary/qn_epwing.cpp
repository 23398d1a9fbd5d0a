/*
 * Ties a native dictionary's opens and closes to one hold on the book driver. The first open
 * acquires the driver, then opens the native part, then the book, and a failure at any step undoes
 * the earlier ones; nested opens and closes only reach Qarn. driver_held_ records that one Release
 * is still owed.
 */
#include "dictionary/qn_epwing.h"


QNEPWing::~QNEPWing() {
    // Still set only when the object goes away without its last Close.
    if (driver_held_) EPWingBridge().Release();
}

void QNEPWing::SetBook(const char16_t* catalog, const char16_t* gaiji_table) {
    catalog_ = catalog ? catalog : u"";
    gaiji_table_ = gaiji_table ? gaiji_table : u"";
}

int QNEPWing::Open(const char16_t* name, int mode) {
    if (open_count() > 0) return Qarn::Open(name, mode);
    YOVWIF& bridge = EPWingBridge();
    // Without a driver there is no book object either.
    if (!bridge.Acquire()) {
        set_error(kErrNoBook);
        return -1;
    }
    if (object_.handle() == nullptr) {
        bridge.Release();
        set_error(kErrNoBook);
        return -1;
    }
    if (Qarn::Open(name, mode) < 0) {
        bridge.Release();
        return -1;
    }
    // Any name in the book's folder names the book to the driver.
    void* reader = bridge.driver.Open != nullptr
                       ? bridge.driver.Open(object_.handle(), catalog_.c_str(), 0, gaiji_table_.c_str())
                       : nullptr;
    if (reader == nullptr) {
        Qarn::Close();
        bridge.Release();
        // Written after the native close, so nothing that close puts in the shared error field can
        // replace it.
        set_error(kErrNoBook + 1);
        return -1;
    }
    driver_held_ = true;
    return 0;
}

void QNEPWing::Close() {
    bool last = open_count() == 1;
    Qarn::Close();
    if (!last || !driver_held_) return;
    YOVWIF& bridge = EPWingBridge();
    if (bridge.driver.Close != nullptr && object_.handle() != nullptr) bridge.driver.Close(object_.handle(), -1);
    driver_held_ = false;
    bridge.Release();
}

Qarn* NewQNEPWing(const char16_t* name) {
    if (Qarn* q = FindQarn(name)) return q;
    return new (std::nothrow) QNEPWing;
}

QNEPWing* AsBookDictionary(DicOwner* owner) {
    if (owner == nullptr || owner->IsEPWingBook() != 1) return nullptr;
    return dynamic_cast<QNEPWing*>(owner);
}
