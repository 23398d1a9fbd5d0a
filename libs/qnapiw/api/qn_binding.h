// What the exported calls written once for both access libraries
// (libs/qnapi/api, built into each) take from the legacy one: its text
// type (8-bit CP932), its engine's namespace and object type, and the verbs
// in which its engine differs from the generation-5 one. The search calls
// reach the handle's dictionary through the universal interface (a file
// dictionary or a word set in memory), the others its file dictionary.
//
// Threads: as the calls themselves (one thread per handle, callers
// serialise the process-wide state).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "api/qn_internal.h"
#include "api/qn_messages.h"
#include "engine/qnc_dic.h"
#include "engine/yovw_bridge.h"
#include "engine/word_merge.h"

namespace qnapi_bind {

// 8-bit words, the legacy engine's objects, and the namespace where the
// library declares its calls' helpers.
using Ch = char;
namespace engine = ::qnapiw;
using Link = engine::Link;
namespace api = ::qnapiw_api;

using Dic = engine::TUniversalDic;
inline Dic* Searched(_QNC* h) { return qnapiw_api::Open(h); }
inline engine::Qarn* FileDic(_QNC* h) { return qnapiw_api::Engine(h); }
inline int ErrorOf(const Dic* d) { return d->ErrorCode(); }

// Objects of a kind the shared accessors do not make: the EPWING
// reference, loose like the others.
inline Link* MakeOwnKind(engine::Qarn* q, int32_t type) {
    if (type != QN_OBJECT_EPWING) return nullptr;
    Link* link = new engine::JLEPWing(q, q->NextObjectId(), 0, 0);
    link->set_loose(true);
    return link;
}

inline int StepSearch(Dic* d, _QNC* h, bool forward) {
    return forward ? d->NextHit(&h->curWord, &h->curRecord) : d->PrevHit(&h->curWord, &h->curRecord);
}

// Whether the latest hit of an incremental search lies past its prefix
// (compared byte by byte).
inline bool PastPrefix(const Dic* d, const std::string& word) {
    const std::string prefix = d->SearchText();
    return std::strncmp(word.c_str(), prefix.c_str(), prefix.size()) > 0;
}

// QNInitSearch and QNInitIncSearch: 0 when the engine refuses the search.
inline int32_t StartSearch(Dic* d, _QNC* h, const Ch* word, uint32_t mode, bool incremental) {
    const int r = d->StartSearch(qnapiw_api::W(word), mode, nullptr);
    h->incSearch = incremental ? 1 : 0;
    return r < 0 ? 0 : 1;
}

// QNSetAllSearch: ends an incremental search and answers the engine's own
// result.
inline int32_t StartAllSearch(Dic* d, _QNC* h, uint32_t mode) {
    h->incSearch = 0;
    return d->StartSearch("", mode, nullptr);
}

inline int MoveSearch(Dic* d, const Ch* word, bool after, bool before) {
    return d->MoveSearch(qnapiw_api::W(word), after, before);
}

// QNBSearch: the first entry at or after a word into the handle's latest
// word and record; 1, else 0 with the engine's error noted when the
// positioning failed.
inline int32_t FirstAtOrAfter(Dic* d, _QNC* h, const Ch* word) {
    const int r = d->Position(qnapiw_api::W(word));
    if (r == 1) {
        h->curWord = d->CurrentWord();
        if (d->Read(&h->curRecord) == 0) return 1;
    }
    if (r < 0) h->lastError = d->ErrorCode();
    return 0;
}

// QNFind: 0 for an empty word without asking the engine, else the
// engine's answer, with the word as given on 1.
inline int FindWord(Dic* d, const Ch* word, engine::Japa* record, std::string* found) {
    if (qnapiw_api::Empty(word)) return 0;
    const int r = d->Find(word, record);
    if (r == 1) *found = word;
    return r;
}

inline int32_t JumpToEntry(engine::Qarn* q, int32_t entry) { return q->DirectJump(entry); }
inline int32_t PercentOf(engine::Qarn* q) { return q->GetPercent(); }

// The handle calls (api/qn_handle.cpp): the type bytes of a new file, the
// header's format version, a new file made, the auxiliary file closed
// before the handle goes, and the word count of the handle's dictionary.
inline constexpr uint8_t kNewFileType[2] = {0, 128};  // plain, read-only
inline constexpr size_t kVersionAt = engine::kVersionField;
inline int CreateFile(engine::Qarn& dic, const Ch* path, uint8_t type) { return dic.Create(path ? path : "", "", type); }
inline void CloseAux(_QNC* h) {
    if (h->aux) h->aux->Close();
    h->aux.reset();
}
// Objects handed out of a closed file dictionary lose their owner.
inline void AfterClose(_QNC* h) { engine::DetachLinks(dynamic_cast<engine::Qarn*>(h->dictionary.get())); }
inline int32_t WordsOf(_QNC* h) {
    auto* d = qnapiw_api::Open(h);
    return d ? static_cast<int32_t>(d->WordCount()) : 0;
}
inline int ErrorOf(const engine::Qarn& d) { return d.ErrorCode(); }

// QNSetCodePage answers the handle.
using CodePagesAnswer = _QNC*;
inline CodePagesAnswer CodePagesSet(_QNC* h, int32_t) { return h; }

// The entry record (api/qn_entry.cpp): the name of the library in traces
// and a word as a trace shows it.
inline constexpr const char* kTraceName = "QNAPIW";
inline const std::string& TraceText(const std::string& word) { return word; }

// The objects a record hands out are made for it from the latest record's
// stored forms; those of the previous record go at the next fill (their
// pointers were valid until then).
inline void DropShownObjects(_QNC* h) { h->curObjects.clear(); }
inline void ShowObjects(_QNC* h, QNEntryRec* record, size_t shown) {
    engine::Qarn* owner = qnapiw_api::Engine(h);
    for (size_t i = 0; i < shown; ++i) h->curObjects.push_back(engine::ToObject(h->curRecord.links[i], owner));
    record->objectCount = static_cast<int32_t>(shown);
    for (size_t i = 0; i < shown; ++i) record->objects[i] = reinterpret_cast<QNObject*>(h->curObjects[i].get());
}

// At most the record's own number of object pointers is read back.
inline int32_t ObjectsHandedBack(const QNEntryRec* record) {
    return record->objectCount < QN_RECORD_OBJECTS ? record->objectCount : QN_RECORD_OBJECTS;
}
// The stored form of a copy of a live object of this library for `owner`
// into the body (none when it has no stored form); false for a pointer
// that is no object.
inline bool CopyObject(void* object, engine::Qarn* owner, engine::Japa* body) {
    if (!engine::IsLiveLink(object)) return false;
    auto copy = static_cast<Link*>(object)->Clone(owner);
    engine::JLink stored;
    if (engine::ToStored(*copy, &stored)) body->links.push_back(std::move(stored));
    return true;
}

// The record calls (api/qn_record.cpp) hand words to the engine as their
// bytes; every word fits.
class Key {
public:
    explicit Key(const Ch* word) : word_(word) {}
    bool Fits() const { return true; }
    std::string_view arg() const { return word_; }

private:
    std::string_view word_;
};

// The record calls reach the handle's dictionary through the universal
// interface; a refused text change or rename notes the engine's error,
// and a rename needs a new word.
using Edited = engine::TUniversalDic;
inline Edited* EditedDic(_QNC* h) { return qnapiw_api::Open(h); }
inline int RecordEntry(Edited* d, const Key& key, engine::Japa* body) { return d->Record(key.arg(), body); }
inline int32_t ChangeRefused(_QNC* h, Edited* d) {
    h->lastError = d->ErrorCode();
    return 0;
}
inline bool RenameTakes(const Ch* new_word) { return !qnapiw_api::Empty(new_word); }
inline const Ch* TextOrNone(const Ch* text) { return text ? text : ""; }

// QNQueryRecord: an import's limits are the entry's own, in bytes.
inline bool OverLimits(const engine::Japa& j) { return j.TooLong(); }
inline bool CutToLimits(engine::Japa& j) { return j.CutToLimits(); }
inline bool TooLongToStore(const Ch* word, const Key&, size_t longest) {
    const size_t n = std::string_view(word).size();
    return n > longest || n > engine::kMaxKey;
}
// Where the word stands: -1 on a failure, 0 not held, 1 held, with its
// stored body read.
inline int Locate(engine::Qarn* q, const Key& key, engine::Japa* stored) {
    const int found = q->Find(key.arg(), stored);
    return found < 0 ? -1 : found == 0 ? 0 : 1;
}
inline int AddNew(engine::Qarn* q, const Key& key, engine::Japa* body) { return q->Record(key.arg(), body); }
inline bool SameTexts(const engine::Japa& a, const engine::Japa& b) { return a.SameTexts(b); }
// Merges the incoming body into the stored one under the legacy lists;
// < 0 on a failure.
inline int MergeInto(engine::Japa& stored, const engine::Japa& incoming, bool comma, bool line, engine::Qarn*,
                     uint32_t flags) {
    return engine::Merge(stored, incoming, comma ? "," : line ? "\r\n" : nullptr, 0, flags,
                         engine::LegacyMergeLists());
}
inline const Ch* UnknownTranslation() { return "?"; }

// The check and the optimisation on the file, read for the run; the
// dictionary closes when the run's object goes.
class Maintenance {
public:
    bool Open(_QNC* h, const Ch* path, bool for_writing) {
        if (path && dic_.Open(path, for_writing) == 0) return true;
        if (h) h->lastError = path ? dic_.error() : 1;
        return false;
    }
    void Check(QNCheckControl* control) {
        if (dic_.CheckIndexSize(control) == 0 && dic_.CheckLinks(control) > -3) dic_.CheckDataBlocks(control);
    }
    void Optimize(QNOptimizeControl* control) { dic_.Optimize(control); }
    void Close() {}
    // The library's text of a message number, null without one.
    static const Ch* Message(int32_t number) {
        const std::string& text = qnapiw_api::MessageText(number);
        return text.empty() ? nullptr : text.c_str();
    }

private:
    engine::QncDic dic_{&qnapiw_api::MessageText};
};

}  // namespace qnapi_bind
