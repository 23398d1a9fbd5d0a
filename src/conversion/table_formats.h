// The field formats of the converter: one entry a line with seven fields in
// this order: headword, translation, example, level, mark A (attribute bit
// 0x20), mark B (bit 0x40), pronunciation.
//
//   CSVFile (4)  comma-separated; the three texts and the pronunciation in
//                double quotes with inner quotes doubled; a quoted field may
//                run over several physical lines (read back with LF).
//   TSVFile (20) TAB-separated; inside a field a backslash, a TAB and a
//                line break are written as "\\", "\t" and "\n".
//
// A line with only a headword reads with the translation "?". A record that
// keeps a quote open is joined with the following lines up to a bound
// (kMaxRecordUnits); past it the field ends where the text ends.
//
// Ownership and threads as Dictionary.
#pragma once

#include <string>
#include <vector>

#include "conversion/text_dictionary.h"

class CSVFile : public OtherDictionary {
public:
    static constexpr size_t kMaxFields = 7;
    static constexpr size_t kMaxRecordUnits = 4 * Japa::kMaxTextUnits;

    CSVFile() : OtherDictionary(kFormatCsv) {}
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Write(const char16_t* word, const Japa& japa) override;

    // Splits one record into at most seven fields; answers the index of a
    // quoted field still open at the end, or -1 when none is.
    static int SplitFields(std::u16string_view text, std::vector<std::u16string>& fields);
    // Fields of the record read last.
    size_t LastFieldCount() const { return fields_.size(); }

private:
    std::u16string record_;
    std::vector<std::u16string> fields_;
};

class TSVFile : public OtherDictionary {
public:
    TSVFile() : OtherDictionary(kFormatTsv) {}
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Write(const char16_t* word, const Japa& japa) override;

private:
    std::vector<std::u16string> fields_;
};

// Fills an entry from up to seven fields (headword first); false when there
// is no field.
bool EntryFromFields(const std::vector<std::u16string>& fields, __tnstrW& word, Japa& japa);
