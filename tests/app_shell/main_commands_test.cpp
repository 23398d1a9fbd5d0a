// The main window's commands: importing a dropped dictionary into the
// right group, the options dialog's start page, the notices' clicks, the
// bookmark file names, a version check that stays busy, the migration
// command, and the line a fatal signal leaves in the persistent log.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/qarn_application.h"
#include "app/ui/shell/fatal_signal.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "history/bookmark_man.h"
#include "langproc/langproc_man.h"
#include "settings/reg_key.h"
#include "shell_fixture.h"
#include "wizards/vup_notify.h"
#include "platform/event_wait.h"

namespace {

std::u16string Res(uint32_t id) { return GetResText(id); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MainCommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        dicFolder_ = AppProfile().GetDictionaryPath(true).ToWideString();
        if (dicFolder_.back() != u'/') dicFolder_ += u'/';
        ASSERT_GE(LangProcMan().Count(), 2);
        language_ = static_cast<uint32_t>(LangProcMan().GetId(0));
        processor_ = LangProcMan().GetName(0).ToWideString();
    }
    std::u16string TextDic(const std::string& name) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path) << "■apple : りんご\n■pear : なし\n";
        return Utf8ToU16(path);
    }
    std::u16string LanguageGroup(int n) {
        std::u16string name = processor_ + Res(0x100000B8);
        if (n) name += u" " + Utf8ToU16(std::to_string(n));
        return name;
    }
    // Message 0x10000193 with the dictionary's path.
    bool FinalNoticeShown(const std::u16string& path) {
        const std::u16string format = Res(0x10000193);
        const std::u16string middle = format.substr(2, format.find(u"%s", 2) - 2);
        for (const auto& b : boxes_.boxes)
            if (b.text.rfind(path + middle, 0) == 0) return true;
        return false;
    }

    std::u16string dicFolder_;
    uint32_t language_ = 0;
    std::u16string processor_;
};

TEST_F(MainCommandsTest, TextDictionariesBecomeNativeOnesOfTheSameName) {
    struct NameCase {
        const char* file;
        const char16_t* made;
    };
    for (NameCase c : {NameCase{"words.txt", u"words.dic"}, NameCase{"Mixed.TXT", u"Mixed.dic"},
                       NameCase{"words.fng", u"words.fng.dic"}}) {
        SCOPED_TRACE(c.file);
        boxes_.boxes.clear();
        ASSERT_TRUE(ImportDroppedFile(nullptr, TextDic(c.file).c_str()));
        const std::u16string made = dicFolder_ + c.made;
        EXPECT_TRUE(FileExists(made.c_str()));
        EXPECT_EQ(GetDicLanguage(made.c_str()), language_);
        // The group shown has that language: the dictionary joins it.
        const auto files = StoredFiles(u"Fruit");
        EXPECT_NE(std::find(files.begin(), files.end(), made), files.end());
        EXPECT_TRUE(FinalNoticeShown(made));
    }
    // Not a dictionary at all: nothing happens.
    const std::string junk = folder_ + "/junk.bin";
    std::ofstream(junk) << std::string("\x01\x02\x03", 3);
    EXPECT_FALSE(ImportDroppedFile(nullptr, Utf8ToU16(junk).c_str()));
}

