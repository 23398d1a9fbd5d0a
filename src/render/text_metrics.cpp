#include "render/text_metrics.h"

#include <unicode/uchar.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "render/char_step.h"

bool IsWideChar(char32_t c) {
    int width = u_getIntPropertyValue(UChar32(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

namespace {

// Steps back over one character from unit k (k > 0).
int PrevChar(const char16_t* s, int k) {
    return k >= 2 && IsLowSurrogate(s[k - 1]) && IsHighSurrogate(s[k - 2]) ? k - 2 : k - 1;
}

// Fractional advances of single characters, per font description and
// shared by every metrics object of that font: they only guide the search
// for a fit, whose answer always comes from shaped runs.
class AdvanceTable {
public:
    // The cached advance of c, or a negative number when none is cached.
    qreal Find(char32_t c) const {
        const Page* page = c < kCodePoints ? pages_[c >> 8].get() : nullptr;
        return page ? (*page)[c & 0xFF] : -1;
    }
    void Put(char32_t c, qreal advance) {
        if (c >= kCodePoints) return;
        std::unique_ptr<Page>& page = pages_[c >> 8];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(-1);
        }
        (*page)[c & 0xFF] = advance;
    }

private:
    static constexpr char32_t kCodePoints = 0x110000;
    using Page = std::array<qreal, 256>;
    std::unique_ptr<Page> pages_[kCodePoints >> 8];
};

std::shared_ptr<AdvanceTable> AdvancesOf(const QFont& font) {
    static QHash<QString, std::shared_ptr<AdvanceTable>> tables;
    std::shared_ptr<AdvanceTable>& table = tables[font.key()];
    if (!table) table = std::make_shared<AdvanceTable>();
    return table;
}

// The shaped widths of texts measured before in one font. The width of a
// text is a function of the text and the font alone, so an answer from here
// is the one shaping would give; laying out an entry for its height, for its
// links and for drawing measures the same pieces and prefixes each time.
// Bounded by the units kept: when full it is emptied and starts again.
class WidthTable {
public:
    // The width of `text`, or -1 when it was not measured.
    int Find(std::u16string_view text) const {
        auto it = widths_.find(text);
        return it == widths_.end() ? -1 : it->second;
    }
    void Put(std::u16string_view text, int width) {
        if (text.size() > kLongest) return;
        if (units_ + text.size() > kUnits) {
            widths_.clear();
            units_ = 0;
        }
        if (widths_.emplace(std::u16string(text), width).second) units_ += text.size();
    }

private:
    static constexpr size_t kLongest = 512;
    static constexpr size_t kUnits = size_t(1) << 20;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view v) const { return std::hash<std::u16string_view>()(v); }
    };
    std::unordered_map<std::u16string, int, Hash, std::equal_to<>> widths_;
    size_t units_ = 0;
};

class QtTextMetrics final : public TextMetrics {
public:
    explicit QtTextMetrics(const QFont& font) : exact_(font), whole_(font), advances_(AdvancesOf(font)) {}

    int Width(const char16_t* s, int n) const override {
        if (n <= 0) return 0;
        const std::u16string_view text(s, size_t(n));
        int w = widths_.Find(text);
        if (w >= 0) return w;
        w = qRound(exact_.horizontalAdvance(QString::fromRawData(reinterpret_cast<const QChar*>(s), n)));
        widths_.Put(text, w);
        return w;
    }

    int GuessFit(const char16_t* s, int n, int max_extent) const override {
        const char16_t* end = s + (n > 0 ? n : 0);
        int k = 0;
        qreal estimate = 0;
        while (k < n) {
            qreal a = Advance(CodePointAt(s + k, end));
            if (estimate + a > max_extent + 0.5) break;
            estimate += a;
            k += CharUnits(s + k, end);
        }
        return k;
    }

    int Fit(const char16_t* s, int n, int max_extent, int* fit_width, int* total) const override {
        const char16_t* end = s + (n > 0 ? n : 0);
        int k = GuessFit(s, n, max_extent);
        int w = Width(s, k);
        if (w <= max_extent) {
            while (k < n) {
                int next = k + CharUnits(s + k, end);
                int wider = Width(s, next);
                if (wider > max_extent) break;
                k = next;
                w = wider;
            }
        } else {
            while (k > 0 && w > max_extent) {
                k = PrevChar(s, k);
                w = Width(s, k);
            }
        }
        if (fit_width) *fit_width = w;
        if (total) *total = k == n ? w : Width(s, n);
        return k;
    }

    int CharWidth(char32_t c) const override { return qRound(Advance(c)); }
    int Ascent() const override { return whole_.ascent(); }
    int Descent() const override { return whole_.descent(); }
    int Leading() const override { return whole_.leading() > 0 ? whole_.leading() : 0; }
    int AverageWidth() const override { return whole_.averageCharWidth(); }

private:
    qreal Advance(char32_t c) const {
        qreal a = advances_->Find(c);
        if (a >= 0) return a;
        char32_t one[1] = {c};
        a = exact_.horizontalAdvance(QString::fromUcs4(one, 1));
        advances_->Put(c, a);
        return a;
    }

    QFontMetricsF exact_;
    QFontMetrics whole_;
    std::shared_ptr<AdvanceTable> advances_;
    mutable WidthTable widths_;
};

class QtBackend final : public MetricsBackend {
public:
    std::unique_ptr<TextMetrics> Create(const QFont& font) const override {
        return std::make_unique<QtTextMetrics>(font);
    }
};

class FixedTextMetrics final : public TextMetrics {
public:
    FixedTextMetrics(int unit, int ascent, int descent, int leading)
        : unit_(unit), ascent_(ascent), descent_(descent), leading_(leading) {}

    int Width(const char16_t* s, int n) const override {
        int w = 0;
        Fit(s, n, 1 << 30, &w, nullptr);
        return w;
    }

    int Fit(const char16_t* s, int n, int max_extent, int* fit_width, int* total) const override {
        const char16_t* end = s + (n > 0 ? n : 0);
        int k = 0, w = 0, fit = -1, fit_w = 0;
        while (k < n) {
            int a = CharWidth(CodePointAt(s + k, end));
            if (fit < 0 && w + a > max_extent) {
                fit = k;
                fit_w = w;
                if (!total) break;
            }
            w += a;
            k += CharUnits(s + k, end);
        }
        if (fit < 0) {
            fit = k;
            fit_w = w;
        }
        if (fit_width) *fit_width = fit_w;
        if (total) *total = w;
        return fit;
    }

    int GuessFit(const char16_t* s, int n, int max_extent) const override {
        return Fit(s, n, max_extent, nullptr, nullptr);
    }

    int CharWidth(char32_t c) const override { return IsWideChar(c) ? 2 * unit_ : unit_; }
    int Ascent() const override { return ascent_; }
    int Descent() const override { return descent_; }
    int Leading() const override { return leading_; }
    int AverageWidth() const override { return unit_; }

private:
    int unit_, ascent_, descent_, leading_;
};

}  // namespace

const MetricsBackend& QtMetrics() {
    static QtBackend backend;
    return backend;
}

std::unique_ptr<TextMetrics> FixedMetricsBackend::Create(const QFont&) const {
    return std::make_unique<FixedTextMetrics>(unit_, ascent_, descent_, leading_);
}
