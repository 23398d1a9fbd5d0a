/*
 * Turns font descriptions into Qt fonts with their measurements, and converts them to and from
 * logical-font records and widget fonts. A TNFONT gets its font and metrics from Realise, which
 * keeps one result per description for the Qt back end and starts afresh when the application font
 * changes. CreateFont chooses face, styles and size; a negative height is a pixel size, a positive
 * one the height of the character cell. SelectRunFont finds or makes a run's font in the caller's
 * cache. The two word counters work on plain text and use no font.
 */
#include "render/font_attr.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/char_step.h"
#include "render/line_layout.h"

namespace {

const char16_t* Face(const TFontAttr& a) { return a.faceName.c_str(); }

int CompareFaces(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

// Packs four one-byte fields into one number for comparing. The casts through uint8_t keep a
// negative height or step from spreading its sign into the bytes above: style 1, height -16, step
// 1 and charSet 0 give 0x0001F001. As the result is signed, a charSet of 128 or more sorts first.
int32_t LeadBytes(const TFontAttr& a) {
    uint32_t v = uint32_t(a.style) | (uint32_t(uint8_t(a.height)) << 8) | (uint32_t(uint8_t(a.step)) << 16) |
                 (uint32_t(a.charSet) << 24);
    return int32_t(v);
}

QString ToQString(const char16_t* s) { return QString::fromUtf16(s); }

// The pixel size whose ascent + descent comes closest to `cell` without
// passing it. Cached: the answer depends only on the font's description.
int PixelSizeForCell(QFont font, int cell) {
    static QHash<QString, int> known;
    // Setting the size before taking the key makes the wanted cell height part of the key.
    font.setPixelSize(cell);
    QString key = font.key();
    auto it = known.constFind(key);
    if (it != known.constEnd()) return *it;
    auto cell_of = [&font](int pixels) {
        font.setPixelSize(pixels);
        QFontMetricsF fm(font);
        return fm.ascent() + fm.descent();
    };
    qreal at_cell = cell_of(cell);
    // First guess by proportion: if size 20 gives a cell 25 high, a cell of 20 needs about 20 * 20
    // / 25 = 16. Rounding and hinting can put this slightly off, so the loops below move it by at
    // most four pixels each way, with half a pixel of tolerance.
    int p = at_cell > 0 ? std::max(1, qRound(cell * cell / at_cell)) : cell;
    for (int i = 0; i < 4 && p > 1 && cell_of(p) > cell + 0.5; ++i) --p;
    for (int i = 0; i < 4 && cell_of(p + 1) <= cell + 0.5; ++i) ++p;
    known.insert(key, p);
    return p;
}

// One QFont per description, so that every font made for it shares the
// fonts Qt resolved for its scripts instead of resolving them again.
QFont Shared(const QFont& font) {
    static QHash<QString, QFont> made;
    QString key = font.families().join(u',') + u'|' + font.key();
    auto it = made.constFind(key);
    if (it != made.constEnd()) return *it;
    made.insert(key, font);
    return font;
}

}  // namespace

void TFontAttr::AssignExceptStyle(const TFontAttr& other) {
    uint8_t keep = style;
    *this = other;
    style = keep;
}

bool TFontAttr::Differs(const TFontAttr& other) const {
    return LeadBytes(*this) != LeadBytes(other) || color != other.color || bgColor != other.bgColor ||
           CompareFaces(Face(*this), Face(other)) != 0;
}

// Orders by the same fields that Differs compares, so two descriptions of which neither is less do
// not differ. A field added to one of the two methods has to be added to the other.
bool TFontAttr::Less(const TFontAttr& other) const {
    int32_t a = LeadBytes(*this), b = LeadBytes(other);
    if (a != b) return a < b;
    if (color != other.color) return color < other.color;
    if (bgColor != other.bgColor) return bgColor < other.bgColor;
    return CompareFaces(Face(*this), Face(other)) < 0;
}

// Size 3 is the unscaled size, so 1 to 7 become steps -2 to 4; a 9 is taken as 7 and gives 4.
void TFontAttr::SetHtmlSize(int n) { step = int8_t(std::clamp(n, 1, 7) - 3); }

void TFontAttr::SetStep(int n) { step = int8_t(std::clamp(n, -2, 4)); }

void TFontAttr::ToLogFont(LogFont* lf) const {
    *lf = LogFont{};
    lf->height = height;
    lf->weight = (style & kStyleBold) ? 700 : 0;
    lf->italic = (style & kStyleItalic) ? 1 : 0;
    lf->underline = (style & kStyleUnderline) ? 1 : 0;
    lf->strikeOut = (style & kStyleStrikeOut) ? 1 : 0;
    lf->charSet = charSet;
    lf->SetFaceName(faceName.c_str());
    // A pair cut in two at the end of the field is dropped whole.
    int n = lf->FaceNameLength();
    if (n > 0 && IsHighSurrogate(lf->faceName[n - 1])) lf->faceName[n - 1] = 0;
}

void TFontAttr::FromLogFont(const LogFont& lf) {
    // Only the low byte is kept, so heights from -128 to 127 come through unchanged. SetFontAttr,
    // which may hold a larger one, sets the height again after this call.
    height = int8_t(uint8_t(lf.height & 0xFF));
    style = uint8_t((lf.weight >= 700 ? kStyleBold : 0) | (lf.italic ? kStyleItalic : 0) |
                    (lf.underline ? kStyleUnderline : 0) | (lf.strikeOut ? kStyleStrikeOut : 0));
    charSet = lf.charSet;
    faceName.tnstrAssign(lf.faceName, size_t(lf.FaceNameLength()));
    if (faceName.IsEmpty()) faceName.Clear();
}

int TFontAttr::FontHeight(bool normal_size) const {
    // CreateFont takes 0 as "use the application font's own size".
    if (normal_size) return 0;
    int h = height;
    if (step == 0) return h;
    int a = std::abs(h);
    // Each step scales by 12/10 or 10/12 and drops the fraction before the next: height 16 at step
    // 2 goes 16, 19, 22, and at step -1 it becomes 13. The work is done on the absolute value and
    // the sign put back, since it decides how CreateFont reads the height.
    for (int i = 0; i < std::abs(int(step)); ++i) a = step > 0 ? a * 12 / 10 : a * 10 / 12;
    if (a == 0) a = 1;
    return h > 0 ? a : -a;
}

QFont TFontAttr::CreateFont(bool normal_size) const {
    LogFont lf;
    ToLogFont(&lf);
    QFont app = QGuiApplication::font();
    QFont font = app;
    QString face = lf.faceName[0] ? ToQString(lf.faceName) : app.family();
    font.setFamilies({face, ToQString(kCjkFace)});
    font.setWeight(lf.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    int h = FontHeight(normal_size);
    if (h < 0) {
        font.setPixelSize(-h);
    } else if (h > 0) {
        // The search measures the font it is given, so family, weight and italics have to be set
        // before this point.
        font.setPixelSize(PixelSizeForCell(font, h));
    } else if (app.pixelSize() > 0) {
        font.setPixelSize(app.pixelSize());
    } else {
        font.setPointSizeF(app.pointSizeF());
    }
    return Shared(font);
}

// Answering the previous font lets a caller select it again when done. Without a painter only the
// context's record changes, which is enough for measuring.
TNFONT* SelectFont(DrawContext* dc, TNFONT* font) {
    TNFONT* previous = dc->font;
    dc->font = font;
    if (dc->painter) dc->painter->setFont(font ? font->font : QGuiApplication::font());
    return previous;
}

namespace {

// What a font description realises to on one back end. The font and its
// metrics depend only on the description, the back end and the
// application font, so they are made once and shared.
struct Realised {
    QFont font;
    std::shared_ptr<const TextMetrics> metrics;
    int lineHeight, charHeight, spaceWidth, dotWidth, digitWidth;
};

struct RealisedKey {
    int32_t lead;
    const MetricsBackend* backend;
    std::u16string face;
};

// The transparent comparison lets the table be searched with a RealisedProbe, which only views the
// face name, so a lookup that succeeds allocates no string. std::less is used for the back ends
// because a plain < on unrelated pointers has no guaranteed order.
struct RealisedOrder {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        if (a.lead != b.lead) return a.lead < b.lead;
        if (a.backend != b.backend) return std::less<const MetricsBackend*>()(a.backend, b.backend);
        return std::u16string_view(a.face) < std::u16string_view(b.face);
    }
};

struct RealisedProbe {
    int32_t lead;
    const MetricsBackend* backend;
    std::u16string_view face;
};

Realised Make(const TFontAttr& a, const MetricsBackend* backend) {
    Realised r;
    r.font = a.CreateFont(false);
    std::unique_ptr<TextMetrics> m = backend->Create(r.font);
    r.charHeight = m->Ascent() + m->Descent();
    // The character cell is ascent + descent; the line height adds the font's leading to it.
    r.lineHeight = r.charHeight + m->Leading();
    r.spaceWidth = m->CharWidth(U' ');
    r.dotWidth = m->CharWidth(U'.');
    r.digitWidth = m->CharWidth(U'0');
    r.metrics = std::move(m);
    return r;
}

// Only the Qt back end lives as long as the program; fonts on another back
// end are made each time.
Realised Realise(const TFontAttr& a, const MetricsBackend* backend) {
    // The table's key holds the back end's address, and a short-lived back end could leave its
    // address to a later, different one.
    if (backend != &QtMetrics()) return Make(a, backend);
    static QFont app_font;
    static std::map<RealisedKey, Realised, RealisedOrder> made;
    QFont app = QGuiApplication::font();
    // A description without a face takes the application font's family, and one of height 0 its
    // size, so entries made under another application font no longer hold. Fonts already handed
    // out keep their metrics through the shared pointer.
    if (!(app == app_font)) {
        made.clear();
        app_font = app;
    }
    TFontAttr plain;
    plain.style = a.style;
    plain.height = a.height;
    plain.step = a.step;
    plain.charSet = a.charSet;
    RealisedProbe probe{LeadBytes(plain), backend, Face(a)};
    auto it = made.find(probe);
    if (it != made.end()) return it->second;
    // The probe's face points into `a`, so the stored key takes its own copy.
    return made.emplace(RealisedKey{probe.lead, backend, std::u16string(probe.face)}, Make(a, backend)).first->second;
}

}  // namespace

TNFONT::TNFONT(DrawContext* context, const TFontAttr& a, COLORREF link_color)
    : attr(a), dc(context), linkColor(link_color) {
    ReadMetrics();
}

TNFONT::~TNFONT() {
    // Deselects the font first, so that the context is not left pointing at a destroyed one; the
    // painter goes back to the application font.
    if (dc && dc->font == this) SelectFont(dc, nullptr);
}

void TNFONT::ReadMetrics() {
    // Needs a context: its back end decides how the font is measured, and the constructor comes
    // through here.
    Realised r = Realise(attr, dc->metrics);
    font = r.font;
    metrics = r.metrics;
    lineHeight = r.lineHeight;
    charHeight = r.charHeight;
    spaceWidth = r.spaceWidth;
    dotWidth = r.dotWidth;
    digitWidth = r.digitWidth;
}

void TNFONT::SetColors(bool reverse) {
    dc->textColor = reverse ? attr.bgColor : attr.color;
    dc->bgColor = reverse ? attr.color : attr.bgColor;
    if (dc->painter) {
        dc->painter->setPen(ToQColor(dc->textColor));
        dc->painter->setBackground(ToQColor(dc->bgColor));
    }
}

void TNFONT::Select(bool reverse) {
    SetColors(reverse);
    SelectFont(dc, this);
}

TNFONT* TFontAttrMap::Find(const TFontAttr& attr) const {
    auto it = fonts_.find(attr);
    return it == fonts_.end() ? nullptr : it->second.get();
}

// Takes ownership; the plain pointer is read first because the move empties `font`. An entry with
// an equal key would be replaced and its font destroyed, along with the use of pointers to it,
// which is why SelectRunFont calls Find beforehand.
TNFONT* TFontAttrMap::Insert(std::unique_ptr<TNFONT> font) {
    TNFONT* raw = font.get();
    TFontAttr key = raw->attr;
    fonts_[std::move(key)] = std::move(font);
    return raw;
}

void SelectRunFont(DrawContext* dc, TDispLineInfo* run, TFontAttrMap* cache, const TFontAttrEx& working) {
    const TFontAttr& key = working;
    TNFONT* font = cache->Find(key);
    if (!font) font = cache->Insert(std::make_unique<TNFONT>(dc, key, 0));
    run->font = font;
    // Has to be compared before the next line overwrites run->attr, or no difference would ever be
    // found. When the two are equal the context keeps the font it has.
    bool differed = run->attr.Differs(key);
    run->attr = working;
    if (differed) SelectFont(dc, font);
}

namespace {

// Setting bit 0x20 folds capitals onto small letters, so one range test covers both: 'A' (0x41)
// becomes 'a' (0x61).
bool IsAsciiLetterOrDigit(char16_t c) { return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z'); }

// Units from 0xC0 up count as word characters, so accented letters stay inside their word and an
// unbroken stretch of CJK text is one word.
bool BeginsWord(char16_t c) { return IsAsciiLetterOrDigit(c) || c == u'\'' || c >= 0xC0; }

bool Before(const char16_t* p, const char16_t* end) { return (!end || p < end) && *p; }

}  // namespace

// A null `end` means up to the terminating zero. '#' may continue a word but not begin one: "C#
// don't #" counts 2, since "C#" and "don't" are words and the lone '#' is skipped.
int CountWords(const char16_t* text, const char16_t* end) {
    if (!text) return 0;
    int count = 0;
    const char16_t* p = text;
    while (Before(p, end)) {
        if (!BeginsWord(*p)) {
            ++p;
            continue;
        }
        ++count;
        // A word that begins before the end is read to its own end.
        while (*p && (BeginsWord(*p) || *p == u'#')) ++p;
    }
    return count;
}

// Splits at units up to 0x20 and counts the tokens that hold at least one ASCII letter or digit:
// "a-b -- 3" gives 2. As in CountWords, a token begun before `end` is read to its own end.
int CountAlnumTokens(const char16_t* text, const char16_t* end) {
    if (!text) return 0;
    int count = 0;
    const char16_t* p = text;
    while (Before(p, end)) {
        if (*p <= 0x20) {
            ++p;
            continue;
        }
        bool alnum = false;
        while (*p > 0x20) alnum |= IsAsciiLetterOrDigit(*p++);
        if (alnum) ++count;
    }
    return count;
}

// --- widget fonts and logical-font records ---------------------------------

void ApplyFontStyles(QFont& font, unsigned bits) {
    font.setBold(bits & kFontStyleBold);
    font.setItalic(bits & kFontStyleItalic);
    font.setUnderline(bits & kFontStyleUnderline);
    font.setStrikeOut(bits & kFontStyleStrikeOut);
}

unsigned FontStylesFromLogFont(const LogFont& lf) {
    return (lf.weight == 700 ? kFontStyleBold : 0) | (lf.italic ? kFontStyleItalic : 0) | (lf.underline ? kFontStyleUnderline : 0) |
           (lf.strikeOut ? kFontStyleStrikeOut : 0);
}

unsigned StyleBitsOfFont(const QFont& font) {
    return (font.bold() ? kFontStyleBold : 0) | (font.italic() ? kFontStyleItalic : 0) | (font.underline() ? kFontStyleUnderline : 0) |
           (font.strikeOut() ? kFontStyleStrikeOut : 0);
}

// Leaves the size alone when ignore_height is set or the height is 0.
void SetFontAttr(QFont& font, const LogFont& lf, bool ignore_height) {
    font.setFamily(QString::fromUtf16(lf.faceName, lf.FaceNameLength()));
    if (!ignore_height && lf.height < 0) {
        font.setPixelSize(-lf.height);
    } else if (!ignore_height && lf.height > 0) {
        TFontAttr cell;
        cell.FromLogFont(lf);
        // The field is an int8_t, so a cell height above 127 is limited to 127 instead of wrapping
        // to a negative value, which would be read as a pixel size.
        cell.height = static_cast<int8_t>(std::min(lf.height, 127));
        font.setPixelSize(cell.CreateFont(false).pixelSize());
    }
    switch (lf.pitchAndFamily & 3) {
        case 1: font.setFixedPitch(true); break;
        case 2: font.setFixedPitch(false); break;
        default: break;
    }
    ApplyFontStyles(font, FontStylesFromLogFont(lf));
}

void LogFontFromFont(const QFont& font, LogFont* lf) {
    *lf = LogFont();
    QString family = font.family();
    std::u16string face(reinterpret_cast<const char16_t*>(family.utf16()), family.size());
    lf->SetFaceName(face.c_str());
    int pixels = font.pixelSize();
    // A font sized in points is converted at 96 pixels to the inch: 12 points become 12 * 96 / 72
    // = 16 pixels.
    if (pixels <= 0) pixels = static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    // Stored negative, so SetFontAttr takes it back as a pixel size and not as a cell height.
    lf->height = -pixels;
    lf->pitchAndFamily = font.fixedPitch() ? 1 : 2;
    lf->weight = font.bold() ? 700 : 400;
    lf->italic = font.italic() ? 1 : 0;
    lf->underline = font.underline() ? 1 : 0;
    lf->strikeOut = font.strikeOut() ? 1 : 0;
}

// The unit of the answer depends on `device`: without one it is the resolved point size, with one
// a height in the device's pixels. An ascent of 12 and descent of 3 make a height of 15, so the
// answer is 18, or 30 with with_ascent.
int SetFontAttrMeasure(QFont& font, const LogFont& lf, bool ignore_height, QPaintDevice* device, bool with_ascent) {
    SetFontAttr(font, lf, ignore_height);
    if (!device) {
        QFontInfo info(font);
        return info.pointSize();
    }
    QFont measured = font;
    QFontMetrics m(measured, device);
    if (m.height() <= 0) return 0;
    return m.height() + m.descent() + (with_ascent ? m.ascent() : 0);
}

// Passes through a LogFont, which carries the unscaled height, so the step and the colours of
// `attr` do not reach the widget font.
void SetFontFromData(QFont& font, const TFontAttr& attr, bool ignore_height) {
    LogFont lf;
    attr.ToLogFont(&lf);
    SetFontAttr(font, lf, ignore_height);
}

int SetFontFromDataEx(QFont& font, const TFontAttr& attr, bool ignore_height, QPaintDevice* device, bool with_ascent) {
    LogFont lf;
    attr.ToLogFont(&lf);
    return SetFontAttrMeasure(font, lf, ignore_height, device, with_ascent);
}
