/*
 * Stands in for a connection that is not there: opening fails at once, and a reported edit leaves
 * at most a trace line. Word reservation and the naming of the local copy work without a server.
 */
#include "dictionary/shared_dic_client.h"

#include "foundation/logs.h"

bool Skylex::Open(bool /*read_only*/) {
    state_ = kIdle;
    status_ = kUnreachable;
    return false;
}

void Skylex::Note(const char* what, const uint8_t* /*key*/, const void* /*entry*/) {
    if (state_ == kConnecting) DebugLogPrintf("%s: Connecting", what);
    // Not connected: the change stays in the local copy only.
}

bool Skylex::LockWord(const uint8_t* key) {
    const char* k = reinterpret_cast<const char*>(key ? key : reinterpret_cast<const uint8_t*>(""));
    // One reservation at a time: even the same word is refused until UnlockWord.
    if (has_lock_) {
        DebugLogPrintf("Error!!!! already locked!!! : Locked=%s word=%s", locked_.c_str(), k);
        return false;
    }
    locked_ = k;
    has_lock_ = true;
    return true;
}

void MakeTempDicName(const char16_t* file_name, __tnstrW& out) {
    std::u16string name(file_name ? file_name : u"");
    static const std::u16string kDic = u".dic";
    // The size test comes first, since the subtraction would wrap for a shorter name. "book.dic"
    // becomes "book.nd", "book.txt" becomes "book.txt.nd".
    if (name.size() >= kDic.size() && CompareNoCaseW(name.c_str() + name.size() - kDic.size(), kDic.c_str()) == 0)
        name.resize(name.size() - kDic.size());
    name += u".nd";
    out.AssignWideString(name);
}
