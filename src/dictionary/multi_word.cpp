/*
 * Merges the current words of several dictionaries into one walk in key order. Set stores a key
 * and entry in a dictionary's slot; Take has GetSameWord pick the next key and mark its holders,
 * then joins their entries, adding highlights and headings on the way. Keys, entries and key rooms
 * are parallel arrays that Build sizes. The caller must give a taken slot a new key, or state -1,
 * before the next take, because a slot of state 1 still competes.
 */
#include "dictionary/multi_word.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "dictionary/japa_merge.h"
#include "foundation/debug_trace.h"
#include "foundation/path_utils.h"

namespace {

std::atomic<bool> g_show_dic_names{false};
std::mutex g_heading_lock;
__tnstrW g_heading_format;

// Keys order by unsigned byte value, so a byte of 0x81 comes after 'z'.
int CompareKeys(const __tnstrA* a, const __tnstrA* b) { return std::strcmp(a->c_str(), b->c_str()); }
int CompareKeys(const __tnstrA* a, const char* b) { return std::strcmp(a->c_str(), b); }

}  // namespace

void SetShowDicNames(bool show) { g_show_dic_names.store(show); }
bool ShowDicNames() { return g_show_dic_names.load(); }

void SetDicHeadingFormat(const char16_t* format) {
    std::lock_guard<std::mutex> lock(g_heading_lock);
    g_heading_format = format ? format : u"";
}

__tnstrW MakeDicHeading(const char16_t* dictionary_name) {
    const char16_t* name = GetFileNamePtr(dictionary_name ? dictionary_name : u"");
    __tnstrW format;
    {
        std::lock_guard<std::mutex> lock(g_heading_lock);
        // Copied so that the lock is not held while the heading is built.
        format = g_heading_format;
    }
    if (format.IsEmpty()) {
        __tnstrW heading(u"[");
        heading.tnstrAppend(name);
        heading.tnstrAppend(u"] ");
        return heading;
    }
    // The format comes from the settings: it is used only when it takes
    // exactly the one text it is given.
    return FormatChecked(format.c_str(), "w", name);
}

void PrefixDicHeading(__tnstrW& text, const char16_t* dictionary_name) {
    __tnstrW result = MakeDicHeading(dictionary_name);
    result.tnstrAppend(text.c_str());
    text = std::move(result);
}

MultiWord::MultiWord(int count) : entries_(true) { Build(count); }

// Leaves `count` empty keys and entries side by side; an object that Add refuses (a non-zero
// answer) stays this method's to delete.
void MultiWord::Build(int count) {
    Clear();
    entries_.Clear();
    key_rooms_.assign(static_cast<size_t>(count), KeyRoom{});
    for (int i = 0; i < count; ++i) {
        auto* key = new __tnstrA;
        if (Add(key) != 0) delete key;
        auto* entry = new Japa;
        if (entries_.Add(entry) != 0) delete entry;
    }
}

// An unchanged count reuses the objects in place. The direction goes back to forward, while mode_
// and chosen_ keep their values.
void MultiWord::Reset(int count) {
    if (count == Count() && count == entries_.Count()) {
        for (int i = 0; i < count; ++i) {
            Item(i)->Clear();
            entries_.Item(i)->Clear();
        }
        // The cleared keys' buffers are forgotten, so the next Set makes a new one instead of
        // relying on an old pointer.
        key_rooms_.assign(static_cast<size_t>(count), KeyRoom{});
    } else {
        Build(count);
    }
    same_count_ = 0;
    backward_ = 0;
}

void MultiWord::Set(int dictionary, const uint8_t* key, const Japa& entry) {
    if (dictionary < 0 || dictionary >= Count() || dictionary >= entries_.Count()) return;
    // A null key is stored as an empty one, which GetSameWord passes over.
    const char* text = reinterpret_cast<const char*>(key ? key : reinterpret_cast<const uint8_t*>(""));
    const size_t length = std::strlen(text);
    __tnstrA* slot_key = Item(dictionary);
    KeyRoom* room = static_cast<size_t>(dictionary) < key_rooms_.size() ? &key_rooms_[static_cast<size_t>(dictionary)] : nullptr;
    // Copying in place needs the very buffer Set made, with a byte left for the NUL: a key of 63
    // bytes fits a room of 64, one of 64 does not.
    if (room && room->text && slot_key->data() == room->text && length < room->bytes) {
        std::memcpy(slot_key->data(), text, length + 1);
    } else {
        // Room for longer keys than this one, so that the walk's next keys
        // fit it.
        const size_t bytes = std::max<size_t>(64, (length + 1 + 63) / 64 * 64);
        auto* made = new (std::nothrow) char[bytes];
        if (made) {
            std::memcpy(made, text, length + 1);
            slot_key->Attach(made);
            if (room) *room = KeyRoom{made, bytes};
        } else {
            slot_key->tnstrAssign(text, length);
            // The size of the string's own buffer is not known here, so no room is recorded and
            // the next Set will not write into it.
            if (room) *room = KeyRoom{};
        }
    }
    // An empty entry (the walks that only look for words) keeps the slot's
    // room.
    Japa* slot = entries_.Item(dictionary);
    if (entry.attribute == 0 && entry.IsEmpty()) {
        if (slot->attribute != 0 || !slot->IsEmpty()) slot->Clear();
    } else {
        slot->Assign(entry);
    }
}

