#include "dictionary/shared_dic_client.h"

#include <gtest/gtest.h>

namespace {

TEST(Skylex, AnswersAsAnUnreachableServer) {
    Skylex client(nullptr);
    EXPECT_FALSE(client.Open(false));
    EXPECT_EQ(client.status(), Skylex::kUnreachable);
    EXPECT_NE(client.GetConnectState(), Skylex::kConnecting);
    EXPECT_EQ(client.SendPending(), 0);
    EXPECT_FALSE(client.SyncIfDue(true));
    const uint8_t a[] = "a", b[] = "b";
    EXPECT_TRUE(client.LockWord(a));
    EXPECT_FALSE(client.LockWord(b));
    client.UnlockWord();
    EXPECT_TRUE(client.LockWord(b));
}

TEST(Skylex, TempDicName) {
    __tnstrW out;
    for (auto [in, expected] : {std::pair{u"/d/w.dic", u"/d/w.nd"}, std::pair{u"/d/w.DIC", u"/d/w.nd"},
                                std::pair{u"/d/w.txt", u"/d/w.txt.nd"}, std::pair{u"", u".nd"}}) {
        MakeTempDicName(in, out);
        EXPECT_EQ(out.ToWideString(), std::u16string(expected));
    }
}

}  // namespace
