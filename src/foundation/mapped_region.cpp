#include "foundation/mapped_region.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/file_io.h"

namespace {

// A view in the handler's table. `state` says who may look at the range:
// only a guarded slot is matched by the handler, and a slot is set up and
// torn down while it is claimed.
struct Slot {
    static constexpr int kFree = 0, kClaimed = 1, kGuarded = 2;
    std::atomic<int> state{kFree};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> damaged{false};
};

constexpr int kSlots = 256;
Slot g_slots[kSlots];
// Handlers at work on the table: a view is unmapped only when none is, so
// that a zero page is never put where another mapping has come since.
std::atomic<int> g_in_handler{0};
struct sigaction g_previous;  // written once, before the handler is installed
uintptr_t g_page = 4096;

void Chain(int sig, siginfo_t* info, void* context) {
    const bool sent = info->si_code <= 0;  // kill or sigqueue, not a fault
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous.sa_handler == SIG_IGN && sent) return;
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The default action: a fault runs its instruction again with it in
    // place (ignoring a fault cannot go on either); a sent signal is raised
    // again and arrives once this handler returns.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    if (sent) raise(sig);
}

void OnBusError(int sig, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    bool handled = false;
    g_in_handler.fetch_add(1);
    // Only a page the file no longer holds; a sent signal's address means
    // nothing.
    for (Slot& s : g_slots) {
        if (info->si_code != BUS_ADRERR) break;
        if (s.state.load() != Slot::kGuarded) continue;
        if (address < s.begin.load() || address >= s.end.load()) continue;
        // The system call itself, not the C library's (which tools may wrap
        // with code that is not safe in a handler).
        const uintptr_t page = address & ~(g_page - 1);
        const long r = syscall(SYS_mmap, page, g_page, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (r != -1) {
            s.damaged.store(true);
            handled = true;
        }
        break;
    }
    g_in_handler.fetch_sub(1);
    errno = saved_errno;
    if (!handled) Chain(sig, info, context);
}

bool InstallHandler() {
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) g_page = static_cast<uintptr_t>(page);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnBusError;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGBUS, nullptr, &g_previous) != 0) return false;
    return sigaction(SIGBUS, &sa, nullptr) == 0;
}

bool Guarded() {
    static const bool installed = InstallHandler();
    return installed;
}

}  // namespace

bool MappedRegion::Supported() { return Guarded(); }

std::unique_ptr<MappedRegion> MappedRegion::Map(int fd, size_t length) {
    if (length == 0 || !Supported()) return nullptr;
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i) {
        int expected = Slot::kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, Slot::kClaimed)) slot = i;
    }
    if (slot < 0) return nullptr;
    const void* p = nullptr;
    if (Fio().Map(fd, 0, length, &p) != 0) {
        g_slots[slot].state.store(Slot::kFree);
        return nullptr;
    }
    Slot& s = g_slots[slot];
    const auto begin = reinterpret_cast<uintptr_t>(p);
    s.damaged.store(false);
    s.begin.store(begin);
    s.end.store(begin + length);
    s.state.store(Slot::kGuarded);
    return std::unique_ptr<MappedRegion>(new MappedRegion(static_cast<const uint8_t*>(p), length, slot, &s.damaged));
}

MappedRegion::~MappedRegion() {
    Slot& s = g_slots[slot_];
    s.state.store(Slot::kClaimed);
    // A handler that saw the slot guarded counted itself in first.
    while (g_in_handler.load() != 0) sched_yield();
    Fio().Unmap(data_, length_);
    s.begin.store(0);
    s.end.store(0);
    s.state.store(Slot::kFree);
}
