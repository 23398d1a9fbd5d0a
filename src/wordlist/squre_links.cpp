// The page's side of the mouse: events to the capture, the link timers,
// the offer under the pointer and its band, links followed by their kind,
// the link history and the mark icons.
//
// Every timer handler checks its reason again (an offer, its line in the
// pool), so a timer that outlived a scroll, a pool change or the offer does
// nothing; timers of a page whose view is gone never fire (the view owns
// them).
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>

#include "desktop/associate_execute.h"
#include "desktop/safe_open.h"
#include "dictionary/find_str.h"
#include "dictionary/linked_file_path.h"
#include "foundation/message_ids.h"
#include "foundation/seams.h"
#include "langproc/langproc.h"
#include "langproc/match_info.h"
#include "popup/popup_options.h"
#include "popup/popup_worker.h"
#include "render/draw4_params.h"
#include "render/squ_font.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squ_popup.h"
#include "wordlist/squre.h"
#include "wordlist/view_switches.h"

namespace {

constexpr uint32_t kMsgLinkOpenFailed = 0x100002B5;
// The pre-search of an offered word adds every hyphen mode; the word
// list's own pop-up keeps no fixed position or size.
constexpr uint32_t kPreSearchFlags = 0x20F;
constexpr uint32_t kPagePopupRemovedBits = 0x440000;
// Equals the owner code 1 that OwnerArea maps to the translation area, so a link found by
// PopupFileLink passes through the same code as a drawn one.
constexpr int kOwnerTranslation = 1;

// Turns a link's owner code into the area number used by hit tests and GetAreaText. Codes from 64
// up belong to objects and land at 16 and above: 66 gives 16 + 66 - 64 = 18. A code with no case,
// such as 4, gives -1, for which GetAreaText answers an empty text.
int OwnerArea(int owner) {
    switch (owner) {
        case 1: return kSquItemTrans;
        case 2: return kSquItemExample;
        case 8: return kSquItemPron;
        case 16: return kSquItemWord;
        default: return owner >= 64 ? 16 + owner - 64 : -1;
    }
}

}  // namespace

// The capture is made at the first call. Methods that only clear or read state test `capture`
// itself instead, so that they do not create one just to find it empty.
TMouseCapture* Squre::Capture() {
    if (!capture) capture = new TMouseCapture(this);
    return capture;
}

// --- events ---------------------------------------------------------------------

void Squre::LButtonDown(int keys, int x, int y) {
    // A press while another capture is still running is ignored. The call also creates the
    // capture, which is why the later line can use the pointer directly.
    if (!Capture()->IsIdle() || !IsOpen()) return;
    if (IsPopupVisible() && view) view->SetTimer(kTimerHoverPress, 10);
    capture->MouseDown(x, y, keys);
}

// Unlike the press, the release is passed on even when the page is no longer open, so a capture
// that began earlier still gets its end.
void Squre::LButtonUp(int keys, int x, int y) { Capture()->MouseUp(x, y, keys); }

void Squre::RButtonDown(int keys, int x, int y) {
    if (!Capture()->IsIdle() || !IsOpen()) return;
    if (hoverActive) CancelHover();
    capture->RButtonDown(x, y, keys);
}

void Squre::RButtonUp(int keys, int x, int y) {
    if (IsOpen()) Capture()->RButtonUp(x, y, keys);
}

void Squre::MouseMove(int keys, int x, int y) {
    // A move event without a change of place is dropped. The flag lets the very first event
    // through even when it lies at the stored coordinates.
    if (lastMouseSet && x == lastMouseX && y == lastMouseY) return;
    lastMouseSet = true;
    lastMouseX = x;
    lastMouseY = y;
    Capture()->MouseMove(x, y, keys);
}

void Squre::DoubleClick(int keys, int x, int y) {
    if (IsOpen()) Capture()->DoubleClick(x, y, keys);
}

bool Squre::CtrlDown() {
    if (IsPopupVisible() || !view) return false;
    view->SetTimer(kTimerHoverCheck, 10);
    return true;
}

bool Squre::CtrlUp() {
    // The answer tells whether a check was scheduled. With a pop-up in view the key changes
    // nothing, so the offer that the pop-up belongs to stays.
    if (IsPopupVisible() || !view) return false;
    view->SetTimer(kTimerHoverCtrlUp, 10);
    return true;
}

