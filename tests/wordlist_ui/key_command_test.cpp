// The keys and characters that pop-up windows hand to a page, with a
// recording pop-up window and services; the property record and the tables.
#include <QApplication>
#include <QCoreApplication>
#include <QObject>

#include "groups/dic_group.h"
#include "platform/ui/app_message.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squre.h"
#include "wordlist_ui/frame_fixture.h"

namespace {

// Stands in for a pop-up window. The setters store their last argument and the candidate calls
// move a counter, so a test can read what a key did; the flags, headword and search text are
// inputs that a test changes between keys.
class FakePopupWindow : public TSquPopupWindow {
public:
    uint32_t Flags() override { return flags; }
    __tnstrW Headword() override { return __tnstrW(headword.c_str()); }
    void SetNavigationMode(int mode) override { navigation = mode; }
    void ShowMarkState(uint8_t state) override { shownMark = state; }
    void CopyForms(int f) override { forms = f; }
    void FollowFirstLink() override {}
    void RebuildLinks() override {}
    bool HasSearch() override { return true; }
    __tnstrW SearchText() override { return __tnstrW(search.c_str()); }
    __tnstrW ContextText() override { return __tnstrW(); }
    __tnstrW CandidateWord() override { return __tnstrW(headword.c_str()); }
    void CloseSearchWindow() override {}
    void PrevCandidate() override { --candidate; }
    void NextCandidate() override { ++candidate; }
    void RunMenuWindow(const char16_t*) override {}
    void Position(int* x, int* y) override { *x = *y = 0; }
    void Speak(const char16_t*) override {}

    uint32_t flags = 0;
    std::u16string headword = u"apple";
    std::u16string search = u"apple";
    int navigation = 0;
    // -1 means that no mark state has been shown yet; the Tab test accepts any value from 0 up as
    // proof of the call.
    int shownMark = -1;
    int forms = 0;
    int candidate = 0;
};

// Records each service call in order instead of carrying it out. Only kRecord resolves to the fake
// window, and any other record gives null, which is how the unknown-record case is made.
class RecordingServices : public TSquKeyServices {
public:
    TSquPopupWindow* FindPopupWindow(intptr_t record) override { return record == kRecord ? &window : nullptr; }
    // No modifier counts as held on the keyboard, so the tests put Shift and Ctrl into the key
    // value itself.
    int KeyboardModifiers() override { return 0; }
    void RecordHistoryWord(const char16_t* word) override { history.emplace_back(word); }
    void ToggleMark(Squre*, const char16_t* key, uint8_t bit) override { toggled.emplace_back(key, bit); }
    void RunWebSearch(int site, const char16_t* word) override { sites.emplace_back(site, word); }
    void ShowPopupConfigDialog(bool flag) override { configFlags.push_back(flag); }

    static constexpr intptr_t kRecord = 4242;
    FakePopupWindow window;
    std::vector<std::u16string> history;
    std::vector<std::pair<std::u16string, int>> toggled;
    std::vector<std::pair<int, std::u16string>> sites;
    std::vector<bool> configFlags;
};

// Collects the character commands posted to the frame's window.
class PostedCommands : public QObject {
public:
    // Keeps the wParam of application messages and consumes them; other events go on to QObject.
    // The list is not cleared between reads, so a test sees all commands since its start.
    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType()) return QObject::event(e);
        auto* m = static_cast<AppMessage*>(e);
        posted.push_back(m->wParam);
        return true;
    }
    std::vector<uintptr_t> posted;
};

// Key() adds this bit to each key. It survives into the posted 'G' command, so the expected value
// there has to contain it too.
constexpr uint32_t kExplicit = kKeyExplicitModifiers;

