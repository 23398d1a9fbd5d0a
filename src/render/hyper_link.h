// Links of an entry: the places in its texts that the user can click.
//
// THyperLink: one link (kind, owning field, box state, target, area, place
// in the owner's text). THyperLinks: the owning list of one view line or
// pop-up frame; it is also the item link list of the search pool (PoolLinks).
// The mark-up parser appends the links that tags make while a layout runs
// (`collect`, `current`, `textBase`, `openLink`/`openStart`, `openStack`),
// and finds box links made by an earlier layout again with Rewind and
// NextOfKind.
//
// Link kinds: 1 "word:", 2 "<→...>" reference, 3 "http:"/"https:", 5
// "mailto:", 6 "file:", 7 "text:", 16 book reference, 32 `a` element, 48 `bx`
// box. Owners: 1 translation, 2 example, 8 pronunciation, 16 headword, 64 + n
// attached object n.
//
// Invariants: every link found in a text lies inside it; links are owned by
// the list and keep their address while they are in it (tags and the
// layout hold pointers to them).
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/strings.h"
#include "groups/search_pool.h"

class JLink;
struct DrawContext;
struct DrawRect;

inline constexpr uint8_t kLinkWord = 1;
inline constexpr uint8_t kLinkArrow = 2;
inline constexpr uint8_t kLinkUrl = 3;
inline constexpr uint8_t kLinkMail = 5;
inline constexpr uint8_t kLinkFile = 6;
inline constexpr uint8_t kLinkText = 7;
inline constexpr uint8_t kLinkBook = 16;
inline constexpr uint8_t kLinkAnchor = 32;
inline constexpr uint8_t kLinkBox = 48;

// Box state bits.
inline constexpr uint8_t kBoxMade = 1;
inline constexpr uint8_t kBoxOpen = 2;

// The prefixes of links in text, in the order they are tried.
struct LinkPrefix {
    const char16_t* text;
    int length;
    int skip;   // units GetLinkTarget drops from the front of the text
    uint8_t kind;
};
inline constexpr int kLinkPrefixCount = 7;
extern const LinkPrefix kLinkPrefixes[kLinkPrefixCount];

struct THyperLink {
    uint8_t kind = 0;
    uint8_t owner = 0;
    uint8_t aux = 0;
    uint8_t state = 0;
    __tnstrW target;
    int rect[4] = {0, 0, 0, 0};   // left, top, right, bottom
    int lineHeight = 0;
    int firstLeft = 0;
    int lastRight = 0;
    int start = 0;
    int length = 0;
    int ref1 = 0;
    int ref2 = 0;
    const void* source = nullptr;

    bool IsBox() const { return (state & kBoxMade) != 0; }
    bool IsOpenBox() const { return IsBox() && state > 1; }
    bool IsClosedBox() const { return (state & kBoxOpen) == 0; }
};

// One box the parser opened and has not closed: its link (null for a box
// that found no link) and where its body starts (-1 for a closed box).
struct THyperLinkInfo {
    THyperLink* link = nullptr;
    int bodyStart = -1;
};

class THyperLinks final : public PoolLinks {
public:
    THyperLinks();
    ~THyperLinks() override;
    THyperLinks(const THyperLinks&) = delete;
    THyperLinks& operator=(const THyperLinks&) = delete;

    // PoolLinks
    void Clear() override;
    // Appends a link for every prefix link and every "<→...>" reference in
    // the plain text, marked with `owner`; sets `collect` to 0xFFFF so that
    // the next drawing of each field also collects its tag-made links.
    int FindLinks(int owner, const char16_t* text) override;
    // References yielded by attached book references (through the finder
    // the book bridge installs): none while no book driver is bound.
    int AddObjectReferences(const Japa& entry) override;
    int Count() const override { return int(links_.size()); }

    int FindLinks(int owner, const char16_t* text, int length);
    THyperLink* Item(int i) const { return i >= 0 && i < Count() ? links_[size_t(i)].get() : nullptr; }
    // Takes the link; answers it.
    THyperLink* Add(std::unique_ptr<THyperLink> link);
    THyperLink* AddNew();
    // Moves the first `count` links behind the others, in their order.
    void RotateFront(int count);

    void Rewind() { iter = 0; }
    THyperLink* NextOfKind(int kind);
    bool Collecting() const { return (collect & current) != 0; }

    uint32_t collect = 0;
    uint8_t current = 0;
    const char16_t* textBase = nullptr;
    int openStart = 0;
    THyperLink* openLink = nullptr;
    std::vector<THyperLinkInfo> openStack;
    int iter = -1;

private:
    std::vector<std::unique_ptr<THyperLink>> links_;
};

// The target of a link: its explicit target, else the text it covers less
// the prefix skip and enclosing brackets; with no text `out` stays as it was.
void GetLinkTarget(const THyperLink& link, __tnstrW& out, const char16_t* text);

// Appends a copy of every open box link of the list.
void CopyOpenBoxes(const THyperLinks& list, std::vector<THyperLink>& out);
bool HasOpenBox(const THyperLinks& list);
// Opens every box link whose owner and `ref1` match a saved link's owner and
// `start`; answers the number of saved links.
int MarkOpenBoxes(THyperLinks& list, const std::vector<THyperLink>& saved);

// Gives every link of `owner` an empty area (no point hits it).
void ClearObjectLinkAreas(THyperLinks& list, int owner);

// Draws or measures attached object `owner` - 64 of an entry (Draw's flags:
// bit 0 draws unless 0x100 is set). With `links`, the list of the drawn
// entry, the object's own links there (owner `owner`) get the areas the
// object draws them in when it draws, and keep none when it does not; the
// context holds the list only for the call. Answers the object's height.
int DrawObjectWithLinks(JLink& object, DrawContext* dc, DrawRect* rect, unsigned flags, THyperLinks* links,
                        int owner);

// Removes, in place, every character below U+0020; true when any went.
bool StripControlChars(char16_t* text);

// What finds the references of an entry's attached objects (the book
// bridge, start-up); answers the number appended.
using ObjectReferenceFinder = int (*)(THyperLinks* links, const Japa& entry);
void SetObjectReferenceFinder(ObjectReferenceFinder finder);