void Squre::OnTimer(int id) {
    // The capture sees every timer id first. The range test below it relies on the link and hover
    // ids lying together, from kTimerLinkStart to kTimerHoverCtrlUp.
    Capture()->OnTimer(id);
    if (id < kTimerLinkStart || id > kTimerHoverCtrlUp) return;
    // Killed before it is handled, so each of these timers fires once per SetTimer, and a handler
    // may arm the same id again.
    if (view) view->KillTimer(id);
    switch (id) {
        case kTimerLinkStart:
        case kTimerLinkConfirm: LinkPopupTimer(); break;
        // The press check runs even while a pop-up is visible, since LButtonDown arms it just in
        // that case; the other hover checks wait until no pop-up shows.
        case kTimerHoverPress: HoverCheck(id); break;
        default:
            if (!IsPopupVisible()) HoverCheck(id);
            break;
    }
}

void Squre::HoverCheck(int id) {
    if (!view) return;
    // The pointer and the Ctrl key are read now, not when the timer was set, so the check judges
    // the present state after the short delay.
    const QPoint global = QCursor::pos();
    int x = global.x(), y = global.y();
    if (!view->ScreenToClient(&x, &y)) return;
    const bool ctrl = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    const bool applies = Capture()->AutoLinkApplies(ctrl);
    // Only the release of Ctrl ends the offer here. With the other timers a false `applies` still
    // reaches HoverLink, which then offers links but no plain words.
    if (id == kTimerHoverCtrlUp && !applies) {
        CancelHover();
        return;
    }
    // With showPopup false, HoverLink answers nonzero only for an offered word, since OfferLink
    // returns 0 then. So hoverActive stands for a word offer, not for a link under the pointer.
    hoverActive = HoverLink(x, y, false, applies) != 0;
}

// --- the offer --------------------------------------------------------------------

int Squre::HoverLink(int x, int y, bool showPopup, bool autoLink) {
    TAutoLink& offer = Capture()->autoLink;
    const int code = HitTest(x, y, 0xFFFFFF, nullptr);
    if (code & kHitLine) {
        // The low 16 bits of the hit code hold the line, counted from the top of the window and
        // not from the start of the pool.
        const int line = code & 0xFFFF;
        DrawScope scope(this);
        Draw4PosInfo record;
        InitHitInfo(&record, -1, x, y);
        if (HitTestItem(line, &record, kLineExactHit)) {
            const int area = record.hitItem;
            const int n = FindLinkAt(line, x, y);
            THyperLink* link = n >= 0 ? GetLinkItem(line, n) : nullptr;
            // An open box is a link whose shown text may hold dictionary
            // words: the word under the pointer goes before the box.
            bool replace = false;
            bool remembered = false;
            // A copy of the offer as it stood before a word is tried, so that a box already on
            // offer can be put back when no word lies under the pointer.
            TAutoLink kept = offer;
            if (link) {
                const bool openBox = link->IsOpenBox();
                // Line, area and start identify a link within a text. For links owned by objects
                // (64 and up) ref1 must agree as well with the value OfferLink stored.
                const bool same = offer.HasOffer() && offer.line == line && offer.area == area &&
                                  offer.start == link->start && (link->owner < 64 || link->ref1 == offer.linkValue);
                if (!offer.HasOffer()) {
                    if (!openBox) return OfferLink(line, area, n, *link, false, showPopup, x, y);
                } else if (same) {
                    // Still on the link already offered: the pop-up is armed only while none is
                    // visible, so moving about inside the link does not start it over.
                    if (showPopup && !IsPopupVisible()) ArmLinkPopup(*link, x, y);
                    if (!openBox || !autoLink) return showPopup ? 1 : 0;
                    remembered = true;
                } else if (!openBox) {
                    // The old offer is cancelled before the new link overwrites its fields,
                    // because its band can only be redrawn while line and area still name it.
                    CancelHover();
                    return OfferLink(line, area, n, *link, false, showPopup, x, y);
                } else {
                    // Over another open box the old offer stays for now. Whether a word or the box
                    // takes its place is known only after OfferWord has answered.
                    replace = true;
                }
            }
            // Words are offered in these three areas only. In the headword an open box gets no
            // offer while autoLink is on, and an earlier offer is cancelled below.
            const bool textArea = area == kSquItemPron || area == kSquItemTrans || area == kSquItemExample;
            if (autoLink && textArea && record.pos >= 0) {
                switch (OfferWord(line, area, record.pos, x, y, showPopup)) {
                    case WordOffer::kOffered: return 1;
                    case WordOffer::kNoWord:
                        if (remembered) {
                            offer.line = kept.line;
                            offer.area = kept.area;
                            offer.link = kept.link;
                            offer.start = kept.start;
                            offer.end = kept.end;
                        }
                        if (link) return OfferLink(line, area, n, *link, replace, showPopup, x, y);
                        break;
                    // A word was there but the dictionaries do not know it. OfferWord has already
                    // hidden the pop-up by then, so only the band and the fields are left to clear
                    // when no box takes over.
                    case WordOffer::kNotFound:
                        if (link) return OfferLink(line, area, n, *link, replace, showPopup, x, y);
                        if (offer.HasOffer()) {
                            offer.Redraw();
                            offer.Clear();
                        }
                        return 0;
                }
            } else if (link && (!autoLink || textArea)) {
                return OfferLink(line, area, n, *link, replace, showPopup, x, y);
            }
        }
    }
    if (offer.HasOffer()) CancelHover();
    return 0;
}

