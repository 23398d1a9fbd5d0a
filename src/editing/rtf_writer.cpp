/*
 * Builds the RTF in two passes: the first gathers the distinct colours, since the colour table
 * stands before the text that refers to it by number, and the second appends the paragraphs and
 * runs to one output string. The format in force is carried from run to run, across paragraphs
 * too, so a run writes control words just for what differs.
 */
#include "editing/rtf_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Writer {
public:
    explicit Writer(const RtfDocument& doc) : doc_(doc) {}

    std::string Run() {
        for (const RtfParagraph& p : doc_.paragraphs)
            for (const RtfRun& r : p.runs) {
                Register(r.format.text_colour);
                Register(r.format.back_colour);
            }
        out_ = "{\\rtf1\\ansi\\ansicpg932\\uc1";
        if (!colours_.empty()) {
            out_ += "{\\colortbl ;";
            for (uint32_t c : colours_) {
                char entry[48];
                // Red is the lowest byte: 0x336699 becomes \red153\green102\blue51; and bits above
                // the third byte are dropped.
                std::snprintf(entry, sizeof entry, "\\red%u\\green%u\\blue%u;", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
                out_ += entry;
            }
            out_ += "}";
        }
        out_ += "\r\n\\pard\\plain ";
        for (size_t i = 0; i < doc_.paragraphs.size(); ++i) {
            if (i > 0) out_ += "\\par\r\n";
            for (const RtfRun& r : doc_.paragraphs[i].runs) {
                Switch(r.format);
                Text(r.text);
            }
        }
        out_ += "}\r\n";
        return std::move(out_);
    }

private:
    void Register(const std::optional<uint32_t>& c) {
        if (c && std::find(colours_.begin(), colours_.end(), *c) == colours_.end()) colours_.push_back(*c);
    }
    int IndexOf(const std::optional<uint32_t>& c) const {
        // Number 0 is the empty entry that the lone semicolon opens in the table, so the first
        // registered colour is 1.
        if (!c) return 0;
        return static_cast<int>(std::find(colours_.begin(), colours_.end(), *c) - colours_.begin()) + 1;
    }

    // The control words that turn the current format into `f`, ended by
    // the delimiting space.
    void Switch(const RtfCharFormat& f) {
        size_t before = out_.size();
        if (f.bold != now_.bold) out_ += f.bold ? "\\b" : "\\b0";
        if (f.italic != now_.italic) out_ += f.italic ? "\\i" : "\\i0";
        if (f.underline != now_.underline) out_ += f.underline ? "\\ul" : "\\ulnone";
        if (f.strike != now_.strike) out_ += f.strike ? "\\strike" : "\\strike0";
        if (f.text_colour != now_.text_colour) out_ += "\\cf" + std::to_string(IndexOf(f.text_colour));
        if (f.back_colour != now_.back_colour) out_ += "\\highlight" + std::to_string(IndexOf(f.back_colour));
        // The space ends the last control word. Where nothing changed it must be left out, or a
        // reader would take it as text.
        if (out_.size() != before) out_ += ' ';
        now_ = f;
    }

    void Text(const std::u16string& text) {
        for (char16_t c : text) {
            if (c == u'\\' || c == u'{' || c == u'}') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c == u'\t') {
                out_ += "\\tab ";
            } else if (c == 0x2028) {
                out_ += "\\line ";
            } else if (c >= 0x20 && c < 0x7F) {
                out_ += static_cast<char>(c);
            } else {
                out_ += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
            }
        }
    }

    const RtfDocument& doc_;
    std::vector<uint32_t> colours_;
    // The format in force at the end of out_.
    RtfCharFormat now_;
    std::string out_;
};

}  // namespace

std::string WriteRtf(const RtfDocument& document) { return Writer(document).Run(); }
