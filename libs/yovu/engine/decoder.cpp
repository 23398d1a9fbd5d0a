/*
 * Reads one entry as a stream of units and collects its text as code-page bytes in a run buffer.
 * Run takes units from the reader and hands them to ControlCode, Gaiji or Character. Flush and
 * ReferenceEnds turn the collected run into drawing when a painter is ready, otherwise into plain
 * text, and report links to the host. The run must be emptied before the pen moves or the text
 * colour changes, since a run is drawn in one piece from the current pen. The greatest right edge
 * is left in Globals(), and the place in the emphasis list stays with the caller.
 */
#include "engine/decoder.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/code_tables.h"
#include "engine/driver_globals.h"
#include "engine/epwing.h"
#include "engine/run_painter.h"
#include "render/enph_text.h"

namespace yovu {

namespace {

// The state of one decoding call.
class Decoder {
public:
    Decoder(EPWing& reader, const DecodeRequest& request) : r_(reader), q_(request) {
        // The buffer outlives the call and is shared by all decoders of a thread, so a second
        // decoder must not start on the same thread while one is still collecting a run.
        static thread_local std::unique_ptr<uint8_t[]> buffer;
        if (!buffer) buffer.reset(new uint8_t[kRunBufferSize + 1]);
        run_ = buffer.get();
        if (q_.rect != nullptr) {
            x_ = q_.rect->left;
            y_ = q_.rect->top;
        }
        if (q_.context != nullptr && q_.rect != nullptr) {
            painter_ = std::make_unique<RunPainter>(*q_.context, *q_.rect, q_.flags);
            // Without a ready painter Drawing() is false and the runs go to the text output
            // instead, if the request has one.
            if (!painter_->Ready()) painter_.reset();
        }
        if (q_.context != nullptr && q_.context->lineHeight > 0) line_height_ = q_.context->lineHeight;
        lines_left_ = q_.lineLimit;
    }

    DecodeResult Run();

private:
    bool Drawing() const { return painter_ != nullptr; }
    void Append(const char* s, size_t n) {
        // Flushing before the copy keeps the bytes of one call together, so a Shift-JIS pair is
        // not split between two runs.
        if (len_ + n > size_t(kRunBufferSize)) Flush();
        if (n > size_t(kRunBufferSize)) n = size_t(kRunBufferSize);
        memcpy(run_ + len_, s, n);
        len_ += n;
    }
    void Append(const std::string& s) { Append(s.data(), s.size()); }
    void AppendByte(uint8_t b) {
        if (len_ + 1 > size_t(kRunBufferSize)) Flush();
        run_[len_++] = b;
    }
    void Tag(const char* format, long a) {
        char tag[64];
        // snprintf answers the untruncated length, which is what Append copies, so a format with
        // its value must stay under 64 characters.
        int n = snprintf(tag, sizeof tag, format, a);
        Append(tag, size_t(n > 0 ? n : 0));
    }
    void Tag2(const char* format, long a, long b) {
        char tag[64];
        int n = snprintf(tag, sizeof tag, format, a, b);
        Append(tag, size_t(n > 0 ? n : 0));
    }
    std::u16string RunText() const {
        std::u16string text;
        AppendDecoded(run_, len_, r_.Latin(), text);
        return text;
    }
    void AutoLink();
    void Flush();
    void Character(uint16_t code);
    void Gaiji(uint16_t code, bool wide);
    void ReferenceBegins(uint16_t g);
    void ReferenceEnds(bool with_target);
    bool LineEnd();
    bool ControlCode(int code);
    int64_t ReadBcdPosition();
    long ReadBcdPair();
    // Answers the list's next entry when it belongs to the current unit, without stepping past it;
    // the caller advances next. Entries must therefore be in token order, as one that does not
    // match holds back those behind it.
    EPEnphText* NextEmphasis() {
        EPEnphList* list = q_.emphasis;
        if (list == nullptr || list->items == nullptr || list->next < 0 || list->next >= list->count) return nullptr;
        EPEnphText* e = &list->items[list->next];
        return e->token == token_ ? e : nullptr;
    }

