// What the exported calls written once for both access libraries
// (libs/qnapi/api, built into each) take from the Unicode one: its text
// type, its engine's namespace and object type, and the verbs in which its
// generation-5 engine differs from the legacy one. Words reach the engine
// as their BOCU-1 key bytes.
//
// Threads: as the calls themselves (one thread per handle, callers
// serialise the process-wide state).
#pragma once

#include <cstdint>
#include <string>

#include "api/qn_internal.h"
#include "engine/jlink.h"
#include "engine/ole_item.h"
#include "engine/qnc_dic.h"
#include "engine/yovu_bridge.h"
#include "dictionary/dic_bytes.h"
#include "foundation/strings.h"

namespace qnapi_bind {

namespace engine = ::qnapiu;
namespace api = ::qnapi;  // where the library declares its calls' helpers
using Ch = char16_t;
using Link = engine::JLink;

// The file dictionary of a handle (the search calls reach the same one).
inline engine::Qarn* FileDic(_QNC* h) { return qnapi::Open(h); }
using Dic = engine::Qarn;
inline Dic* Searched(_QNC* h) { return qnapi::Open(h); }
inline int ErrorOf(const Dic* d) { return d->error(); }

// Objects of a kind the shared accessors do not make: none here.
inline Link* MakeOwnKind(engine::Qarn*, int32_t) { return nullptr; }

// One step of the running search into the handle's latest word and record.
inline int StepSearch(Dic* d, _QNC* h, bool forward) {
    return forward ? d->NextSearch(&h->curWord, &h->curRecord) : d->PrevSearch(&h->curWord, &h->curRecord);
}

// Whether the latest hit of an incremental search lies past its prefix
// (compared unit by unit).
inline bool PastPrefix(const Dic* d, const std::u16string& word) {
    const std::string& prefix = d->prefix_key();
    const std::u16string text = engine::DecodeText(qnapi::K(prefix), prefix.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (i >= word.size() || word[i] != text[i]) return i >= word.size() || word[i] > text[i];
    return false;
}

// QNInitSearch and QNInitIncSearch: the search starts whatever the word.
inline int32_t StartSearch(Dic* d, _QNC* h, const Ch* word, uint32_t mode, bool incremental) {
    d->InitSearchHooked(word ? word : u"", mode);
    h->incSearch = incremental ? 1 : 0;
    return 1;
}

// QNSetAllSearch: leaves the incremental flag as it is.
inline int32_t StartAllSearch(Dic* d, _QNC*, uint32_t mode) {
    d->InitSearchHooked(u"", mode);
    return 1;
}

// QNJumpAS: the search position after (or before) a word; < 0 on failure.
inline int MoveSearch(Dic* d, const Ch* word, bool after, bool before) {
    if (d->client()) d->client()->CatchUp();
    const std::string key = qnapi::KeyOf(word);
    return d->SetSearchPosition(key.empty() ? nullptr : qnapi::K(key), after, before);
}

// QNBSearch: the first entry at or after a word into the handle's latest
// word and record; 1, else 0 with the engine's error noted (a failed read
// of a found entry too).
inline int32_t FirstAtOrAfter(Dic* d, _QNC* h, const Ch* word) {
    const std::string key = qnapi::KeyOf(word);
    const int r = d->Search(qnapi::K(key));
    if (r == 1) {
        const uint8_t* found = d->find_position().key;
        h->curWord = engine::DecodeText(found, KeyLen(found));
        if (d->ReadCurrent(&h->curRecord) == 0) return 1;
    }
    if (r != 0) h->lastError = d->error();
    return 0;
}

// QNFind: the entry of a word; 0 for a word that has no key (empty, or
// longer than a key can be) without asking the engine, else the engine's
// answer, with the word as found on 1.
inline int FindWord(Dic* d, const Ch* word, engine::Japa* record, std::u16string* found) {
    const std::string key = qnapi::KeyOf(word);
    if (key.empty() || key.size() > engine::kMaxKey) return 0;
    const int r = d->Find(qnapi::K(key), record);
    if (r == 1) *found = engine::DecodeText(qnapi::K(key), key.size());
    return r;
}

inline int32_t JumpToEntry(engine::Qarn* q, int32_t entry) { return q->JumpToEntry(entry); }
inline int32_t PercentOf(engine::Qarn* q) { return q->Percent(); }

// The handle calls (api/qn_handle.cpp): the type bytes of a new file, the
// header's format version, a new file made, and the handle's word count.
inline constexpr int kNewFileType[2] = {9, 137};  // plain, read-only
inline constexpr size_t kVersionAt = engine::kFormatVersion;
inline int CreateFile(engine::Qarn& dic, const Ch* path, int type) { return dic.Create(path, u"", type, 0); }
inline void CloseAux(_QNC*) {}
// Nothing of the dictionary outlives its close.
inline void AfterClose(_QNC*) {}
inline int32_t WordsOf(_QNC* h) { return h && h->dictionary ? static_cast<int32_t>(h->dictionary->RecordCount()) : 0; }
inline int ErrorOf(const engine::Qarn& d) { return d.error(); }

// QNSetCodePage answers the last number it was given.
using CodePagesAnswer = int32_t;
inline CodePagesAnswer CodePagesSet(_QNC*, int32_t last) { return last; }

// The entry record (api/qn_entry.cpp): the name of the library in traces
// and a word as a trace shows it.
inline constexpr const char* kTraceName = "QNAPIU";
inline std::string TraceText(const std::u16string& word) { return U16ToUtf8(word); }

// Nothing is made for the objects a record hands out: the pointers are
// the latest record's own objects.
inline void DropShownObjects(_QNC*) {}
inline void ShowObjects(_QNC* h, QNEntryRec* record, size_t shown) {
    record->objectCount = static_cast<int32_t>(shown);
    for (size_t i = 0; i < shown; ++i) record->objects[i] = qnapi::ObjectOf(h->curRecord.links[i].get());
}

// The caller's count of object pointers is taken as it is.
inline int32_t ObjectsHandedBack(const QNEntryRec* record) { return record->objectCount; }
// A copy of a live object of this library for `owner` into the body;
// false for a pointer that is none.
inline bool CopyObject(void* object, engine::Qarn* owner, engine::Japa* body) {
    Link* link = qnapi::LinkOf(static_cast<QNObject*>(object));
    if (!link) return false;
    body->links.push_back(link->Clone(owner));
    return true;
}

// The record calls (api/qn_record.cpp) name words by their key bytes;
// Fits() is false for a word longer than a key can be.
class Key {
public:
    explicit Key(const Ch* word) : bytes_(qnapi::KeyOf(word)) {}
    bool Fits() const { return bytes_.size() <= engine::kMaxKey; }
    const uint8_t* arg() const { return qnapi::K(bytes_); }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

// The record calls reach the file dictionary; a text change or a rename
// that the engine refuses answers 0 and leaves the error number alone, and
// a rename needs no new word.
using Edited = engine::Qarn;
inline Edited* EditedDic(_QNC* h) { return qnapi::Open(h); }
inline int RecordEntry(Edited* d, const Key& key, engine::Japa* body) { return d->Record(key.arg(), body, true); }
inline int32_t ChangeRefused(_QNC*, Edited*) { return 0; }
inline bool RenameTakes(const Ch*) { return true; }
inline const Ch* TextOrNone(const Ch* text) { return text ? text : u""; }

// QNQueryRecord: an import's limits, in UTF-16 units.
inline constexpr size_t kTranslationLimit = 10000;
inline constexpr size_t kExampleLimit = 100000;
inline constexpr size_t kPronunciationLimit = 1000;
inline bool OverLimits(const engine::Japa& j) {
    return j.translation.size() > kTranslationLimit || j.example.size() > kExampleLimit ||
           j.pronunciation.size() > kPronunciationLimit;
}
// Cuts the texts to the limits; true when one was longer.
inline bool CutToLimits(engine::Japa& j) {
    const bool over = OverLimits(j);
    if (j.translation.size() > kTranslationLimit) j.translation.resize(kTranslationLimit);
    if (j.example.size() > kExampleLimit) j.example.resize(kExampleLimit);
    if (j.pronunciation.size() > kPronunciationLimit) j.pronunciation.resize(kPronunciationLimit);
    return over;
}
// A word longer than a key can be is never stored, whatever the header's
// maximum (`longest`) says.
inline bool TooLongToStore(const Ch* word, const Key& key, size_t longest) {
    return qnapi::Units(word) > longest || key.size() > engine::kMaxKey;
}
// Where the word stands: -1 on a failure, 0 not held, 1 held, with its
// stored body read. The same word only when the whole key agrees: a word
// that shares its first bytes with a stored one is another word.
inline int Locate(engine::Qarn* q, const Key& key, engine::Japa* stored) {
    const int located = q->Search(key.arg());
    if (located < 0) return -1;
    if (located != 1 || KeyCompare(q->find_position().key, key.arg()) != 0) return 0;
    return q->ReadCurrent(stored) < 0 ? -1 : 1;
}
// Adds the new entry where Locate left the search; 0, or -1.
inline int AddNew(engine::Qarn* q, const Key& key, engine::Japa* body) {
    engine::RehomeLinks(body->links, q);
    return q->AddAtFind(key.arg(), body);
}
inline bool SameTexts(const engine::Japa& a, const engine::Japa& b) {
    return a.translation == b.translation && a.example == b.example && a.pronunciation == b.pronunciation;
}
// Merges the incoming body into the stored one (with a separator between
// texts, or field by field without); 0.
inline int MergeInto(engine::Japa& stored, const engine::Japa& incoming, bool comma, bool line, engine::Qarn* q,
                     uint32_t flags) {
    stored.Merge(incoming, comma ? u"," : line ? u"\r\n" : nullptr, q, flags);
    return 0;
}
inline const Ch* UnknownTranslation() { return u"?"; }

// The check and the optimisation on a file of their own, opened
// read-write, or read-only when it cannot be written.
class Maintenance {
public:
    bool Open(_QNC* h, const Ch* path, bool /*for_writing*/) {
        if (dic_.Open(path) == 0) return true;
        if (h) h->lastError = dic_.error();
        return false;
    }
    void Check(QNCheckControl* control) {
        if (dic_.CheckIndexSize(control) == 0) {
            int free_units = 0;
            if (dic_.CheckLinks(control, 0, &free_units) >= -1) dic_.CheckDataBlocks(control, free_units);
        }
    }
    void Optimize(QNOptimizeControl* control) { dic_.Optimize(control); }
    void Close() { dic_.Close(); }
    // This library's texts: none, so a fault sends no event 4.
    static const Ch* Message(int32_t number) { return engine::LibraryMessage(number); }

private:
    engine::QncDic dic_;
};

}  // namespace qnapi_bind