// Stores link `n` of the line as the offer and hides the pop-up of the previous one. The answer is
// 1 only when a new pop-up was armed; with showPopup false the offer is recorded all the same.
int Squre::OfferLink(int line, int area, int n, const THyperLink& link, bool replace, bool showPopup, int x, int y) {
    TAutoLink& offer = Capture()->autoLink;
    if (replace) {
        // Redraw comes before the fields change, while the offer still names the range that was
        // marked.
        offer.Redraw();
        HidePopup();
    }
    offer.line = line;
    offer.area = area;
    offer.link = n;
    offer.start = link.start;
    // The end lies one past the last character: start 5 and length 3 give 8.
    offer.end = link.start + link.length;
    offer.linkValue = link.ref1;
    HidePopup();
    if (!showPopup) return 0;
    ArmLinkPopup(link, x, y);
    return 1;
}

// Looks up the word around character `p` of the area's text and offers the longest match. kNoWord
// means there is no word at that place and leaves the offer and the pop-up untouched; kNotFound
// means the search gave nothing, and the pop-up is hidden by then.
Squre::WordOffer Squre::OfferWord(int line, int area, int p, int x, int y, bool showPopup) {
    TAutoLink& offer = Capture()->autoLink;
    const char16_t* text = GetAreaText(line, area);
    TLangProc* processor = group ? group->GetLangProc() : nullptr;
    int s = 0, e = 0;
    if (!processor || !text || !processor->GetWordSpan(text, p, &s, &e, true, 10) || e <= s) return WordOffer::kNoWord;
    // The same character of the same word offer: the answer is given without a new search. ref1
    // holds the position of the last search for this test.
    if (offer.HasOffer() && offer.link == -1 && offer.line == line && offer.area == area &&
        offer.record.kind == kLinkWord && offer.record.ref1 == p)
        return WordOffer::kOffered;
    // Each word gets a pop-up search of its own, filled by this pre-search.
    HidePopup();
    MatchArray local;
    // The matches go into the pop-up's own array when there is one, so that it is already filled
    // when it opens. Without a pop-up part, or when Renew gives nothing, the local array serves
    // for the offer alone.
    MatchArray* hits = &local;
    if (SquPopupSearchIF* part = SquPopupSearch()) {
        popup = part->Renew(popup, kPagePopupRemovedBits);
        if (popup) hits = part->Hits(popup);
    }
    const std::u16string_view all(text);
    const __tnstrW w(all.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)));
    const int k = LongestWordSearch(group.get(), w.c_str(), w.c_str(), p - s, GetPopupSearchFlags() | kPreSearchFlags,
                                    0, hits);
    if (k < 1 || hits->Count() == 0) return WordOffer::kNotFound;
    const MATCHINFO* m = (*hits)[hits->Count() - 1];
    // A match counts from the start of the word span, the offer from the start of the text. With s
    // = 10, a match start of 3 and k = 4, the offer runs from 13 to 17.
    const int s2 = s + m->start;
    // Another character of the word already offered may lead to the same match. The band is then
    // left alone, and only the position in ref1 moves on.
    if (!(offer.HasOffer() && offer.link == -1 && offer.line == line && offer.area == area && offer.start == s2)) {
        if (offer.HasOffer()) {
            offer.Redraw();
            offer.Clear();
        }
        offer.record = THyperLink{};
        offer.record.target = m->word;
        offer.record.kind = kLinkWord;
        offer.line = line;
        offer.area = area;
        // -1 marks a word offer: its target lies in offer.record, while a value from 0 up is an
        // index into the line's links.
        offer.link = -1;
        offer.start = s2;
        offer.end = s2 + k;
        offer.Redraw();
    }
    offer.record.ref1 = p;
    if (showPopup) ArmLinkPopup(offer.record, x, y);
    return WordOffer::kOffered;
}

