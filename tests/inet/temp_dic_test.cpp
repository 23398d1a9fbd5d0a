// The local copies of shared dictionaries: made when missing, made anew when
// damaged (only under the copy's own ".nd" name), and their two values.
#include "inet/temp_dic.h"

#include <gtest/gtest.h>

#include "dictionary/qarn.h"
#include "dictionary/shared_dic_client.h"
#include "platform/temp_home.h"

namespace {

// Writes the address and the anonymous flag through one open copy, closes it, and reads them back
// through a second, so the values must have reached the file. The second open passes no address,
// which shows that the one read back was stored and not just handed over again.
TEST(TempDic, MadeWhenMissingAndKeepsItsValues) {
    std::string dir = FreshFolder("tempdic");
    __tnstrW copy;
    MakeTempDicName(Utf8ToU16(dir + "/shared.dic").c_str(), copy);
    EXPECT_EQ(copy.ToUtf8(), dir + "/shared.nd");
    Qarn* dic = OpenTempDic(copy, u"https://dic.example/a");
    ASSERT_NE(dic, nullptr);
    ASSERT_TRUE(WriteInetAnonymousProperty(dic, true));
    CloseTempDic(dic);

    dic = OpenTempDic(copy, nullptr);
    ASSERT_NE(dic, nullptr);
    __tnstrW url;
    ASSERT_TRUE(ReadInetUrlProperty(dic, url));
    EXPECT_EQ(url.ToUtf8(), "https://dic.example/a");
    EXPECT_EQ(dic->GetExtHeaderInt("qarn-inet-anonymous"), 1);
    ASSERT_TRUE(WriteInetUrlProperty(dic, u"https://dic.example/b"));
    ASSERT_TRUE(ReadInetUrlProperty(dic, url));
    EXPECT_EQ(url.ToUtf8(), "https://dic.example/b");
    CloseTempDic(dic);
}

TEST(TempDic, DamagedCopiesAreMadeAnewOtherFilesNever) {
    std::string dir = FreshFolder("tempdic_bad");
    // 2048 equal bytes are no dictionary, so opening has to replace the file and store the given
    // address in it.
    WriteFileBytes(dir + "/broken.nd", std::string(2048, 'x'));
    Qarn* dic = OpenTempDic(Utf8ToU16(dir + "/broken.nd").c_str(), u"https://dic.example/c");
    ASSERT_NE(dic, nullptr);
    __tnstrW url;
    ReadInetUrlProperty(dic, url);
    EXPECT_EQ(url.ToUtf8(), "https://dic.example/c");
    CloseTempDic(dic);

    WriteFileBytes(dir + "/user.dic", std::string(2048, 'y'));
    // The same kind of damage under a .dic name gives null, and the file keeps its bytes.
    EXPECT_EQ(OpenTempDic(Utf8ToU16(dir + "/user.dic").c_str(), nullptr), nullptr);
    EXPECT_EQ(ReadFileBytes(dir + "/user.dic"), std::vector<uint8_t>(2048, 'y'));
}

}  // namespace
