// Fixtures of the page frame's tests: stored groups over dictionaries made
// by the engine in the test's folder, a main-window adapter and a word
// input that record what the frame and its pages ask of them, and a
// message-box recorder that answers from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/real_engine.h"
#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "foundation/message_box.h"
#include "groups/dic_group.h"
#include "platform/temp_home.h"
#include "render/renderer.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "wordlist/squ_ui_main.h"
#include "wordlist/view_switches.h"

inline std::string TestFolder(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return FreshFolder(prefix + name);
}

// A dictionary with the given words (translation "t" + word).
inline std::u16string MakeDic(const std::string& folder, const std::string& file,
                              const std::vector<std::u16string>& words) {
    const std::u16string path = Utf8ToU16(folder + "/" + file);
    Qarn q;
    // -1: the first registered language processor, as the program makes them.
    EXPECT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, -1), 0) << q.error();
    q.Close();
    EXPECT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
    for (const auto& w : words) {
        Japa e;
        e.translation = (u"t" + w).c_str();
        EXPECT_EQ(q.Record(w.c_str(), &e, true), 0) << q.error();
    }
    q.Close();
    return path;
}

// Stores (or replaces) a group of the given files.
inline void StoreGroup(const char16_t* name, const std::vector<std::u16string>& files) {
    GroupArray groups;
    groups.ReadGroupDicList();
    DicNames names;
    tnstrW_vec list;
    for (const auto& f : files) list.Add(f.c_str());
    names.SetNames(list);
    const int n = groups.FindName(name);
    if (n >= 0) {
        ASSERT_TRUE(groups.Write(n, names));
    } else {
        ASSERT_GE(groups.Insert(groups.Count(), new DicGroup(name), names), 0);
    }
}

// Reads the stored group's dictionary list, lets `change` edit its
// entries' options and writes it back.
inline void ChangeStoredDictionaries(const char16_t* name, const std::function<void(DicNames&)>& change) {
    GroupArray groups;
    groups.ReadGroupDicList();
    const int n = groups.FindName(name);
    DicGroup group;
    DicNames names;
    ASSERT_GT(groups.Read(n, group, names, false), 0);
    change(names);
    ASSERT_TRUE(groups.Write(n, names));
}

inline std::vector<std::u16string> StoredFiles(const char16_t* name) {
    tnstrW_vec list;
    ReadDicNamesOfGroup(name, list);
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Text(i));
    return out;
}

inline void ClearStoredGroups() {
    GroupArray groups;
    groups.ReadGroupDicList();
    for (int i = groups.Count() - 1; i >= 0; --i) groups.Delete(i);
    groups.FlexObjectArray<DicGroup>::Clear();
    groups.WriteGroupNames();
}

// Records the boxes shown; answers from `answers` (front first), else the
// box's negative answer.
class ScriptedBoxes {
public:
    struct Box {
        std::u16string text;
        std::u16string caption;
        unsigned flags;
    };
    ScriptedBoxes() {
        old_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t* caption, unsigned flags) {
            boxes.push_back(Box{text ? text : u"", caption ? caption : u"", flags});
            if (!answers.empty()) {
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return (flags & kMbButtonMask) == kMbYesNo ? static_cast<int>(kIdNo) : static_cast<int>(kIdOk);
        });
    }
    ~ScriptedBoxes() { SetMessageBoxHook(old_); }
    bool Shown(const char16_t* text) const {
        for (const auto& b : boxes)
            if (b.text.find(text) != std::u16string::npos) return true;
        return false;
    }
    std::vector<Box> boxes;
    std::deque<int> answers;

private:
    MessageBoxHook old_;
};

class FakeWordEdit : public TSquUIWord {
public:
    void SetText(const char16_t* t) override { text = t ? t : u""; }
    __tnstrW GetText() override { return __tnstrW(std::u16string_view(text)); }
    __tnstrW GetKeyText() override { return __tnstrW(std::u16string_view(text)); }
    int GetLength() override { return static_cast<int>(text.size()); }
    bool IsRecallable() override { return false; }
    std::u16string text;
};

// Stands in for the main window, which is another part of the program.
class FakeUIMain : public TSquUIMain {
public:
    explicit FakeUIMain(FakeWordEdit* word = nullptr) : word_(word) {}
    QObject* GetHandle() override { return handle; }
    bool EditWord(bool, int dictionary, const char16_t* word, const Japa*, int, int flag2) override {
        Record("EditWord", word, dictionary * 10 + flag2);
        return false;
    }
    void ShowStatusMessage(uint32_t id, int, int, int) override { Record("ShowStatusMessage", nullptr, id); }
    void SetStatus(const char16_t* text, int, int, int) override { Record("SetStatus", text); }
    void ShowPageStatus(const char16_t* text, int, int, int) override { Record("ShowPageStatus", text); }
    void SetNotice(uint32_t, int) override {}
    void MarkViewChanged() override { Record("MarkViewChanged"); }
    void ApplyViewChanges() override { Record("ApplyViewChanges"); }
    bool SelectPasteFormat(int*) override { return false; }
    void SetWordText(const char16_t* text, bool search) override {
        Record("SetWordText", text, search ? 1 : 0);
        if (word_) word_->SetText(text);
    }
    __tnstrW GetWordText() override { return word_ ? word_->GetText() : __tnstrW(); }
    __tnstrW GetWordKey() override { return word_ ? word_->GetKeyText() : __tnstrW(); }
    void RecallWord() override {}
    bool IsActive() override { return true; }
    void EnableMain(bool) override {}
    std::unique_ptr<ISearchingDlg> CreateSearchingDialog(QObject*, bool) override { return nullptr; }
    bool BringToFront() override { return Record("BringToFront"), true; }
    void EnableMainForSearch(bool) override {}
    void SubSearch(const char16_t* text, bool) override { Record("SubSearch", text); }
    void StopSubSearch() override { Record("StopSubSearch"); }
    void PageChanged() override { Record("PageChanged"); }
    QObject* OpenPopupSearchWindow() override { return Record("OpenPopupSearchWindow"), popupEditor; }
    QObject* GetPopupEditHandle() override { return popupEditor; }
    void SetPopupText(const char16_t* text) override { Record("SetPopupText", text); }
    void OpenSearchDialog(int kind, const char16_t* text) override { Record("OpenSearchDialog", text, kind); }
    void PostOpenCommand(int kind) override { Record("PostOpenCommand", nullptr, kind); }

    struct Call {
        std::string name;
        std::u16string text;
        int64_t value;
    };
    void Record(const char* name, const char16_t* text = nullptr, int64_t value = 0) {
        calls.push_back(Call{name, text ? text : u"", value});
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c.name == name;
        return n;
    }
    std::vector<Call> calls;
    QObject* handle = nullptr;
    QObject* popupEditor = nullptr;

private:
    FakeWordEdit* word_;
};

// The renderer, fonts and switches as a page needs them, and a clean group
// store.
class FrameEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRenderer();
        SquFonts() = SquFontTable();
        SquSwitches() = SquViewSwitches();
        engine_ = std::make_unique<RealEngine>();
        folder_ = TestFolder("frame_");
        ClearStoredGroups();
        for (const char16_t* v : {u"TabNames", u"ActiveTab", u"TabHistory"}) AppProfile().WriteString(u"Common", v, u"");
        AppProfile().WriteInteger(u"Common", u"ActiveTab", 0);
    }
    void TearDown() override { engine_.reset(); }

    std::unique_ptr<RealEngine> engine_;
    std::string folder_;
};