class KeyCommands : public FrameEnvTest {
protected:
    // The services and the target window are installed globally before the page is built, and the
    // page gets its main window afterwards.
    void SetUp() override {
        FrameEnvTest::SetUp();
        SetSquKeyServices(&services_);
        SetSquareFrameWindow(&target_);
        page_ = std::make_unique<TSquare>(nullptr, nullptr, &items_);
        page_->uiMain = &main_;
    }
    // The page goes first, while the services and the window it may use are still installed. The
    // globals are then reset because they point at members of this fixture, which is about to be
    // destroyed.
    void TearDown() override {
        page_.reset();
        SetSquareFrameWindow(nullptr);
        SetSquKeyServices(nullptr);
        FrameEnvTest::TearDown();
    }
    intptr_t Key(uint32_t key) { return SquareKeyCommand(page_.get(), key | kExplicit, RecordingServices::kRecord); }
    // Commands are posted, not sent, so they wait in Qt's queue. sendPostedEvents delivers them to
    // the target at once, without running an event loop.
    std::vector<uintptr_t> Posted() {
        QCoreApplication::sendPostedEvents(&target_);
        return target_.posted;
    }

    RecordingServices services_;
    PostedCommands target_;
    TSquItemView items_;
    FakeWordEdit word_;
    // Takes the address of word_, which is therefore declared before it.
    FakeUIMain main_{&word_};
    std::unique_ptr<TSquare> page_;
};

TEST_F(KeyCommands, TabRecordsTogglesOrNavigates) {
    // Shift+Tab only adds the headword to the history; no mark is toggled.
    EXPECT_EQ(Key(9 | kKeyShift), 0);
    EXPECT_EQ(services_.history, std::vector<std::u16string>{u"apple"});
    EXPECT_TRUE(services_.toggled.empty());

    // With the navigation flag set, Ctrl+Tab selects a mode instead of touching the mark: 2 with
    // Shift, 1 without.
    services_.window.flags = TSquPopupWindow::kFlagNavigation;
    Key(9 | kKeyCtrl | kKeyShift);
    EXPECT_EQ(services_.window.navigation, 2);
    Key(9 | kKeyCtrl);
    EXPECT_EQ(services_.window.navigation, 1);
    EXPECT_TRUE(services_.toggled.empty());

    services_.window.flags = 0;
    // Plain Tab toggles bit 0x20 for the word and then shows the resulting state in the pop-up
    // window.
    Key(9);
    ASSERT_EQ(services_.toggled.size(), 1u);
    EXPECT_EQ(services_.toggled[0].second, 0x20);
    EXPECT_GE(services_.window.shownMark, 0);
}

TEST_F(KeyCommands, EnterAndF8PostTheirCommands) {
    // Without a headword there is nothing to act on, so Enter returns 0 and posts no command.
    services_.window.headword = u"";
    EXPECT_EQ(Key(13), 0);
    EXPECT_TRUE(Posted().empty());

    services_.window.headword = u"apple";
    EXPECT_EQ(Key(13), 1);
    EXPECT_EQ(Key(13 | kKeyShift), 1);
    EXPECT_EQ(Key(119), 1);
    EXPECT_EQ(Key(119 | kKeyCtrl), 1);
    EXPECT_EQ(Key('G' | kKeyCtrl | kKeySenderMark), 1);
    // A modifier adds 0x100 to the posted command: Shift+Enter is 13 + 256 = 269, and Ctrl+F8
    // turns 0x77 into 0x177. The 'G' key is passed on with all its bits.
    EXPECT_EQ(Posted(), (std::vector<uintptr_t>{13, 269, 0x77, 0x177, 'G' | kKeyCtrl | kKeySenderMark | kExplicit}));
    // The posted number has no room for text, so the headword waits in cmdWord until the command
    // is handled.
    EXPECT_EQ(std::u16string(page_->cmdWord.view()), u"apple");

    // Ctrl+Enter looks the word up in the main window instead.
    EXPECT_EQ(Key(13 | kKeyCtrl), 1);
    EXPECT_EQ(word_.text, u"apple");
}

