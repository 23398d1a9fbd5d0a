// The application's DDE service over a real main window with stored groups,
// driven by dde_script, a client in another process.
#include "ipc/dde_options.h"
#include "ipc_ui/dde_fixture.h"

namespace {

TEST_F(QarnDdeTest, SystemTopicAndContexts) {
    Run({{"connect\tSystem", "conv"},
         {"r\tTopics", "=Dictionary\tSimulate\tAccessory\tQARN"},
         {"r\tStatus", "=Ready"},
         {"r\tFormats", "=13"},
         {"r\tReturnMessage", "="},
         // UTF-16 whatever the format asked.
         {"r\tStatus\t1", "hex:52006500610064007900" "0000"},
         {"r\tReturnMessage\t1", "hex:0000"},
         {"p\tStatus\tx", "nak"},
         {"connect\tDictionary", "conv"},
         {"r\tTopicItemList", "=TopicItemList\tSetAnsi\tOpen\tClose\tFind\tConfig\tFormat\tSelect\tSearch\tSearchAll\t"
                              "SearchJ\tForwardSearch\tRecord\tRecordDialog\tRecordSelDialog\tDialogPoint\tDelete\t"
                              "Zen2Han\tGetWord\tGetJapa\tGetExp\tGetAttr\tSetAttr\tGetLevel\tSetLevel\tPopupSearch\t"
                              "PopupSearchPoint\tPopupSearch2\tPopupSearch3\tPopupSearchConfig\tPopupSearchDialog\t"
                              "SetUrl\tSpellCheck\tSpellCheckLength\tFastMode\tGetErrorCode"},
         {"connect\tSystem\t1004", "conv"},
         {"connect\tSystem\t932", "noconv"},
         {"connect\tQARN", "conv"},
         {"r\tGetVersion", "=6.0.0"},
         {"r\tOpenGroup", "=Fruit"}});
}

TEST_F(QarnDdeTest, DictionaryItemsOverTheMainWindowsGroup) {
    Run({{"connect\tDictionary", "conv"},
         {"p\tSearch\tapple", "nak"},  // before Open: no state
         {"p\tSetAnsi", "ack"},
         {"pa\tSearch\t6170706c65", "nak"},  // a state, but no group yet
         {"connect\tDictionary", "conv"},     // a new conversation, UTF-16 again
         {"p\tOpen", "ack"},
         {"p\tFind\tapple", "ack"},
         {"r\tGetWord", "=apple"},
         {"r\tGetJapa\t1", "hex:746170706c65096170706c6500"},
         {"p\tFind\tappl", "nak"},
         {"p\tSetLevel\t12 apple", "ack"},
         {"p\tSetLevel\t16 apple", "nak"},
         {"p\tFind\tapple", "ack"},
         {"r\tGetLevel", "=12"},
         {"p\tSetLevel\t5", "ack"},  // the hit word
         {"p\tFind\tapple", "ack"},
         {"r\tGetLevel", "=5"},
         {"p\tSetAttr\tx1", "nak"},
         {"p\tSetAttr\t1*apple", "ack"},
         {"p\tFind\tapple", "ack"},
         {"r\tGetAttr", "=10"},
         {"p\tSetAttr\t*1", "ack"},
         {"p\tFind\tapple", "ack"},
         {"r\tGetAttr", "=11"},
         {"p\tRecord\tkiwi\\ttea,,coffee", "ack"},
         {"p\tFind\tkiwi", "ack"},
         {"r\tGetJapa", "=tea,coffee"},
         {"p\tConfig\tz0", "ack"},
         {"p\tRecord\tfig\\ttea,,coffee", "ack"},
         {"p\tFind\tfig", "ack"},
         {"r\tGetJapa", "=tea,,coffee"},
         {"p\tRecord\tlime", "ack"},
         {"p\tFind\tlime", "ack"},
         {"r\tGetJapa", "=?"},
         // 8-bit answers are CP932; an 8-bit poke that is not UTF-8 is CP932 too.
         {"pa\tRecord\t6a61706109" "93fa967b", "ack"},
         {"p\tFind\tjapa", "ack"},
         {"r\tGetJapa", "=日本"},
         {"p\tRecord\tyen\\t日本", "ack"},
         {"p\tFind\tyen", "ack"},
         {"r\tGetJapa\t1", "hex:93fa967b00"},
         {"p\tSpellCheck\tteh cat sat", "ack"},
         {"r\tSpellCheck", "=0"},
         {"r\tSpellCheckLength", "=3"},
         {"r\tSpellCheck", "="},
         {"p\tConfig\t=1", "nak"},
         {"p\tClose", "ack"},
         {"p\tFind\tapple", "nak"}});
}

TEST_F(QarnDdeTest, OpenNamedGroupsAndFileLists) {
    const std::u16string extra = MakeDic(folder_, "extra.dic", {u"kiwi\tkiwi"});
    Run({{"connect\tDictionary", "conv"},
         {"p\tOpen\t/Nuts", "ack"},  // another group: opened apart from the window
         {"p\tFind\tpecan", "ack"},
         {"p\tFind\tapple", "nak"},
         {"p\tOpen\t/fruit", "ack"},  // the selected group, by any case
         {"p\tFind\tapple", "ack"},
         {"p\tOpen\t  " + U16ToUtf8(extra) + " ", "ack"},  // a file list
         {"p\tFind\tkiwi", "ack"},
         {"p\tFind\tapple", "nak"},
         {"p\tOpen\t/NoSuchGroup", "nak"},
         {"p\tFind\tkiwi", "nak"},  // the failed Open dropped the state
         {"p\tOpen\t-x", "nak"},
         {"p\tOpen\t" + folder_ + "/missing.dic", "nak"},
         {"p\tSearchAll\tpec", "nak"}});
}

TEST(SelectGrammar, SelectsDictionariesAndTheTarget) {
    struct Case {
        const char16_t* text;
        int dictionaries;
        uint32_t selection;
        int target;  // 99: kept
    };
    for (const Case& c : {Case{u"-1 -3", 4, 0x5, 0}, Case{u"-a", 4, 0xFFFFFFFF, 0}, Case{u"x y", 4, 0, 99},
                          Case{u"-33", 4, 0x1, 99}, Case{u"-2", 1, 0x2, 99}, Case{u"\"-3\" -1", 4, 0x5, 2},
                          Case{u"-1-2", 4, 0x3, 0}, Case{u"-0", 4, 0, 0}}) {
        uint32_t selection = 0x77;
        int target = 99;
        ParseSelection(c.text, c.dictionaries, &selection, &target);
        EXPECT_EQ(selection, c.selection) << U16ToUtf8(c.text);
        EXPECT_EQ(target, c.target) << U16ToUtf8(c.text);
    }
}

TEST(OptionStrings, ParseIntoLetterValues) {
    struct Case {
        const char16_t* text;
        bool ok;
        char letter;
        int value;
    };
    for (const Case& c : {Case{u"c", true, 'c', 1}, Case{u"c-", true, 'c', 0}, Case{u"c2-5", true, 'c', 0x0502},
                          Case{u"c-8", true, 'c', 0x0800}, Case{u"c;", true, 'c', 0}, Case{u"c=1", false, 'c', 0},
                          Case{u"+c", false, 'c', -1}, Case{u"c'abc'w1", true, 'w', 1}, Case{u"c'abc'w1", true, 'c', 0},
                          Case{u"cw+", true, 'w', 1}, Case{u"l3-10", true, 'l', 0x0A03}, Case{u"t2 z-", true, 'z', 0},
                          Case{u"T2", true, 't', 2}, Case{u"c300", true, 'c', 300 & 0xFF}}) {
        int16_t v[kOptionLetters];
        for (int16_t& x : v) x = -1;
        std::u16string texts[kOptionLetters];
        EXPECT_EQ(ParseOptionString(c.text, texts, v), c.ok) << U16ToUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(v[c.letter - 'a'], c.value) << U16ToUtf8(c.text);
        }
    }
    int16_t v[kOptionLetters];
    std::u16string texts[kOptionLetters];
    ASSERT_TRUE(ParseOptionString(u"c'abc'w1", texts, v));
    EXPECT_EQ(texts['c' - 'a'], u"abc");
}

TEST(Points, TwoNumbersOrNone) {
    struct Case {
        const char16_t* text;
        int x, y;
    };
    for (const Case& c : {Case{u"120,45", 120, 45}, Case{u"120", -1, 7}, Case{u"-5,3", -1, 7}, Case{u"1,2x", -1, 7},
                          Case{u"", -1, 7}}) {
        int p[2] = {3, 7};
        ParsePoint(c.text, p);
        EXPECT_EQ(p[0], c.x) << U16ToUtf8(c.text);
        EXPECT_EQ(p[1], c.y) << U16ToUtf8(c.text);
    }
}

}  // namespace
