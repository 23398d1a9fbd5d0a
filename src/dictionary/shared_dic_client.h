// Skylex: the client of one shared internet dictionary, as the dictionary
// engine sees it. This build has no network client: every call answers as
// a client whose server cannot be reached would. Open fails with status 22
// (the dictionary reports error 42), the client never reaches the connected
// state, so nothing is queued or sent; edits of the local copy are kept as
// the local dictionary makes them. Word reservations are local and exact.
//
// Ownership: the dictionary object makes the client when it opens in shared
// mode and deletes it when it closes or the open fails; the client does not
// own the dictionary. Threads: used under the dictionary's writer lock.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/strings.h"

class QarnBase;
class FileBuf;

class Skylex {
public:
    enum State : int32_t { kIdle = 0, kConnecting = 1, kConnected = 3, kClosing = 4 };
    enum Status : int32_t { kNoLibrary = 20, kOpenFailed = 21, kUnreachable = 22 };

    // The dictionary is not kept: a client without a server never calls back.
    explicit Skylex(QarnBase* /*dictionary*/) {}
    ~Skylex() = default;
    Skylex(const Skylex&) = delete;
    Skylex& operator=(const Skylex&) = delete;

    void Prepare(const char16_t* /*file_name*/, const char16_t* /*temp_name*/) {}
    // false; status() tells why.
    bool Open(bool read_only);
    void Close() { state_ = kIdle; }
    void AfterClose(FileBuf* /*file*/) {}
    int32_t GetConnectState() const { return state_; }
    int32_t status() const { return status_; }

    void Record(const uint8_t* key, const void* entry) { Note("Record", key, entry); }
    void Update(const uint8_t* key, const void* entry) { Note("Update", key, entry); }
    void Erase(const uint8_t* key) { Note("Erase", key, nullptr); }
    void Rename(const uint8_t* old_key, const uint8_t* /*new_key*/) { Note("Rename", old_key, nullptr); }
    void Attr(const uint8_t* key, uint8_t /*old_attr*/, uint8_t /*new_attr*/) { Note("Attr", key, nullptr); }

    bool LockWord(const uint8_t* key);
    void UnlockWord() { locked_.clear(); has_lock_ = false; }
    int CheckLocalCopy(const char16_t* /*file_name*/) { return 0; }
    int SendPending() { return 0; }
    bool SyncIfDue(bool /*force*/) { return false; }

    uint8_t online = 0;  // read and set by the group

private:
    void Note(const char* what, const uint8_t* key, const void* entry);

    int32_t state_ = kIdle;
    int32_t status_ = 0;
    bool has_lock_ = false;
    std::string locked_;
};

// The local copy's name: ".dic" replaced by ".nd", else ".nd" appended.
void MakeTempDicName(const char16_t* file_name, __tnstrW& out);
