// BOCU-1 encoding and decoding throughput, in MB/s of UTF-16 text, of our
// coder and of ICU's "BOCU-1" converter on the same mixed Latin/Japanese
// dictionary text.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "foundation/encodings.h"

namespace {

// Entries of an English-Japanese dictionary: headwords, pronunciations,
// Japanese translations with kana and kanji, examples in both languages.
const std::u16string& SampleText() {
    // A function-local static is built on the first call, and each benchmark makes that call
    // before its timed loop, so building the text is not measured.
    static const std::u16string text = [] {
        const char16_t* entries[] = {
            u"dictionary [d\u026Ak\u0283\u0259n\u025Bri] \u540D\u8A5E \u8F9E\u66F8\u3001\u8F9E\u5178\u3002"
            u"\u4F8B: consult a dictionary \u8F9E\u66F8\u3092\u5F15\u304F\u3002\n",
            u"look up \u52D5\u8A5E \uFF08\u8A9E\u3092\uFF09\u8ABF\u3079\u308B\u3001\u691C\u7D22\u3059\u308B\u3002"
            u"Look up the word in the index. \u7D22\u5F15\u3067\u305D\u306E\u8A9E\u3092\u8ABF\u3079\u306A\u3055\u3044\u3002\n",
            u"caf\u00E9 \u540D\u8A5E \u30AB\u30D5\u30A7\u3001\u55AB\u8336\u5E97\u3002"
            u"We met at a small caf\u00E9 near the station. \u99C5\u306E\u8FD1\u304F\u306E\u5C0F\u3055\u306A"
            u"\u30AB\u30D5\u30A7\u3067\u4F1A\u3063\u305F\u3002\n",
            u"translation \u540D\u8A5E \u7FFB\u8A33\u3001\u8A33\u6587\u3002\u300C\u539F\u6587\u300D\u3068"
            u"\u6BD4\u3079\u3066\u304F\u3060\u3055\u3044\u3002 (pl. translations)\n",
            u"pronunciation \u540D\u8A5E \u767A\u97F3\u3002\u30A2\u30AF\u30BB\u30F3\u30C8\u306B\u6CE8\u610F\u3002"
            u" Her pronunciation of English is excellent.\n",
        };
        std::u16string s;
        // The length is tested only between rounds of all five entries, so the text ends on a
        // whole entry and may run somewhat past 32,768 units.
        while (s.size() < 32768)
            for (const char16_t* e : entries) s += e;
        return s;
    }();
    return text;
}

// Encodes the sample once with our coder. Both decode benchmarks start from these bytes, so they
// decode identical input.
std::vector<uint8_t> OurBytes() {
    const std::u16string& text = SampleText();
    // The sample holds only BMP characters, one unit each, and BOCU-1 gets from one BMP character
    // to another in at most three bytes, so this is room enough.
    std::vector<uint8_t> out(text.size() * 3);
    // The encoder returns the position after its last byte; cutting the vector there keeps the
    // unused zero bytes out of the decoders' input.
    out.resize(static_cast<size_t>(Bocu1EncodeRange(text.data(), text.data() + text.size(), out.data(), nullptr) - out.data()));
    return out;
}

void BM_Bocu1Encode_Ours(benchmark::State& state) {
    const std::u16string& text = SampleText();
    std::vector<uint8_t> out(text.size() * 3);
    for (auto _ : state) {
        uint8_t* end = Bocu1EncodeRange(text.data(), text.data() + text.size(), out.data(), nullptr);
        benchmark::DoNotOptimize(end);
    }
    // Counts the UTF-16 input at two bytes a unit, not the BOCU-1 output: 33,000 units would count
    // as 66,000 bytes an iteration. The four benchmarks share this measure, so their rates compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

void BM_Bocu1Encode_Icu(benchmark::State& state) {
    const std::u16string& text = SampleText();
    std::vector<char> out(text.size() * 4);
    UErrorCode e = U_ZERO_ERROR;
    // One converter serves the whole run, which keeps the cost of opening it out of the timing.
    UConverter* cnv = ucnv_open("BOCU-1", &e);
    for (auto _ : state) {
        // ICU functions return at once when handed a failure code, so a code left from one pass
        // would turn the later ones into empty calls.
        e = U_ZERO_ERROR;
        int32_t n = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &e);
        benchmark::DoNotOptimize(n);
    }
    ucnv_close(cnv);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

void BM_Bocu1Decode_Ours(benchmark::State& state) {
    const std::u16string& text = SampleText();
    const std::vector<uint8_t> bytes = OurBytes();
    std::vector<char16_t> out(text.size() + 1);
    for (auto _ : state) {
        // The decoder takes the cursor and the unit count by address, so both are set afresh for
        // each pass over the bytes.
        const uint8_t* cursor = bytes.data();
        int units = 0;
        Bocu1Decode(&cursor, bytes.data() + bytes.size(), static_cast<int>(text.size()), out.data(), &units, nullptr);
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

void BM_Bocu1Decode_Icu(benchmark::State& state) {
    const std::u16string& text = SampleText();
    const std::vector<uint8_t> bytes = OurBytes();
    // The extra unit leaves room for the NUL that ucnv_toUChars adds after the text.
    std::vector<UChar> out(text.size() + 1);
    UErrorCode e = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open("BOCU-1", &e);
    for (auto _ : state) {
        e = U_ZERO_ERROR;
        int32_t n = ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()), reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<int32_t>(bytes.size()), &e);
        benchmark::DoNotOptimize(n);
    }
    ucnv_close(cnv);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

}  // namespace

BENCHMARK(BM_Bocu1Encode_Ours);
BENCHMARK(BM_Bocu1Encode_Icu);
BENCHMARK(BM_Bocu1Decode_Ours);
BENCHMARK(BM_Bocu1Decode_Icu);
BENCHMARK_MAIN();