void Squre::CancelHover() {
    if (!capture || !capture->autoLink.HasOffer()) return;
    HidePopup();
    TAutoLink& offer = capture->autoLink;
    // Only a word offer in a text area is redrawn, and only while its line is still in the pool.
    // This must come before line and area are set to -1, which would leave nothing to redraw.
    if (offer.area < 64 && offer.link == -1 && IsPoolLine(offer.line)) offer.Redraw();
    offer.area = -1;
    offer.line = -1;
    hoverActive = false;
}

void Squre::StopHover() {
    if (view) {
        for (int id : {kTimerHoverCheck, kTimerHoverPress, kTimerLinkStart, kTimerLinkConfirm}) view->KillTimer(id);
    }
    // CancelHover hides the pop-up through `popup`, so it goes before DeletePopup, which gives the
    // search up and clears the pointer.
    CancelHover();
    DeletePopup();
}

void Squre::ArmLinkPopup(const THyperLink& link, int x, int y) { Capture()->autoLink.Start(link, x, y); }

void Squre::LinkPopupTimer() {
    if (!capture) return;
    TAutoLink& offer = capture->autoLink;
    if (!offer.HasOffer() || !uiMain || !IsPoolLine(offer.line)) return;
    // The offer keeps its point in client coordinates; the pop-up wants screen coordinates.
    int x = offer.pointX, y = offer.pointY;
    if (view) view->ClientToScreen(&x, &y);
    QObject* owner = view ? view->Window() : nullptr;
    if (offer.link < 0) {
        // The word's pop-up search went (a hidden page, a deleted pop-up):
        // the offer is made again, with a search of its own.
        if (!popup && SquPopupSearch()) {
            // The point is copied because the new offer may write to the same object. HoverLink
            // runs with showPopup false, so it makes the offer and its search but arms no second
            // timer; the pop-up is started below.
            const int px = offer.pointX, py = offer.pointY;
            const bool ctrl = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
            CancelHover();
            hoverActive = HoverLink(px, py, false, capture->AutoLinkApplies(ctrl)) != 0;
            // The pointer's place may now give nothing or a link instead of a word, and then there
            // is no word pop-up to start.
            if (!offer.HasOffer() || offer.link >= 0) return;
        }
        StartLinkPopup(owner, x, y, offer.record.kind, offer.record.target.c_str(), &offer.record);
        return;
    }
    THyperLink* link = GetLinkItem(offer.line, offer.link);
    if (!link) return;
    // A box has no target to look up. When its timer runs out, it opens or closes in place.
    if (link->kind == kLinkBox) {
        ToggleBox(link, offer.line);
        return;
    }
    __tnstrW target;
    GetLinkTarget(*link, target, GetAreaText(offer.line, OwnerArea(link->owner)));
    // A link offer has no pre-search of its own, so the pop-up search is renewed just before the
    // start.
    popup = RenewPopupSearch(popup);
    StartLinkPopup(owner, x, y, link->kind, target.c_str(), link);
}

void Squre::StartLinkPopup(QObject* owner, int x, int y, int kind, const char16_t* text, const THyperLink* link) {
    if (kind == -1) return;
    // The window is placed 4 units right of and below the point, so (100, 200) becomes (104, 204).
    // Without a starter the call does nothing.
    if (linkPopupStarter) linkPopupStarter(owner, x + 4, y + 4, kind, text, link);
}

void Squre::StartPagePopup(QObject* owner, int x, int y, int kind, const char16_t* text, const THyperLink* link) {
    SquPopupSearchIF* part = SquPopupSearch();
    // The pop-up search must have been made before, by RenewPopupSearch or by OfferWord; this
    // method creates none.
    if (!part || !popup) return;
    SquLinkPopupRequest request;
    request.x = x;
    request.y = y;
    request.kind = kind;
    request.text = text ? text : u"";
    if (link) {
        request.aux = link->aux;
        request.ref1 = link->ref1;
        request.ref2 = link->ref2;
        request.source = link->source;
    }
    request.owner = owner;
    part->Start(popup, request);
}

// A null link hides the pop-up. Otherwise it opens at the point of the current offer, whatever
// place the link itself has on the page.
void Squre::ShowLinkPopup(const THyperLink* link) {
    if (!link) {
        HidePopup();
        return;
    }
    const TAutoLink& offer = Capture()->autoLink;
    int x = offer.pointX, y = offer.pointY;
    if (view) view->ClientToScreen(&x, &y);
    const __tnstrW target(link->target.c_str());
    popup = RenewPopupSearch(popup);
    StartLinkPopup(nullptr, x, y, link->kind, target.c_str(), link);
}

// Hides only: `popup` stays valid and can be shown or renewed later. DeletePopup is the call that
// gives it up.
void Squre::HidePopup() {
    if (popup)
        if (SquPopupSearchIF* part = SquPopupSearch()) part->Hide(popup);
}

