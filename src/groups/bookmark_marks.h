// MarkBookmarkedEntry: shows in an entry found by a search whether its word
// is bookmarked, through the memorisation bit (0x20) of the entry's
// attribute. Whether a word is bookmarked is the program's bookmark
// manager's to say: it installs itself here as the TBookmarkFinder at
// start-up. Without one no word is bookmarked.
//
// Ownership: the finder belongs to whoever installs it and must stay alive
// until it is uninstalled (null). Threads: GUI thread.
#pragma once

class Japa;

class TBookmarkFinder {
public:
    virtual ~TBookmarkFinder() = default;
    // True when the display word is bookmarked (the manager loads its file
    // first when it has not yet).
    virtual bool Find(const char16_t* word) = 0;
};

// Installs the program's finder (null: none); answers the previous one.
TBookmarkFinder* SetBookmarkFinder(TBookmarkFinder* finder);

// Sets the bit for a bookmarked word; otherwise clears it, unless the
// profile keeps the dictionaries' own marks (Common/OldMem), which then
// stay as they are.
void MarkBookmarkedEntry(const char16_t* word, Japa& entry);
