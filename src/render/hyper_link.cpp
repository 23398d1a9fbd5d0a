/*
 * Finds the clickable links in an entry's plain text and keeps them, with links that other code
 * appends, in one owning list. FindLinks records only where a link lies; GetLinkTarget later cuts
 * the target out of the text, so it must be given the string that was searched. Open boxes can be
 * copied out of a list and their state put back on a rebuilt one. DrawObjectWithLinks lends the
 * list to an attached object for a single draw.
 */
#include "render/hyper_link.h"

#include <algorithm>

#include "dictionary/jlink.h"
#include "foundation/seams.h"
#include "foundation/url_scan.h"
#include "render/draw_context.h"

// GetLinkTarget indexes this table with kind - 1, so the row for kind k must stay at index k - 1.
// Kind 3 therefore reads the "http:" row, while the "https:" row fills the place of kind 4, which
// has no constant. Both have skip 0, which keeps the scheme in the target.
const LinkPrefix kLinkPrefixes[kLinkPrefixCount] = {
    {u"word:", 5, 5, kLinkWord},   {u"\u2192", 1, 1, kLinkArrow}, {u"http:", 5, 0, kLinkUrl},
    {u"https:", 6, 0, kLinkUrl},   {u"mailto:", 7, 0, kLinkMail}, {u"file:", 5, 5, kLinkFile},
    {u"text:", 5, 5, kLinkText},
};

THyperLinks::THyperLinks() { links_.reserve(16); }

THyperLinks::~THyperLinks() = default;

// openLink and openStack point at links of this list, so they are dropped with it. collect,
// current, textBase and openStart keep their values.
void THyperLinks::Clear() {
    openStack.clear();
    openLink = nullptr;
    links_.clear();
    iter = -1;
}

// Growth of the vector moves the unique_ptrs but not the links they own, so the returned pointer
// holds until the link is removed.
THyperLink* THyperLinks::Add(std::unique_ptr<THyperLink> link) {
    links_.push_back(std::move(link));
    return links_.back().get();
}

THyperLink* THyperLinks::AddNew() { return Add(std::make_unique<THyperLink>()); }

// Links A B C D with a count of 2 become C D A B; a count of 0 or of the whole list changes
// nothing.
void THyperLinks::RotateFront(int count) {
    count = std::clamp(count, 0, Count());
    std::rotate(links_.begin(), links_.begin() + count, links_.end());
}

// One cursor serves all kinds: links passed over while looking for one kind are not seen again
// without Rewind. After a miss the cursor stands at the end, so further calls answer null until
// Rewind or until links are appended.
THyperLink* THyperLinks::NextOfKind(int kind) {
    for (int i = std::max(iter, 0); i < Count(); ++i) {
        if (links_[size_t(i)]->kind == kind) {
            iter = i + 1;
            return links_[size_t(i)].get();
        }
    }
    iter = Count();
    return nullptr;
}

namespace {
ObjectReferenceFinder g_object_references = nullptr;
}

QARN_SEAM("SetObjectReferenceFinder", [] { return g_object_references == nullptr; });

void SetObjectReferenceFinder(ObjectReferenceFinder finder) { g_object_references = finder; }

int THyperLinks::AddObjectReferences(const Japa& entry) {
    return g_object_references ? g_object_references(this, entry) : 0;
}

int THyperLinks::FindLinks(int owner, const char16_t* text) {
    return FindLinks(owner, text, int(SafeStrLen(text)));
}

namespace {

bool EndsWith(const char16_t* text, int p, const LinkPrefix& prefix) {
    if (p < prefix.length) return false;
    return std::equal(prefix.text, prefix.text + prefix.length, text + p - prefix.length);
}

// Just after the next '>' at or after `after`, or the end of the text.
int ThroughClosingBracket(const char16_t* text, int length, int after) {
    for (int i = after; i < length; ++i) {
        if (text[i] == u'>') return i + 1;
    }
    return length;
}

}  // namespace

