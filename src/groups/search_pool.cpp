/*
 * Keeps a page's words and decoded entries as two parallel lists, finds words by binary search
 * over their key bytes, and fills entries from one-line texts. The adding methods of Pool all end
 * in Insert, which builds the item, collects its links and undoes the first list's change if the
 * second fails. Neither Add nor Insert checks the key order that BSearch depends on, so callers
 * must supply the right position, usually the one BSearch answers.
 */
#include "groups/search_pool.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "foundation/seams.h"

namespace {

std::atomic<PoolLinksFactory> links_factory{nullptr};

// The key bytes of a word; the empty key when they cannot be made.
const uint8_t* KeyOf(kstr& key) {
    // A static byte gives CompareKeys a valid string when no key exists; the empty key sorts
    // before every non-empty one.
    static const uint8_t kEmpty[1] = {0};
    const uint8_t* bytes = key.GetKey();
    return bytes ? bytes : kEmpty;
}

int CompareKeys(const uint8_t* a, const uint8_t* b) {
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

// `text` with every " \ " turned into CR LF.
void AssignWithBreaks(__tnstrW& target, std::u16string_view text) {
    std::u16string out;
    // Each break shrinks three characters to two, so the input's length is enough.
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(u" \\ ", from)) != std::u16string_view::npos; from = at + 3) {
        out.append(text.substr(from, at - from));
        out.append(u"\r\n");
    }
    out.append(text.substr(from));
    target.tnstrAssign(out.c_str(), out.size());
}

}  // namespace

QARN_SEAM("SetPoolLinksFactory", [] { return links_factory.load() == nullptr; });

// Items ask for the factory once, in their constructor, so a later change does not reach items
// that already exist.
void SetPoolLinksFactory(PoolLinksFactory factory) { links_factory.store(factory); }

TPoolItem::TPoolItem(Japa* entry_, int tag_) : entry(entry_ ? entry_ : new Japa), tag(tag_) {
    if (PoolLinksFactory factory = links_factory.load()) links.reset(factory());
    RefreshLinks();
}

TPoolItem::~TPoolItem() = default;

int TPoolItem::RefreshLinks() {
    if (!links) return 0;
    // FindLinks and AddObjectReferences append, so without this a second call would list the links
    // twice.
    links->Clear();
    int found = links->FindLinks(kPartPronunciation, entry->pronunciation.c_str());
    found += links->FindLinks(kPartTranslation, entry->translation.c_str());
    found += links->FindLinks(kPartExample, entry->example.c_str());
    found += links->AddObjectReferences(*entry);
    return found;
}

PrimaryPool::PrimaryPool(int reserve) : key_context(DefaultCodeContext()) { words.Reserve(reserve); }

PrimaryPool::~PrimaryPool() = default;

// Needs the words sorted by key in the current key context. The answer does not tell a hit from an
// insertion point, so the caller has to compare the word there. With keys a, c, e and d sought,
// the range goes from 0..3 to 2..3 to 2..2, and the answer is 2. Among words with equal keys, it
// may be any of them.
int PrimaryPool::BSearch(const char16_t* word) const {
    int low = 0;
    int high = words.Count();
    if (high == 0) return 0;
    kstr sought(word ? word : u"", key_context);
    // The sought key is made once for the whole loop, and its kstr stays in scope as long as the
    // key is used.
    const uint8_t* sought_key = KeyOf(sought);
    while (low < high) {
        int middle = (low + high) / 2;
        kstr item(words.Text(middle), key_context);
        int order = CompareKeys(sought_key, KeyOf(item));
        if (order == 0) return middle;
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

const char16_t* PrimaryPool::GetText(int index, int kind) const {
    if (index < 0 || index >= words.Count()) return nullptr;
    // Headwords come from the word list, so they are available even where EntryAt has no entry.
    if (kind == kPartHeadword) return words.Text(index);
    static const char16_t kEmpty[1] = {};
    const Japa* entry = EntryAt(index);
    switch (kind) {
    case kPartTranslation: return entry ? entry->translation.c_str() : kEmpty;
    case kPartExample: return entry ? entry->example.c_str() : kEmpty;
    case kPartPronunciation: return entry ? entry->pronunciation.c_str() : kEmpty;
    default: return nullptr;
    }
}

Pool::Pool() : PrimaryPool(kWindow), items(kWindow, true) {}

Pool::~Pool() = default;

const Japa* Pool::EntryAt(int index) const {
    TPoolItem* item = Item(index);
    return item ? item->Entry() : nullptr;
}

void Pool::Clear() {
    words.Clear();
    items.Clear();
}

int Pool::AddCopy(const char16_t* word, const Japa& entry, int tag) {
    auto* copy = new Japa;
    copy->Assign(entry);
    return Add(new __tnstrW(word), copy, tag);
}

// Appends without looking at the key, so the words must arrive in key order for BSearch to work.
int Pool::Add(__tnstrW* word, Japa* entry, int tag) { return Insert(words.Count(), word, entry, tag); }

int Pool::InsertCopy(int index, const char16_t* word, const Japa& entry, int tag) {
    auto* copy = new Japa;
    copy->Assign(entry);
    return Insert(index, new __tnstrW(word), copy, tag);
}

int Pool::Insert(int index, __tnstrW* word, Japa* entry, int tag) {
    if (index < 0 || index > words.Count()) {
        delete word;
        delete entry;
        return -1;
    }
    // From here on the item owns the entry, so the failure paths below delete the item and not the
    // entry as well. A null entry has become an empty one.
    auto* item = new TPoolItem(entry, tag);
    if (words.Insert(index, word) != 0) {
        delete word;
        delete item;
        return -1;
    }
    if (items.Insert(index, item) != 0) {
        // The word already belongs to the list, so it is removed there; this brings both lists
        // back to the same length.
        words.Delete(index);
        delete item;
        return -1;
    }
    return 0;
}

void Pool::Delete(int index) {
    if (index < 0 || index >= words.Count()) return;
    words.Delete(index);
    items.Delete(index);
}

// Both ends are inclusive: in a pool of 5, the range 3 to 9 becomes 3 to 4. In an empty pool last
// becomes -1, and nothing happens.
void Pool::DeleteRange(int first, int last) {
    if (first < 0) first = 0;
    if (last >= words.Count()) last = words.Count() - 1;
    if (first > last) return;
    words.DeleteRange(first, last);
    items.DeleteRange(first, last);
}

int Pool::RefreshItemLinks(int index) {
    TPoolItem* item = Item(index);
    return item ? item->RefreshLinks() : -1;
}

void SetJapaText(char16_t* text, Japa& entry, bool split, bool line_breaks) {
    std::u16string_view all(text ? text : u"");
    std::u16string_view translation = all;
    std::u16string_view example;
    bool has_example = false;
    if (split) {
        size_t at = all.find(u" / ");
        if (at != std::u16string_view::npos) {
            translation = all.substr(0, at);
            example = all.substr(at + 3);
            has_example = true;
            // The terminator falls on the separator's first character, outside both views, so they
            // stay valid for the assignments below. For "cat / a cat" the cut is at 3 and the
            // example starts at 6; a later " / " stays in the example. Null text has no separator
            // and so is not written to.
            text[at] = 0;  // the caller's text ends with the translation
        }
    }
    if (line_breaks)
        AssignWithBreaks(entry.translation, translation);
    else
        entry.translation.tnstrAssign(translation.data(), translation.size());
    if (!has_example) return;
    if (line_breaks)
        AssignWithBreaks(entry.example, example);
    else
        entry.example.tnstrAssign(example.data(), example.size());
}