void Squre::DeletePopup() {
    if (!popup) return;
    if (SquPopupSearchIF* part = SquPopupSearch()) part->Delete(popup);
    popup = nullptr;
}

bool Squre::IsPopupVisible() const {
    SquPopupSearchIF* part = popup ? SquPopupSearch() : nullptr;
    return part && part->Visible(popup);
}

QObject* Squre::GetPSWHandle() { return uiMain ? uiMain->GetPopupSearchWindowHandle() : nullptr; }

// --- the pop-up part --------------------------------------------------------------

namespace {
// One part serves all pages. While it is null no pop-up search can be made, and the methods here
// that need the part do nothing or answer false.
SquPopupSearchIF* g_popupPart = nullptr;
}  // namespace

QARN_SEAM("SetSquPopupSearch", [] { return g_popupPart == nullptr; });

// Returns the former part so that the caller can put it back. Neither part is deleted here.
SquPopupSearchIF* SetSquPopupSearch(SquPopupSearchIF* part) {
    SquPopupSearchIF* old = g_popupPart;
    g_popupPart = part;
    return old;
}

SquPopupSearchIF* SquPopupSearch() { return g_popupPart; }

// Without a part the answer is null, and callers assign it to `popup`, so a page then has no
// pop-up search at all. The 0 removes no flag bits, unlike the renewal in OfferWord.
TPopupSearch* RenewPopupSearch(TPopupSearch* old) {
    SquPopupSearchIF* part = SquPopupSearch();
    return part ? part->Renew(old, 0) : nullptr;
}

void Squre::ReleaseMouse(bool keep) {
    if (!keep && capture) capture->CancelCapture();
}

__tnstrW Squre::GetLinkTextAt(int line, int x, int y) {
    // A negative line asks for the line under the point; a line from 0 up is taken as given.
    if (line < 0) {
        const int code = HitTest(x, y, 0xFFFFFF, nullptr);
        if (!(code & kHitLine)) return {};
        line = code & 0xFFFF;
    }
    DrawScope scope(this);
    Draw4PosInfo record;
    InitHitInfo(&record, -1, x, y);
    if (!HitTestItem(line, &record, kLineExactHit)) return {};
    const int n = FindLinkAt(line, x, y);
    const THyperLink* link = n >= 0 ? GetLinkItem(line, n) : nullptr;
    if (!link) return {};
    __tnstrW target;
    GetLinkTarget(*link, target, GetAreaText(line, OwnerArea(link->owner)));
    return target;
}

bool Squre::HasBoxLink(int line) const {
    THyperLinks* links = IsPoolLine(line) ? LinksOf(top + line) : nullptr;
    for (int i = 0; links && i < links->Count(); ++i)
        if (links->Item(i)->IsBox()) return true;
    return false;
}

bool Squre::HitTestLevel(int line, int x, int y) {
    if (!ItemShown(kSquItemLevel) || !IsPoolLine(line)) return false;
    DrawScope scope(this);
    Draw4PosInfo record;
    InitHitInfo(&record, -1, x, y);
    // Runs without kLineDraw: the line is walked only to fill the record, from which the hit area
    // is read.
    DrawLine(line, pool.Word(top + line), line == cursor, EntryOf(top + line), 0, &record);
    return record.hitItem == kSquItemLevel;
}

void Squre::DrawLinkRange(int area, int oldStart, int oldEnd, int newStart, int newEnd, int line) {
    // Serves word offers only: an offer with a link index is not marked this way.
    if (!IsPoolLine(line) || (capture && capture->autoLink.link != -1)) return;
    Draw4PosInfo record;
    InitHitInfo(&record, area);
    record.oldFrom = oldStart;
    record.oldTo = oldEnd;
    record.selFrom = newStart;
    record.selTo = newEnd;
    Draw4Params& params = GetDraw4Params();
    const int bar = params.selBar;
    // The drawing parameters are shared, so the bar value is changed for this one call and put
    // back after it.
    params.selBar = 2;
    DrawLine(line, pool.Word(top + line), line == cursor, EntryOf(top + line),
             kLineDraw | kLineSelOnly | kLineItemOnly | kLineNoObjectMark, &record);
    params.selBar = bar;
}

// --- links ----------------------------------------------------------------------

THyperLink* Squre::GetLinkItem(int line, int n) const {
    if (line < 0 || top + line >= pool.Count()) return nullptr;
    THyperLinks* links = LinksOf(top + line);
    return links ? links->Item(n) : nullptr;
}

