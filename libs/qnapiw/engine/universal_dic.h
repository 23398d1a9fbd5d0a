// TUniversalDic: the abstract dictionary through which the exported
// interface and the auxiliary-file readers and writers reach a legacy
// dictionary without knowing its kind (the file engine Qarn, or the
// in-memory dictionary). Words are CP932 byte strings; an entry travels as
// a Japa.
//
// Results: find 1 found, 0 absent, -1 error; position 1 at the first word
// not below, 0 past the end or empty, -1; search steps 1 hit, 0 no hit in
// this step, -1 error, -2 end; record, update, erase, rename 0 or -1.
//
// Ownership: the caller owns the object and deletes it through the virtual
// destructor. Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qnapiw {

class Japa;

// A caller's text test for searches with the flags 0x2000 or 0x10000.
class SearchMatcher {
public:
    virtual ~SearchMatcher() = default;
    virtual bool Match(const char* text, size_t length) = 0;
};

class TUniversalDic {
public:
    virtual ~TUniversalDic() = default;
    virtual std::string FileName() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual bool MayClose() const { return true; }
    virtual void Close() = 0;
    virtual int ErrorCode() const = 0;
    virtual void SetFastMode(bool) {}
    // Positions (slot Position), and when the word there is this word,
    // reads its record when one is given.
    virtual int Find(std::string_view word, Japa* record);
    virtual int Position(std::string_view word) = 0;
    virtual std::string CurrentWord() const = 0;
    virtual int Read(Japa* record) = 0;
    virtual int StartSearch(std::string_view text, uint32_t flags, SearchMatcher* matcher) = 0;
    virtual int NextHit(std::string* word, Japa* record) = 0;
    virtual int PrevHit(std::string* word, Japa* record) = 0;
    virtual int MoveSearch(std::string_view word, bool to_end, bool one_before) = 0;
    virtual std::string SearchText() const = 0;
    virtual int Record(std::string_view word, Japa* record) = 0;
    virtual int Update(std::string_view word, Japa* record) = 0;
    virtual int Erase(std::string_view word) = 0;
    virtual int Rename(std::string_view old_word, std::string_view new_word) = 0;
    virtual bool Modified() const = 0;
    virtual void ClearModified() = 0;
    virtual uint32_t WordCount() const = 0;
};

inline int TUniversalDic::Find(std::string_view word, Japa* record) {
    int rc = Position(word);
    if (rc != 1) return rc;
    if (CurrentWord() != word) return 0;
    return record && Read(record) < 0 ? -1 : 1;
}

}  // namespace qnapiw
