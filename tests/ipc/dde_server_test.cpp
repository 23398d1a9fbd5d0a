// The DDE layer and the generic server over real processes and sockets: a
// dde_peer process serves, this test process is the client.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "ipc/dde_client.h"
#include "platform/child_process.h"
#include "platform/dde/dde_frame.h"
#include "platform/temp_home.h"
#include "platform/winmsg.h"
#include "platform/winmsg_frame.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

// One dde_peer process serves all tests of a suite, while each test gets a client_ of its own.
// googletest runs the two static functions once per suite, so the derived RawFrames suite starts
// and ends a peer of its own through the same peer_ pointer.
class DdePeer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        peer_ = new ChildProcess;
        ASSERT_TRUE(peer_->Start({BinProgram("dde_peer"), "QarnTest"}));
        // Waits for the peer's "ready", so that no test connects before it serves.
        ASSERT_TRUE(peer_->WaitFor("ready"));
    }
    static void TearDownTestSuite() {
        delete peer_;
        // The pointer is shared with the derived suite, so it must not be left naming a deleted
        // process.
        peer_ = nullptr;
    }
    static ChildProcess* peer_;
    DdeTestClient client_;
};
ChildProcess* DdePeer::peer_ = nullptr;

// Puts a tab after each name and then takes the last one off: "Topics", "Help" gives
// "Topics<tab>Help". The list must not be empty, since pop_back on an empty string is undefined.
std::u16string Tabbed(std::initializer_list<const char16_t*> names) {
    std::u16string s;
    for (const char16_t* n : names) (s += n) += u'\t';
    s.pop_back();
    return s;
}

TEST_F(DdePeer, SystemTopicAnswersExactlyInTheRequestedFormat) {
    // The service name compares without case.
    HCONV conv = client_.Connect(u"qarntest", u"system");
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(client_.Request(conv, u"Topics"), u"Dictionary");
    EXPECT_EQ(client_.Request(conv, u"SysItems"),
              Tabbed({u"Topics", u"SysItems", u"ReturnMessage", u"Status", u"Formats", u"Help"}));
    // The format asked for changes neither the text nor its encoding. "Formats" answers 13, the
    // number of CF_UNICODETEXT, even to a CF_TEXT request.
    for (uint32_t format : {CF_UNICODETEXT, CF_TEXT}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(client_.Request(conv, u"Status", format), u"Ready");
        EXPECT_EQ(client_.Request(conv, u"Formats", format), u"13");
        // Starts false, so the check below passes only if the request itself reports success. That
        // tells an item with empty text from an item without an answer.
        bool ok = false;
        // UTF-16 all the same: an empty text is its two-byte NUL.
        EXPECT_EQ(client_.RequestBytes(conv, u"ReturnMessage", format, &ok), (std::vector<uint8_t>{0, 0}));
        EXPECT_TRUE(ok);
    }
    std::u16string help = client_.Request(conv, u"Help");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // rest of the help text stays free to change.
    EXPECT_EQ(help.rfind(u"The supported topics are:\r\nSystem: Generic DDE server services.\r\n", 0), 0u);
    EXPECT_NE(help.find(u"\r\n\nTopicItemList: Get an item list for this topic.\r\n"), std::u16string::npos);
    // A System item takes requests only; an unknown item answers nothing.
    EXPECT_FALSE(client_.Poke(conv, u"Status", u"x"));
    EXPECT_EQ(client_.Request(conv, u"NoSuchItem"), u"<none>");
    EXPECT_TRUE(DdeDisconnect(conv));
}

TEST_F(DdePeer, TopicItemListAndItemsOfAnotherTopic) {
    HCONV conv = client_.Connect(u"QARNTEST", u"Dictionary");
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(client_.Request(conv, u"TopicItemList"), Tabbed({u"TopicItemList", u"Echo"}));
    // Poked as "echo" and read back as "Echo": item names compare without case, and the text
    // beyond ASCII must come back unchanged.
    EXPECT_TRUE(client_.Poke(conv, u"echo", u"日本語 text"));
    EXPECT_EQ(client_.Request(conv, u"Echo"), u"日本語 text");
    // Items of the System topic are not items of this one.
    EXPECT_EQ(client_.Request(conv, u"Status"), u"<none>");
    DdeDisconnect(conv);
}

