// The word-list merge of entry texts, written over a character code and its
// class tables (a traits type C), so that one implementation serves texts
// of any unit: an item list of the stored text and of the incoming one,
// each meaning kept once, the bracketed notes of equal words combined.
//
// C gives: Code (one character's code), Decode(text) (the codes of a text,
// a double-byte character one code), Encode(codes) (the text again),
// Units(code) (how many units of the limit a code takes), and the classes
// IsItemDelimiter, IsOpenBracket, IsCloseBracket, IsLeader.
//
// Items: after a run of item delimiters (the last one is the item's
// delimiter) and any leaders; " / " and the rest is one item of its own;
// otherwise the item runs to the next item delimiter or " / " outside
// brackets; its bracket groups are the outermost ones, its plain word what
// lies outside them. An item is added unless its full text is there; an
// item with the same plain word takes the new item's groups that it lacks;
// an item without groups whose plain word begins a group of another is
// dropped. The join writes the plain items, then the " / " items, within a
// limit: an item that would pass it ends the join (answer 1).
//
// Threads: none shared.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qnapi {

template <class C>
class WordListMerge {
public:
    using Code = typename C::Code;
    using Codes = std::vector<Code>;
    using Text = typename C::Text;

    // Merges `incoming` into `stored` within `limit` units; 1 when cut.
    static int Words(const Text& stored, const Text& incoming, size_t limit, Text* out) {
        const Codes q = C::Decode(C::Question());
        const Codes a = C::Decode(stored), b = C::Decode(incoming);
        const bool question = a == q || b == q;
        std::vector<Item> items;
        for (const Codes* text : {&a, &b}) {
            if (text->empty() || *text == q) continue;
            for (size_t at = 0; at < text->size();) {
                Item item;
                if (!Parse(*text, &at, &item)) break;
                Add(items, std::move(item));
            }
        }
        Codes joined;
        const int cut = Join(items, limit, &joined);
        if (joined.empty() && question) joined = q;
        *out = C::Encode(joined);
        return cut;
    }

    // Merges the words of `incoming` (cut at `separator`) into those of
    // `stored`, each word once, within `limit` units; 1 when cut.
    static int Exact(const Text& stored, const Text& incoming, const Text& separator, size_t limit, Text* out) {
        const Codes s = C::Decode(separator);
        std::vector<Codes> words;
        for (const Text* text : {&stored, &incoming}) {
            const Codes t = C::Decode(*text);
            size_t start = 0;
            for (;;) {
                size_t at = Find(t, s, start);
                Codes w(t.begin() + static_cast<long>(start), t.begin() + static_cast<long>(at));
                if (!w.empty() && std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
                if (at >= t.size()) break;
                start = at + s.size();
            }
        }
        Codes joined;
        size_t units = 0;
        int cut = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            size_t n = Units(words[i]) + (i ? Units(s) : 0);
            if (units + n > limit) {
                cut = 1;
                break;
            }
            if (i) joined.insert(joined.end(), s.begin(), s.end());
            joined.insert(joined.end(), words[i].begin(), words[i].end());
            units += n;
        }
        *out = C::Encode(joined);
        return cut;
    }

private:
    struct Group {
        size_t start;   // inside the brackets, from the item's start
        size_t length;  // inside, brackets excluded
        bool leading;   // no plain-word character before it
    };
    struct Item {
        bool slash = false;  // the " / " item
        Code delimiter = 0;  // 0 none
        Codes word;          // the plain word
        Codes full;          // the item as written (empty for " / ")
        std::vector<Group> groups;
    };

    static size_t Units(const Codes& codes) {
        size_t n = 0;
        for (Code c : codes) n += C::Units(c);
        return n;
    }
    static size_t Find(const Codes& t, const Codes& s, size_t from) {
        if (s.empty()) return t.size();
        for (size_t i = from; i + s.size() <= t.size(); ++i)
            if (std::equal(s.begin(), s.end(), t.begin() + static_cast<long>(i))) return i;
        return t.size();
    }
    static bool SlashAt(const Codes& t, size_t i) {
        return i + 2 < t.size() && t[i] == Code(' ') && t[i + 1] == Code('/') && t[i + 2] == Code(' ');
    }
    static Codes Inner(const Codes& full, const Group& g) {
        return Codes(full.begin() + static_cast<long>(g.start), full.begin() + static_cast<long>(g.start + g.length));
    }
    static Codes Whole(const Codes& full, const Group& g) {
        const size_t end = std::min(full.size(), g.start + g.length + 1);
        return Codes(full.begin() + static_cast<long>(g.start - 1), full.begin() + static_cast<long>(end));
    }
    static bool Contains(const Codes& text, const Codes& part) { return Find(text, part, 0) < text.size() || part.empty(); }

