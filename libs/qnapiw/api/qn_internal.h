// What the files of the exported QN calls of the legacy library share: the
// handle, the export mark, the guard that keeps exceptions inside the
// library, and the entry record's two directions.
//
// _QNC keeps the fields of the interface's handle in their order: the
// open dictionary (a file dictionary or a word set in memory, reached
// through the universal interface), the error number of the last failed
// call without a dictionary, a reserved word, the incremental-search flag,
// the word and record of the latest hit (the pointers handed out point into
// them) and the four code-page numbers; then the auxiliary file, whether
// the handle holds a use of the driver bridge, the objects of the latest
// record and the file name handed out.
//
// Ownership: allocated by QNCreateHandle, owned by the caller until
// QNDeleteHandle; the handle owns its dictionary, its auxiliary file and
// the objects of its latest record. Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/aux_files.h"
#include "engine/japa.h"
#include "engine/jlink.h"
#include "engine/qarn.h"
#include "qnapi/guarded.h"
#include "qnapi/handle_fields.h"
#include "qnapiw.h"

struct _QNC : qnapi::HandleFields<qnapiw::TUniversalDic, std::string, qnapiw::Japa> {
    std::unique_ptr<qnapiw::AuxDictionary> aux;
    bool bridgeUse = false;
    std::vector<std::unique_ptr<qnapiw::Link>> curObjects;
    std::string fileName;  // what QNGetFileName hands out
};

#define QN_EXPORT extern "C" __attribute__((visibility("default")))

namespace qnapiw_api {

using qnapi::Guarded;

// The handle's dictionary, or null.
inline qnapiw::TUniversalDic* Open(_QNC* h) { return h ? h->dictionary.get() : nullptr; }
// The handle's dictionary when it is a file dictionary, or null.
inline qnapiw::Qarn* Engine(_QNC* h) { return h ? dynamic_cast<qnapiw::Qarn*>(h->dictionary.get()) : nullptr; }

inline bool Empty(const char* word) { return !word || !*word; }
inline std::string_view W(const char* word) { return word ? std::string_view(word) : std::string_view(); }

// Closes and destroys what is open on the handle, giving its bridge use
// back; false when nothing was open.
bool CloseDictionary(_QNC* h);
// Keeps a dictionary just opened or created on the handle: its record
// options and one use of the driver bridge.
void KeepOpened(_QNC* h, std::unique_ptr<qnapiw::Qarn> dictionary);

// Fills the caller's record from the handle's latest word and record (at
// most QN_RECORD_OBJECTS objects, made for the handle's dictionary).
void FillRecord(_QNC* h, QNEntryRec* record);
// An entry body from a caller's record: the texts given, the attribute
// byte, and the stored form of each live object, copied for `owner`.
void BodyFromRecord(const QNEntryRec* record, qnapiw::Qarn* owner, qnapiw::Japa* body);

}  // namespace qnapiw_api