int Squre::FindLinkAt(int line, int x, int y) {
    if (!IsPoolLine(line)) return -1;
    THyperLinks* links = LinksOf(top + line);
    if (!links) return -1;
    // Moves y into the line's own coordinates, in which the link rectangles are kept: y 50 with
    // topOffset 10 and 40 units of lines above gives 20.
    const int ry = y + topOffset - LinesHeight(line);
    // Searched from the last link back, so where rectangles overlap the later link wins.
    for (int i = links->Count() - 1; i >= 0; --i)
        if (HitTestRect(*links->Item(i), x, ry)) return i;
    return -1;
}

// Never gives null for a missing line or entry but an empty text. For the entry's texts the
// pointer goes into its own strings, so it must not be kept past a change of the entry.
const char16_t* Squre::GetAreaText(int line, int area) const {
    if (!IsPoolLine(line)) return u"";
    Japa* entry = EntryOf(top + line);
    switch (area) {
        case kSquItemWord: return pool.Word(top + line);
        case kSquItemPron: return entry ? entry->pronunciation.c_str() : u"";
        case kSquItemTrans: return entry ? entry->translation.c_str() : u"";
        case kSquItemExample: return entry ? entry->example.c_str() : u"";
        default: return u"";
    }
}

void Squre::OpenLink(THyperLink* link, int x, int y, int line) {
    if (!link) return;
    const int area = OwnerArea(link->owner);
    __tnstrW target;
    switch (link->kind) {
        case 0:
        // Boxes do nothing here, because ClickLink and LinkPopupTimer toggle them before a link
        // would be opened.
        case kLinkBox: return;
        case kLinkWord:
        case kLinkArrow:
            GetLinkTarget(*link, target, GetAreaText(line, area));
            FollowWordLink(target.c_str());
            return;
        // The only kind that uses x and y, which is why OpenFirstLink can pass zeros for its word
        // and arrow links.
        case kLinkBook: ArmLinkPopup(*link, x, y); return;
        default: break;
    }
    GetLinkTarget(*link, target, GetAreaText(line, area));
    void* owner = uiMain ? uiMain->GetHandle() : nullptr;
    bool opened;
    if (link->kind == kLinkFile || link->kind == kLinkText) {
        // By their kind: a file through the dictionaries' file-link folders
        // and the safe opener, a text file at its line and column in the
        // Popup Search Window.
        opened = AssociateExecuteEx(owner, target.c_str(), link->kind, true, nullptr);
    } else {
        // Addresses and the general form of other kinds are text of the
        // dictionary: the safe opener takes them, which never starts a
        // program with parameters from them unasked.
        opened = SafeOpenUrl(owner, target.c_str());
    }
    if (!opened) SetStatusById(kMsgLinkOpenFailed, -1, -1, -1);
}

void Squre::ToggleBox(THyperLink* link, int line) {
    // A closed box opens, an open one closes; the made-by-tag bit stays.
    link->state = static_cast<uint8_t>((link->state < 2 ? 2 : 0) | (link->state & 1));
    RemeasureLine(line);
    MeasureLines(line, line);
}

bool Squre::ClickLink(int line, int x, int y) {
    const int n = FindLinkAt(line, x, y);
    if (n < 0) return false;
    // The click acts at once, so the pending pop-up of the same link must not follow it.
    if (view) view->KillTimer(kTimerLinkStart);
    THyperLink* link = GetLinkItem(line, n);
    if (link && link->kind == kLinkBox) {
        ToggleBox(link, line);
        return true;
    }
    OpenLink(link, x, y, line);
    // True means that a link was hit, not that it opened; a failure shows in the status line.
    return true;
}

void Squre::FollowWordLink(const char16_t* text) {
    TLangProc* processor = group ? group->GetLangProc() : nullptr;
    const __tnstrW key = processor ? processor->MakeKey(text) : __tnstrW(text);
    // The word being left is recorded before SetWordText, which can move the page to another word.
    if (IsPoolLine(cursor)) PushLinkHistory(pool.Word(top + cursor), key.c_str());
    if (uiMain) uiMain->SetWordText(key.c_str(), true);
}

// Drops the entries after the present position, then adds the word followed. With A, B, C and the
// position at A, going from A to D leaves A, D with the position at 1. If the page had moved on to
// X in the meantime, X is added too: A, X, D.
void Squre::PushLinkHistory(const char16_t* from, const char16_t* to) {
    while (linkPos + 1 < linkHistory.Count()) linkHistory.Delete(linkHistory.Count() - 1);
    // A key text ("key TAB word") and the headword it came from name one
    // word: the current word is not added twice.
    const bool same = linkHistory.Count() > 0 &&
                      (CompareUnitsW(linkHistory.Text(linkPos), from) == 0 ||
                       CompareUnitsW(GetDisplayWord(linkHistory.Text(linkPos)), GetDisplayWord(from)) == 0);
    if (!same) linkHistory.Add(from);
    linkHistory.Add(to);
    linkPos = linkHistory.Count() - 1;
}