TEST_F(MainCommandsTest, TheDefaultGroupNeverTakesADroppedDictionary) {
    StoreGroup(Res(0x100000B3).c_str(), {fruit_});
    AppGroups().ReadGroupDicList();
    const int standard = AppGroups().FindName(Res(0x100000B3).c_str());
    AppGroups().SetSel(standard);
    const std::u16string dropped = MakeDic(folder_, "nuts.dic", {u"almond"});
    ASSERT_TRUE(ImportDroppedFile(nullptr, dropped.c_str()));
    EXPECT_EQ(StoredFiles(Res(0x100000B3).c_str()), std::vector<std::u16string>{fruit_});
    // A language group, with a new user dictionary of that language first.
    const std::u16string user = dicFolder_ + processor_ + u"User.dic";
    EXPECT_EQ(StoredFiles(LanguageGroup(0).c_str()), (std::vector<std::u16string>{user, dropped}));
    EXPECT_EQ(GetDicLanguage(user.c_str()), language_);
    EXPECT_EQ(std::u16string(AppGroups().GetSelName()), LanguageGroup(0));
    EXPECT_EQ(GetGroupLanguage(-1), language_);
    EXPECT_TRUE(FinalNoticeShown(dropped));

    // The same drop again finds that group, and the dictionary is not added twice.
    AppGroups().SetSel(AppGroups().FindName(Res(0x100000B3).c_str()));
    boxes_.boxes.clear();
    ASSERT_TRUE(ImportDroppedFile(nullptr, dropped.c_str()));
    EXPECT_EQ(StoredFiles(LanguageGroup(0).c_str()), (std::vector<std::u16string>{user, dropped}));
    EXPECT_TRUE(FinalNoticeShown(dropped));
}

TEST_F(MainCommandsTest, AUserDictionaryOfAnotherLanguageMovesToTheNextName) {
    StoreGroup(Res(0x100000B3).c_str(), {fruit_});
    AppGroups().ReadGroupDicList();
    AppGroups().SetSel(AppGroups().FindName(Res(0x100000B3).c_str()));
    const std::u16string taken = dicFolder_ + processor_ + u"User.dic";
    ASSERT_TRUE(CreateUserDictionary(taken.c_str(), static_cast<uint32_t>(LangProcMan().GetId(1))));
    const std::u16string dropped = MakeDic(folder_, "nuts.dic", {u"almond"});
    ASSERT_TRUE(ImportDroppedFile(nullptr, dropped.c_str()));
    EXPECT_EQ(AppGroups().FindName(LanguageGroup(0).c_str()), -1);
    const std::u16string user = dicFolder_ + processor_ + u"User1.dic";
    EXPECT_EQ(StoredFiles(LanguageGroup(1).c_str()), (std::vector<std::u16string>{user, dropped}));
}

TEST_F(MainCommandsTest, ADictionaryAlreadyInTheGroupIsNotAddedTwice) {
    TQarnMain& form = Start();
    ASSERT_TRUE(ImportDroppedFile(&form, fruit_.c_str()));
    EXPECT_EQ(StoredFiles(u"Fruit"), std::vector<std::u16string>{fruit_});
    EXPECT_TRUE(FinalNoticeShown(fruit_));
    EXPECT_TRUE(form.IsGroupOpen());
}

TEST_F(MainCommandsTest, AnEditedDictionaryRebuildsItsReverseDictionary) {
    const std::u16string reverse = MakeDic(folder_, "reverse.dic", {u"ringo"});
    ChangeStoredDictionaries(u"Fruit", [&](DicNames& names) { names[0]->autoWaeiName = reverse.c_str(); });
    AppGroups().ReadGroupDicList();
    TQarnMain& form = Start();
    MultiQarn* group = form.ActivePage()->GetDic();
    ASSERT_NE(group, nullptr);
    EvDicEdit(group, 0);
    EXPECT_TRUE(services_.Called("UtyWaeiExecute both"));
    // A dictionary outside the group, or one without a reverse dictionary:
    // nothing to rebuild.
    services_.calls.clear();
    EvDicEdit(group, 3);
    StoreGroup(u"Fruit", {fruit_});
    EvDicEdit(group, 0);
    EXPECT_FALSE(services_.Called("UtyWaeiExecute both"));
    EXPECT_TRUE(form.IsGroupOpen());
}

