// Console output of qnconv32: UTF-8 text on standard output and standard
// error, formatted with the program's own formatter (an 8-bit format; %S
// takes UTF-16 text). Progress lines end with "\r" and are flushed at once.
//
// ConsoleKeys: while alive, puts a terminal on standard input into
// single-key mode so that Esc can be noticed without Enter; restores the
// terminal when destroyed. Nothing happens when standard input is not a
// terminal.
//
// Threads: the tool runs on one thread.
#pragma once

#include "foundation/strings.h"

void Out(const char* format, ...);
void Err(const char* format, ...);
void OutText(const char* utf8);
void ErrText(const char* utf8);

class ConsoleKeys {
public:
    ConsoleKeys();
    ~ConsoleKeys();
    ConsoleKeys(const ConsoleKeys&) = delete;
    ConsoleKeys& operator=(const ConsoleKeys&) = delete;
    // True when a key is waiting; the key is read and consumed into *key.
    bool Poll(int* key);

private:
    bool active_ = false;
    unsigned char saved_[64] = {};
};