// Only word and arrow links count. With testOnly nothing is opened, so CanLinkMove can ask whether
// a forward step is possible.
bool Squre::OpenFirstLink(bool testOnly) {
    if (!IsPoolLine(cursor)) return false;
    THyperLinks* links = LinksOf(top + cursor);
    for (int i = 0; links && i < links->Count(); ++i) {
        THyperLink* link = links->Item(i);
        if (link->kind != kLinkWord && link->kind != kLinkArrow) continue;
        if (!testOnly) OpenLink(link, 0, 0, cursor);
        return true;
    }
    return false;
}

bool Squre::LinkMove(bool forward) {
    if (forward) {
        if (linkPos + 1 < linkHistory.Count()) {
            ++linkPos;
            if (uiMain) uiMain->SetWordText(linkHistory.Text(linkPos), true);
            return true;
        }
        // At the end of the history, forward means following the current word's first link, which
        // adds to the history.
        return OpenFirstLink(false);
    }
    int answer = 0;
    // Going back first leaves the sub-word list. Its answer counts only when the history has no
    // earlier entry to go to.
    if (srch.kind & SrchStat::kKindSubWords) answer = IncSearchAgain(nullptr);
    if (linkPos <= 0 || linkHistory.Count() == 0) return answer != 0;
    --linkPos;
    if (uiMain) uiMain->SetWordText(linkHistory.Text(linkPos), true);
    return true;
}

bool Squre::CanLinkMove(bool forward) {
    if (forward) return linkPos + 1 < linkHistory.Count() || OpenFirstLink(true);
    return (srch.kind & SrchStat::kKindSubWords) != 0 || linkPos > 0;
}

// --- lines, marks and the selection ---------------------------------------------

void Squre::SelectLine(int line) {
    if (!IsPoolLine(line)) return;
    if (uiMain) uiMain->SetWordText(pool.Word(top + line), false);
    SetCursor(line, false);
}

void Squre::EditCurrentWord() {
    if (uiMain) uiMain->EditWord(true, -1, nullptr, nullptr, 0, 0);
}

void Squre::InvertRectangle(const DrawRect& rect) {
    DrawScope scope(this);
    if (dc && dc->CanDraw()) ::InvertRect(dc, rect);
}

void Squre::InvertArea(const DrawRect& rect, DrawRect* out, int which) {
    DrawRect icon = rect;
    if (out) {
        icon.top = rect.top;
        // With `out` given, the area shrinks to one icon: the modified mark is the second box.
        // With left 100 and boxWidth 12 it spans 112 to 124. Without `out` the whole rectangle is
        // inverted.
        icon.left = rect.left + (which == kHitModifiedMark ? boxWidth : 0);
        icon.right = icon.left + boxWidth;
        icon.bottom = icon.top + boxHeight;
        *out = icon;
    }
    InvertRectangle(icon);
}

void Squre::InvertBox(int line, int flags, const DrawRect& rect) {
    InvertRectangle(rect);
    const int bit = flags == 0x20 ? 0x20 : 0x40;
    Japa* entry = IsPoolLine(line) ? EntryOf(top + line) : nullptr;
    // Asks for the opposite of the bit's present state. The entry is not changed here; storing the
    // mark is left to markSetter.
    if (entry && markSetter) markSetter(line, bit, (entry->attribute & bit) == 0);
}

bool Squre::CanScrollForward() {
    // Height from the window's top edge to the end of the pool. With 900 of lines, topOffset 20
    // and a view of 880 the rest just fits, and the answer is false.
    const int rest = LinesHeight(pool.Count() - top) - topOffset;
    return rest > viewHeight;
}