TEST_F(DdePeer, ConnectContextsAreAcceptedByCodePage) {
    struct Case {
        bool with_context;
        int code_page;
        uint32_t flags;
        bool accepted;
    };
    // No context at all, or one with either of the two Windows code pages and no flags, is
    // accepted. Code page 932 is refused, and so is a flag of 1 even with the Unicode code page
    // that passes without it.
    for (const Case& c : {Case{false, 0, 0, true}, Case{true, CP_WINANSI, 0, true}, Case{true, CP_WINUNICODE, 0, true},
                          Case{true, 932, 0, false}, Case{true, CP_WINUNICODE, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.with_context << " " << c.code_page << " " << c.flags);
        CONVCONTEXT cc;
        cc.iCodePage = c.code_page;
        cc.wFlags = c.flags;
        HCONV conv = client_.Connect(u"QarnTest", u"System", c.with_context ? &cc : nullptr);
        EXPECT_EQ(conv != 0, c.accepted);
        if (conv) DdeDisconnect(conv);
    }
}

TEST_F(DdePeer, WildConnectsListPairsOfTheMatchingService) {
    // Atoms keep the case of their first making: compare upper-cased.
    auto names = [&](const std::vector<HSZPAIR>& pairs) {
        std::vector<std::u16string> out;
        for (const HSZPAIR& p : pairs) {
            std::u16string s = DdeQueryString(client_.Inst(), p.hszSvc) + u"|" + DdeQueryString(client_.Inst(), p.hszTopic);
            // Only a to z are changed, by the fixed distance of 32: 'a' (97) becomes 'A' (65).
            // Other units stay as they are.
            for (char16_t& c : s) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
            out.push_back(s);
        }
        return out;
    };
    using V = std::vector<std::u16string>;
    // The order counts here: System comes before the server's other topic.
    EXPECT_EQ(names(DdeWildConnect(client_.Inst(), client_.Str(u"QarnTest"), 0, nullptr)),
              (V{u"QARNTEST|SYSTEM", u"QARNTEST|DICTIONARY"}));
    // Naming the topic too narrows the answer to that one pair.
    EXPECT_EQ(names(DdeWildConnect(client_.Inst(), client_.Str(u"QarnTest"), client_.Str(u"DICTIONARY"), nullptr)),
              (V{u"QARNTEST|DICTIONARY"}));
    EXPECT_TRUE(DdeWildConnect(client_.Inst(), client_.Str(u"Other"), 0, nullptr).empty());
    // No service named: every service on the desktop answers, ours among them.
    V all = names(DdeWildConnect(client_.Inst(), 0, 0, nullptr));
    EXPECT_NE(std::find(all.begin(), all.end(), u"QARNTEST|DICTIONARY"), all.end());
    // The code page that a plain connect is refused for also keeps the service out of a wild
    // connect, which then returns an empty list.
    CONVCONTEXT refused;
    refused.iCodePage = 932;
    EXPECT_TRUE(DdeWildConnect(client_.Inst(), client_.Str(u"QarnTest"), 0, &refused).empty());
}

// Frames built by hand, sent to the service's endpoint as they are.
class RawFrames : public DdePeer {
protected:
    // Gives a default WindowInfo when no such window exists, because front() on an empty vector is
    // undefined.
    WindowInfo Service() {
        std::vector<WindowInfo> w = EnumWindowsOfClass(DdeServiceClass(u"QarnTest"));
        return w.empty() ? WindowInfo{} : w.front();
    }
    SendResult Send(const std::vector<uint8_t>& bytes) {
        return SendWindowMessage(Service().handle, kWmDdeTransaction, 0, 0, bytes.data(), bytes.size(), 2000);
    }
    // A conversation of our own on the topic; the server's handle.
    uint32_t RawConnect() {
        // A connect frame has no item, so the item field carries the service name. The result is
        // the conversation number for later frames, and 0 means refused.
        DdeFrame f;
        f.type = XTYP_CONNECT;
        f.topic = u"Dictionary";
        f.item = u"QarnTest";
        return static_cast<uint32_t>(Send(EncodeDdeFrame(f)).result);
    }
    // Only encodes the frame and does not send it, so that a test can damage the bytes first.
    std::vector<uint8_t> Request(uint32_t conv) {
        DdeFrame f;
        f.type = XTYP_REQUEST;
        f.format = CF_UNICODETEXT;
        f.conversation = conv;
        f.item = u"TopicItemList";
        return EncodeDdeFrame(f);
    }
};

TEST_F(RawFrames, AMalformedFrameEndsOnlyItsConversation) {
    // Opened before any bad frame is sent and used again at the end, to show that damage to other
    // conversations does not reach it.
    HCONV other = client_.Connect(u"QarnTest", u"Dictionary");
    ASSERT_NE(other, 0u);
    const uint32_t conv = RawConnect();
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(Send(Request(conv)).result, 1);
    // Each frame is cut or claims more than it holds.
    std::vector<uint8_t> good = Request(conv);
    // Each entry spoils one thing in a frame that is otherwise good. Bytes 14 and 15 are the
    // item's length, low byte first, so 0x00 0x01 claims 256 units. Byte 16 is the size of the
    // context, for which 35 is one less than the 36 bytes a context takes.
    std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(good.begin(), good.end() - 1),  // one byte short
        [&] { auto b = good; b.push_back(0); return b; }(),  // one byte long
        [&] { auto b = good; b[14] = 0x00; b[15] = 0x01; return b; }(),  // item of 256 units
        [&] { auto b = good; b[16] = 35; return b; }(),  // a context of 35 bytes
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        // The first round uses the conversation that has just answered a good frame. Later rounds
        // need a new one, since each bad frame ends the conversation it names.
        const uint32_t victim = i == 0 ? conv : RawConnect();
        ASSERT_NE(victim, 0u);
        std::vector<uint8_t> frame = bad[i];
        // The bad frames were built for conv, so the victim's number is written over it, low byte
        // first: 0x0203 becomes 03 02. Only the low 16 bits are replaced, so both numbers must
        // agree in the upper half.
        frame[8] = static_cast<uint8_t>(victim);
        frame[9] = static_cast<uint8_t>(victim >> 8);
        // The bad frame gets 0, and so does the good request after it, which shows that the
        // conversation has ended.
        EXPECT_EQ(Send(frame).result, 0);
        EXPECT_EQ(Send(Request(victim)).result, 0) << "the conversation goes on after a bad frame";
    }
    // A frame naming a conversation that is not ours (or none) is refused.
    EXPECT_EQ(Send(Request(0x7FFFFFF0)).result, 0);
    EXPECT_EQ(client_.Request(other, u"TopicItemList"), u"TopicItemList\tEcho");
    DdeDisconnect(other);
}

