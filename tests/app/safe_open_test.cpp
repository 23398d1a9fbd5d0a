/*
 * Checks what opening an address, a file or an entry link would start, and what the user is asked
 * before that. Folder() supplies the files; a RecordingSpawner and a BoxRecorder, made before the
 * call under test, catch the spawn requests and answer the message boxes, and Started() turns the
 * requests into argument vectors to compare. The last case makes no recorder and looks for the
 * address in the output of the tool that really ran.
 */
#include "desktop/safe_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/desktop_setup.h"
#include "desktop/associate_execute.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "platform/spawn_recorder.h"

namespace {

using Args = std::vector<std::string>;

// Answers message boxes with a fixed button and keeps their text and flags. The hook holds this
// object's address, so a recorder must stay where it was made, and recorders that overlap must end
// in reverse order, since the destructor puts back the hook it found.
struct BoxRecorder {
    int answer;
    std::vector<std::u16string> texts;
    std::vector<unsigned> flags;
    MessageBoxHook previous;
    explicit BoxRecorder(int a) : answer(a) {
        previous = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned f) {
            texts.push_back(text);
            flags.push_back(f);
            return answer;
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(previous); }
};

// Made on the first call and shared by the later cases in the process, so a case must leave these
// files as they are. Of the names, -x.txt could be read as an option and "a b.txt" as two
// arguments.
std::string Folder() {
    static std::string dir = [] {
        std::string d = FreshFolder("safe");
        std::ofstream(d + "/page.html") << "x";
        std::ofstream(d + "/a b.txt") << "x";
        std::ofstream(d + "/-x.txt") << "x";
        std::ofstream(d + "/run.desktop") << "[Desktop Entry]\nExec=touch pwned\n";
        std::ofstream(d + "/prog") << "#!/bin/sh\n";
        std::filesystem::permissions(d + "/prog", std::filesystem::perms::owner_all);
        return d;
    }();
    return dir;
}

std::vector<Args> Started(const RecordingSpawner& r) {
    std::vector<Args> out;
    for (const SpawnRequest& s : r.Requests()) out.push_back(s.argv);
    return out;
}

TEST(SafeOpen, AddressesGoWholeToTheOpenerOthersAreRefused) {
    struct Case { const char16_t* target; bool opened; };
    // Shell characters must reach the opener unchanged in one argument. The javascript: and data:
    // targets fail by their scheme, HTTP: shows that case does not count, and a line feed or
    // U+0085 spoils an address that starts well.
    for (const Case& c : {Case{u"http://x/$(rm -rf ~)", true}, Case{u"https://x.example/a?b=c;d", true},
                          Case{u"mailto:a@x.example", true}, Case{u"javascript:alert(1)", false},
                          Case{u"data:text/html,<b>x</b>", false}, Case{u"HTTP://X.EXAMPLE/", true},
                          Case{u"http://x/\nrm", false}, Case{u"http://x/\u0085", false}, Case{u"", false}}) {
        RecordingSpawner recorder;
        BoxRecorder boxes(kIdYes);
        EXPECT_EQ(SafeOpenUrl(nullptr, c.target), c.opened) << __tnstrW(c.target).ToUtf8();
        EXPECT_TRUE(boxes.texts.empty());
        if (c.opened) EXPECT_EQ(Started(recorder), (std::vector<Args>{{"xdg-open", __tnstrW(c.target).ToUtf8()}}));
        else EXPECT_EQ(recorder.Count(), 0u);
    }
}

TEST(SafeOpen, ProgramsAskFirstWithTheFullTargetAndNoStartsNothing) {
    // With the program's own texts, so that the question's format is the one
    // users see and the target is put into it, not shown in its place.
    TextResClose();
    ASSERT_TRUE(TextResOpen(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0));
    // Without a %s in the stored text, the check below that none is left in the box would prove
    // nothing.
    ASSERT_NE(std::u16string(GetResTextDefault(kMsgAskProgramStart)).find(u"%s"), std::u16string::npos);
    std::string dir = Folder();
    for (const std::string& target : {dir + "/prog", dir + "/run.desktop"}) {
        RecordingSpawner recorder;
        BoxRecorder boxes(kIdNo);
        EXPECT_FALSE(SafeOpenFile(nullptr, Utf8ToU16(target).c_str()));
        EXPECT_EQ(recorder.Count(), 0u);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(__tnstrW(boxes.texts[0]).ToUtf8().find(target), std::string::npos);
        EXPECT_EQ(boxes.texts[0].find(u"%s"), std::u16string::npos);
        EXPECT_NE(boxes.texts[0], Utf8ToU16(target));
        // The mask drops other bits such as an icon. With Yes and No as the buttons the second one
        // is No, so pressing Enter at once starts nothing.
        EXPECT_EQ(boxes.flags[0] & (kMbButtonMask | kMbDefButton2), kMbYesNo | kMbDefButton2);
    }
    RecordingSpawner recorder;
    BoxRecorder yes(kIdYes);
    EXPECT_TRUE(SafeOpenFile(nullptr, Utf8ToU16(dir + "/prog").c_str()));
    EXPECT_EQ(Started(recorder), (std::vector<Args>{{dir + "/prog"}}));
}

TEST(SafeOpen, VerbsAndParametersAskAndFilePathsAreNeverParsed) {
    std::string dir = Folder();
    // The verb stands between the bars and the file after them. SafeOpenUrl splits this and, after
    // a Yes, runs lp with the file alone.
    std::u16string general = Utf8ToU16("|print|" + dir + "/page.html");
    {
        RecordingSpawner recorder;
        BoxRecorder boxes(kIdNo);
        EXPECT_FALSE(SafeOpenUrl(nullptr, general.c_str()));
        EXPECT_EQ(recorder.Count(), 0u);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(general), std::u16string::npos);
    }
    {
        RecordingSpawner recorder;
        BoxRecorder boxes(kIdYes);
        EXPECT_TRUE(SafeOpenUrl(nullptr, general.c_str()));
        EXPECT_EQ(Started(recorder), (std::vector<Args>{{"lp", dir + "/page.html"}}));
    }
    RecordingSpawner recorder;
    // The answer is Yes here so that the refusal cannot come from a No.
    BoxRecorder boxes(kIdYes);
    // Taken as a file of that name, which does not exist.
    EXPECT_FALSE(SafeOpenFile(nullptr, general.c_str()));
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(SafeOpen, EntryLinksOfType6GoThroughTheSafeOpener) {
    std::string dir = Folder();
    RecordingSpawner recorder;
    BoxRecorder boxes(kIdNo);
    EXPECT_FALSE(AssociateExecute(nullptr, Utf8ToU16("|print|" + dir + "/page.html").c_str(), 6, true));
    EXPECT_FALSE(AssociateExecute(nullptr, Utf8ToU16(dir + "/prog|-rf").c_str(), 6, true));
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_TRUE(AssociateExecute(nullptr, Utf8ToU16(dir + "/page.html").c_str(), 6, true));
    EXPECT_EQ(Started(recorder), (std::vector<Args>{{"xdg-open", dir + "/page.html"}}));
}

TEST(SafeOpen, FilesGoAsAbsolutePaths) {
    std::string dir = Folder();
    std::string cwd = std::filesystem::current_path();
    // The relative names below resolve against this folder. The first must come out as a full
    // path, so that xdg-open cannot take -x.txt for an option; %20 must come out as a blank within
    // one argument.
    std::filesystem::current_path(dir);
    RecordingSpawner recorder;
    EXPECT_TRUE(SafeOpenFile(nullptr, u"-x.txt"));
    EXPECT_TRUE(SafeOpenUrl(nullptr, Utf8ToU16("file://" + dir + "/a%20b.txt").c_str()));
    EXPECT_FALSE(SafeOpenUrl(nullptr, u"file://elsewhere/a.txt"));
    EXPECT_FALSE(SafeOpenFile(nullptr, u"missing.txt"));
    std::filesystem::current_path(cwd);
    EXPECT_EQ(Started(recorder), (std::vector<Args>{{"xdg-open", dir + "/-x.txt"}, {"xdg-open", dir + "/a b.txt"}}));
}

TEST(SafeOpen, TheRealOpenerHandsTheAddressToTheDesktopsBrowser) {
    std::string url = "https://x.example/a?$(touch pwned)&b";
    ASSERT_TRUE(SafeOpenUrl(nullptr, Utf8ToU16(url).c_str()));
    std::string out = DesktopSetup::WaitForOutput("webtool", 1);
    EXPECT_NE(out.find(url + "\n"), std::string::npos) << out;
    // A shell given this address would have run the part in $( ) and made this file in the current
    // folder.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

}  // namespace