__tnstrW Squre::GetSelectionString() {
    if (!capture || !capture->ValidSelection() || capture->part >= 16 || capture->anchor == capture->end) return {};
    const std::u16string_view text(GetAreaText(capture->item, capture->part));
    // The anchor may lie behind the end, and the text may be shorter than when it was selected.
    // Anchor 9 and end 4 give 4 to 9, or 4 to 6 in a text of six characters.
    const int from = std::clamp(std::min(capture->anchor, capture->end), 0, static_cast<int>(text.size()));
    const int to = std::clamp(std::max(capture->anchor, capture->end), 0, static_cast<int>(text.size()));
    return __tnstrW(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

bool Squre::IsObjectSelected() const { return capture && capture->part > 15; }

bool Squre::HasSelection(int itemMask) const {
    if (!capture || !capture->ValidSelection()) return false;
    const bool object = capture->part >= 16;
    // In a text an empty range is no selection, while an object (part 16 and up) counts without
    // any range.
    if (!object && (capture->part == 15 || capture->anchor == capture->end)) return false;
    return (ItemBit(object ? kSquItemObject : capture->part) & itemMask) != 0;
}

void Squre::CancelCapture() {
    if (capture) capture->EndSelection();
}

// --- the capture's hooks in drawing and moving --------------------------------------

void Squre::CaptureCancelSelection() { CancelCapture(); }
void Squre::CaptureEndSelection() { CancelCapture(); }

void Squre::CaptureForgetSelection() {
    if (!capture) return;
    // Only forgets the numbers, without EndSelection as in CancelCapture.
    capture->item = capture->anchor = capture->end = capture->part = -1;
}

void Squre::CaptureShiftLines(int delta) {
    if (!capture) return;
    if (capture->item >= 0) capture->item += delta;
    if (capture->autoLink.line >= 0) capture->autoLink.line += delta;
}

void Squre::CaptureSetHoverLine(int line) {
    if (capture) capture->hoverItem = line;
}

int Squre::CaptureSelectedObject() const {
    return capture && capture->part >= 16 ? capture->part : -1;
}

void Squre::CaptureSetObjectCorner(int x, int y) {
    objectCornerX = x;
    objectCornerY = y;
}

// Gives anchor and end as they are stored, so `from` can be greater than `to`. Both are written
// only when the answer is true.
bool Squre::CaptureHeadwordSelection(int line, int* from, int* to) const {
    if (!capture || capture->item != line || capture->part != kSquItemWord || capture->anchor == capture->end)
        return false;
    *from = capture->anchor;
    *to = capture->end;
    return true;
}

void Squre::CaptureRedrawSelection(int line) {
    if (capture) capture->RedrawSelection(line);
}

void Squre::CaptureBeginPaint() {}
void Squre::CaptureEndPaint() {}

void Squre::PopupFileLink() {
    if (!SquSwitches().followFileLinks || !IsPoolLine(cursor)) return;
    Japa* entry = EntryOf(top + cursor);
    if (!entry) return;
    THyperLinks found;
    // The links are searched afresh in the translation text, so this does not depend on the line's
    // own link list. `link` points into this local list and is valid only until the method
    // returns.
    found.FindLinks(kOwnerTranslation, entry->translation.c_str());
    const THyperLink* link = nullptr;
    for (int i = 0; i < found.Count() && !link; ++i)
        if (found.Item(i)->kind == kLinkFile) link = found.Item(i);
    if (!link) return;
    __tnstrW path;
    GetLinkTarget(*link, path, entry->translation.c_str());
    THyperLink& record = Capture()->autoLink.record;
    if (record.kind == kLinkFile && CompareUnitsW(record.target.c_str(), path.c_str()) == 0) return;  // its pop-up was started already
    // The record outlives `found`, so it takes a copy, and the starter gets the record's address.
    // The target becomes the resolved path, which the test above compares at the next call.
    record = *link;
    record.owner = kOwnerTranslation;
    record.target = path;
    int x = ColLeft(kSquItemTrans), y = LineTop(cursor);
    if (view) view->ClientToScreen(&x, &y);
    popup = RenewPopupSearch(popup);
    StartLinkPopup(view ? view->Window() : nullptr, x, y, kLinkFile, path.c_str(), &record);
}

// --- linked files ----------------------------------------------------------------------

bool FindLinkedFile(MultiQarn* group, __tnstrW& out, const char16_t* name, int* dicIndex) {
    if (dicIndex) *dicIndex = -1;
    if (!name || !*name) return false;
    const __tnstrW folder = GlobalLinkFolder();
    if (group) {
        const int found = group->FindLinkedFile(name, folder.c_str(), out);
        if (dicIndex) *dicIndex = found;
        if (found != -1) return true;
    }
    return FindLinkedFileIn(name, nullptr, nullptr, kLinkInBaseFolder, out);
}

// The form for one dictionary. Its last step passes 0 instead of kLinkInBaseFolder, and it reports
// no index.
bool FindLinkedFileEx(DicOwner* dictionary, __tnstrW& out, const char16_t* name) {
    if (!name || !*name) return false;
    if (dictionary && dictionary->FindLinkedFile(name, 0, out)) return true;
    return FindLinkedFileIn(name, nullptr, nullptr, 0, out);
}
