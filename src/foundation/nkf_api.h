// The C calling interface of the code-conversion library ("nkfu.dll", on
// this system libnkfu.so beside the programs), shared by the library
// (libs/nkfu) and its run-time binding (code_converter.h).
//
// NkfConvertStream pulls the input byte by byte through `read` (the next
// byte 0..255, or -1 at the end), detects the input's character code
// itself, and pushes the text converted to UTF-16, unit by unit and in
// order, to `write`; line ends come through as the CR and LF units of the
// input. A non-zero answer of `write` stops the conversion, and that answer
// is returned; otherwise 0 when the input was converted, -1 when no
// converter could be set up. Bytes that are not valid in the detected code
// come out as U+FFFD. No call throws.
#pragma once

extern "C" {
using NkfReadProc = int (*)(void* context);
using NkfWriteProc = int (*)(char16_t unit, void* context);

using NkfConvertStreamProc = int (*)(NkfReadProc read, NkfWriteProc write, void* context);
// A static 8-bit text naming the library; its presence marks the library.
using GetNkfVersionProc = const char* (*)();
// Entry points of the interface that the program binds by name but does not
// call; this library does not export them.
using SetNkfOptionProc = int (*)(const char* options);
using NkfGetKanjiCodeProc = int (*)();
using NkfConvertFileWProc = int (*)(const char16_t* in_path, const char16_t* out_path);
using NkfConvertStringProc = int (*)(char* out, int out_size, const char* in, int in_size);
using GetNkfGuessProc = const char* (*)();
}
