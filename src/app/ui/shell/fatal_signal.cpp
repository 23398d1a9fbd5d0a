#include "app/ui/shell/fatal_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<uint32_t> g_mainMessage{0};
std::atomic<uint32_t> g_popupMessage{0};
char g_logPath[4096];

constexpr char kPrefix[] = "fatal exception msg=0x";
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Upper-case hexadecimal without leading zeros, as "%X" prints; answers the
// end of what was written.
char* PutHex(char* at, uint32_t value) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n > 0) *at++ = digits[--n];
    return at;
}

// Fills `line` (at least 64 bytes); answers its length.
size_t FormatLine(char* line, uint32_t mainMessage, uint32_t popupMessage) {
    char* at = line;
    for (const char* p = kPrefix; *p; ++p) *at++ = *p;
    at = PutHex(at, mainMessage);
    *at++ = ' ';
    *at++ = '0';
    *at++ = 'x';
    at = PutHex(at, popupMessage);
    return static_cast<size_t>(at - line);
}

void OnFatalSignal(int signal) {
    char line[80];
    size_t length = FormatLine(line, g_mainMessage.load(std::memory_order_relaxed),
                               g_popupMessage.load(std::memory_order_relaxed));
    line[length++] = '\r';
    line[length++] = '\n';
    const int fd = open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const char* p = line;
        while (length > 0) {
            const ssize_t written = write(fd, p, length);
            if (written <= 0) break;
            p += written;
            length -= static_cast<size_t>(written);
        }
        close(fd);
    }
    // The action is back at its default (SA_RESETHAND) and the signal not
    // blocked (SA_NODEFER): this ends the process as the fault would have.
    raise(signal);
}

}  // namespace

std::string FatalSignalLine(uint32_t mainMessage, uint32_t popupMessage) {
    char line[80];
    return std::string(line, FormatLine(line, mainMessage, popupMessage));
}

void InstallFatalSignalHandler(const std::string& logPath) {
    const size_t n = std::min(logPath.size(), sizeof(g_logPath) - 1);
    std::memcpy(g_logPath, logPath.data(), n);
    g_logPath[n] = '\0';
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaction(s, &action, nullptr);
}

void NoteMainWindowMessage(uint32_t message) { g_mainMessage.store(message, std::memory_order_relaxed); }

void NotePopupWindowMessage(uint32_t message) { g_popupMessage.store(message, std::memory_order_relaxed); }
