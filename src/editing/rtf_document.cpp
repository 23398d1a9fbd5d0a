/*
 * Collects text into runs and flattens it again; Append stores no empty run and starts a new one
 * only where the format changes.
 */
#include "editing/rtf_document.h"

void RtfParagraph::Append(std::u16string_view text, const RtfCharFormat& format) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().format == format) {
        runs.back().text += text;
        return;
    }
    runs.push_back(RtfRun{std::u16string(text), format});
}

std::u16string RtfParagraph::Text() const {
    std::u16string text;
    for (const RtfRun& run : runs) text += run.text;
    return text;
}

std::u16string RtfDocument::Text() const {
    std::u16string text;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // Between paragraphs only, so a single empty paragraph gives an empty string.
        if (i > 0) text += u'\n';
        text += paragraphs[i].Text();
    }
    return text;
}
