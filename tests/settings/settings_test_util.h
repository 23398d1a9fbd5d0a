// Helpers shared by the settings tests: the private test home (registered
// once per test program), string-list comparisons and small file readers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "platform/temp_home.h"

inline ::testing::Environment* const kSettingsTestHome = ::testing::AddGlobalTestEnvironment(new TempHome);

using Strings = std::vector<std::u16string>;

inline Strings Items(const tnstrW_vec& list) {
    Strings out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Text(i));
    return out;
}

inline std::u16string U(const __tnstrW& s) { return std::u16string(s.view()); }

// The text of a UTF-16LE file after its mark (the mark itself is checked by
// the callers that care).
inline std::u16string ReadUtf16File(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    std::u16string out;
    for (size_t i = 2; i + 1 < b.size(); i += 2) out.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
    return out;
}