TEST_F(KeyCommands, CharacterCommandsRunTheirSites) {
    // Set by hand because the commands are called directly here, without the key step that
    // normally fills it.
    page_->cmdWord = u"apple";
    struct Case {
        uint32_t word;
        int site;
    };
    // All four commands share the low byte 0x77 and the byte above picks the site, though not as a
    // plain index: 0 gives site 0, 1 gives 1, 5 gives 3 and 2 gives 0.
    for (const Case c : {Case{0x77, 0}, Case{0x177, 1}, Case{0x0577, 3}, Case{0x0277, 0}})
        SquareCharCommand(page_.get(), c.word, 0);
    ASSERT_EQ(services_.sites.size(), 4u);
    EXPECT_EQ(services_.sites[0].first, 0);
    EXPECT_EQ(services_.sites[1].first, 1);
    EXPECT_EQ(services_.sites[2].first, 3);
    EXPECT_EQ(services_.sites[3].first, 0);
    // The sender mark on 'G' becomes the dialog's flag: true with it, false without.
    SquareCharCommand(page_.get(), 'G' | kKeySenderMark, 0);
    SquareCharCommand(page_.get(), 'G', 0);
    EXPECT_EQ(services_.configFlags, (std::vector<bool>{true, false}));
    SquareCharCommand(page_.get(), 'r', 0);
    EXPECT_EQ(main_.calls.back().name, "OpenSearchDialog");
    EXPECT_EQ(main_.calls.back().value, 2);
}

TEST_F(KeyCommands, UnknownRecordsAndTheStateKey) {
    // Record 1 is not kRecord, so no window is found and even Enter does nothing.
    EXPECT_EQ(SquareKeyCommand(page_.get(), 13 | kExplicit, 1), 0);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(Key(27), 1);
    services_.window.headword = u"";
    EXPECT_EQ(Key(0x1F), 0);
    services_.window.headword = u"apple";
    // Shift+Space steps to the next candidate, which moves the fake's counter from 0 to 1.
    EXPECT_EQ(Key(' ' | kKeyShift), 0);
    EXPECT_EQ(services_.window.candidate, 1);
    EXPECT_EQ(Key('C' | kKeyCtrl), 0);
    EXPECT_EQ(services_.window.forms, 31);
}

// The policy is reduced to three choices and back: 0 and 1 keep their values, anything else tested
// becomes choice 2, and choice 2 is written back as 19. Policy 5 therefore does not survive the
// round trip but returns as 19.
TEST(DicPropRecord, CompPolicyChoices) {
    struct Case {
        int policy;
        int choice;
        int back;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{19, 2, 19}, Case{5, 2, 19}}) {
        DICNAME name(u"/x/a.dic", true, false, c.policy, nullptr, nullptr, nullptr, true);
        name.autoWaeiName = u"auto";
        TDicPropRecord record;
        DicNameToProp(name, &record);
        EXPECT_EQ(record.compChoice, c.choice) << c.policy;
        EXPECT_TRUE(record.readOnly);
        EXPECT_TRUE(record.inet);
        // The record points into the name it was made from, so the name has to outlive it.
        EXPECT_EQ(record.epwFile, &name.epwFile);
        DICNAME back;
        PropToDicName(record, back);
        EXPECT_EQ(back.compPolicy, c.back) << c.policy;
        EXPECT_EQ(back.autoWaeiName.view(), u"auto");
    }
    // A choice outside the known ones, here 7, leaves the policy already in the target unchanged.
    DICNAME keep;
    keep.compPolicy = 19;
    TDicPropRecord odd;
    odd.compChoice = 7;
    PropToDicName(odd, keep);
    EXPECT_EQ(keep.compPolicy, 19);
}

TEST(ViewTables, CodeBaseItemBitAndCopyMask) {
    const int codeBase[] = {0, 0, 1, 2, 0, 3, 4, 5, 0};
    // The loops run from -1 to 8 to cover both edges, where all three functions give 0. Inside,
    // item 5 has code base 3 and bit 1 << 5 = 32.
    for (int n = -1; n <= 8; ++n) EXPECT_EQ(CodeBaseIndex(n), n >= 0 ? codeBase[n] : 0) << n;
    for (int n = -1; n <= 8; ++n) EXPECT_EQ(ItemBit(n), n >= 0 && n <= 7 ? 1 << n : 0) << n;
    // Copy masks do not follow the item order: item 2 has 16 and item 6 has 2. Item 1 has two
    // bits, 0x200 and 4.
    const int copy[] = {0, 0x204, 16, 8, 4, 1, 2, 256, 0};
    for (int n = -1; n <= 8; ++n) EXPECT_EQ(ItemCopyMask(n), n >= 0 ? copy[n] : 0) << n;
}

}  // namespace