    EPWing& r_;
    const DecodeRequest& q_;
    std::unique_ptr<RunPainter> painter_;
    uint8_t* run_ = nullptr;
    size_t len_ = 0;
    int x_ = 0;
    int y_ = 0;
    // Used when the context gives no positive height; a drawn gaiji or run does not change it.
    int line_height_ = 16;
    bool half_ = false;
    bool in_reference_ = false;
    bool keyword_seen_ = false;
    // Starting at 1 keeps a first level code of 1 from ending the entry.
    int previous_level_ = 1;
    // Number of the unit being decoded, counted from 0 in each entry. A control code with its
    // arguments is one unit, and so is a two-byte character.
    int token_ = -1;
    int64_t last_target_ = 0;
    // Counts down from the limit. A limit of 2 reaches 0 at the second line end; a limit of 0 goes
    // negative and stops at -513.
    int lines_left_ = 0;
    int line_ends_ = 0;
    int ref_x_ = 0;
    int ref_y_ = 0;
    std::u16string wide_;
};

// Offers the pending run to the host's text search without emptying it. ReferenceEnds does not
// come here, so the run it closes is not searched.
void Decoder::AutoLink() {
    DriverGlobals& g = Globals();
    if (len_ == 0 || q_.links == nullptr || g.record == nullptr || g.record->autoLink == 0 ||
        g.searchAutoLinkText == nullptr)
        return;
    std::u16string text = RunText();
    g.searchAutoLinkText(text.c_str(), 0, q_.links, 0);
}

// Empties the run into the drawing or the text output, and drops it when there is neither. The
// emphasis entries it uses are those of the unit that caused the flush, not of the run's first
// character.
void Decoder::Flush() {
    if (len_ == 0) return;
    AutoLink();
    if (Drawing()) {
        EnphTextVec spans;
        std::u16string text = RunText();
        while (EPEnphText* e = NextEmphasis()) {
            // The length comes from the host, so it is cut to the run: 20 asked for on a run of 12
            // gives a span of 0 to 12.
            int end = e->length < int(text.size()) ? e->length : int(text.size());
            // An entry with a rectangle is consumed here without a span; ReferenceEnds is where
            // rectangles are filled.
            if (e->rect == nullptr) spans.Add(0, end);
            ++q_.emphasis->next;
        }
        int right = painter_->DrawRun(text, x_, y_, painter_->TextColor(), spans.Count() ? &spans : nullptr);
        if (right > Globals().maxRight) Globals().maxRight = right;
    } else if (q_.text != nullptr) {
        AppendDecoded(run_, len_, r_.Latin(), *q_.text);
    }
    len_ = 0;
}

void Decoder::Character(uint16_t code) {
    if (code == 0) return;
    // Both bytes must lie in 0x21..0x7E. 0x2180 is inside the outer range but is rejected by its
    // low byte. Rejected codes vanish unless option bit 0 asks for them as hexadecimal text.
    if (code < 0x2121 || code > 0x7E7E || (code & 0xFF) < 0x21 || (code & 0xFF) > 0x7E) {
        if (r_.options & 1) Tag("[%04lX]", long(code));
        return;
    }
    if (half_) {
        uint8_t half[2];
        // A result of 0 means the code has no half-width form, and it goes on to the full-width
        // path below.
        int n = HalfWidthOf(code, half);
        if (n > 0) {
            Append(reinterpret_cast<const char*>(half), size_t(n));
            return;
        }
    }
    uint16_t out = r_.ConvertCode(code);
    // A converted code below 256 is a single byte; writing it as a pair would put a zero byte into
    // the run.
    if (out < 256) {
        AppendByte(uint8_t(out));
    } else {
        char pair[2] = {char(out >> 8), char(out & 0xFF)};
        Append(pair, 2);
    }
}

// Draws the glyph at the pen, or appends its replacement text when not drawing.
void Decoder::Gaiji(uint16_t code, bool wide) {
    const GaijiBitmap& font = wide ? r_.wideFont : r_.narrowFont;
    if (Drawing()) {
        // The pending text has to be drawn first, because that moves the pen to where the glyph
        // belongs.
        Flush();
        int cell = font.Cell(code);
        if (cell >= 0) x_ += painter_->DrawGaiji(font, cell, wide, x_, y_, (q_.flags & 1) != 0);
        if (x_ > Globals().maxRight) Globals().maxRight = x_;
        return;
    }
    AutoLink();
    const std::u16string* text = (wide ? r_.wideTable : r_.narrowTable).Find(code);
    // A gaiji without replacement text leaves no trace, and the run continues across it.
    if (text == nullptr) return;
    if (q_.text != nullptr) {
        // The replacement is already UTF-16 and cannot join the code-page run, so the run is
        // decoded ahead of it to keep the order.
        AppendDecoded(run_, len_, r_.Latin(), *q_.text);
        *q_.text += *text;
    }
    len_ = 0;
}

void Decoder::ReferenceBegins(uint16_t g) {
    // Text before the reference leaves the buffer here, so that the run closed by ReferenceEnds
    // starts at the '<'.
    Flush();
    in_reference_ = true;
    ref_x_ = x_;
    ref_y_ = y_;
    AppendByte('<');
    // Values below 0x2121 are an argument of the code; from there on the word is the first
    // character of the reference's text, and ControlCode steps back to read it again.
    if (g < 0x2121) Tag("Ref:X=%lX,", long(g));
}

// Closes the run opened by ReferenceBegins: records it as a link, then draws it in the link colour
// or appends it to the text. The callers add the '>' first, so it is part of the run.
void Decoder::ReferenceEnds(bool) {
    if (len_ > 0) {
        DriverGlobals& g = Globals();
        if (q_.links != nullptr && g.hyperLinkAdd != nullptr) {
            if (EPHyperLink* link = g.hyperLinkAdd(q_.links)) {
                link->kind = 16;
                link->owner = uint8_t(r_.Subbook());
                link->flags = 0;
                // Counted in code-page bytes, including the brackets, and not in UTF-16 units.
                link->length = int32_t(len_);
                // The number of the closing unit, the same count that NextEmphasis compares with
                // an entry's token.
                link->start = token_;
                // Positions are 64-bit here but 32-bit in the link record; what does not fit
                // becomes -1.
                link->target = last_target_ >= 0 && last_target_ <= INT32_MAX ? int32_t(last_target_) : -1;
            }
        }
        if (Drawing()) {
            std::u16string text = RunText();
            EPEnphText* e = NextEmphasis();
            int start_x = x_, start_y = y_;
            int right = painter_->DrawRun(text, x_, y_, painter_->LinkColor(), nullptr);
            if (right > g.maxRight) g.maxRight = right;
            if (e != nullptr) {
                ++q_.emphasis->next;
                // The entry is written back for the host with the drawn length in UTF-16 units.
                e->length = int32_t(text.size());
                if (e->rect != nullptr && (q_.flags & 0x100) == 0 && (q_.flags & 0x400) == 0) {
                    EPEnphRect& box = *e->rect;
                    // The rectangle is never null here, as a painter exists only when the request
                    // has one.
                    int left = q_.rect->left, lh = painter_->LineHeight();
                    box.top = start_y;
                    box.lineHeight = lh;
                    // From y 100 to y 132 with a line height of 16 this gives 1 + 32 / 16 = 3
                    // lines.
                    box.lines = 1 + (y_ - start_y) / (lh > 0 ? lh : 1);
                    if (y_ == start_y) {
                        box.x = start_x;
                        box.left = start_x;
                        box.right = x_;
                        box.startOffset = start_x - left;
                        box.endOffset = x_ - left;
                    } else {
                        // A wrapped reference gets the full width of the rectangle, and the
                        // offsets tell where it starts on the first line and ends on the last.
                        box.x = left;
                        box.left = left;
                        box.right = q_.rect->right;
                        box.startOffset = start_x - left;
                        box.endOffset = x_ - left;
                    }
                }
            }
        } else if (q_.text != nullptr) {
            if (r_.linkCase) {
                for (size_t i = 0; i < len_; ++i) {
                    uint8_t b = run_[i];
                    // Trail bytes can equal capital letters: in 0x83 0x41 the second byte is the
                    // code of 'A', and changing it would give another character. Pairs are
                    // therefore skipped whole.
                    if (!r_.Latin() && IsSjisLead(b) && i + 1 < len_) {
                        ++i;
                        continue;
                    }
                    if (b >= 'A' && b <= 'Z') run_[i] = uint8_t(b + 32);
                }
            }
            AppendDecoded(run_, len_, r_.Latin(), *q_.text);
        }
        len_ = 0;
    }
    in_reference_ = false;
}

// Ends a line and answers false when the limit is reached.
bool Decoder::LineEnd() {
    Flush();
    ++line_ends_;
    // Leaves before the newline is added and the pen moves, so a heading decoded with this limit
    // has no line end in its text.
    if (q_.lineLimit == kLineLimitFirst) return false;
    y_ += line_height_;
    if (q_.rect != nullptr) x_ = q_.rect->left;
    if (q_.text != nullptr) q_.text->append(r_.newline.begin(), r_.newline.end());
    --lines_left_;
    if (lines_left_ == 0 || lines_left_ < -512) return false;
    return true;
}

// Two words of four decimal digits each: 0x0012 0x3456 gives 12 * 10000 + 3456 = 123456. Both
// words are consumed even when their digits are bad, and the answer is then 0.
long Decoder::ReadBcdPair() {
    int a = r_.ReadU16(), b = r_.ReadU16();
    if (a < 0 || b < 0) return 0;
    int da = BcdValue(uint16_t(a)), db = BcdValue(uint16_t(b));
    if (da < 0 || db < 0) return 0;
    return long(da) * 10000 + db;
}

// A page number of eight digits, counted from 1, and an offset of four digits within the page.
// 0x0000 0x0003 0x0128 gives 2 * kPageSize + 128. Page 0, bad digits or a failed read give -1.
int64_t Decoder::ReadBcdPosition() {
    int a = r_.ReadU16(), b = r_.ReadU16(), c = r_.ReadU16();
    if (a < 0 || b < 0 || c < 0) return -1;
    int da = BcdValue(uint16_t(a)), db = BcdValue(uint16_t(b)), dc = BcdValue(uint16_t(c));
    if (da < 0 || db < 0 || dc < 0) return -1;
    int64_t page = int64_t(da) * 10000 + db;
    if (page < 1) return -1;
    return (page - 1) * kPageSize + dc;
}

// Answers false when the code ends the entry.
bool Decoder::ControlCode(int code) {
    const bool single = (r_.flags & kBookSingle) != 0;
    switch (code) {
    case 0x03:
        return false;
    case 0x04:
        half_ = true;
        return true;
    case 0x05:
        half_ = false;
        return true;
    case 0x06: case 0x07: case 0x0E: case 0x0F:
        return true;
    case 0x12: case 0x13:
        Flush();
        return true;
    case 0x09: {
        int level = r_.ReadU16();
        if (level < 0) return false;
        int peek = r_.ReadU16();
        if (peek >= 0) r_.SeekRelative(-2);
        // A return to level 1 after a deeper level ends the entry, unless 0x213D follows. Levels
        // 1, 2, 1 stop at the third code; the word after it was only peeked at.
        if (previous_level_ >= 2 && level == 1 && peek != 0x213D) return false;
        previous_level_ = level;
        return true;
    }
    case 0x0A:
        return LineEnd();
    case 0x31: {
        int a = r_.ReadU16(), x = r_.ReadU16(), y = r_.ReadU16();
        Tag("<Fig:1F31:%lX ", a);
        Tag("X=%lX,", x);
        Tag("Y=%lX", y);
        return a >= 0 && x >= 0 && y >= 0;
    }
    case 0x32: {
        int e = r_.ReadU16();
        if (e < 0) return false;
        Append("1F32:", 5);
        if (e < 0x2121) {
            Tag("Figure:X=%lX,", e);
            Tag("Y=%lX", r_.ReadU16());
        } else {
            // The word is a character of the text, so it is left for Run to decode.
            r_.SeekRelative(-2);
        }
        return true;
    }
    case 0x33: case 0x65:
        AppendByte('>');
        if (in_reference_) ReferenceEnds(false);
        return true;
    case 0x41: {
        if (r_.ReadU16() < 0) return false;
        // The first keyword code passes and a second one ends the entry.
        if (keyword_seen_) return false;
        keyword_seen_ = true;
        return true;
    }
    case 0x42: {
        int g = r_.ReadU16();
        if (g < 0) return false;
        ReferenceBegins(uint16_t(g));
        if (g >= 0x2121) r_.SeekRelative(-2);
        return true;
    }
    case 0x43: case 0x4E: case 0x4F:
        Append("<LINK:", 6);
        return true;
    case 0x44: {
        int f = r_.ReadU16();
        long x = ReadBcdPair(), y = ReadBcdPair();
        Tag2("<Figure:%lX,X=%ld,", f, x);
        Tag("Y=%ld", y);
        if (single) Tag(",Z=%ld|", ReadBcdPair());
        return f >= 0;
    }
    case 0x45: {
        int c = r_.ReadU16();
        if (c < 0) return false;
        Append("<Fig:", 5);
        if (single) Character(uint16_t(c));
        return true;
    }
    case 0x48: {
        int a = r_.ReadU16(), b = r_.ReadU16();
        int64_t at = ReadBcdPosition();
        Tag2("<Sound %lX,%lX", b, a);
        Tag("|%ld><", long(at));
        return a >= 0 && b >= 0;
    }
    case 0x49: {
        if (!single) return true;
        int c = r_.ReadU16(), a = r_.ReadU16(), b = r_.ReadU16();
        if (c < 0 || a < 0 || b < 0) return false;
        Append("<Table:", 7);
        Character(uint16_t(c));
        Tag2(",%ldx%ld|", b, a);
        return true;
    }
    case 0x4A:
        Append("<LINK:", 6);
        for (int i = 0; i < 16; ++i)
            if (r_.ReadByte() < 0) return false;
        return true;
    case 0x4B: case 0x4C: {
        int v[5];
        for (int& value : v) value = r_.ReadU16();
        Tag2("<Figure:%lX,X=%lX,", v[0], v[1]);
        Tag("Y=%lX", v[2]);
        Tag(",Z=%lX", v[3]);
        Tag(",C=%lX|", v[4]);
        return v[4] >= 0;
    }
    case 0x4D: {
        int n = r_.ReadU16();
        if (n < 0) return false;
        // Built as a string because the count comes from the book and the list can outgrow the
        // fixed buffer of Tag.
        std::string tag;
        char one[32];
        snprintf(one, sizeof one, "<1F4D:(%d) ", n);
        tag = one;
        for (int i = 0; i < n; ++i) {
            int value = r_.ReadU16();
            if (value < 0) break;
            snprintf(one, sizeof one, "%x,", value);
            tag += one;
        }
        // Replaces the last comma, or the space when the list is empty: words 0x12 and 0x3 give
        // "<1F4D:(2) 12,3|", a count of 0 gives "<1F4D:(0)|".
        tag.back() = '|';
        Append(tag);
        return true;
    }
    case 0x51: case 0x52: case 0x53: case 0x62: case 0x63: case 0x64: case 0x69: case 0x6A: case 0x6B:
    case 0x6C: case 0x6E: case 0x6F:
        // Must be read before ReferenceEnds, which copies it into the link. A bad position is
        // stored as -1 and decoding goes on.
        last_target_ = ReadBcdPosition();
        AppendByte('>');
        if (in_reference_) ReferenceEnds(true);
        return true;
    case 0x68: case 0x6D:
        AppendByte('>');
        return true;
    case 0xE0:
        if (!single) {
            int v = r_.ReadU16();
            // A word from 0x2000 up is not an argument and is returned to the stream.
            if (v >= 0x2000) r_.SeekRelative(-2);
        }
        return true;
    case 0xE4:
        r_.ReadU16();
        return true;
    default:
        return true;
    }
}

DecodeResult Decoder::Run() {
    // Reset for each entry, so after several entries the value is that of the last one.
    Globals().maxRight = 0;
    const bool latin = r_.Latin();
    for (;;) {
        int b = r_.ReadByte();
        if (b < 0) break;
        ++token_;
        if (b == 0x1F) {
            int code = r_.ReadByte();
            if (code < 0 || !ControlCode(code)) break;
            continue;
        }
        if (b == 0x1E) {
            if (r_.ReadByte() < 0) break;
            continue;
        }
        if (b == 0x00 || b == 0xFF) break;
        if (latin) {
            // Latin text is one byte a character, but these three values lead a two-byte code of
            // the narrow font.
            if (b >= 0x0F && b <= 0x11) {
                int lo = r_.ReadByte();
                if (lo < 0) break;
                uint16_t code = uint16_t(b << 8 | lo);
                if (r_.narrowFont.Contains(code))
                    Gaiji(code, false);
                else if (r_.options & 1)
                    Tag("[%04lX]", long(code));
            } else {
                AppendByte(uint8_t(b));
            }
            continue;
        }
        int lo = r_.ReadByte();
        if (lo < 0) break;
        uint16_t code = uint16_t(b << 8 | lo);
        // The fonts are asked before the character range, and the wide font first, so a code in
        // both is drawn as wide.
        if (r_.wideFont.Contains(code))
            Gaiji(code, true);
        else if (r_.narrowFont.Contains(code))
            Gaiji(code, false);
        else
            Character(code);
    }
    // Text after the last line end is still in the buffer, whichever way the loop ended.
    Flush();
    DecodeResult result;
    result.lineEnds = line_ends_;
    if (q_.rect != nullptr) {
        // A line begun but not ended counts in full: two line ends of 16 and a pen off the left
        // edge give 32 + 16 = 48.
        result.height = y_ - q_.rect->top + (x_ != q_.rect->left ? line_height_ : 0);
    }
    return result;
}

}  // namespace

DecodeResult DecodeBookText(EPWing& reader, const DecodeRequest& request) {
    Decoder decoder(reader, request);
    return decoder.Run();
}

}  // namespace yovu
