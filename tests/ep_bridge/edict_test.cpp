// The edict book converted with the real driver, offscreen, the copyright
// notice answered by the test: every headword of the index (as the
// conversion cleans it) is in the dictionary with a reference to its
// entry's position.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <map>
#include <set>

#include "bridge_fixture.h"
#include "conversion/ep_convert.h"
#include "dictionary/japa.h"
#include "dictionary/jlink.h"
#include "dictionary/qarn.h"
#include "foundation/codepage.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/ep_convert_ui.h"
#include "yovu/yovu_test_util.h"

using namespace yovu_test;

namespace {

using Expected = std::map<std::u16string, std::set<uint32_t>>;

// Receives one cleaned headword and files its position under it; value is the address of the
// Expected map, carried as an integer through Walk. Positions go into a set, so a headword met
// twice at one position counts once.
bool Expect(const char* part, int32_t position, uint8_t*, intptr_t value) {
    // An empty part would otherwise become an empty key that raises expected.size(), which is
    // compared with the record count below.
    if (*part == 0) return true;
    int n = MultiByteToWide(kCpAnsi, part, -1, nullptr, 0);
    std::u16string word(size_t(n), u'\0');
    MultiByteToWide(kCpAnsi, part, -1, word.data(), n);
    // With length -1 the count includes the terminating NUL: a three-letter word gives n = 4 and
    // is cut to 3. Left in, the NUL would be part of the key.
    word.resize(size_t(n - 1));
    (*reinterpret_cast<Expected*>(value))[word].insert(uint32_t(position));
    return true;
}

// Index callback for MakeEPWingIndex: passes each raw headword through the cleaner, handing on
// position, options, stop and value, so that Expect sees cleaned words.
int32_t Walk(EBSearchInfo*, const char* headword, int32_t position, uint8_t* stop, int32_t options, intptr_t value) {
    return CleanEPWingHeadword(headword, options, position, stop, &Expect, value);
}

TEST_F(BridgeTest, TheEdictBookBecomesADictionaryOfItsHeadwords) {
    if (!EnsureBooks("edict")) GTEST_SKIP() << "the book producer (freepwing) is missing";
    std::u16string catalog = U16(BooksDir() + "/edict/catalogs");
    TempDir dir;
    std::u16string dic = U16(dir.Path() + "edict.dic");
    QWidget owner;
    InstallEPWingBridge(&owner);
    EPWingBridge().ResetDocumentSelection();
    AppProfile().WriteInteger(u"EPWING", u"Option", 71);
    // Whatever modal window comes (the copyright notice) is answered.
    int modals = 0;
    // ConvertEPWing does not return while a modal window waits, so the answer has to come from a
    // timer, which still fires in the window's own event loop.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&modals] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++modals;
            static_cast<QDialog*>(modal)->accept();
        }
    });
    answer.start(20);
    int error = -1;
    bool created = false;
    ASSERT_EQ(ConvertEPWing(&owner, catalog.c_str(), dic.c_str(), &error, &created, nullptr), 1);
    answer.stop();
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(boxes.empty());

    // What the walk gives, cleaned as the conversion cleans it.
    ASSERT_TRUE(EPWingBridge().Acquire());
    DocumentSelection all{};
    all.chosen[0] = 0;
    all.chosen[1] = -1;
    all.count = 1;
    // Must equal the Option written to the profile above, since the options reach
    // CleanEPWingHeadword; a different value could clean the headwords differently from the
    // conversion.
    all.options = 71;
    Expected expected;
    // The callback travels as a plain pointer and the map's address as an integer, so the
    // signature of Walk and the type behind value are not checked by the compiler.
    EPWingBridge().driver.MakeEPWingIndex(0, catalog.c_str(), &all, nullptr, reinterpret_cast<void*>(&Walk),
                                          reinterpret_cast<intptr_t>(&expected));
    EPWingBridge().Release();
    // An empty or short walk stops the test here instead of leaving the loop below with little to
    // compare.
    ASSERT_GT(expected.size(), 100000u);

    auto* q = new Qarn;
    auto_Qarn hold(q);
    ASSERT_EQ(q->Open(dic.c_str(), QarnBase::kReadOnly), 0);
    // Compares the totals over the whole dictionary, because the loop below reads only a sample of
    // the words.
    EXPECT_EQ(q->header()->RecordCount(), expected.size());
    size_t checked = 0, i = 0;
    for (const auto& [word, positions] : expected) {
        // Takes words 0, 97, 194 and so on in map order; more than 100000 words give at least 1031
        // samples, which the final count relies on.
        if (i++ % 97 != 0) continue;
        Japa entry;
        ASSERT_EQ(q->ReadWord(word.c_str(), &entry), 1) << U8(word);
        std::set<uint32_t> refs;
        for (int k = 0; k < entry.objects.Count(); ++k)
            if (auto* r = dynamic_cast<JLEPWing*>(entry.objects.Get(k))) {
                EXPECT_EQ(r->value16(), 0);
                refs.insert(r->value32());
            }
        // At most 20 references; those there are the walk's.
        EXPECT_EQ(refs.size(), std::min<size_t>(positions.size(), 20)) << U8(word);
        // Size alone would not show wrong positions. A word with 25 positions may keep 20 of them,
        // so membership is tested rather than equality of the sets.
        for (uint32_t p : refs) EXPECT_TRUE(positions.count(p)) << U8(word);
        ++checked;
    }
    EXPECT_GT(checked, 1000u);
    q->Close();
}

}  // namespace
