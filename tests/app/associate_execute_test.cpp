/*
 * Checks which program starts, answers and resolved file names come out of the texts and link
 * names given to the desktop functions. A recorder that lives in the test's scope collects the
 * start requests, and the expectations compare their argument vectors. It is not passed to the
 * call under test, so it has to exist before that call. Link and position texts are checked
 * directly on the parsing and lookup functions, with files made in fresh folders.
 */
#include "desktop/associate_execute.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/desktop_setup.h"
#include "dictionary/dic_header.h"
#include "dictionary/qarn.h"
#include "foundation/folders.h"
#include "groups/multi_qarn.h"
#include "platform/desktop_apps.h"
#include "platform/spawn_recorder.h"

::testing::Environment* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopSetup);

namespace {

using Args = std::vector<std::string>;

// Makes the recorder fail the starts of one program only.
class SelectiveRecorder : public RecordingSpawner {
public:
    std::string refuse;
    std::unique_ptr<ProcessHandle> Start(const SpawnRequest& r) override {
        // The base records the request before the refusal is decided, so a refused start still
        // counts among the requests.
        auto handle = RecordingSpawner::Start(r);
        if (!r.argv.empty() && r.argv[0] == refuse) return nullptr;
        return handle;
    }
};

// The folder is made on the first call and shared by later ones, so tests must leave its files as
// they are. The tool file gets execute permission because one case starts it as a program.
std::string Files() {
    static std::string dir = [] {
        std::string d = FreshFolder("assoc");
        std::ofstream(d + "/a.txt") << "a";
        std::ofstream(d + "/tool") << "#!/bin/sh\n";
        std::filesystem::permissions(d + "/tool", std::filesystem::perms::owner_all);
        return d;
    }();
    return dir;
}

// The answer and the starts are checked apart, since one does not follow from the other: type 1
// answers true with an empty started list.
struct OpenCase {
    const char* what;
    std::string text;
    int type;
    bool answer;
    std::vector<Args> started;
};

TEST(AssociateExecute, TypesAndTheGeneralForm) {
    std::string dir = Files();
    std::string texted = DesktopSetup::App("texted");
    // The general form is an optional |verb|, the file, then | and parameters. For example, the
    // tool path followed by |-x "two words" gives three arguments: the path, -x and two words
    // without its quotes. Texts from outside must reach the program as one argument, blanks and
    // shell characters included.
    std::vector<OpenCase> cases = {
        {"type 0 https is a web address", "https://x.example/a", 0, true, {{"xdg-open", "https://x.example/a"}}},
        {"type 4 goes through the general form", "https://x.example/a", 4, true, {{"xdg-open", "https://x.example/a"}}},
        {"print verb", "|print|" + dir + "/a.txt", 0, true, {{"lp", dir + "/a.txt"}}},
        {"parameters after an associated file", dir + "/a.txt|-x", 0, true, {{texted, dir + "/a.txt", "-x"}}},
        {"the program itself", dir + "/tool|-x \"two words\"", 0, true, {{dir + "/tool", "-x", "two words"}}},
        {"types 1 and 2 start nothing", "anything", 1, true, {}},
        {"", "anything", 2, true, {}},
        {"type 8 starts nothing", "anything", 8, false, {}},
        {"an unknown verb", "|explore|" + dir, 0, false, {}},
        {"a verb without its end", "|print", 0, false, {}},
        {"an empty file part", "|open||-x", 0, false, {}},
        {"mail", "mailto:a@x.example", 5, true, {{DesktopSetup::App("mailtool"), "mailto:a@x.example"}}},
        {"outside text stays one argument", "http://x/$(rm -rf ~)", 3, true, {{"xdg-open", "http://x/$(rm -rf ~)"}}},
    };
    for (const OpenCase& c : cases) {
        // A new recorder for each case keeps the requests of earlier cases out of the comparison.
        RecordingSpawner recorder;
        EXPECT_EQ(AssociateExecute(nullptr, Utf8ToU16(c.text).c_str(), c.type, true), c.answer) << c.what;
        std::vector<Args> started;
        for (const SpawnRequest& r : recorder.Requests()) started.push_back(r.argv);
        EXPECT_EQ(started, c.started) << c.what;
    }
}

TEST(AssociateExecute, RefusedWebAddressFallsBackToTheBrowsersCommand) {
    SelectiveRecorder recorder;
    recorder.refuse = "xdg-open";
    EXPECT_TRUE(AssociateExecute(nullptr, u"https://x.example/?q=a b", 3, false));
    auto requests = recorder.Requests();
    // Two requests are expected: the refused xdg-open and then the browser's own command. The
    // assertion stops the test here, because the next lines index the second one.
    ASSERT_EQ(requests.size(), 2u);
    // The quoted placeholder is gone; the address is the last argument.
    EXPECT_EQ(requests[1].argv, (Args{DesktopSetup::App("webtool"), "--new-window", "https://x.example/?q=a b"}));
    // The last argument was false in this call; the text test below passes true and expects
    // kShowNormal.
    EXPECT_EQ(requests[1].show, kShowMinNoActive);
}

TEST(AssociateExecute, TextGoesToTheTextProgramAndTheTemporaryFileGoes) {
    RecordingSpawner recorder;
    EXPECT_TRUE(AssociateExecute(nullptr, u"some \"quoted\" text", 9, true));
    ASSERT_EQ(recorder.Count(), 1u);
    // Type 9 hands over the text as a single argument with its inner quotes unchanged.
    EXPECT_EQ(recorder.Requests()[0].argv, (Args{DesktopSetup::App("texted"), "some \"quoted\" text"}));
    EXPECT_EQ(recorder.Requests()[0].show, kShowNormal);
    EXPECT_FALSE(std::filesystem::exists(GetTempFolder().ToUtf8() + "0.txt"));
}

TEST(AssociateExecute, FileAtAPositionGoesToTheRegisteredHandler) {
    // Without a registered handler type 7 answers false, so this call must come before the
    // registration.
    EXPECT_FALSE(AssociateExecute(nullptr, u"a.txt|10|3", 7, true));
    std::u16string file;
    int line = -1, column = -1;
    // The handler writes to this test's locals through references. It has to be removed before
    // they go out of scope, which the last line of the test does.
    SetOpenAtPositionHandler([&](const char16_t* f, int l, int c) {
        file = f;
        line = l;
        column = c;
        return true;
    });
    EXPECT_TRUE(AssociateExecute(nullptr, u"a.txt|10|3", 7, true));
    EXPECT_EQ(file, u"a.txt");
    // Positions count from 1 in the text and from 0 at the handler: 10 and 3 arrive as 9 and 2.
    EXPECT_EQ(line, 9);
    EXPECT_EQ(column, 2);
    SetOpenAtPositionHandler(nullptr);
}

TEST(AssociateExecute, FileLineColumnParsing) {
    struct Case { const char16_t* text; const char16_t* file; int line, column; };
    // A missing part, a 0 and a part that is no number all give 0, so a position does not go
    // negative. The outputs start at -1 to show that they are written in each case.
    for (const Case& c : {Case{u"a.txt|10|3", u"a.txt", 9, 2}, Case{u"a.txt", u"a.txt", 0, 0},
                          Case{u"a.txt|0|x", u"a.txt", 0, 0}, Case{u"a.txt|5", u"a.txt", 4, 0}}) {
        __tnstrW file;
        int line = -1, column = -1;
        ParseFileLineColumn(c.text, file, line, column);
        EXPECT_EQ(file.ToWideString(), c.file);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
    }
}

// A link in an entry is outside input: a relative name is looked for only
// inside the dictionary's folders, where ".." cannot climb out of them
// (the name's file-name part is still looked for there).
TEST(AssociateExecute, LinkedFilesAreFoundOnlyInsideTheDictionarysFolders) {
    // secret.txt lies outside the dictionary's folder, a.txt in a subfolder of links and b.txt
    // directly in links; the cases below try to reach each of them.
    const std::string base = FreshFolder("assoc_links");
    std::filesystem::create_directories(base + "/dic/links/sub");
    std::ofstream(base + "/secret.txt") << "s";
    std::ofstream(base + "/dic/links/sub/a.txt") << "a";
    std::ofstream(base + "/dic/links/b.txt") << "b";
    const std::u16string path = Utf8ToU16(base + "/dic/words.dic");
    Qarn q;
    ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0);
    q.Close();
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
    q.set_link_folders(u"links");
    MultiQarn group;
    // The group gets the link folder through its own argument, the single dictionary through
    // set_link_folders, so that both lookups search the same place.
    ASSERT_EQ(group.Open(-1, path.c_str(), nullptr, nullptr, u"links", 0, nullptr), 0);

