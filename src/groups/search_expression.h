// The search-expression parser of the related-word and expression searches.
//
// ParseSearchExpression turns a typed expression into one regular-expression
// text per term: blank-separated words (each must occur), "-word" (must not
// occur), alternatives with '|' or OR, parenthesised groups, and quoted
// phrases with '*' as a lazy wildcard; optionally it stops at a '+' that
// begins a term, which separates the headword part from the translation
// part. Words get a leading word-boundary mark unless they start with a
// character from U+2000 up (CJK text has no blanks between words).
//
// The parser only writes texts; compiling them and combining the terms
// with AND is the caller's. It never rejects an expression: unbalanced
// groups are closed at the end of each term, stray characters are escaped.
//
// TWork / TOpState: the parser's state, kept here so that the steps can be
// read beside the texts they write. One TWork lives for one call.
//
// Threads: no shared state; any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <stack>

#include "foundation/string_list.h"

// One nesting level of the parser: the outer expression, or a quoted phrase.
struct TOpState {
    static constexpr ptrdiff_t kNone = -1;
    // Where the current word or alternative begins in the term buffer.
    ptrdiff_t word_start = kNone;
    // A '|' has been written into this level's open group.
    bool alternative = false;
    // This level has an open group, opened by '(' or by its first '|'.
    bool group_open = false;
};

class TWork {
public:
    // `buffer` holds `capacity` characters; TWork writes terms into it from
    // its start and may grow it (the pointer then changes).
    TWork(char16_t* buffer, size_t capacity);
    ~TWork();
    TWork(const TWork&) = delete;
    TWork& operator=(const TWork&) = delete;

    // Ends the current term at `at`: drops a trailing '|' of an alternative,
    // closes the open groups (dropping an empty one), writes the NUL and
    // clears the level's word start. The write position becomes `at` plus
    // what was appended.
    void CloseGroups(size_t at);

    TOpState& Level() { return levels.top(); }
    size_t Position() const { return position; }
    const char16_t* Text() const { return buffer; }
    // Gives the buffer (holding the closed term) to the caller.
    char16_t* TakeBuffer();

    void Put(char16_t c);
    // c with a backslash before it when it is a metacharacter.
    void PutLiteral(char16_t c);
    void PutBoundary();
    // Inserts c at `at`, moving the text from there one place to the right.
    void InsertAt(size_t at, char16_t c);
    // Drops the character before the write position.
    void Unput() { --position; }
    void Restart() { position = 0; }
    char16_t Before(size_t back) const { return position >= back ? buffer[position - back] : u'\0'; }

    // The number of '(' written into the current term and not yet closed.
    int open_groups = 0;
    std::stack<TOpState, std::deque<TOpState>> levels;

private:
    bool Reserve(size_t more);

    char16_t* buffer;
    size_t capacity;
    size_t position = 0;
};

// Appends the term texts of `expression` to `terms` (the list is not
// cleared). With `split_at` given, a '+' that begins a term ends the parse
// and *split_at points at it in `expression`; *split_at is null otherwise.
// Without `split_at` a '+' is an ordinary character. False only when the
// term buffer cannot be allocated, and then nothing is changed.
bool ParseSearchExpression(const char16_t* expression, tnstrW_vec& terms, const char16_t** split_at = nullptr);
