// RtfDocument: the rich text that the editor's rich edit keeps and writes
// as RTF: paragraphs of runs, each run one text with one character format
// (bold, italic, underline, strike-out, a text colour and a background
// colour). The reader (rtf_reader.h) and the writer (rtf_writer.h) cover
// exactly this much; docs/rtf-subset.md lists the RTF they read and write.
//
// Colours are 0x00BBGGRR values, as the edit helpers take them; an unset
// colour is the automatic one.
//
// Threads: plain values; no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RtfCharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<uint32_t> text_colour;
    std::optional<uint32_t> back_colour;
    bool operator==(const RtfCharFormat&) const = default;
};

struct RtfRun {
    std::u16string text;
    RtfCharFormat format;
    bool operator==(const RtfRun&) const = default;
};

// A paragraph's text may hold TAB and U+2028 (a line break inside the
// paragraph); it never holds CR or LF.
struct RtfParagraph {
    std::vector<RtfRun> runs;
    bool operator==(const RtfParagraph&) const = default;
    // Appends text, joining it to the last run when the formats agree.
    void Append(std::u16string_view text, const RtfCharFormat& format);
    std::u16string Text() const;
};

// Invariant: at least one paragraph (an empty document is one empty
// paragraph).
struct RtfDocument {
    std::vector<RtfParagraph> paragraphs{1};
    bool operator==(const RtfDocument&) const = default;
    // The plain text, paragraphs separated by LF.
    std::u16string Text() const;
};
