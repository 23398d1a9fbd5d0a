// The page's own pop-up search as the word list sees it: the pop-up
// search for an offered word or a link under the pointer, made, shown,
// hidden and deleted through this interface, so that the word list does
// not depend on the pop-up's windows. The pop-up part installs the one
// implementation at start-up; without it a page makes no pop-up search
// (its offers and links work all the same).
//
// Ownership: a search answered by Renew belongs to the page that asked
// for it until it hands it back to Delete or Renew.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

class MatchArray;
class QObject;
class TPopupSearch;

// What a page hands to a link pop-up: the screen point of its top-left,
// the link's kind and target, the link's values and the owner control
// that receives the window's commands (null: none).
struct SquLinkPopupRequest {
    int x = 0;
    int y = 0;
    int kind = 0;
    std::u16string text;
    uint8_t aux = 0;
    int ref1 = 0;   // a book link's subbook
    int ref2 = 0;
    const void* source = nullptr;
    QObject* owner = nullptr;
};

class SquPopupSearchIF {
public:
    virtual ~SquPopupSearchIF() = default;
    // Hides and deletes `old` (may be null) and answers a new search whose
    // windows leave out `removedDisplayBits` (the fixed position and size
    // of the word list's own pop-up).
    virtual TPopupSearch* Renew(TPopupSearch* old, uint32_t removedDisplayBits) = 0;
    virtual void Delete(TPopupSearch* search) = 0;
    virtual void Hide(TPopupSearch* search) = 0;
    virtual bool Visible(TPopupSearch* search) = 0;
    // The search's hit list, which the page's pre-search fills.
    virtual MatchArray* Hits(TPopupSearch* search) = 0;
    // Shows the request's target in the search's window.
    virtual void Start(TPopupSearch* search, const SquLinkPopupRequest& request) = 0;
};

// Null: none (pages make no pop-up search). Answers the previous one.
SquPopupSearchIF* SetSquPopupSearch(SquPopupSearchIF* popup);
SquPopupSearchIF* SquPopupSearch();

// Hides and deletes `old` and answers a new pop-up search; null without
// the pop-up part.
TPopupSearch* RenewPopupSearch(TPopupSearch* old);
