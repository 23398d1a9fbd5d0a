// Merging an incoming entry into the stored one on import.
#include <gtest/gtest.h>

#include "dictionary/japa_merge.h"
#include "engine/japa.h"
#include "foundation/encodings.h"

using qnapiu::Japa;

namespace {

// One row of the translation table: two fresh records get `stored` and `incoming` as translations,
// and Merge with `separator` and `options` must turn the first into `result`. A null `separator`
// selects the word-list merge, which compares the items of both texts and does not append a
// repeat.
struct MergeCase {
    const char* what;
    const char16_t* stored;
    const char16_t* incoming;
    const char16_t* separator;
    uint32_t options;
    const char16_t* result;
};

}  // namespace

TEST(Gen5Merge, TranslationsByTheImportModes) {
    const uint32_t T = kMergeTranslation;
    // In the last row the stored text is empty, so no separator is put in front; the marker, its
    // note and the comma that ends it go together, which joins a and b to "ab".
    for (const MergeCase& c : {
             MergeCase{"a lone ? counts as empty", u"?", u"dog", u",", T, u"dog"},
             MergeCase{"appended with the separator", u"cat", u"dog", u"\r\n", T, u"cat\r\ndog"},
             MergeCase{"a run of delimiters becomes one comma", u"cat", u"a、、b。", u",", T | kMergeFoldSeparators,
                       u"cat,a,b"},
             MergeCase{"word lists fold bracketed notes", u"cat,dog", u"dog(young),bird", nullptr, T,
                       u"cat,dog(young),bird"},
             MergeCase{"no item twice", u"cat,dog", u"dog,cat", nullptr, T, u"cat,dog"},
             MergeCase{"the level marker leaves the text", u"old", u"【レベル】3、text", u",",
                       T | kMergeLevel | kMergeLevelLabel, u"old,text"},
             MergeCase{"annotations go up to the next delimiter", u"", u"a【＠】note,b", u",",
                       T | kMergeDropAnnotations, u"ab"},
         }) {
        Japa stored, incoming;
        stored.translation = c.stored;
        incoming.translation = c.incoming;
        EXPECT_EQ(stored.Merge(incoming, c.separator, nullptr, c.options), 0) << c.what;
        EXPECT_EQ(stored.translation, c.result) << c.what;
    }
}

TEST(Gen5Merge, LevelsMarksAndSoundFiles) {
    struct Case {
        uint8_t stored, incoming;
        const char16_t* text;
        uint32_t options;
        uint8_t result;
    };
    // The low four bits of the attribute hold the level, and a stored level other than 0 wins: 2
    // stays although 5 comes in. With kMergeMark1 alone, 0x25 hands over its 0x20 but not its
    // level 5. A level of 19 in the text is 0x13, of which the low four bits leave 3.
    for (const Case& c : {Case{2, 5, u"", kMergeLevel, 2}, Case{0, 5, u"", kMergeLevel, 5},
                          Case{0, 0x25, u"", kMergeMark1, 0x20}, Case{0, 0, u"【レベル】3、x", kMergeLevel | kMergeLevelLabel, 3},
                          Case{0, 0, u"【レベル】19", kMergeLevel | kMergeLevelLabel, 3}}) {
        Japa stored, incoming;
        stored.attribute = c.stored;
        incoming.attribute = c.incoming;
        incoming.translation = c.text;
        stored.Merge(incoming, u",", nullptr, c.options);
        EXPECT_EQ(stored.attribute, c.result) << int(c.stored) << " " << int(c.incoming);
    }
    Japa stored, incoming;
    stored.translation = u"old";
    incoming.translation = u"【音声】 sound.wav，more";
    EXPECT_EQ(stored.Merge(incoming, u",", nullptr, kMergeTranslation | kMergeSoundLinks), 0);
    EXPECT_EQ(stored.translation, u"old,more");
    ASSERT_EQ(stored.links.size(), 1u);
    const auto& link = *stored.links[0];
    // The cast in the last line is valid only for a file link, so the kind is asserted first.
    ASSERT_EQ(link.kind(), qnapiu::kLinkFile);
    EXPECT_EQ(static_cast<const qnapiu::JLFile&>(link).path(), u"sound.wav");
}

TEST(Gen5Merge, OverLongMergesKeepTheStoredText) {
    Japa stored, incoming;
    stored.translation = std::u16string(200000, u'a');
    incoming.translation = std::u16string(30000, u'b');
    EXPECT_EQ(stored.Merge(incoming, u",", nullptr, kMergeTranslation), 1);
    EXPECT_EQ(stored.translation, std::u16string(200000, u'a'));
    stored.example = std::u16string(150000, u'e');
    incoming.example = std::u16string(100000, u'f');
    EXPECT_EQ(stored.Merge(incoming, u",", nullptr, kMergeExample), 1);
    EXPECT_EQ(stored.example.size(), 150000u);
    // The word-list merge stops at its limit of 30,000 units.
    Japa list, more;
    // An item takes 9 + 1 + 1 = 11 units, so each list has 1,500 * 11 = 16,500 and both together
    // 33,000. The characters from 0x4E00 up differ for every item; repeats would be dropped and
    // the limit not reached.
    for (int i = 0; i < 1500; ++i) list.translation += u"wordlist-" + std::u16string(1, char16_t(0x4E00 + i)) + u",";
    for (int i = 1500; i < 3000; ++i) more.translation += u"wordlist-" + std::u16string(1, char16_t(0x4E00 + i)) + u",";
    EXPECT_EQ(list.Merge(more, nullptr, nullptr, kMergeTranslation), 1);
    EXPECT_LE(list.translation.size(), 30000u);
}
