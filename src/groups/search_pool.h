// The pool of a word-list page: the entries a page can show, in key order.
//
// PrimaryPool: the sorted headwords and the key search over them. Words are
// compared as key bytes in the pool's key context (the page's group), so
// words that the context folds together (case, width) are one key.
// Pool: adds one TPoolItem per word (the decoded entry, the index of the
// dictionary it came from, the links found in it); word i and item i always
// belong together, and every operation keeps both lists the same length.
// The pool sets no limit of its own: the page keeps it at 256 entries.
//
// PoolLinks: what an item keeps of the links in its entry. The entry
// renderer provides the real list and installs its factory at start-up with
// SetPoolLinksFactory; without one, items keep no links.
//
// SetJapaText and the one-line separators serve the one-line text form of
// an entry ("headword /// translation / example").
//
// Ownership: a pool owns its words and items; an item owns its entry and
// its links. Threads: a pool belongs to the GUI thread of its page.
#pragma once

#include <cstdint>
#include <memory>

#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "foundation/flex_array.h"
#include "foundation/string_list.h"

// Between headword and translation in the one-line text form.
inline constexpr char16_t kOneLineFieldSeparator[] = u" /// ";
// Between the texts of merged entries.
inline constexpr char16_t kMergeSeparator[] = u",";

// Part codes of entry texts, as GetText and the link finder take them.
inline constexpr int kPartTranslation = 1;
inline constexpr int kPartExample = 2;
inline constexpr int kPartPronunciation = 8;
inline constexpr int kPartHeadword = 16;

class PoolLinks {
public:
    virtual ~PoolLinks() = default;
    virtual void Clear() = 0;
    // Appends every link in `text`, marked with `part`; answers how many.
    virtual int FindLinks(int part, const char16_t* text) = 0;
    // Appends the references that the entry's attached reference objects
    // yield (none while no book driver is bound); answers how many.
    virtual int AddObjectReferences(const Japa& entry) = 0;
    virtual int Count() const = 0;
};

using PoolLinksFactory = PoolLinks* (*)();
// Installs the maker of the items' link lists (null: items keep no links).
// Set once at start-up, before pools are filled.
void SetPoolLinksFactory(PoolLinksFactory factory);

class TPoolItem {
public:
    // Takes the entry (null becomes an empty entry) and collects its links.
    TPoolItem(Japa* entry, int tag);
    ~TPoolItem();
    TPoolItem(const TPoolItem&) = delete;
    TPoolItem& operator=(const TPoolItem&) = delete;

    // Collects the links again after the entry changed: pronunciation,
    // translation, example, then attached references. Answers the count.
    int RefreshLinks();

    Japa* Entry() const { return entry.get(); }
    int Tag() const { return tag; }
    // Null when no link factory is installed.
    PoolLinks* Links() const { return links.get(); }

private:
    std::unique_ptr<Japa> entry;
    int tag;
    std::unique_ptr<PoolLinks> links;
};

class PrimaryPool {
public:
    explicit PrimaryPool(int reserve);
    virtual ~PrimaryPool();
    PrimaryPool(const PrimaryPool&) = delete;
    PrimaryPool& operator=(const PrimaryPool&) = delete;

    // The index of a word with the same key, else where the word would be
    // inserted (0 for an empty pool).
    virtual int BSearch(const char16_t* word) const;

    // The text of pooled entry `index`: kPartTranslation, kPartExample,
    // kPartPronunciation or kPartHeadword; empty when the entry has none;
    // null for another kind or an index outside the pool.
    const char16_t* GetText(int index, int kind) const;

    int Count() const { return words.Count(); }
    const char16_t* Word(int index) const { return words.Text(index); }
    const CodeContext* KeyContext() const { return key_context; }
    // Null restores the default context.
    void SetKeyContext(const CodeContext* context) { key_context = context ? context : DefaultCodeContext(); }

protected:
    // The entry of word `index`; the plain word list has none.
    virtual const Japa* EntryAt(int index) const { return nullptr; }

    tnstrW_vec words;
    const CodeContext* key_context;
};

class Pool : public PrimaryPool {
public:
    static constexpr int kWindow = 256;

    Pool();
    ~Pool() override;

    virtual void Clear();
    // Add and Insert take the word and the entry whatever the answer: on -1
    // (no memory, or an index outside 0..Count()) they are deleted and the
    // pool is unchanged. The Copy forms copy the caller's word and entry.
    virtual int AddCopy(const char16_t* word, const Japa& entry, int tag);
    virtual int Add(__tnstrW* word, Japa* entry, int tag);
    virtual int InsertCopy(int index, const char16_t* word, const Japa& entry, int tag);
    virtual int Insert(int index, __tnstrW* word, Japa* entry, int tag);
    // Indexes outside the pool are ignored; a range is cut to the pool.
    virtual void Delete(int index);
    virtual void DeleteRange(int first, int last);

    TPoolItem* Item(int index) const { return index >= 0 && index < items.Count() ? items.Item(index) : nullptr; }
    // Collects the links of item `index` again; -1 for an index outside.
    int RefreshItemLinks(int index);

protected:
    const Japa* EntryAt(int index) const override;

    FlexObjectArray<TPoolItem> items;
};

// Fills `entry` from a one-line text. With `split`, the text is cut in place
// at its first " / ": the part before is the translation, the part after
// the example (without " / " the example is left as it was). With
// `line_breaks`, every " \ " becomes CR LF in both parts.
void SetJapaText(char16_t* text, Japa& entry, bool split, bool line_breaks);