TEST_F(MainCommandsTest, TheDictionaryCheckShowsItsResult) {
    EXPECT_TRUE(CheckDictionaryFiles(nullptr, fruit_.c_str()));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text.rfind(fruit_, 0), 0u);
    EXPECT_NE(boxes_.boxes[0].text.find(u"問題は見つかりませんでした"), std::u16string::npos);
    // A dictionary cut short is not sound.
    const std::string cut = folder_ + "/cut.dic";
    const std::string bytes = ReadFile(U16ToUtf8(fruit_));
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(CheckDictionaryFiles(nullptr, Utf8ToU16(cut).c_str()));
    EXPECT_NE(boxes_.boxes.back().text.find(u"問題が見つかりました"), std::u16string::npos);
    // Nothing named and nothing reported broken: no check, no box.
    boxes_.boxes.clear();
    EXPECT_FALSE(CheckDictionaryFiles(nullptr, nullptr));
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(MainCommandsTest, OptionsStartPageFollowsTheKind) {
    struct KindCase {
        int kind, remembered, page;
    };
    for (KindCase c : {KindCase{0, 0, 0}, KindCase{0, 1, 1}, KindCase{0, 5, 5}, KindCase{0, 7, 0}, KindCase{1, 3, 6},
                       KindCase{2, 3, 8}, KindCase{3, 3, 12}, KindCase{-1, 9, 9}, KindCase{7, 4, 4}}) {
        services_.startPages.clear();
        services_.rememberedPage = c.remembered;
        // Cancelled: the classic modal result 2, minus 1.
        EXPECT_EQ(ShowOptionsDialog(nullptr, c.kind), 1);
        ASSERT_EQ(services_.startPages.size(), 1u);
        EXPECT_EQ(services_.startPages[0], c.page) << c.kind << " " << c.remembered;
        EXPECT_EQ(OpenOptionsDialog(), nullptr);
    }
}

