/*
 * Keeps one shared instance per registered language processor and counts the references to it.
 * infos_ and instances_ run in parallel by index; Get fills an empty slot through Create and
 * counts a reference, and Release deletes the processor and empties the slot when its count
 * reaches zero. FreeAll ends the run and moves processors still in use to the Abandoned list,
 * where a late Release can still delete them. RegisterLangProcs must fill the registry before a
 * lookup can find anything. The mutex is recursive because methods such as GetById call other
 * locking methods while they hold it.
 */
#include "langproc/langproc_man.h"

#include <chrono>
#include <thread>

#include "langproc/langproc.h"
#include "langproc/langproc_simple.h"
#include "langproc/langproc_slavic.h"
#include "langproc/langproc_std.h"
#include "langproc/lp_app.h"
#include "foundation/debug_monitor.h"

namespace {

// Processors still referenced when the registry was emptied. Kept reachable
// for the rest of the process: threads that hold them may still run.
std::vector<TLangProc*>& Abandoned() {
    static auto* list = new std::vector<TLangProc*>;
    return *list;
}

template <typename T>
TLangProc* Make() {
    return new T;
}

}  // namespace

TLangProcMan::~TLangProcMan() { FreeAll(); }

bool TLangProcMan::Register(const TLangProcInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const TLangProcInfo& i : infos_)
        if (i.id == info.id) return false;
    infos_.push_back(info);
    // Keeps instances_ in step with infos_, so that one index serves both lists.
    instances_.push_back(nullptr);
    return true;
}

int TLangProcMan::IndexOfId(uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (size_t i = 0; i < infos_.size(); ++i)
        if (infos_[i].id == id) return static_cast<int>(i);
    return -1;
}

int TLangProcMan::IndexOfCompatible(uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int exact = IndexOfId(id);
    if (exact >= 0) return exact;
    // Backwards, so that the latest registration wins: 0x500021 shares its lowest 8 bits with
    // Russian (0x200021) and finds it.
    for (size_t i = infos_.size(); i-- > 0;)
        if ((infos_[i].id & 0xFF) == (id & 0xFF)) return static_cast<int>(i);
    return -1;
}

int64_t TLangProcMan::GetIdOf(const TLangProc* proc) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Slots not yet created are null, so a null proc would match one and get its id. The 64-bit
    // answer keeps -1 apart from every 32-bit id.
    if (!proc) return -1;
    for (size_t i = 0; i < instances_.size(); ++i)
        if (instances_[i] == proc) return infos_[i].id;
    return -1;
}

int64_t TLangProcMan::GetId(int index) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= infos_.size()) return -1;
    return infos_[static_cast<size_t>(index)].id;
}

__tnstrW TLangProcMan::GetName(int index) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= infos_.size()) return __tnstrW();
    return infos_[static_cast<size_t>(index)].name;
}

int TLangProcMan::IndexOfName(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::u16string_view n(name ? name : u"");
    // The first of equal names wins: of the two registrations that take their name from the same
    // Russian text, the earlier one, 0x200021, is found.
    for (size_t i = 0; i < infos_.size(); ++i)
        if (infos_[i].name.view() == n) return static_cast<int>(i);
    return -1;
}

int TLangProcMan::Count() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(infos_.size());
}

TLangProc* TLangProcMan::Get(int index) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Tested against instances_, which FreeAll empties: an index that worked before then answers
    // null, and nothing is created.
    if (index < 0 || static_cast<size_t>(index) >= instances_.size()) return nullptr;
    TLangProc*& slot = instances_[static_cast<size_t>(index)];
    if (!slot) slot = Create(index);
    // A failed creation leaves the slot null, so the next Get tries again.
    if (!slot) return nullptr;
    AddRef(slot);
    return slot;
}

TLangProc* TLangProcMan::GetById(uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int i = IndexOfId(id);
    return i < 0 ? nullptr : Get(i);
}

TLangProc* TLangProcMan::GetByName(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int i = IndexOfName(name);
    return i < 0 ? nullptr : Get(i);
}

int64_t TLangProcMan::GetFirstId() { return GetId(0); }

TLangProc* TLangProcMan::Create(int index) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= infos_.size()) return nullptr;
    const TLangProcInfo& info = infos_[static_cast<size_t>(index)];
    if (!info.factory) return nullptr;
    TLangProc* proc = info.factory();
    // A processor whose tables did not load is used all the same.
    if (proc) proc->Open();
    return proc;
}

void TLangProcMan::AddRef(TLangProc* proc) {
    if (!proc) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++counts_[proc];
}

int TLangProcMan::Release(TLangProc* proc) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = counts_.find(proc);
    if (it == counts_.end()) return -1;
    if (it->second <= 0) return 0;
    if (--it->second != 0) return it->second;
    // The count, the slot and the abandoned entry go before the delete, so that no list keeps a
    // dead pointer. The emptied slot makes the next Get create a fresh processor.
    counts_.erase(it);
    for (TLangProc*& slot : instances_)
        if (slot == proc) {
            slot = nullptr;
            break;
        }
    std::vector<TLangProc*>& abandoned = Abandoned();
    for (size_t i = 0; i < abandoned.size(); ++i)
        if (abandoned[i] == proc) {
            abandoned.erase(abandoned.begin() + static_cast<long>(i));
            break;
        }
    delete proc;
    return 0;
}

