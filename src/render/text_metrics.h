// TextMetrics: the one way layout and drawing measure text in a font. Widths
// are whole pixels; lengths are UTF-16 units, and a surrogate pair is always
// measured and counted as one character (a fit never ends between its units).
//
// MetricsBackend makes the metrics of a font. Two back ends exist:
//   - QtMetrics(): QFontMetricsF, runs shaped as QPainter draws them, so the
//     numbers are those drawing will use; each metrics object keeps the
//     widths it measured (bounded), since layout measures the same pieces
//     again for heights, links and drawing;
//   - FixedMetricsBackend: every unit `unit` pixels, East Asian wide and
//     fullwidth characters twice that, fixed heights, whatever the font; it
//     gives layout tests exact numbers on any machine.
//
// Threads: GUI thread (Qt fonts); a metrics object is used by one thread.
#pragma once

#include <QFont>
#include <memory>

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Width of the n units at s.
    virtual int Width(const char16_t* s, int n) const = 0;
    // How many of the n units at s fit into max_extent pixels (whole
    // characters only, so never between the two units of a pair). fit_width
    // gets the width of the units that fit, total (when not null) the width
    // of all n.
    virtual int Fit(const char16_t* s, int n, int max_extent, int* fit_width, int* total) const = 0;
    // A likely answer of Fit, from the advances of single characters (no
    // shaping); callers must confirm what they take from it with Width.
    virtual int GuessFit(const char16_t* s, int n, int max_extent) const = 0;
    // Width of one character (a code point, so a pair is one call).
    virtual int CharWidth(char32_t c) const = 0;
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    virtual int Leading() const = 0;
    virtual int AverageWidth() const = 0;
};

class MetricsBackend {
public:
    virtual ~MetricsBackend() = default;
    virtual std::unique_ptr<TextMetrics> Create(const QFont& font) const = 0;
};

// The Qt back end (one for the program).
const MetricsBackend& QtMetrics();

class FixedMetricsBackend final : public MetricsBackend {
public:
    explicit FixedMetricsBackend(int unit = 8, int ascent = 12, int descent = 4, int leading = 0)
        : unit_(unit), ascent_(ascent), descent_(descent), leading_(leading) {}
    std::unique_ptr<TextMetrics> Create(const QFont& font) const override;

private:
    int unit_, ascent_, descent_, leading_;
};

// True for East Asian wide and fullwidth characters.
bool IsWideChar(char32_t c);
