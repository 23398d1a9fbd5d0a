// Key strings. A word travels through the program as UTF-16 text, but a
// native dictionary keeps and compares its keys as BOCU-1 bytes made after a
// per-code-point mapping of the dictionary's language processor (its code
// context). kstr holds a word in whichever form it arrived and makes the
// other form once, on first request.
//
// CodeContext: the pair of optional mappings a language processor lends to
// the dictionaries that use it; DefaultCodeContext() maps nothing (the plain
// processor, and the context of header titles and extended-header texts).
//
// Ownership: a kstr does not own its source (the caller keeps it alive while
// the kstr is used) nor its context; it owns the converted form.
// Threads: a kstr lives on the stack of one operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/encodings.h"
#include "foundation/strings.h"

struct CodeContext {
    CodeMapFunc to_key = nullptr;    // applied to each code point before encoding
    CodeMapFunc from_key = nullptr;  // applied to each code point after decoding
};

// The process-wide context without mappings.
const CodeContext* DefaultCodeContext();

// Decodes the NUL-terminated key bytes with `context` into *out, up to a
// NUL they may decode to, writing into the room the text already has when
// the word fits there (a walk hands out one word a step into the same
// string). False, with *out unchanged, when memory fails.
bool DecodeKeyTo(const uint8_t* key, const CodeContext* context, __tnstrW* out);
// The `length` units at `word` (up to a NUL among them) into *out, in the
// same way; false, with *out unchanged, when memory fails.
bool AssignWordTo(const char16_t* word, size_t length, __tnstrW* out);

class kstr {
public:
    enum Kind : int32_t { kKeyBytes = 1, kWide = 2 };

    explicit kstr(const CodeContext* context);
    kstr(const uint8_t* key, const CodeContext* context);
    kstr(const char16_t* text, const CodeContext* context);
    ~kstr();
    kstr(const kstr&) = delete;
    kstr& operator=(const kstr&) = delete;

    // New key bytes (NUL-terminated); drops the converted form.
    void SetKey(const uint8_t* key);
    // The key bytes, NUL-terminated: the source, or its encoding made once.
    // Null only when memory for the conversion cannot be had.
    const uint8_t* GetKey();
    // The UTF-16 text, NUL-terminated: the source, or its decoding made once.
    const char16_t* GetWide();
    // The decoding of key bytes as a new[] text that becomes the caller's
    // (the next GetWide decodes anew); null when memory fails or the
    // source is UTF-16 text.
    char16_t* TakeWide();
    // Byte count of GetKey() without the NUL (converts when needed).
    size_t KeyLength();

    Kind kind() const { return kind_; }
    // The source's length: code units for UTF-16, bytes for key bytes.
    size_t length() const { return length_; }

private:
    void FreeConverted();

    const CodeContext* context_;
    const void* source_;
    void* converted_ = nullptr;
    size_t length_ = 0;
    size_t converted_length_ = 0;
    Kind kind_;
};