    struct Case {
        const char16_t* name;
        std::string found;  // empty: not found
    };
    // With ../dic/links/b.txt the name part b.txt is found in links. With ../secret.txt the part
    // secret.txt is looked for there too, but links holds no such file.
    for (const Case& c : {Case{u"../secret.txt", ""}, Case{u"..\\secret.txt", ""}, Case{u"links/../../secret.txt", ""},
                          Case{u"sub/a.txt", base + "/dic/links/sub/a.txt"},
                          Case{u"sub/../b.txt", base + "/dic/links/b.txt"},
                          Case{u"../dic/links/b.txt", base + "/dic/links/b.txt"}}) {
        const std::string name = __tnstrW(c.name).ToUtf8();
        __tnstrW found;
        EXPECT_EQ(ResolveLinkedFile(&q, c.name, found), !c.found.empty()) << name;
        EXPECT_EQ(found.ToUtf8(), c.found) << name;
        __tnstrW in_group;
        // The two lookups report differently: the group answers 0 for found and -1 for not found,
        // the function above a bool.
        EXPECT_EQ(group.FindLinkedFile(c.name, nullptr, in_group), c.found.empty() ? -1 : 0) << name;
        EXPECT_EQ(in_group.ToUtf8(), c.found) << name;
    }
    // Not found, the name stays as it was written.
    __tnstrW file;
    int line = -1, column = -1;
    ResolveLinkedFileAt(u"../secret.txt|3|1", file, line, column, &q);
    EXPECT_EQ(file.ToUtf8(), "../secret.txt");
    // The line is still converted when the file is not found: 3 becomes 2.
    EXPECT_EQ(line, 2);
    group.CloseAll();
}

TEST(AssociateExecute, AssociatedProgramsComeFromTheDesktop) {
    // The extension is accepted with or without its dot and in either case; an unknown or empty
    // one gives an empty text.
    EXPECT_EQ(GetAssociatedExecutable(u"txt").ToUtf8(), DesktopSetup::App("texted"));
    EXPECT_EQ(GetAssociatedExecutable(u".TXT").ToUtf8(), DesktopSetup::App("texted"));
    EXPECT_EQ(GetAssociatedExecutable(u"nothing").ToUtf8(), "");
    EXPECT_EQ(GetAssociatedExecutable(u"").ToUtf8(), "");
    EXPECT_EQ(MimeTypeForExtension("HTM"), "text/html");
}

}  // namespace
