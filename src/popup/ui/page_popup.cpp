/*
 * Adapts TPopupSearch to the SquPopupSearchIF calls through one stateless object that is handed
 * over as a plain pointer. The searches themselves belong to the caller, which passes the pointer
 * back into each call.
 */
#include "popup/ui/page_popup.h"

#include <QWidget>

#include "popup/popup_options.h"
#include "popup/ui/popup_search.h"
#include "wordlist/squ_popup.h"

namespace {

class TPagePopupSearch final : public SquPopupSearchIF {
public:
    // Frees the old search before making the new one, so pointers into it, such as the one Hits()
    // returned, are dead afterwards; a null old is fine.
    TPopupSearch* Renew(TPopupSearch* old, uint32_t removedDisplayBits) override {
        Delete(old);
        auto* search = new TPopupSearch;
        search->removedDisplayBits = removedDisplayBits;
        return search;
    }

    void Delete(TPopupSearch* search) override {
        if (!search) return;
        Hide(search);
        delete search;
    }

    void Hide(TPopupSearch* search) override {
        if (search) search->Close();
    }

    bool Visible(TPopupSearch* search) override {
        QWidget* window = search ? search->GetWindowHandle() : nullptr;
        return window && window->isVisible();
    }

    MatchArray* Hits(TPopupSearch* search) override { return &search->Hits(); }

    void Start(TPopupSearch* search, const SquLinkPopupRequest& request) override {
        // The request is copied into the fields before ShowLinkTarget runs, and ref1 keeps just
        // its low 16 bits: 0x12345 becomes 0x2345.
        search->linkKind = request.kind;
        // A book link: its subbook, position and book.
        search->linkValue16 = static_cast<uint16_t>(request.ref1);
        search->linkValue1 = static_cast<uint32_t>(request.ref2);
        search->linkBook = request.source;
        search->flags |= kPsClickSearch;
        search->displayFlags = GetPopupDisplayFlags();
        search->ownerControl = request.owner;
        search->x = request.x;
        search->y = request.y;
        search->ShowLinkTarget(nullptr, request.text, false);
    }
};

}  // namespace

void InstallPagePopupSearch() {
    static TPagePopupSearch part;
    SetSquPopupSearch(&part);
}