    // Reads the item at *at; false at the end of the text.
    static bool Parse(const Codes& t, size_t* at, Item* item) {
        size_t i = *at;
        while (i < t.size() && C::IsItemDelimiter(t[i])) item->delimiter = t[i++];
        while (i < t.size() && C::IsLeader(t[i])) ++i;
        if (i >= t.size()) {
            *at = t.size();
            return false;
        }
        size_t q = i;
        while (q < t.size() && t[q] == Code(' ')) ++q;
        if (q > i && SlashAt(t, q - 1)) {
            item->slash = true;
            item->word.assign(t.begin() + static_cast<long>(q + 2), t.end());
            *at = t.size();
            return !item->word.empty();
        }
        if (SlashAt(t, i)) {
            item->slash = true;
            item->word.assign(t.begin() + static_cast<long>(i + 3), t.end());
            *at = t.size();
            return !item->word.empty();
        }
        const size_t start = i;
        int depth = 0;
        bool seen_word = false;
        Group current{0, 0, false};
        for (; i < t.size(); ++i) {
            const Code c = t[i];
            if (depth == 0 && (C::IsItemDelimiter(c) || SlashAt(t, i))) break;
            if (C::IsOpenBracket(c)) {
                if (depth++ == 0) current = Group{i - start + 1, 0, !seen_word};
                continue;
            }
            if (depth > 0) {
                if (C::IsCloseBracket(c) && --depth == 0) {
                    current.length = i - start - current.start;
                    item->groups.push_back(current);
                }
                continue;
            }
            seen_word = true;
            item->word.push_back(c);
        }
        if (depth > 0) {
            // A group left open runs to the item's end.
            current.length = i - start - current.start;
            item->groups.push_back(current);
        }
        item->full.assign(t.begin() + static_cast<long>(start), t.begin() + static_cast<long>(i));
        *at = i;
        return true;
    }

    static void Add(std::vector<Item>& items, Item&& item) {
        for (Item& e : items) {
            if (e.slash != item.slash) continue;
            if (!item.slash && e.full == item.full) return;
            if (e.word == item.word && !item.word.empty()) {
                if (item.slash) return;
                Codes built;
                auto add_group = [&built](const Codes& full, const Group& g) {
                    if (!Contains(built, Inner(full, g))) {
                        const Codes w = Whole(full, g);
                        built.insert(built.end(), w.begin(), w.end());
                    }
                };
                for (const Group& g : e.groups)
                    if (g.leading) add_group(e.full, g);
                for (const Group& g : item.groups)
                    if (g.leading) add_group(item.full, g);
                built.insert(built.end(), e.word.begin(), e.word.end());
                for (const Group& g : e.groups)
                    if (!g.leading) add_group(e.full, g);
                for (const Group& g : item.groups)
                    if (!g.leading) add_group(item.full, g);
                Item rebuilt;
                Codes source = std::move(built);
                size_t at = 0;
                Parse(source, &at, &rebuilt);
                rebuilt.delimiter = e.delimiter;
                e = std::move(rebuilt);
                return;
            }
        }
        if (item.groups.empty() && !item.word.empty())
            for (const Item& e : items)
                for (const Group& g : e.groups) {
                    const Codes inner = Inner(e.full, g);
                    if (inner.size() >= item.word.size() && std::equal(item.word.begin(), item.word.end(), inner.begin()))
                        return;
                }
        items.push_back(std::move(item));
    }

    static int Join(const std::vector<Item>& items, size_t limit, Codes* out) {
        size_t units = 0;
        bool first = true;
        for (int pass = 0; pass < 2; ++pass)
            for (const Item& item : items) {
                if (item.slash != (pass == 1)) continue;
                Codes piece;
                if (item.slash) {
                    if (!first) piece = {Code(' '), Code('/'), Code(' ')};
                } else if (!first) {
                    piece.push_back(item.delimiter ? item.delimiter : Code(','));
                }
                const Codes& text = item.full.empty() ? item.word : item.full;
                piece.insert(piece.end(), text.begin(), text.end());
                const size_t n = Units(piece);
                if (units + n > limit) return 1;
                out->insert(out->end(), piece.begin(), piece.end());
                units += n;
                first = false;
            }
        return 0;
    }
};

}  // namespace qnapi
