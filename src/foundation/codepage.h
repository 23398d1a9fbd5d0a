// The ANSI code page of the system (CP932 for data, see the conventions) and
// other Windows code pages, over iconv. MultiByteToWide / WideToMultiByte
// behave like the Windows calls they stand for: counted buffers, the
// code page's replacement character for what it cannot represent.
//
// Threads: safe from any thread (each call uses its own converter state).
#pragma once

#include <cstddef>
#include <cstdint>

enum : unsigned {
    kCpAnsi = 0,        // the ANSI code page (CP932)
    kCpUtf16LE = 1200,
    kCpUtf16BE = 1201,
    kCpAscii = 20127,
    kCpUtf8 = 65001,
    kCp932 = 932,
    kCpEucJp = 51932,
    kCpIso2022Jp = 50220,
    kCp1252 = 1252,
};

// The code page that kCpAnsi stands for (932).
unsigned AnsiCodePage();

// Converts n bytes (n < 0: up to and including the NUL, as Windows does) to
// UTF-16. dst null or capacity 0: answers the units needed. Otherwise answers
// the units written, or 0 when they do not fit or the code page is unknown.
int MultiByteToWide(unsigned code_page, const char* src, int n, char16_t* dst, int capacity);
// Converts n units (n < 0: up to and including the NUL) to the code page.
int WideToMultiByte(unsigned code_page, const char16_t* src, int n, char* dst, int capacity);
// True when `byte` starts a two-byte character in the code page.
bool IsDbcsLeadByte(unsigned code_page, uint8_t byte);
// True when the code page is known to the converter.
bool IsCodePageAvailable(unsigned code_page);
