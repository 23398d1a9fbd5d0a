// MultiWord: the current key and entry of every dictionary of a group while
// the group walks all of them in key order at once. It picks the next key to
// show (smallest first, or largest when walking backward; the largest key not
// above a target when one is given), marks every dictionary that holds that
// key and merges their entries into one, with a heading naming each
// dictionary when dictionary names are shown, and the dictionaries'
// highlight words applied.
//
// MultiWordGroup is what a take needs of the group: each dictionary's name
// for its heading and its highlight words (MultiWordHighlight).
//
// Ownership: MultiWord owns copies of the keys and entries given to Set; the
// group and its highlight words belong to the caller. The key slots are
// changed through Set, Reset and Build only: Set copies a key into the room
// it gave the slot before (a walk sets a key a step), which it tells by the
// slot's text still being the one it made.
// States (kept by the caller, one per dictionary): -1 left out or no more
// keys, 0 a key not yet taken, 1 taken, 2 being taken now (transient).
// Threads: used by the thread that walks the group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "foundation/flex_array.h"
#include "foundation/strings.h"

class kstr_vec : public InlineFlexObjectArray<__tnstrA, 16> {
public:
    kstr_vec() : InlineFlexObjectArray<__tnstrA, 16>(true) {}
};

class MultiWordHighlight {
public:
    virtual ~MultiWordHighlight() = default;
    virtual bool IsHighlighted(const char16_t* word) = 0;
    // Applies the highlight of a highlighted word to its entry.
    virtual void Apply(const char16_t* word, Japa& entry) = 0;
    // Texts put around the translation of other words; null when none.
    virtual const char16_t* HeadText() { return nullptr; }
    virtual const char16_t* TailText() { return nullptr; }
};

class MultiWordGroup {
public:
    virtual ~MultiWordGroup() = default;
    // The name a heading shows: the mirror source when there is one, else
    // the dictionary's file name.
    virtual __tnstrW HeadingName(int dictionary) = 0;
    virtual MultiWordHighlight* Highlight(int /*dictionary*/) { return nullptr; }
    // The code context that turns a key back into its word.
    virtual const CodeContext* Context(int /*dictionary*/) { return DefaultCodeContext(); }
};

class MultiWord : public kstr_vec {
public:
    static constexpr int32_t kModeLineBreak = 4;

    explicit MultiWord(int count);
    ~MultiWord() override = default;

    void Reset(int count);
    void Set(int dictionary, const uint8_t* key, const Japa& entry);
    // Chooses the key to take and marks its holders with state 2; answers
    // their number, 0 when no dictionary has a key left.
    int GetSameWord(int32_t* states, int* out_chosen, const uint8_t* target);
    // Takes the chosen key into `out_key` and the merged entry into
    // `out_entry` (may be null); answers the number of dictionaries merged.
    int Take(kstr& out_key, Japa* out_entry, int32_t* states, const uint8_t* target, MultiWordGroup* group);
    // What Take does without an entry when `dictionary` is the only one
    // with a key, a key the caller holds (and Set was not given): marks it
    // taken, alone. Its key slot is left as it was; its state says taken.
    void TakeAlone(int dictionary, int32_t* states) {
        states[dictionary] = 1;
        same_count_ = 1;
        chosen_ = dictionary;
    }

    int same_count() const { return same_count_; }
    int chosen() const { return chosen_; }
    int32_t mode() const { return mode_; }
    void set_mode(int32_t m) { mode_ = m; }
    int32_t backward() const { return backward_; }
    void set_backward(int32_t b) { backward_ = b; }
    const Japa* Entry(int i) const { return entries_.Item(i); }

private:
    void Build(int count);
    void AddHeading(Japa& entry, int dictionary, MultiWordGroup* group);

    // The text Set made for each key slot and the bytes it has room for.
    struct KeyRoom {
        const char* text = nullptr;
        size_t bytes = 0;
    };

    InlineFlexObjectArray<Japa, 16> entries_;
    std::vector<KeyRoom> key_rooms_;
    int32_t same_count_ = 0;
    int32_t chosen_ = -1;
    int32_t mode_ = kModeLineBreak;
    int32_t backward_ = 0;
};

// Process-wide settings of the word list: whether merged entries name their
// dictionaries, and the heading format (one UTF-16 text argument; empty:
// "[name] ").
void SetShowDicNames(bool show);
bool ShowDicNames();

// Switches dictionary names on for its lifetime when `on` (else leaves the
// switch as it is) and puts the previous value back at its end. GUI thread.
class ShowDicNamesScope {
public:
    explicit ShowDicNamesScope(bool on) : old_(ShowDicNames()) {
        if (on) SetShowDicNames(true);
    }
    ~ShowDicNamesScope() { SetShowDicNames(old_); }
    ShowDicNamesScope(const ShowDicNamesScope&) = delete;
    ShowDicNamesScope& operator=(const ShowDicNamesScope&) = delete;

private:
    bool old_;
};
void SetDicHeadingFormat(const char16_t* format);

// "[" file-name part "] ", or the heading format with the file-name part.
__tnstrW MakeDicHeading(const char16_t* dictionary_name);
void PrefixDicHeading(__tnstrW& text, const char16_t* dictionary_name);