int THyperLinks::FindLinks(int owner, const char16_t* text, int length) {
    collect = 0xFFFF;
    if (!text || length <= 0) return 0;
    int found = 0;
    auto append = [&](uint8_t kind, int start, int end) {
        THyperLink* link = AddNew();
        link->kind = kind;
        link->owner = uint8_t(owner);
        link->start = start;
        link->length = end - start;
        ++found;
    };
    // Every prefix but the arrow ends in a colon, so the scan stops at colons and compares
    // backwards. In "see word:cat, dog" the colon at 8 gives p = 9 and s = 4; the run stops at the
    // comma with end = 12, so the link has start 4 and length 8.
    for (int i = 0; i < length;) {
        if (text[i] != u':') {
            ++i;
            continue;
        }
        int p = i + 1;
        const LinkPrefix* row = nullptr;
        for (const LinkPrefix& r : kLinkPrefixes) {
            if (EndsWith(text, p, r)) {
                row = &r;
                break;
            }
        }
        if (!row) {
            i = p;
            continue;
        }
        int s = p - row->length;
        int start = s, end;
        if (s > 0 && text[s - 1] == u'<') {
            start = s - 1;
            end = ThroughClosingBracket(text, length, p);
        } else if (row->kind == kLinkUrl) {
            end = s + int(UrlRunLength(text, size_t(length), size_t(s)));
        } else {
            end = s;
            while (end < length && text[end] > 0x20 && text[end] != u',') ++end;
        }
        append(row->kind, start, end);
        // Going on from p at the least keeps the loop advancing even if the URL run ends before
        // the colon.
        i = std::max(end, p);
    }
    // The arrow reference has no colon and needs its own pass. Its links are appended after the
    // prefix links, so the list need not be in text order.
    for (int i = 1; i < length;) {
        if (text[i] != u'\u2192' || text[i - 1] != u'<') {
            ++i;
            continue;
        }
        int end = ThroughClosingBracket(text, length, i + 1);
        append(kLinkArrow, i - 1, end);
        i = end;
    }
    return found;
}

void GetLinkTarget(const THyperLink& link, __tnstrW& out, const char16_t* text) {
    if (link.kind == kLinkBook || !link.target.IsEmpty()) {
        out = link.target;
        return;
    }
    if (!text) return;
    int text_length = int(SafeStrLen(text));
    // The clamps keep the cut inside the text even when it is shorter than the one the link was
    // found in.
    int start = std::clamp(link.start, 0, text_length);
    int length = std::clamp(link.length, 0, text_length - start);
    const char16_t* covered = text + start;
    int lt = length > 0 && covered[0] == u'<' ? 1 : 0;
    int skip = link.kind >= 1 && link.kind <= kLinkPrefixCount ? kLinkPrefixes[link.kind - 1].skip : 0;
    // For "<word:cat>" lt = 1 and skip = 5 give from = 6, and the closing bracket gives to = 9,
    // which leaves "cat".
    int from = std::min(skip + lt, length);
    // Only a closing bracket that is there is dropped: a reference left open
    // at the end of its text keeps its last character.
    int close = lt && length > from && covered[length - 1] == u'>' ? 1 : 0;
    int to = std::max(from, length - close);
    out.tnstrAssign(covered + from, size_t(to - from));
}

void CopyOpenBoxes(const THyperLinks& list, std::vector<THyperLink>& out) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Item(i)->IsOpenBox()) out.push_back(*list.Item(i));
    }
}

bool HasOpenBox(const THyperLinks& list) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Item(i)->IsOpenBox()) return true;
    }
    return false;
}

int MarkOpenBoxes(THyperLinks& list, const std::vector<THyperLink>& saved) {
    for (int i = 0; i < list.Count(); ++i) {
        THyperLink* link = list.Item(i);
        if (!link->IsBox()) continue;
        for (const THyperLink& s : saved) {
            if (s.owner == link->owner && s.start == link->ref1) {
                // Only the made bit survives, so the state becomes exactly 3 whatever other bits
                // were set.
                link->state = uint8_t((link->state & kBoxMade) | kBoxOpen);
                break;
            }
        }
    }
    return int(saved.size());
}

void ClearObjectLinkAreas(THyperLinks& list, int owner) {
    for (int i = 0; i < list.Count(); ++i) {
        THyperLink* link = list.Item(i);
        if (link->owner != owner) continue;
        std::fill(std::begin(link->rect), std::end(link->rect), 0);
        link->lineHeight = link->firstLeft = link->lastRight = 0;
    }
}

int DrawObjectWithLinks(JLink& object, DrawContext* dc, DrawRect* rect, unsigned flags, THyperLinks* links,
                        int owner) {
    // Flags 1 draws; 0x101 or a null context only measures. Without a draw the object sets no new
    // areas, so those of an earlier draw have to be cleared.
    const bool drawn = dc != nullptr && (flags & 1) != 0 && (flags & 0x100) == 0;
    if (links != nullptr && !drawn) ClearObjectLinkAreas(*links, owner);
    if (links != nullptr && drawn) {
        dc->objectLinks = links;
        dc->objectOwner = owner;
    }
    const int h = object.Draw(dc, rect, flags);
    // Reset even when no list was lent, so that a later draw with this context cannot reach a list
    // that may be gone by then.
    if (dc != nullptr) dc->objectLinks = nullptr;
    return h;
}

bool StripControlChars(char16_t* text) {
    if (!text) return false;
    char16_t* out = text;
    const char16_t* p = text;
    // out never runs ahead of p, so the text can be packed in place. For a, tab, b, newline, out
    // ends at 2 and p at 4, and that difference gives the answer true.
    for (; *p; ++p) {
        if (*p >= 0x20) *out++ = *p;
    }
    *out = 0;
    return out != p;
}
