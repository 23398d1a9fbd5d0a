// The setting of the search dialog tests: stored groups over dictionaries
// made in the test's folder (the page frame's fixtures), the first group
// selected, and a message-box recorder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../wordlist_ui/frame_fixture.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/dic_group.h"
#include "settings/reg_key.h"

class GroupsUiTest : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        dics_ = {MakeDic(folder_, "fruit.dic", {u"apple", u"banana", u"cherry"}),
                 MakeDic(folder_, "words.dic", {u"日本語", u"辞書"}),
                 MakeDic(folder_, "more.dic", {u"plum"})};
        StoreGroup(u"Three", dics_);
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
        std::filesystem::create_directories(folder_ + "/work");
        AppProfile().SetWorkingPath(Utf8ToU16(folder_ + "/work/").c_str());
    }
    // Marks the group's dictionary `n` read-only.
    void MarkReadOnly(int n) {
        GroupArray groups;
        groups.ReadGroupDicList();
        DicGroup group;
        DicNames names;
        ASSERT_GE(groups.Read(0, group, names, false), 0);
        names[n]->readOnly = 1;
        ASSERT_TRUE(groups.Write(0, names));
    }
    // A snapshot of every value below `section`, to show that nothing
    // was written.
    static std::vector<std::u16string> Values(const char16_t* section) {
        std::unique_ptr<TRegKey> key(AppProfile().CreateKey(section));
        std::vector<std::u16string> out;
        tnstrW_vec names;
        key->EnumValues(names);
        for (int i = 0; i < names.Count(); ++i)
            out.push_back(std::u16string(names.Text(i)) + u"=" + key->ReadString(names.Text(i), u"").c_str() + u"/" +
                          Utf8ToU16(std::to_string(key->ReadInteger(names.Text(i), -12345))));
        return out;
    }

    // Runs each modal dialog as a user would: shown, acted on by `fn`,
    // answering its result (the dialog's own unless `fn` answers one).
    static DialogRunner Showing(std::function<int(QDialog*)> fn) {
        return [fn](QDialog* d) {
            d->show();
            QApplication::processEvents();
            const int answer = fn(d);
            return answer >= 0 ? answer : d->result();
        };
    }

    std::vector<std::u16string> dics_;
    ScriptedBoxes boxes_;
};
