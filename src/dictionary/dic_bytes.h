// Little-endian helpers and the engine's error numbers, shared by every file
// of the dictionary engine. The on-disk structures are always read and
// written through these helpers, byte by byte, never by copying structs.
//
// Threads: stateless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t ReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLE16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Length of a NUL-terminated key, and the unsigned byte order of keys
// (shorter before longer on a common prefix).
inline size_t KeyLen(const uint8_t* key) { return std::strlen(reinterpret_cast<const char*>(key)); }
inline int KeyCompare(const uint8_t* a, const uint8_t* b) {
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

// Error numbers of the dictionary engine (kept in the dictionary object).
enum DicError : int {
    kDicOk = 0,
    kDicErrNoFile1 = 1,          // file not found
    kDicErrNoMemory2 = 2,        // index memory or load failure
    kDicErrLimit = 3,            // an area would pass its limit
    kDicErrWrite = 4,            // short write, disk full
    kDicErrRead = 5,             // read or write error
    kDicErrVersion = 6,          // wrong version, failed seek
    kDicErrNotReady = 7,
    kDicErrAlreadyOpen = 8,      // open of an open FileBuf
    kDicErrAccess = 9,           // read-only only
    kDicErrTooManyFiles = 10,
    kDicErrNoMemory = 11,
    kDicErrBadName = 16,         // unusable name, open object
    kDicErrSharing = 17,         // the file is in use by another opener
    kDicErrLockBusy = 18,
    kDicErrNotDictionary = 19,   // header size wrong
    kDicErrOther = 20,
    kDicErrReadOnly = 23,        // read-only (also a read-only file system)
    kDicErrNoAccess = 24,        // no permission to read the file
    kDicErrFolder = 25,          // the name is a folder, not a file
    kDicErrJournal = 26,         // an unfinished change only a writer can roll back
    kDicErrType = 28,            // unsupported type flags
    kDicErrTooLong = 29,         // entry too long to encode
    kDicErrDamaged = 31,         // key over 1024 bytes, broken chain or block
    kDicErrHardLinks = 32,       // a file with several links cannot be replaced
    kDicErrBadPath = 35,
    kDicErrOwner = 38,           // a replaced file's owner or group cannot be kept
    kDicErrUnknown = 99,
    kDicErrNoFile = 98,
};

// A full key holds at most this many bytes (without its NUL).
inline constexpr size_t kMaxKeyBytes = 1024;
