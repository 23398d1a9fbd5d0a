// TWebDicStore: a dictionary of a group that a web-dictionary site serves,
// where the site's answers are kept as entries, so that the group's own
// searches (the word list's refresh after an answer, the pop-up's reload)
// find them: the word's key text as headword, the answer as translation.
//
// Ownership: a store made over a dictionary holds one reference to it for
// its life. Threads: Find and Keep run on a web-search thread under the
// dictionary-access lock (LockDicAccess); the dictionary's own reader and
// writer locks guard it against the GUI thread, and a dictionary that is
// being closed is left alone (its worker count refuses the thread).
#pragma once

#include <memory>
#include <string>

class Qarn;

class TWebDicStore {
public:
    virtual ~TWebDicStore() = default;
    // The dictionary's file name (the sites are matched against it).
    virtual const std::u16string& FileName() const = 0;
    // 1 with the kept answer, 0 when the dictionary has no entry for the
    // key, -1 when it cannot be read now.
    virtual int Find(const char16_t* key, std::u16string* answer) = 0;
    // Keeps the answer under the key; false when the dictionary is
    // read-only, being closed, or refused the entry.
    virtual bool Keep(const char16_t* key, const std::u16string& answer) = 0;
};

// A store over an open dictionary of a group (null gives null).
std::shared_ptr<TWebDicStore> MakeWebDicStore(Qarn* dictionary);
