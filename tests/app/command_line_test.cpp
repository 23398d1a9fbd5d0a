/*
 * Feeds command lines to the parser and checks the start parameters, the profile's storage, the
 * process-wide switches and the reported error. In the table test the line is parsed first, then
 * the initial text is classified, and only then are the parameters compared. Flags, profile and
 * service name outlive a single application object, so the tests set them to known values before
 * they parse. The last tests cover the way back, from an argument list to one line.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/qarn_application.h"
#include "app/single_instance.h"
#include "dictionary/qarn.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "platform/temp_home.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kNone = 0;
constexpr uint32_t kPopup = TInitialParams::kOpenPopupSearch;
constexpr uint32_t kNoMenu = TInitialParams::kHideMenu;
constexpr const char* kBase = "<base>";  // stands for the test's base folder in expectations

// One command line with the whole state expected after it. Fields a line does not touch are
// compared as well, so a side effect of an option shows up.
struct CmdCase {
    const char16_t* line;
    const char* group;
    const char* search;
    const char* plain;  // kBase + name: a full path in the base folder
    uint32_t flags;
    bool hand_over;
    int ini_mode;         // the profile's storage afterwards
    const char* ini_path; // "" registry without a path
    const char* error;    // null: no error; else the text reported from the error position
};

std::string Expand(const char* text, const std::string& base) {
    std::string s = text;
    // Only a marker at the very start is replaced: <base>/words.dic becomes the folder's path plus
    // /words.dic, while /etc/q.ini stays as it is.
    if (s.rfind(kBase, 0) == 0) s = base + s.substr(std::string(kBase).size());
    return s;
}

class CommandLine : public ::testing::TestWithParam<CmdCase> {
protected:
    static void SetUpTestSuite() {
        TextResClose();
        ASSERT_TRUE(TextResOpen(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0));
    }
    void SetUp() override {
        base_ = FreshFolder("cmdline");
        // One ordinary text file and one real dictionary, made by Qarn itself, let the
        // classification tell the two kinds apart.
        std::ofstream(base_ + "/notes.txt") << "some text\n";
        Qarn dic;
        ASSERT_EQ(dic.Create(Utf8ToU16(base_ + "/words.dic").c_str(), u"", 0, 9, -1), 0);
        dic.Close();
        // These values belong to the process, not to the application object; without the reset, an
        // -i in one case would still show in the next.
        AppProfile().SetIniMode(0, nullptr);
        FollowFileLinkFlag = false;
        EditInHoldingDictionaryFlag = false;
        DdeServiceName() = u"QARNU";
    }
    std::string base_;
};

TEST_P(CommandLine, FillsTheParametersTheStorageAndTheSwitches) {
    const CmdCase& c = GetParam();
    TQarnApplication app({"qarnu"}, {}, 1);
    ParseCommandLine(app, c.line, Utf8ToU16(base_).c_str());
    // Classification works on the plain text that parsing stored, so it has to come second.
    ClassifyInitialText(app);
    const TInitialParams& p = *app.Params();
    EXPECT_EQ(p.groupName.ToUtf8(), c.group);
    EXPECT_EQ(p.searchText.ToUtf8(), c.search);
    std::string plain = Expand(c.plain, base_);
    EXPECT_EQ(p.plainText.ToUtf8(), plain);
    EXPECT_EQ(p.flags, c.flags);
    // Anything but a native dictionary is handed to the Popup Search Window.
    EXPECT_EQ(p.fileToOpen.ToUtf8(), (c.flags & kPopup) && !plain.empty() ? plain : "");
    EXPECT_EQ(app.AllowHandOver(), c.hand_over);
    EXPECT_EQ(AppProfile().GetIniMode(), c.ini_mode);
    EXPECT_EQ(AppProfile().IniPath().ToUtf8(), Expand(c.ini_path, base_));
    EXPECT_EQ(app.HasParseError(), c.error != nullptr);

    std::vector<std::string> boxes;
    // The hook collects the message instead of showing it. It refers to the local list, so the old
    // hook is put back right after the report.
    MessageBoxHook old = SetMessageBoxHook([&](void*, const char16_t* text, const char16_t* caption, unsigned flags) {
        boxes.push_back(U16ToUtf8(caption) + "|" + U16ToUtf8(text));
        return kIdOk;
    });
    app.ReportParseError();
    SetMessageBoxHook(old);
    // Null and empty differ: an empty error text still means that a box must appear, with nothing
    // between its brackets.
    if (c.error) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Qarn/Unicode|コマンドラインが正しくありません[" + std::string(c.error) + "]");
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

// In "-L 2 -y dropped last" the options use up 2 and dropped, so last is the only plain word. In
// "-sw ok -x -d lost" the unknown -x ends the reading: the search text ok stays, the group remains
// empty and the error text runs from -x to the end. A plain word opens the popup search unless it
// names a native dictionary, and -u turns the hand-over off.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLine, ::testing::Values(
    CmdCase{u"-d English", "English", "", "", kNone, true, 0, "", nullptr},
    CmdCase{u"-D English", "English", "", "", kNone, true, 0, "", nullptr},
    CmdCase{u"-d \"My Group\" word", "My Group", "", "word", kPopup, true, 0, "", nullptr},
    CmdCase{u"-dEnglish", "", "", "", kNone, true, 0, "", nullptr},       // the name belongs to the option
    CmdCase{u"-d -u", "", "", "", kNone, false, 0, "", nullptr},          // the next option takes over
    CmdCase{u"-U -sw apple", "", "apple", "", kNone, false, 0, "", nullptr},
    CmdCase{u"-SW \"two words\"", "", "two words", "", kNone, true, 0, "", nullptr},
    CmdCase{u"-sp -m", "", "", "", kPopup | kNoMenu, true, 0, "", nullptr},
    CmdCase{u"-SP -M", "", "", "", kPopup | kNoMenu, true, 0, "", nullptr},
    CmdCase{u"-i /etc/qarn/q.ini", "", "", "", kNone, true, 1, "/etc/qarn/q.ini", nullptr},
    CmdCase{u"-I \"my settings.ini\"", "", "", "", kNone, true, 1, "<base>/my settings.ini", nullptr},
    CmdCase{u"-i- /etc/q.ini", "", "", "", kNone, true, 0, "/etc/q.ini", nullptr},
    CmdCase{u"-L 2 -y dropped last", "", "", "last", kPopup, true, 0, "", nullptr},
    CmdCase{u"one two", "", "", "two", kPopup, true, 0, "", nullptr},     // the last plain word
    CmdCase{u"\"a\tb\"   ", "", "", "a\tb", kPopup, true, 0, "", nullptr},
    CmdCase{u"notes.txt", "", "", "<base>/notes.txt", kPopup, true, 0, "", nullptr},
    CmdCase{u"words.dic", "", "", "<base>/words.dic", kNone, true, 0, "", nullptr},  // a native dictionary
    CmdCase{u"-- word rest of it", "", "", "", kNone, true, 0, "", " rest of it"},
    CmdCase{u"--x \"quoted word\"", "", "", "", kNone, true, 0, "", ""},
    CmdCase{u"-sw ok -x -d lost", "", "ok", "", kNone, true, 0, "", "-x -d lost"},
    CmdCase{u"-sq rest", "", "", "", kNone, true, 0, "", "sq rest"},
    CmdCase{u"-d G -", "G", "", "", kNone, true, 0, "", "-"}));

TEST(CommandLineSwitches, SetTheProcessWideFlagsAndTheServiceName) {
    AppProfile().SetIniMode(0, nullptr);
    TQarnApplication app({"qarnu"}, {}, 1);
    // Cleared by hand before each parse, so that a true afterwards can only come from the -v or -V
    // of that line.
    FollowFileLinkFlag = false;
    ParseCommandLine(app, u"-v -Y -e MYDDE", u"/");
    EXPECT_TRUE(FollowFileLinkFlag);
    EXPECT_TRUE(EditInHoldingDictionaryFlag);
    EXPECT_EQ(DdeServiceName().ToUtf8(), "MYDDE");
    FollowFileLinkFlag = false;
    // The same application object is parsed again. -y- has to clear the flag that -Y set above, so
    // that flag is not reset in between.
    ParseCommandLine(app, u"-V -y- x -E OTHER", u"/");
    EXPECT_TRUE(FollowFileLinkFlag);
    EXPECT_FALSE(EditInHoldingDictionaryFlag);
    EXPECT_EQ(DdeServiceName().ToUtf8(), "OTHER");
    EXPECT_TRUE(app.Params()->plainText.IsEmpty());  // the argument of -y- is dropped

    // After an error no later text is read, the stored option texts included.
    ParseCommandLine(app, u"-z", u"/");
    // The -z error is kept in the application object: this valid line changes nothing, and the
    // error text stays that of the first failure.
    ParseCommandLine(app, u"-sw late", u"/");
    EXPECT_TRUE(app.Params()->searchText.IsEmpty());
    EXPECT_EQ(app.ParseErrorText().ToUtf8(), "-z");
    // Puts back the service name, which would otherwise stay changed for tests that run later in
    // this process.
    DdeServiceName() = u"QARNU";
}

TEST(CommandLineJoin, QuotesOnlyArgumentsWithBlanks) {
    // The program's own name is left out. A space brings quotes, a tab alone does not, and an
    // empty argument becomes a pair of quotes so that it is not lost.
    EXPECT_EQ(JoinArgumentsForParser({"qarnu", "-d", "My Group", "x\ty", ""}).ToUtf8(), "-d \"My Group\" x\ty \"\"");
    EXPECT_TRUE(JoinArgumentsForParser({"qarnu"}).IsEmpty());
}

// The early hand-over takes only starts whose arguments the parser reads
// as plain texts: such a line never stops the hand-over nor fails to parse.
TEST(CommandLineJoin, ArgumentsWithoutOptionsParseAsPlainTexts) {
    struct Case {
        std::vector<std::string> args;
        bool plain;
    };
    // A hyphen inside a word, as in a-b, is harmless, but one after a blank or a quote counts as
    // an option even within a single argument: "a -u" is refused. An empty argument is refused
    // too.
    for (const Case& c : {Case{{"qarnu"}, true}, Case{{"qarnu", "apple"}, true}, Case{{"qarnu", "a-b", "/x/y.txt"}, true},
                          Case{{"qarnu", "-u"}, false}, Case{{"qarnu", "apple", "-d"}, false},
                          Case{{"qarnu", "a -u"}, false}, Case{{"qarnu", "a\t-u"}, false}, Case{{"qarnu", "\"-u"}, false},
                          Case{{"qarnu", ""}, false}}) {
        EXPECT_EQ(ArgumentsHoldNoOption(c.args), c.plain) << JoinArgumentsForParser(c.args).ToUtf8();
        // Only lines judged plain promise a clean parse and an allowed hand-over; for the others
        // nothing more is checked.
        if (!c.plain) continue;
        TQarnApplication app(c.args, {}, 1);
        ParseCommandLine(app, app.CommandLine().c_str(), u"/");
        EXPECT_TRUE(app.AllowHandOver());
        EXPECT_FALSE(app.HasParseError());
    }
}

}  // namespace
