// LinkedTextPrefilter: tells from the raw bytes of a text file that no
// decoding of them can hold the search text, so that the search inside
// linked files need not decode the file at all (most files of a search hold
// no hit, and decoding costs far more than looking at bytes).
//
// It serves the plain, case-sensitive substring test only (no regular
// expression, no folding, no language normalisation) of a text without NUL,
// CR, LF or U+FFFD. For such a text it holds every byte form that a
// decoding by the code converter could turn into it: UTF-8, UTF-16LE,
// UTF-16BE, and for the 8-bit codes CP932, EUC-JP (Microsoft variant),
// CP1252 and ISO-8859-1 every sequence of bytes that decodes to each of the
// text's characters (so characters with two codes, such as the NEC and IBM
// extensions of CP932, are covered by both). These are the codes libnkfu.so
// decodes from (libs/nkfu); a converter that learns another code must be
// named here too. A decoding can hold the text only where one of the forms
// stands in the bytes, because all these decoders read each character from
// bytes of its own and a line never holds CR or LF. Bytes with a NUL (which
// the line reader drops, joining its neighbours) or an ESC (the shifts of
// ISO-2022-JP) are always taken to hold it.
//
// Threads: an object is used by one thread; the code tables it reads are
// built once, on first use, and then shared read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AllSearchParam;

class LinkedTextPrefilter {
public:
    // Builds the forms for the cursor's test; false when the test is not
    // one the filter serves (then everything must be decoded).
    bool Build(const AllSearchParam& cursor);
    // The filter Build makes for the cursor's test, kept for the calling
    // thread while the test stays the same (building it costs more than
    // looking at a small file); null when the test is not one the filter
    // serves. Valid until the thread's next call.
    static const LinkedTextPrefilter* ForCursor(const AllSearchParam& cursor);
    // False only when no decoding of the bytes can hold the text.
    bool MayHold(const uint8_t* bytes, size_t count) const;
    // The same over at most `limit` bytes of a regular file; true when it
    // cannot be read (the decoder then answers for it).
    bool FileMayHold(const char16_t* path, uint64_t limit) const;

    const std::vector<std::string>& forms() const { return forms_; }

private:
    std::vector<std::string> forms_;
    // The forms without a NUL byte: bytes without one (the only bytes
    // looked through) can hold no other.
    std::vector<size_t> searched_;
    size_t longest_ = 0;
};
