// What the files of the exported QN calls share: the export mark, the
// guard that keeps exceptions inside the library, the conversion of words
// to key bytes, and the entry record's two directions (filling a caller's
// record from the handle's latest hit, making an entry body from a
// caller's record).
//
// Threads: as the calls themselves (one thread per handle, callers
// serialise the process-wide state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "api/qn_handle.h"
#include "qnapi/guarded.h"
#include "qnapiu.h"

#define QN_EXPORT extern "C" __attribute__((visibility("default")))

namespace qnapi {

// The open dictionary of a handle, or null.
inline qnapiu::Qarn* Open(_QNC* h) { return h ? h->dictionary.get() : nullptr; }

// Closes what is open on the handle and gives its bridge use back.
bool CloseDictionary(_QNC* h);
// Keeps an opened dictionary on the handle: its record options and one use
// of the driver bridge; 1.
int32_t KeepOpened(_QNC* h, std::unique_ptr<qnapiu::Qarn> dictionary);
// The local open on a handle (closing what is open first); 1 or 0.
int32_t OpenOn(_QNC* h, const char16_t* path, bool read_only);
// The open of an internet dictionary's local copy (qn_inet.cpp).
int32_t OpenInternet(_QNC* h, const char16_t* path, const QNOpenOptions& options);

// A word's key bytes (BOCU-1), without its NUL; longer than any key can be
// when the word is.
std::string KeyOf(const char16_t* word);
inline const uint8_t* K(const std::string& key) { return reinterpret_cast<const uint8_t*>(key.c_str()); }
size_t Units(const char16_t* text);

// Fills the caller's record from the handle's latest word and record: the
// word, the three texts, the attribute byte, the count and at most
// QN_RECORD_OBJECTS object pointers (a trace line tells of more).
void FillRecord(_QNC* h, QNEntryRec* record);
// Makes an entry body from a caller's record for `dictionary`: each text
// given, the attribute byte as it is, and a copy of each live object for
// the dictionary (pointers that are no live object are left out).
void BodyFromRecord(const QNEntryRec* record, qnapiu::Qarn* dictionary, qnapiu::Japa* body);

// The library object behind a QNObject pointer, or null when it is none.
qnapiu::JLink* LinkOf(QNObject* object);
inline QNObject* ObjectOf(qnapiu::JLink* link) { return reinterpret_cast<QNObject*>(link); }

}  // namespace qnapi
