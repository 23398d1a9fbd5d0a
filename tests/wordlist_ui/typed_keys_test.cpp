// Words typed as people write them, with capitals, found through the real
// page and group: a group of two dictionaries of the standard processor
// and a group of a Russian dictionary of the Russian processor (a group
// holds dictionaries of one language), all imported from TSV with
// qnconv32. Which headword a typed form must show first is worked out here
// from the character tables shipped beside the programs, so the test holds
// the search to exactly what the tables fold.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "wordlist_ui/imported_dictionary.h"
#include "wordlist_ui/search_fixture.h"

namespace {

// One character table as shipped: "0xSSSS 0xTTTT" lines, 0 dropping the
// source unit, unlisted units mapping to themselves.
class ShippedTable {
public:
    explicit ShippedTable(const std::string& name) {
        std::ifstream in(std::string(QARN_BIN_DIR) + "/LangProc/" + name);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("0x", 0) != 0) continue;
            std::istringstream fields(line);
            std::string from, to;
            fields >> from >> to;
            map_[static_cast<char16_t>(std::stoul(from, nullptr, 16))] = static_cast<char16_t>(std::stoul(to, nullptr, 16));
        }
    }
    bool Loaded() const { return !map_.empty(); }
    std::u16string Fold(const std::u16string& text) const {
        std::u16string out;
        for (char16_t c : text) {
            const auto it = map_.find(c);
            if (it == map_.end())
                out += c;
            else if (it->second != 0)
                out += it->second;
        }
        return out;
    }

private:
    std::map<char16_t, char16_t> map_;
};

struct Dictionary {
    const char* group;
    const char* file;
    const char* language;  // -lang word of qnconv32, "" the standard processor
    const char* table;
    std::vector<std::u16string> headwords;
};

const std::vector<Dictionary>& Dictionaries() {
    static const std::vector<Dictionary> all = {
        {"latin", "english", "", "DefLangProc.ctt", {u"apple", u"apricot", u"haus", u"zebra", u"\u00AD"}},
        {"latin", "german", "", "DefLangProc.ctt", {u"häuser", u"strasse", u"straße", u"ｕｎｉｔ", u"zebra"}},
        {"russian", "russian", "russian", "Russian.ctt", {u"ёлка", u"москва", u"мост", u"зебра"}},
    };
    return all;
}

// The headword the group of these dictionaries lists first for `typed`:
// the least stored key (folded form, TAB, headword) that begins with the
// typed text folded by that dictionary's table, or with the typed text
// itself when the table folds it away.
std::optional<std::u16string> ExpectedFirst(const std::string& group, const std::u16string& typed) {
    std::optional<std::u16string> least;
    for (const Dictionary& d : Dictionaries()) {
        if (d.group != group) continue;
        const ShippedTable table(d.table);
        EXPECT_TRUE(table.Loaded()) << d.table;
        std::u16string prefix = table.Fold(typed);
        if (prefix.empty()) prefix = typed;
        for (const std::u16string& word : d.headwords) {
            const std::u16string folded = table.Fold(word);
            const std::u16string key = (folded.empty() ? word : folded) + u"\t" + word;
            if (key.compare(0, prefix.size(), prefix) == 0 && (!least || key < *least)) least = key;
        }
    }
    if (least) least = least->substr(least->find(u'\t') + 1);
    return least;
}

struct TypedCase {
    const char* name;
    const char* group;
    std::u16string typed;
};
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedKeys : public SearchPageTest, public ::testing::WithParamInterface<TypedCase> {
protected:
    void MakeGroup() override {
        for (const Dictionary& d : Dictionaries()) {
            if (d.group != std::string(GetParam().group)) continue;
            const std::string tsv = folder_ + "/" + d.file + ".tsv", dic = folder_ + "/" + d.file + ".dic";
            {
                std::ofstream out(tsv);
                for (const std::u16string& word : d.headwords) out << U16ToUtf8(word) << "\tentry of " << U16ToUtf8(word) << "\n";
            }
            ASSERT_EQ(ImportTsv(tsv, dic, d.language), 0) << d.file;
            ASSERT_EQ(page_->group->Open(-1, Utf8ToU16(dic).c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
        ASSERT_GE(page_->group->Count(), 1);
    }
};

TEST_P(TypedKeys, ShowTheHeadwordTheTablesFoldThemTo) {
    const std::u16string& typed = GetParam().typed;
    const std::optional<std::u16string> expected = ExpectedFirst(GetParam().group, typed);
    ASSERT_TRUE(expected) << "the fixture holds a headword for every typed form";
    word_.SetText(typed.c_str());
    ASSERT_EQ(page_->IncSearch(typed.c_str(), DicSet::All()), 1);
    ASSERT_TRUE(IdleUntilDone());
    ASSERT_GE(page_->cursor, 0);
    EXPECT_EQ(PoolWord(page_->top + page_->cursor), *expected);
    EXPECT_EQ(PoolWord(0), *expected) << "the list starts at the first key of the typed form";
    // What the user typed stays the search's text.
    EXPECT_EQ(page_->incText.view(), typed);
    EXPECT_EQ(page_->srch.text.view(), typed);
    // Typed anew after another word, the same form lands on the same line.
    const std::u16string other = std::string(GetParam().group) == "latin" ? u"zebra" : u"зебра";
    word_.SetText(other.c_str());
    ASSERT_EQ(page_->IncSearch(other.c_str(), DicSet::All()), 1);
    ASSERT_TRUE(IdleUntilDone());
    word_.SetText(typed.c_str());
    ASSERT_EQ(page_->IncSearch(typed.c_str(), DicSet::All()), 1);
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(PoolWord(page_->top + page_->cursor), *expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TypedKeys,
    ::testing::Values(TypedCase{"Capitalised", "latin", u"Apple"}, TypedCase{"AllCapitals", "latin", u"APPLE"},
                      TypedCase{"GermanNoun", "latin", u"Haus"}, TypedCase{"UmlautCapitals", "latin", u"HÄUSER"},
                      // No folding of ss and ß into each other: each finds its own spelling.
                      TypedCase{"DoubleS", "latin", u"STRASSE"}, TypedCase{"SharpS", "latin", u"Straße"},
                      TypedCase{"CapitalSharpS", "latin", u"STRAẞE"},
                      TypedCase{"FullWidthCapitals", "latin", u"ＵＮＩＴ"},
                      // The Russian processor folds Ё to Е, the standard one to ё.
                      TypedCase{"CyrillicCapitals", "russian", u"МОСКВА"},
                      TypedCase{"CyrillicYo", "russian", u"ЁЛКА"},
                      // A text the table drops whole searches with its own key.
                      TypedCase{"FoldedAway", "latin", u"\u00AD"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

}  // namespace