TEST_F(RawFrames, CutAndOversizedSocketFramesLeaveTheServiceServing) {
    const WindowInfo w = Service();
    ASSERT_FALSE(w.socket_path.empty());
    // Writes to the service's socket directly, so that the bytes may break the framing. The recv
    // has no time limit: it returns only once the service answers or closes the connection.
    auto raw = [&](const std::vector<uint8_t>& bytes) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // snprintf keeps the path within sun_path and ends it with a NUL. A longer path would be
        // cut, and the connect below would fail.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", w.socket_path.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        uint8_t answer[64];
        // No answer, or a refusal (result 0).
        const ssize_t n = recv(fd, answer, sizeof answer, 0);
        // Fewer bytes than a reply header count as no answer. In a whole reply the first eight
        // bytes are the result, low byte first.
        if (n >= static_cast<ssize_t>(kReplyHeaderSize)) {
            EXPECT_EQ(GetLE64(answer), 0u);
        }
        close(fd);
    };
    std::vector<uint8_t> frame = Request(RawConnect());
    std::vector<uint8_t> header = EncodeFrame(FrameHeader{kWmDdeTransaction, 0, 0, 0, 2u << 20}, nullptr, 0);
    raw(header);  // claims 2 MiB
    // The header states the full size of the frame, and the three bytes are taken off afterwards,
    // so the service is left waiting for data that never comes.
    std::vector<uint8_t> cut = EncodeFrame(FrameHeader{kWmDdeTransaction, 0, 0, 0, static_cast<uint32_t>(frame.size())},
                                           frame.data(), frame.size());
    cut.resize(cut.size() - 3);
    raw(cut);  // ends before its data does
    // A normal client must still be served after both broken connections.
    HCONV conv = client_.Connect(u"QarnTest", u"System");
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(client_.Request(conv, u"Status"), u"Ready");
    DdeDisconnect(conv);
}