// The first pass chooses the key, the second marks every slot equal to it. On a tie the lowest
// slot is chosen. Walking forward without a target, keys b, a, a in state 0 give slot 1, states 0,
// 2, 2 and the answer 2. With target c, keys a, d, b give slot 2 (b).
int MultiWord::GetSameWord(int32_t* states, int* out_chosen, const uint8_t* target) {
    int chosen = -1;
    int below = -1;
    const char* target_key = reinterpret_cast<const char*>(target);
    for (int i = 0; i < Count(); ++i) {
        const __tnstrA* key = Item(i);
        if (key->IsEmpty() || states[i] == -1) continue;
        if (target && CompareKeys(key, target_key) <= 0) {
            if (below == -1) {
                below = i;
            } else if (!backward_) {
                if (CompareKeys(Item(below), key) < 0) below = i;
            } else {
                DebugTrace("%s:%s:%d", "dicLib\\multiwd", "MultiWord::get_sameword", 214);
                if (CompareKeys(Item(below), key) > 0) below = i;
            }
            continue;
        }
        if (chosen == -1) chosen = i;
        else if (!backward_ ? CompareKeys(key, Item(chosen)) < 0 : CompareKeys(key, Item(chosen)) > 0) chosen = i;
    }
    // A key above the target is chosen only when none is at or below it.
    if (below != -1) chosen = below;
    *out_chosen = chosen;
    if (chosen == -1) return 0;
    int same = 0;
    for (int i = 0; i < Count(); ++i) {
        if (i == chosen) {
            states[i] = 2;
            ++same;
        } else if (states[i] != -1 && !Item(i)->IsEmpty() && CompareKeys(Item(i), Item(chosen)) == 0) {
            states[i] = 2;
            ++same;
        }
    }
    return same;
}

// The line break goes in first, then the heading before it: "abc" under the name "eng.dic" becomes
// "[eng.dic] ", CR LF, "abc" with no heading format set.
void MultiWord::AddHeading(Japa& entry, int dictionary, MultiWordGroup* group) {
    __tnstrW text(u"\r\n");
    text.tnstrAppend(entry.translation.c_str());
    entry.translation = std::move(text);
    PrefixDicHeading(entry.translation, group->HeadingName(dictionary).c_str());
}

int MultiWord::Take(kstr& out_key, Japa* out_entry, int32_t* states, const uint8_t* target, MultiWordGroup* group) {
    if (out_entry) out_entry->Clear();
    int chosen = -1;
    int same = GetSameWord(states, &chosen, target);
    same_count_ = same;
    chosen_ = chosen;
    if (same == 0) return 0;
    const uint8_t* key = reinterpret_cast<const uint8_t*>(Item(chosen)->c_str());
    out_key.SetKey(key);
    states[chosen] = 1;
    const bool show_names = ShowDicNames();

    __tnstrW word;
    // Needs a group. The pointer leads into `word`, so it holds only until the next call.
    auto word_of = [&](int i) -> const char16_t* {
        kstr k(key, group->Context(i));
        word = k.GetWide();
        return word.c_str();
    };

    if (out_entry) {
        out_entry->Assign(*entries_.Item(chosen));
        if (group) {
            if (MultiWordHighlight* highlight = group->Highlight(chosen)) {
                const char16_t* w = word_of(chosen);
                if (highlight->IsHighlighted(w)) {
                    highlight->Apply(w, *out_entry);
                } else if (!out_entry->translation.IsEmpty()) {
                    // An empty translation is left alone, so the head and tail texts never stand
                    // around nothing.
                    __tnstrW text(highlight->HeadText() ? highlight->HeadText() : u"");
                    text.tnstrAppend(out_entry->translation.c_str());
                    if (highlight->TailText()) text.tnstrAppend(highlight->TailText());
                    out_entry->translation = std::move(text);
                }
            }
            if (show_names && !out_entry->translation.IsEmpty()) AddHeading(*out_entry, chosen, group);
        }
    }

    // Starting after `chosen` misses no holder, since GetSameWord chooses the lowest slot among
    // equal keys.
    for (int i = chosen + 1; i < Count(); ++i) {
        if (states[i] != 2) continue;
        states[i] = 1;
        if (!out_entry) continue;
        Japa* stored = entries_.Item(i);
        // Without line-break mode the later entries merge with no separator, heading or highlight.
        if (!(mode_ & kModeLineBreak)) {
            out_entry->Merge(*stored, nullptr, nullptr, kMergeAll, nullptr);
            continue;
        }
        if (group) {
            MultiWordHighlight* highlight = group->Highlight(i);
            if (highlight && highlight->IsHighlighted(word_of(i))) {
                // The highlight is applied to a copy, which leaves the stored entry as Set gave
                // it.
                Japa copy;
                copy.Assign(*stored);
                highlight->Apply(word_of(i), copy);
                if (show_names && !copy.translation.IsEmpty()) AddHeading(copy, i, group);
                out_entry->Merge(copy, u"\n", nullptr, kMergeAll, nullptr);
                continue;
            }
            if (show_names && !stored->translation.IsEmpty()) AddHeading(*stored, i, group);
        }
        out_entry->Merge(*stored, u"\n", nullptr, kMergeAll, nullptr);
    }
    return same;
}
