// TLangProcMan: the one registry of language processors. Each processor
// class is registered once under a numeric id and a display name; the
// registry creates a processor on first request, opens it, hands out counted
// references, deletes it when the last reference is released, and at the
// end of the run deletes what is left.
//
// Ownership: the registry owns every processor it created. A processor
// that is still referenced (or busy) when FreeAll runs is not deleted - work
// on other threads may still use it - but abandoned and reported.
// Threads: every operation takes the registry's lock, so dictionaries and
// groups may be opened and closed on any thread. Processors are created and
// opened under the lock (no double creation).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/strings.h"

class TLangProc;

struct TLangProcInfo {
    uint32_t id = 0;
    __tnstrW name;
    TLangProc* (*factory)() = nullptr;  // a new, unopened processor
};

class TLangProcMan {
public:
    TLangProcMan() = default;
    ~TLangProcMan();
    TLangProcMan(const TLangProcMan&) = delete;
    TLangProcMan& operator=(const TLangProcMan&) = delete;

    // False when the id is registered already.
    bool Register(const TLangProcInfo& info);
    int IndexOfId(uint32_t id);
    // Exact id, else the last registration with the same lowest 8 bits, else -1.
    int IndexOfCompatible(uint32_t id);
    // Id of the registration whose instance `proc` is, else -1.
    int64_t GetIdOf(const TLangProc* proc);
    // Id at the index, -1 out of range.
    int64_t GetId(int index);
    __tnstrW GetName(int index);
    int IndexOfName(const char16_t* name);
    int Count();

    // The processor of the registration (created and opened on first use)
    // with one more reference; null out of range.
    TLangProc* Get(int index);
    TLangProc* GetById(uint32_t id);
    TLangProc* GetByName(const char16_t* name);
    int64_t GetFirstId();
    // A new opened processor of the registration (not kept, not counted).
    TLangProc* Create(int index);

    void AddRef(TLangProc* proc);
    // -1 for an unknown processor, else the count left (0: deleted).
    int Release(TLangProc* proc);
    // True when a processor is referenced or busy.
    bool IsBusy();
    // Deletes every created processor that is neither referenced nor busy
    // and empties the instance list; the others are abandoned (never
    // deleted while threads may use them). Answers how many were abandoned.
    int FreeAll();

private:
    std::recursive_mutex mutex_;
    std::vector<TLangProcInfo> infos_;
    std::vector<TLangProc*> instances_;
    std::map<const TLangProc*, int> counts_;
};

// The program's registry.
TLangProcMan& LangProcMan();

void AddRefLangProc(TLangProc* proc);
int ReleaseLangProc(TLangProc* proc);
int64_t GetLangProcId(const TLangProc* proc);

// Registers the program's processors (the debug ones only with the profile
// value Common\Debug set), then Russian once more under 0x80200020, the id
// the console tool writes for "-lang russian". False only when the standard
// processor could not be registered.
bool InitLangProc();
// Registers into `man`; `debug` adds the four debug registrations.
bool RegisterLangProcs(TLangProcMan& man, bool debug);
// End of run: waits at most `timeout_ms` (polling every millisecond) for the
// registry to become free, then FreeAll.
void WaitLangProcManFree(int timeout_ms = 5000);
void WaitLangProcManFree(TLangProcMan& man, int timeout_ms);
