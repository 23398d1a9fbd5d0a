/*
 * Keeps one reader per subbook behind a book handle and runs the decoder for the driver's entry
 * points. Open stores the paths and GetBook opens readers from them on demand, while drawing uses
 * only readers that are already open. The text, drawing and link functions seek to a position
 * first and then differ just in the request they fill in.
 */
#include "engine/driver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "engine/decoder.h"
#include "engine/driver_globals.h"

namespace yovu {

DriverGlobals& Globals() {
    static DriverGlobals globals;
    return globals;
}

EPWingMulti::EPWingMulti() { books_.push_back(std::make_unique<EPWing>()); }

EPWingMulti::~EPWingMulti() = default;

// A null catalog clears the stored path, but a null gaiji table keeps the earlier one. A reader
// that is already open is answered as it is, so close it before changing catalogs.
EPWing* EPWingMulti::Open(const char16_t* catalog, int subbook, const char16_t* gaiji_table) {
    catalog_ = catalog ? catalog : u"";
    if (gaiji_table != nullptr) gaiji_table_ = gaiji_table;
    return GetBook(subbook);
}

EPWing* EPWingMulti::GetBook(int subbook) {
    if (subbook < 0 || subbook >= 0x10000) return nullptr;
    // Asking for subbook 5 with one slot makes six, the new ones null. Readers are held by
    // pointer, so growing does not move them.
    if (size_t(subbook) >= books_.size()) books_.resize(size_t(subbook) + 1);
    std::unique_ptr<EPWing>& slot = books_[size_t(subbook)];
    if (!slot) slot = std::make_unique<EPWing>();
    // A reader that fails to open stays in its slot and is tried again on the next call.
    if (!slot->IsOpen() && !slot->OpenDocument(catalog_, subbook, gaiji_table_)) return nullptr;
    return slot.get();
}

EPWing* EPWingMulti::Slot(int subbook) const {
    return subbook >= 0 && size_t(subbook) < books_.size() ? books_[size_t(subbook)].get() : nullptr;
}

int EPWingMulti::Close(int subbook) {
    if (subbook == -1) {
        // Readers are closed but not destroyed, so pointers to them stay valid.
        for (auto& book : books_)
            if (book) book->CloseDocument();
        return 1;
    }
    if (EPWing* book = Slot(subbook)) book->CloseDocument();
    return 1;
}

EPWing& EPWingMulti::Scratch() {
    if (!scratch_) scratch_ = std::make_unique<EPWing>();
    return *scratch_;
}

void EntryText(EPWing& reader, int32_t position, std::u16string& text) {
    // Cleared before the seek, so a bad position gives an empty text.
    text.clear();
    if (!reader.Seek(position)) return;
    DecodeRequest request;
    request.text = &text;
    DecodeBookText(reader, request);
}

int DrawEntries(EPWingMulti& book, Draw4Context* context, const EPRect* rect, int subbook, const EBData* positions,
                uint32_t flags, std::u16string* text, EPEnphList* emphasis) {
    if (positions == nullptr || rect == nullptr || positions->positions == nullptr) return 0;
    EPWing* reader = book.Slot(subbook);
    if (reader == nullptr || !reader->IsOpen()) return 0;
    EPRect r = *rect;
    int total = 0;
    for (int i = 0; i < positions->count && i < positions->capacity; ++i) {
        // A position that cannot be reached takes no height.
        if (!reader->Seek(positions->positions[i])) continue;
        r.top = rect->top + total;
        DecodeRequest request;
        request.context = context;
        request.rect = &r;
        request.kind = positions->kind;
        request.flags = flags;
        request.text = text;
        request.emphasis = emphasis;
        total += DecodeBookText(*reader, request).height;
    }
    return total;
}

int SearchAutoLink(EPWing& reader, int32_t position, void* links) {
    if (!reader.Seek(position)) return 0;
    DecodeRequest request;
    request.links = links;
    // No rectangle is set, so the decoder's height would be 0; three line ends answer 48.
    return 16 * DecodeBookText(reader, request).lineEnds;
}

bool PutOnClipboard(const std::u16string& text) {
    // The cast fails for an application object without a GUI, which has no clipboard.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    clipboard->setText(QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())));
    return true;
}

}  // namespace yovu
