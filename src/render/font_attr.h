// Font attributes and the fonts made from them, and the conversions between
// widget fonts and logical-font records (at the end).
//
// TFontAttr: everything the renderer draws is drawn in the font and colours
// one of these describes; mark-up tags change it, each laid-out piece keeps
// one, the view's font settings load one. A value type; copies are deep.
// `height` is always the unscaled height; the size step applies only when a
// font is made.
// TFontAttrEx: a TFontAttr with the layout's extra state: `exFlags` (1 hidden
// text, 2 box title in force) and `subst`, the box link whose target may
// replace the text (not owned).
// TNFONT: the realised font of one attribute on one device context, with the
// metrics layout and drawing need. Holds its QFont and shares its metrics
// with the fonts of the same description; borrows the context, which must
// outlive it.
// TFontAttrMap: the font cache of one call of the text output, from the
// whole attribute (colours included) to its TNFONT; owns its fonts.
//
// Threads: GUI thread only (Qt fonts).
#pragma once

#include <QFont>
#include <cstdint>
#include <map>
#include <memory>

#include "foundation/log_font.h"
#include "foundation/strings.h"
#include "render/draw_context.h"
#include "render/text_metrics.h"

class QPaintDevice;
struct THyperLink;
struct TDispLineInfo;

inline constexpr uint8_t kStyleBold = 1;
inline constexpr uint8_t kStyleItalic = 2;
inline constexpr uint8_t kStyleUnderline = 4;
inline constexpr uint8_t kStyleStrikeOut = 8;

inline constexpr uint8_t kExHidden = 1;
inline constexpr uint8_t kExBoxTitle = 2;

// The face that follows every face, so Japanese always finds glyphs.
inline constexpr char16_t kCjkFace[] = u"Noto Sans CJK JP";

struct TFontAttr {
    uint8_t style = 0;
    int8_t height = 0;
    int8_t step = 0;
    uint8_t charSet = 0;
    COLORREF color = 0x000000;
    COLORREF bgColor = 0xFFFFFF;
    __tnstrW faceName;

    void Assign(const TFontAttr& other) { *this = other; }
    // Every field but `style` (a closing tag restores these).
    void AssignExceptStyle(const TFontAttr& other);
    bool Differs(const TFontAttr& other) const;
    // The cache order: style, height, step and character set read together
    // as one signed little-endian 32-bit number, then the colours, then the
    // face names by code units.
    bool Less(const TFontAttr& other) const;
    void SetHtmlSize(int n);
    void SetStep(int n);
    void ToLogFont(LogFont* lf) const;
    void FromLogFont(const LogFont& lf);
    // The logical height after the size step (0 with `normal_size`).
    int FontHeight(bool normal_size) const;
    // A negative height is a pixel size, a positive one the pixel size whose
    // ascent + descent is that height, 0 the application font's size.
    QFont CreateFont(bool normal_size) const;
};

struct TFontAttrEx : TFontAttr {
    uint8_t exFlags = 0;
    THyperLink* subst = nullptr;
};

struct TNFONT {
    TNFONT(DrawContext* dc, const TFontAttr& attr, COLORREF link_color);
    ~TNFONT();
    TNFONT(const TNFONT&) = delete;
    TNFONT& operator=(const TNFONT&) = delete;

    // Reads the metrics of `font` through the context's back end. Fonts of
    // one description on one back end share their QFont and metrics object.
    void ReadMetrics();
    // Puts the colours into the context (swapped with `reverse`: selection).
    void SetColors(bool reverse);
    void Select(bool reverse);
    const TextMetrics& Metrics() const { return *metrics; }

    TFontAttr attr;
    QFont font;
    DrawContext* dc;
    int lineHeight = 0;   // ascent + descent + leading
    int digitWidth = 0;
    int charHeight = 0;   // ascent + descent
    int spaceWidth = 0;
    int dotWidth = 0;
    // The colour of references and bare links when this is a layout's base
    // font; 0 for fonts the cache makes.
    COLORREF linkColor = 0;
    std::shared_ptr<const TextMetrics> metrics;
};

