/*
 * Runs a text through a chain of regular expressions and works out one true or false answer. Match
 * searches link by link until the answer is settled, asking Next for the link to follow, so an
 * override of Next decides which links count for a field. Each link keeps its last hit;
 * CollectHits moves that hit along the text and then restores the first one for GetMatch. Patterns
 * must therefore be compiled before Match, and Match must run before GetMatch.
 */
#include "foundation/regexp_chain.h"

#include <climits>

namespace {

int32_t ClampUnits(size_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

}  // namespace

GenericRexp::~GenericRexp() { DeleteChainIteratively(std::move(next), &GenericRexp::next); }

// Links before the failing one stay compiled, and those after it are not tried.
GenericRexp* GenericRexp::CompileChain() {
    for (GenericRexp* link = this; link; link = link->next.get()) {
        if (!link->Compile(link->pattern.c_str())) return nullptr;
    }
    return this;
}

// The pattern is stored before compiling, so it stays even when the answer is null; that null may
// also come from a later link.
GenericRexp* GenericRexp::SetPattern(const char16_t* text) {
    pattern = text;
    return CompileChain();
}

bool GenericRexp::Search(const char16_t* text) {
    return Search(text, __tnstrW::StrLen(text), 0);
}

bool GenericRexp::Match(const char16_t* text, RegexHitList* hits, int field_id) {
    return Match(text, __tnstrW::StrLen(text), hits, field_id);
}

// This link is searched whatever its field; start from FindFieldNode to skip terms for other
// fields.
bool GenericRexp::Match(const char16_t* text, size_t length, RegexHitList* hits, int field_id) {
    if (!text) {
        text = u"";
        length = 0;
    }
    bool decided = false;  // an OR after a successful link made the chain true
    GenericRexp* link = this;
    for (;;) {
        link->matched = false;
        bool found = link->Search(text, length, 0);
        // With negation a hit is the failure: found and negate both true, or both false, mean that
        // the link failed.
        bool failed = found == link->negate;
        if (hits && !link->negate && !failed) link->CollectHits(text, length, *hits);
        GenericRexp* following = link->Next(field_id);
        if (!following) {
            // With a hit list, A OR B where A hits and B fails is still true here through decided.
            bool result = !failed || decided;
            link->matched = result;
            return result;
        }
        // The operator belongs to the later link, and a link skipped by Next takes its operator
        // with it: with fields 1, 2 (OR), 1 (AND), a test of field 1 sees a plain AND.
        if (following->connector && !failed) {
            link->matched = true;
            if (!hits) return true;
            decided = true;
        } else if (!following->connector && failed && !decided) {
            return false;
        }
        link = following;
    }
}

void GenericRexp::CollectHits(const char16_t* text, size_t length, RegexHitList& hits) {
    int first_length = 0;
    int first_start = 0;
    if (!GetMatchRange(&first_length, &first_start)) return;
    size_t start = static_cast<size_t>(first_start);
    size_t end = start + static_cast<size_t>(first_length);
    for (;;) {
        auto* hit = new RegexHit{ClampUnits(start), ClampUnits(end - start)};
        if (hits.Add(hit) < 0) {
            delete hit;
            break;
        }
        // An empty hit moves on by one character (a surrogate pair is one),
        // so a pattern that matches the empty text cannot hold the scan.
        size_t from = end;
        if (end == start) {
            if (from >= length) break;
            from += (from + 1 < length && text[from] >= 0xD800 && text[from] <= 0xDBFF &&
                     text[from + 1] >= 0xDC00 && text[from + 1] <= 0xDFFF)
                        ? 2
                        : 1;
        }
        // from may equal length, so an empty hit at the very end can still be found; the check
        // above then ends the scan.
        if (from > length || !Search(text, length, from)) break;
        int hit_length = 0;
        int hit_start = 0;
        if (!GetMatchRange(&hit_length, &hit_start)) break;
        start = static_cast<size_t>(hit_start);
        end = start + static_cast<size_t>(hit_length);
    }
    // GetMatch answers the first hit, as without a hit list.
    Search(text, length, 0);
}

// Match sets the flag only where an OR or the end of the chain settled the answer as true, so for
// A AND B this reports the hit of B.
bool GenericRexp::GetMatch(int* length, int* start, int field_id) {
    for (GenericRexp* link = this; link; link = link->Next(field_id)) {
        if (link->matched && link->GetMatchRange(length, start)) return true;
    }
    return false;
}

GenericRexp* GenericRexp::Next(int) { return next.get(); }

void GenericRexp::SetOption(unsigned bits, bool on) {
    if (on) {
        options |= bits;
    } else {
        options &= ~bits;
    }
}

void GenericRexp::SetNext(std::unique_ptr<GenericRexp> link) {
    // The replaced rest is destroyed on return; a caller that wants to keep it calls TakeNext
    // first.
    std::unique_ptr<GenericRexp> old = std::move(next);
    next = std::move(link);
}

// The matched flag is not copied: a copy starts without a result.
std::unique_ptr<GenericRexp> GenericRexp::CloneLink() const {
    std::unique_ptr<GenericRexp> copy = NewInstance();
    if (!copy || !copy->Load()) return nullptr;
    copy->options = options;
    copy->pattern = pattern;
    copy->connector = connector;
    copy->negate = negate;
    return copy;
}

std::unique_ptr<GenericRexp> GenericRexp::Clone() const {
    std::unique_ptr<GenericRexp> head = CloneLink();
    if (!head) return nullptr;
    GenericRexp* tail = head.get();
    for (const GenericRexp* link = next.get(); link; link = link->next.get()) {
        std::unique_ptr<GenericRexp> copy = link->CloneLink();
        // head owns the copies made so far, so leaving here frees them.
        if (!copy) return nullptr;
        tail->next = std::move(copy);
        tail = tail->next.get();
    }
    // A copy of a chain that compiled compiles the same way; one that did
    // not stays uncompiled, as the original.
    head->CompileChain();
    return head;
}

GenericRexp* QarnRegExp::Next(int field_id) {
    // A link of another kind has no field and applies to every one.
    for (GenericRexp* link = NextLink(); link; link = link->NextLink()) {
        auto* q = dynamic_cast<QarnRegExp*>(link);
        if (!q || q->fieldId == 0 || q->fieldId == field_id) return link;
    }
    return nullptr;
}

QarnRegExp* QarnRegExp::NextForField(int field_id) const {
    for (GenericRexp* link = NextLink(); link; link = link->NextLink()) {
        auto* q = dynamic_cast<QarnRegExp*>(link);
        if (q && (q->fieldId == 0 || q->fieldId == field_id)) return q;
    }
    return nullptr;
}

QarnRegExp* QarnRegExp::FindFieldNode(QarnRegExp* link, int field_id) {
    if (!link) return nullptr;
    if (link->fieldId == 0 || link->fieldId == field_id) return link;
    return link->NextForField(field_id);
}

std::unique_ptr<QarnRegExp> QarnRegExp::Clone() const {
    std::unique_ptr<GenericRexp> copy = GenericRexp::Clone();
    // Every link of a QarnRegExp chain is made by NewInstance of its own
    // kind, so the copy's head is a QarnRegExp as well.
    return std::unique_ptr<QarnRegExp>(static_cast<QarnRegExp*>(copy.release()));
}

std::unique_ptr<GenericRexp> QarnRegExp::CloneLink() const {
    std::unique_ptr<GenericRexp> copy = GenericRexp::CloneLink();
    // When the base copy failed, the cast of null gives null and null is returned.
    if (auto* q = dynamic_cast<QarnRegExp*>(copy.get())) {
        q->fieldId = fieldId;
        q->unfitForEmphasis = unfitForEmphasis;
    }
    return copy;
}