TEST_F(MainCommandsTest, NoticeClicksRunTheirSlotsActions) {
    TQarnMain& form = Start();
    Type(QStringLiteral("plum"));
    form.ClearWordInput(true);
    for (int slot = 0; slot < 5; ++slot) form.SetWarning(0x100000C0 + static_cast<uint32_t>(slot), slot);
    NoticeClick(&form, 0, 0x100000C0);
    EXPECT_TRUE(services_.Called("ShowBrokenDicDialog"));
    EXPECT_NE(form.Warnings()[0], 0u);  // cancelled: the notice stays
    NoticeClick(&form, 1, 0x100000C1);
    EXPECT_TRUE(services_.Called("InetNoticeAction"));
    NoticeClick(&form, 2, 0x100000C2);
    EXPECT_TRUE(services_.Called("ShowWebSearchMessage 0x100000C2"));
    EXPECT_EQ(form.Warnings()[2], 0u);
    NoticeClick(&form, 3, 0x100000C3);
    EXPECT_EQ(form.Warnings()[3], 0u);  // no newer dictionaries: no dialog
    NoticeClick(&form, 4, 0x100000C4);
    EXPECT_EQ(form.Warnings()[4], 0u);
    EXPECT_EQ(form.WordBox()->currentText(), QStringLiteral("plum"));  // the last word again
    // The label and its key run the shown slot's action.
    services_.calls.clear();
    form.SetWarning(0, 6);
    form.SetWarning(0x100000C0, 1);
    QTest::keyClick(Edit(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(services_.Called("InetNoticeAction"));
}

TEST_F(MainCommandsTest, BookmarkFilesAndTheirUsers) {
    struct NameCase {
        const char16_t* stored;  // null: the default
        std::u16string expected;
    };
    const std::u16string absolute = Utf8ToU16(folder_ + "/marks.txt");
    for (const NameCase& c : {NameCase{nullptr, AppProfile().FindSettingFile(u"Bookmark.txt", true).ToWideString()},
                              NameCase{u"Mine.txt", AppProfile().FindSettingFile(u"Mine.txt", true).ToWideString()},
                              NameCase{absolute.c_str(), absolute}}) {
        if (c.stored) {
            AppProfile().WriteString(u"Bookmark", u"BookmarkName", c.stored);
        } else {
            std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Bookmark"));
            key->DeleteValue(u"BookmarkName");
        }
        SetBookmarkFileName();
        EXPECT_EQ(BookmarkMan().GetFileName().ToWideString(), c.expected);
    }
    // The text bookmarks: a close without an open does not make the count
    // negative, so the next open still names the file.
    ClosePSBookmarkShared();
    EXPECT_EQ(PSBookmarkUsers(), 0);
    OpenPSBookmarkShared();
    OpenPSBookmarkShared();
    EXPECT_EQ(services_.calls.size(), 1u);
    EXPECT_EQ(services_.calls[0].rfind("SetTextBookmarkFile ", 0), 0u);
    ClosePSBookmarkShared();
    ClosePSBookmarkShared();
    EXPECT_TRUE(services_.Called("ReleaseTextBookmarkFile"));
    EXPECT_EQ(PSBookmarkUsers(), 0);
}

// A check whose thread ignores the request to stop until the test lets it go.
class BusyCheck : public TVupNotifyCommon {
public:
    explicit BusyCheck(std::atomic<bool>* release) : release_(release) {}
    ~BusyCheck() override { StopWorker(); }
    std::string BuildDownloadUrl(const char16_t*) override { return {}; }
    __tnstrW GetCurrentVersion() override { return __tnstrW(u"1"); }
    bool Start() override { return StartThread(); }
    void Run() override {
        while (!release_->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    std::atomic<bool>* release_;
};

class BusyCheckServices : public RecordingServices {
public:
    TVupNotifyCommon* NewProgramVersionCheck() override { return new BusyCheck(&release); }
    std::atomic<bool> release{false};
};

TEST(VersionCheck, ABusyCheckIsNeverFreedUnderItsThread) {
    BusyCheckServices services;
    ASSERT_TRUE(StartVersionCheck());
    ASSERT_NE(ProgramVersionCheck(), nullptr);
    FinishVersionChecks();  // waits 150 x 20 ms, then lets it go
    EXPECT_EQ(ProgramVersionCheck(), nullptr);
    EXPECT_EQ(PendingVersionChecks(), 1);
    services.release = true;
    PollUntil([] {
        QCoreApplication::processEvents();
        return PendingVersionChecks() == 0;
    });
    EXPECT_EQ(PendingVersionChecks(), 0);
}

TEST_F(MainCommandsTest, MigrationEndsTheRunWithARestart) {
    TQarnMain& form = Start();
    services_.migrate = true;
    SetRestartRequested(false);
    form.Menus()->MigrationCommand();
    EXPECT_TRUE(IsRestartRequested());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"Win32ToUni", 0), 1);
    ASSERT_FALSE(boxes_.boxes.empty());
    EXPECT_EQ(boxes_.boxes.back().text, Res(0x100000CA));
    SetRestartRequested(false);
    // A wizard that does not migrate changes nothing.
    services_.migrate = false;
    form.show();
    form.Menus()->MigrationCommand();
    EXPECT_FALSE(IsRestartRequested());
    EXPECT_TRUE(form.isVisible());
}

TEST(FatalSignal, TheCrashLineReachesThePersistentLog) {
    const std::string log = FreshFolder("fatal_signal") + "/qarn_nlog.txt";
    std::ofstream(log) << "earlier line\r\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        InstallFatalSignalHandler(log);
        NoteMainWindowMessage(0x8227);
        NotePopupWindowMessage(0x201);
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(ReadFile(log), "earlier line\r\n" + FatalSignalLine(0x8227, 0x201) + "\r\n");
    EXPECT_EQ(FatalSignalLine(0x8227, 0x201), "fatal exception msg=0x8227 0x201");
    EXPECT_EQ(FatalSignalLine(0, 0xABCDEF12), "fatal exception msg=0x0 0xABCDEF12");
}

}  // namespace
