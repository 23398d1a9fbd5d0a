/*
 * Converts between dictionary entries and lines of text in two layouts, comma-separated with
 * quotes and tab-separated with backslash escapes. Both readers split a record into fields_ and
 * pass it to EntryFromFields, which fixes the column order: word, translation, example, level, two
 * flags, pronunciation. Both writers put out the same seven columns, so a change of columns
 * touches them and EntryFromFields together.
 */
#include "conversion/table_formats.h"

#include "qnapi/text_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first tab or backslash of the line from `i` on, else its length.
// Lines are long and those units rare, so eight units are tested at once.
size_t NextTabOrEscape(std::u16string_view line, size_t i) {
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi16(u'\t');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    // A load takes eight units, so the loop stops while eight still remain; the plain loop below
    // finishes the tail.
    for (; i + 8 <= line.size(); i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, backslash)));
        // The mask has two bits per 16-bit unit, hence the halving: a tab in unit 3 sets bits 6
        // and 7, the lowest is 6, and 6 / 2 gives 3.
        if (hits) return i + static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(hits))) / 2;
    }
#endif
    for (; i < line.size(); ++i)
        if (line[i] == u'\t' || line[i] == u'\\') break;
    return i;
}

// The level field: leading decimal digits, bounded.
int ParseLevel(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Stopping just past 0xFFFF keeps a long run of digits from overflowing; text without
        // leading digits gives 0.
        if (value > 0xFFFF) break;
    }
    return static_cast<int>(value);
}

bool NonZero(const std::u16string& text) { return ParseLevel(text) != 0; }

}  // namespace

bool EntryFromFields(const std::vector<std::u16string>& fields, __tnstrW& word, Japa& japa) {
    if (fields.empty()) return false;
    word.AssignWideString(fields[0]);
    if (fields.size() == 1) {
        japa.translation = u"?";
        return true;
    }
    japa.translation.AssignWideString(fields[1]);
    if (fields.size() > 2) japa.example.AssignWideString(fields[2]);
    // Replaces the low four bits alone, so a level of 18 is stored as 2. The flags below are only
    // ever set, so a bit already in japa survives a zero or missing field.
    if (fields.size() > 3) japa.attribute = static_cast<uint8_t>((japa.attribute & 0xF0) | (ParseLevel(fields[3]) & 0x0F));
    if (fields.size() > 4 && NonZero(fields[4])) japa.attribute |= 0x20;
    if (fields.size() > 5 && NonZero(fields[5])) japa.attribute |= 0x40;
    if (fields.size() > 6) japa.pronunciation.AssignWideString(fields[6]);
    return true;
}

int CSVFile::SplitFields(std::u16string_view text, std::vector<std::u16string>& fields) {
    return qnapi::SplitCsvFields<char16_t>(text, fields, kMaxFields);
}

int CSVFile::ReadNext(__tnstrW& word, Japa& japa) {
    std::u16string_view line;
    if (NextTextLine(line) != 0) return -1;
    record_.assign(line);
    for (;;) {
        int open = SplitFields(record_, fields_);
        // A negative answer means the record is complete. Otherwise a line is joined and the whole
        // record split again, until the size limit stops a quote that never closes.
        if (open < 0 || record_.size() > kMaxRecordUnits) break;
        // A quoted field runs on: the next line that is not empty joins it.
        if (NextTextLine(line) != 0) {
            // A read error loses the record, while a plain end of the text still makes an entry of
            // what was gathered.
            if (error_ != kDicErrNone) return -1;
            break;
        }
        if (open != 0) record_.push_back(u'\n');
        record_.append(line);
    }
    error_ = 0;
    return EntryFromFields(fields_, word, japa) ? 0 : -1;
}

