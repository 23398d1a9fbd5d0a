// QNEPWing: a native dictionary joined to one EPWING or EB book. Its
// entries carry references into the book (JLEPWing), which draw the book's
// text through the driver. The object holds a book object of the driver
// and the book's catalog and gaiji table paths (set by CreateQarn). The
// first open acquires the driver and opens the native part and then the
// book; the last close closes both and releases the driver. A book
// dictionary is never created here.
//
// Ownership: like every Qarn (references and nested opens).
// Threads: opened, closed and drawn on the GUI thread (the driver's).
#pragma once

#include "dictionary/qarn.h"
#include "dictionary/yovwif.h"

class QNEPWing : public Qarn {
public:
    QNEPWing() = default;
    ~QNEPWing() override;

    int IsEPWingBook() override { return 1; }
    int Create(const char16_t*, const char16_t*, int, uint8_t, int32_t) override { return -1; }
    int Open(const char16_t* name, int mode) override;
    void Close() override;

    void SetBook(const char16_t* catalog, const char16_t* gaiji_table);
    const __tnstrW& catalog() const { return catalog_; }
    const __tnstrW& gaiji_table() const { return gaiji_table_; }
    void* book() const { return object_.handle(); }

private:
    YOVWObject object_;
    __tnstrW catalog_;
    __tnstrW gaiji_table_;
    bool driver_held_ = false;
};

// The dictionary registered for the file name (with one more reference),
// or a new QNEPWing.
Qarn* NewQNEPWing(const char16_t* name);
// The book dictionary behind an object's owner, or null.
QNEPWing* AsBookDictionary(DicOwner* owner);