class TFontAttrMap {
public:
    TFontAttrMap() = default;
    TFontAttrMap(const TFontAttrMap&) = delete;
    TFontAttrMap& operator=(const TFontAttrMap&) = delete;

    TNFONT* Find(const TFontAttr& attr) const;
    // Takes the font; answers it.
    TNFONT* Insert(std::unique_ptr<TNFONT> font);
    int Count() const { return int(fonts_.size()); }

private:
    struct Order {
        bool operator()(const TFontAttr& a, const TFontAttr& b) const { return a.Less(b); }
    };
    std::map<TFontAttr, std::unique_ptr<TNFONT>, Order> fonts_;
};

// The layout's one way to the cache: the run record takes the cached font of
// the working attribute (made on first use) and the working attribute itself;
// the font is selected into the context only when the run's attribute
// changed. Colours are left to the drawing.
void SelectRunFont(DrawContext* dc, TDispLineInfo* run, TFontAttrMap* cache, const TFontAttrEx& working);

// Words beginning before `end` (null: the NUL): a word begins at an ASCII
// letter or digit, an apostrophe or a character from U+00C0 up, and runs on
// over those and '#'.
int CountWords(const char16_t* text, const char16_t* end = nullptr);
// Blank-separated runs beginning before `end` (null: the NUL) that hold an
// ASCII letter or digit.
int CountAlnumTokens(const char16_t* text, const char16_t* end = nullptr);

// --- widget fonts and logical-font records ---------------------------------
// Fonts between the widgets' QFont and the logical-font record (LogFont,
// foundation/log_font.h) that settings and the renderer keep.
//
// Heights: a negative record height is the character height in pixels and
// becomes the font's pixel size; a positive one is a cell height, made the
// pixel size whose ascent + descent fits it as TFontAttr::CreateFont makes
// it; 0 keeps the font's size. Back from a font the height is minus its
// pixel size (points at 96 dots an inch when the font was sized in points).
// No state.

inline constexpr unsigned kFontStyleBold = 1, kFontStyleItalic = 2, kFontStyleUnderline = 4, kFontStyleStrikeOut = 8;

// Face, height (0 with ignore_height), pitch (pitch and family 1 fixed, 2
// variable, others leave it) and the styles of FontStylesFromLogFont.
void SetFontAttr(QFont& font, const LogFont& lf, bool ignore_height);
// Bold only for weight 700 exactly; italic, underline, strike-out from
// their bytes.
unsigned FontStylesFromLogFont(const LogFont& lf);
// Clears the record, then face (at most 31 units), height, pitch and
// family (1 fixed, 2 variable, else 0), weight 700 when bold, the three
// style bytes.
void LogFontFromFont(const QFont& font, LogFont* lf);
// SetFontAttr; without a device answers the point size; with one the
// line height of the record's font on it (height + descent, + ascent when
// with_ascent); 0 when the font cannot be made.
int SetFontAttrMeasure(QFont& font, const LogFont& lf, bool ignore_height, QPaintDevice* device, bool with_ascent);
// SetFontAttr / SetFontAttrMeasure on the record of a font description
// (TFontAttr::ToLogFont).
void SetFontFromData(QFont& font, const TFontAttr& attr, bool ignore_height);
int SetFontFromDataEx(QFont& font, const TFontAttr& attr, bool ignore_height, QPaintDevice* device, bool with_ascent);
// Styles of a bit set (bold 1, italic 2, underline 4, strike-out 8).
void ApplyFontStyles(QFont& font, unsigned bits);
inline unsigned FontStylesFromBits(unsigned bits) { return bits & 15; }
inline unsigned StyleBitsOf(unsigned flags) { return flags & 15; }
unsigned StyleBitsOfFont(const QFont& font);