int CSVFile::Write(const char16_t* word, const Japa& japa) {
    error_ = 0;
    // Inner quotes are doubled; every line break becomes one line end of
    // the file (read back as LF).
    auto quoted = [this](std::u16string_view text) {
        if (!Put(u"\"")) return false;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            if (c == u'"') {
                // The run goes out with its quote included, then one more quote: a"b becomes a""b.
                if (!Put(text.substr(start, i + 1 - start)) || !Put(u"\"")) return false;
                start = i + 1;
            } else if (c == u'\r' || c == u'\n') {
                if (!Put(text.substr(start, i - start)) || !PutLineEnd()) return false;
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                start = i + 1;
            }
        }
        return Put(text.substr(start)) && Put(u"\"");
    };
    char16_t numbers[16];
    int level = japa.attribute & 0x0F;
    int k = 0;
    // At most eight units are used. Attribute 0x2C has level 12 and the 0x20 flag, giving
    // ",12,1,0,".
    numbers[k++] = u',';
    if (level >= 10) numbers[k++] = static_cast<char16_t>(u'0' + level / 10);
    numbers[k++] = static_cast<char16_t>(u'0' + level % 10);
    numbers[k++] = u',';
    numbers[k++] = (japa.attribute & 0x20) ? u'1' : u'0';
    numbers[k++] = u',';
    numbers[k++] = (japa.attribute & 0x40) ? u'1' : u'0';
    numbers[k++] = u',';
    if (!quoted(word ? std::u16string_view(word) : std::u16string_view()) || !Put(u",") ||
        !quoted(japa.translation.view()) || !Put(u",") || !quoted(japa.example.view()) ||
        !Put(std::u16string_view(numbers, k)) || !quoted(japa.pronunciation.view()) || !PutLineEnd())
        return Fail(kDicErrReadWrite);
    return 0;
}

int TSVFile::ReadNext(__tnstrW& word, Japa& japa) {
    std::u16string_view line;
    if (NextTextLine(line) != 0) return -1;
    // The field strings are reused from line to line, and the text between
    // two tabs or escapes is appended as one run.
    size_t count = 0;
    auto next_field = [&]() -> std::u16string& {
        if (count == fields_.size()) fields_.emplace_back();
        std::u16string& f = fields_[count++];
        f.clear();
        return f;
    };
    // Adding a field may move the vector's strings, so this pointer is taken anew after every
    // next_field call.
    std::u16string* field = &next_field();
    size_t start = 0;
    for (size_t i = NextTabOrEscape(line, 0); i < line.size(); i = NextTabOrEscape(line, i + 1)) {
        char16_t c = line[i];
        if (c == u'\\' && i + 1 == line.size()) break;  // a lone backslash at the end stays
        field->append(line.substr(start, i - start));
        start = i + 1;
        if (c == u'\t') {
            if (count >= CSVFile::kMaxFields) {
                // Tabs past the field limit end the parse, and the rest of the line is dropped.
                start = line.size();
                break;
            }
            field = &next_field();
            continue;
        }
        // Steps over the escaped unit, so the next search cannot take the second backslash of a
        // pair for a new escape.
        char16_t e = line[++i];
        start = i + 1;
        if (e == u't')
            field->push_back(u'\t');
        else if (e == u'n')
            field->append(u"\r\n");
        else
            field->push_back(e);
    }
    if (start < line.size()) field->append(line.substr(start));
    // Drops strings left from a longer line before, which EntryFromFields would otherwise take for
    // columns of this one.
    fields_.resize(count);
    return EntryFromFields(fields_, word, japa) ? 0 : -1;
}

int TSVFile::Write(const char16_t* word, const Japa& japa) {
    error_ = 0;
    auto field = [this](std::u16string_view text) {
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            const char16_t* escape = nullptr;
            if (c == u'\\') escape = u"\\\\";
            else if (c == u'\t') escape = u"\\t";
            else if (c == u'\r' || c == u'\n') escape = u"\\n";
            else continue;
            if (!Put(text.substr(start, i - start)) || !Put(escape)) return false;
            // CR LF counts as one break and gives one \n. Reading turns every \n into CR LF, so a
            // lone LF comes back as CR LF.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
        return Put(text.substr(start));
    };
    int level = japa.attribute & 0x0F;
    // The tabs at both ends separate the numbers from the example and the pronunciation, so no
    // further Put(u"\t") is needed around them.
    __tnstrW numbers = FormatStr(u"\t%d\t%d\t%d\t", level, (japa.attribute & 0x20) ? 1 : 0, (japa.attribute & 0x40) ? 1 : 0);
    if (!field(word ? std::u16string_view(word) : std::u16string_view()) || !Put(u"\t") ||
        !field(japa.translation.view()) || !Put(u"\t") || !field(japa.example.view()) || !Put(numbers.view()) ||
        !field(japa.pronunciation.view()) || !PutLineEnd())
        return Fail(kDicErrReadWrite);
    return 0;
}