TEST_F(DdePeer, AClientOfAnotherUserIsRefused) {
    // Only root can start a process that then becomes another user.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
    const WindowInfo w = EnumWindowsOfClass(DdeServiceClass(u"QarnTest")).front();
    // Declared before the child process, so it is destroyed after it and covers the child's whole
    // run.
    PathOpenedForOthers opened(w.socket_path);
    ChildProcess nobody;
    ASSERT_TRUE(nobody.Start({BinProgram("dde_peer"), "--as-nobody", "QarnTest", WindowFolder()}));
    std::string line;
    ASSERT_TRUE(nobody.ReadLine(&line));
    EXPECT_EQ(line, "refused");
    // The refusal concerns that client alone: our own user still gets a conversation.
    HCONV conv = client_.Connect(u"QarnTest", u"System");
    EXPECT_NE(conv, 0u) << "the service stops serving us";
    DdeDisconnect(conv);
}

TEST(DdeFrames, RoundTripKeepsEveryField) {
    DdeFrame f;
    f.type = XTYP_POKE;
    f.format = CF_TEXT;
    // Four different bytes, so that a mistake in the byte order changes the value.
    f.conversation = 0x01020304;
    f.topic = u"Dictionary";
    f.item = u"Open";
    CONVCONTEXT cc;
    cc.iCodePage = CP_WINANSI;
    cc.dwLangID = 0x411;
    cc.qos.EffectiveOnly = 1;
    f.context = cc;
    f.data = {1, 2, 3};
    std::vector<uint8_t> bytes = EncodeDdeFrame(f);
    // Both names take two bytes a unit with no ending NUL: 2 * (10 + 4) = 28 for "Dictionary" and
    // "Open". With 36 for the context and 3 for the data, 67 bytes follow the header.
    EXPECT_EQ(bytes.size(), kDdeFrameHeaderSize + 2 * (10 + 4) + 36 + 3);
    DdeFrame g;
    ASSERT_TRUE(DecodeDdeFrame(bytes.data(), bytes.size(), &g));
    EXPECT_EQ(g.type, f.type);
    EXPECT_EQ(g.conversation, f.conversation);
    EXPECT_EQ(g.topic, f.topic);
    EXPECT_EQ(g.item, f.item);
    ASSERT_TRUE(g.context.has_value());
    EXPECT_EQ(g.context->iCodePage, CP_WINANSI);
    EXPECT_EQ(g.context->dwLangID, 0x411u);
    EXPECT_EQ(g.context->qos.EffectiveOnly, 1);
    EXPECT_EQ(g.data, f.data);
}

// Two creations of one name share a handle and count as two references, so the name lives until
// the second free. The spelling of the first creation is the one kept.
TEST(DdeHandles, StringsCompareWithoutCaseAndLiveByReference) {
    DdeTestClient c;
    HSZ a = DdeCreateStringHandle(c.Inst(), u"HandleTestName", CP_WINUNICODE);
    HSZ b = DdeCreateStringHandle(c.Inst(), u"HANDLETESTNAME", CP_WINUNICODE);
    EXPECT_EQ(a, b);
    EXPECT_EQ(DdeQueryString(c.Inst(), b), u"HandleTestName");
    EXPECT_TRUE(DdeFreeStringHandle(c.Inst(), a));
    EXPECT_EQ(DdeQueryString(c.Inst(), b), u"HandleTestName");
    EXPECT_TRUE(DdeFreeStringHandle(c.Inst(), b));
    EXPECT_EQ(DdeQueryString(c.Inst(), b), u"");
    // A name of 256 units is too long and gets no handle.
    EXPECT_EQ(DdeCreateStringHandle(c.Inst(), std::u16string(256, u'x').c_str(), CP_WINUNICODE), 0u);
    HDDEDATA d = DdeCreateDataHandle(c.Inst(), "ab", 2, 0, 0, CF_TEXT, 0);
    ASSERT_GE(d, kDdeDataHandleBase);
    // Adding at offset 4 to two bytes grows the data to five and fills the gap at 2 and 3 with
    // zeros. The handle stays the same.
    EXPECT_EQ(DdeAddData(d, "c", 1, 4), d);
    // A null buffer asks for the size only. The parentheses matter: braces would make a vector of
    // one element holding that size.
    std::vector<uint8_t> got(DdeGetData(d, nullptr, 0, 0));
    DdeGetData(d, got.data(), got.size(), 0);
    EXPECT_EQ(got, (std::vector<uint8_t>{'a', 'b', 0, 0, 'c'}));
    EXPECT_TRUE(DdeFreeDataHandle(d));
    // The first free ended the handle, so a second one must report failure.
    EXPECT_FALSE(DdeFreeDataHandle(d));
}

}  // namespace