bool TLangProcMan::IsBusy() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // counts_ survives FreeAll, so an abandoned processor that is still referenced keeps the
    // registry busy until its last Release.
    for (const auto& [proc, count] : counts_)
        if (count > 0) return true;
    for (TLangProc* proc : instances_)
        if (proc && proc->IsBusy()) return true;
    return false;
}

int TLangProcMan::FreeAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int abandoned = 0;
    for (TLangProc* proc : instances_) {
        if (!proc) continue;
        auto it = counts_.find(proc);
        if ((it != counts_.end() && it->second > 0) || proc->IsBusy()) {
            // Its counts_ entry is left in place, because the later Release needs it to reach zero
            // and delete the processor.
            Abandoned().push_back(proc);
            ++abandoned;
            continue;
        }
        delete proc;
    }
    // A repeated call finds no instances and answers 0, so the exit guard may run after
    // WaitLangProcManFree.
    instances_.clear();
    if (abandoned) DbgPrintf("LangProcMan: %d processors still in use were not deleted", abandoned);
    return abandoned;
}

TLangProcMan& LangProcMan() {
    // Never destroyed: a thread that outlives main may still release a
    // processor. The guard below empties it at exit all the same.
    static TLangProcMan* man = new TLangProcMan;
    static struct Guard {
        ~Guard() { man->FreeAll(); }
    } guard;
    return *man;
}

void AddRefLangProc(TLangProc* proc) { LangProcMan().AddRef(proc); }
int ReleaseLangProc(TLangProc* proc) { return LangProcMan().Release(proc); }
int64_t GetLangProcId(const TLangProc* proc) { return LangProcMan().GetIdOf(proc); }

namespace {

struct Registration {
    uint32_t id;
    uint32_t name_id;  // 0: the literal name
    const char16_t* name;
    TLangProc* (*factory)();
    int line;
};

// The first entry must stay the standard processor: RegisterLangProcs gives up only when entry 0
// is refused, and GetFirstId answers its id. Order also decides between ids with the same lowest 8
// bits, as IndexOfCompatible takes the later one.
const Registration kAlways[] = {
    {0x10000, 0x10000006, u"English", &Make<TLangProcStd>, 971},
    {0x100011, 0x1000000A, u"Czech", &Make<TLangProcCzech>, 975},
    {0x80100010, 0x10000009, u"Czech (old)", &Make<TLangProcCzech>, 979},
    {0x200021, 0x1000000B, u"Russian", &Make<TLangProcRussian>, 983},
    {0x300030, 0x1000000C, u"Ukrainian", &Make<TLangProcUkrainian>, 987},
};
// With these present, IndexOfCompatible(0x30000) finds the entry with id 0, the last one whose
// lowest 8 bits are 0; without them it finds English, 0x10000.
const Registration kDebug[] = {
    {0x20000, 0x10000007, u"Simple", &Make<TLangProcSimple>, 993},
    {0x20001, 0, u"Simple(old)", &Make<TLangProcSimpleOld>, 998},
    {0x1ff00, 0x10000008, u"Generic", &Make<TLangProcGen>, 1003},
    {0, 0x10000005, u"Standard (sorted keys)", &Make<TLangProcStd0>, 1007},
};
// Russian once more under the id that the console tool writes for "-lang
// russian", which no other registration carries or shares the low 8 bits
// with; last, so that the indexes and lookups of the others stay as they are.
const Registration kToolRussian = {0x80200020, 0x1000000B, u"Russian", &Make<TLangProcRussian>, 1011};

bool RegisterOne(TLangProcMan& man, const Registration& r) {
    TLangProcInfo info;
    info.id = r.id;
    info.name = r.name_id ? LangProcResText(r.name_id, r.name) : __tnstrW(r.name);
    info.factory = r.factory;
    if (man.Register(info)) return true;
    ShowAssertionFailure(u"%hs:%hs:%d", "QarnApp", "InitLangProc", r.line);
    return false;
}

}  // namespace

bool RegisterLangProcs(TLangProcMan& man, bool debug) {
    // A second run on the same registry ends here, since the id is taken. Later refusals are
    // reported but do not stop the rest.
    if (!RegisterOne(man, kAlways[0])) return false;
    for (size_t i = 1; i < std::size(kAlways); ++i) RegisterOne(man, kAlways[i]);
    if (debug) {
        for (const Registration& r : kDebug) RegisterOne(man, r);
    }
    RegisterOne(man, kToolRussian);
    return true;
}

bool InitLangProc() { return RegisterLangProcs(LangProcMan(), LangProcDebugSetting()); }

void WaitLangProcManFree(TLangProcMan& man, int timeout_ms) {
    auto start = std::chrono::steady_clock::now();
    if (man.IsBusy()) {
        DbgPrintf("Waiting for LangProcMan free...");
        for (;;) {
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms)) break;
            // IsBusy holds the lock for one call at a time, so other threads can release their
            // processors during the sleep. At the time limit FreeAll runs anyway and abandons what
            // is still in use.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!man.IsBusy()) break;
        }
    }
    man.FreeAll();
}

void WaitLangProcManFree(int timeout_ms) { WaitLangProcManFree(LangProcMan(), timeout_ms); }
