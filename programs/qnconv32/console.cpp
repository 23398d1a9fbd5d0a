/*
 * Formats text into a string first, then writes and flushes it, so a progress line without a
 * newline shows at once. ConsoleKeys saves the terminal state, switches modes and puts the state
 * back in its destructor.
 */
#include "console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void Write(FILE* stream, const char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    if (n) std::fwrite(text, 1, n, stream);
    std::fflush(stream);
}

}  // namespace

void OutText(const char* utf8) { Write(stdout, utf8); }
void ErrText(const char* utf8) { Write(stderr, utf8); }

void Out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    __tnstrA text = VFormatStrA(format, args);
    va_end(args);
    Write(stdout, text.c_str());
}

void Err(const char* format, ...) {
    va_list args;
    va_start(args, format);
    __tnstrA text = VFormatStrA(format, args);
    va_end(args);
    Write(stderr, text.c_str());
}

static_assert(sizeof(termios) <= 64, "termios fits the saved state");

ConsoleKeys::ConsoleKeys() {
    if (!isatty(STDIN_FILENO)) return;
    termios t;
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    // Saved before the flags change, since the destructor writes this copy back.
    std::memcpy(saved_, &t, sizeof t);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // With VMIN and VTIME both 0, read returns at once even when no byte is waiting.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
}

ConsoleKeys::~ConsoleKeys() {
    if (!active_) return;
    termios t;
    std::memcpy(&t, saved_, sizeof t);
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

bool ConsoleKeys::Poll(int* key) {
    if (!active_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
    unsigned char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1) return false;
    // The byte is already consumed here, even when key is null.
    if (key) *key = c;
    return true;
}
