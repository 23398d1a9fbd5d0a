// The Popup Search Window's tests: a fresh profile and bookmark file per
// test, the message boxes recorded and answered from a script, and the
// window's file and line dialogs answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/search_profile.h"
#include "popup/ps_bookmark.h"
#include "popup/ps_bookmark_utils.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/ps_main_form.h"
#include "popup/ui/ps_window_install.h"
#include "program/ui/main_commands.h"
#include "ui_support/ui_env.h"

// A derived test fills answers_ before it acts and reads shown_ afterwards. SetUp installs
// callbacks that capture this, so TearDown has to take them out again before the fixture object
// goes away.
class PswTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Path() dereferences profile_, so the profile has to exist before the bookmark file's
        // name is built from its folder.
        profile_ = std::make_unique<FreshProfile>();
        AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
        AppProfile().WriteInteger(u"Common", u"TextFileBOM", 0);
        AppProfile().WriteString(u"PSBookmark", u"BookmarkName", Utf8ToU16(Path("PSBookmark.txt")).c_str());
        InstallPopupSearchWindow(true);
        TPSBookmarkUtils::ResetInstance();
        // Records the text of a box, with null kept as an empty string, then takes its answer from
        // the front of the queue. With answers_ = {kIdNo, kIdCancel} the first box gets No, the
        // second Cancel and a third the default below.
        old_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned flags) -> int {
            shown_.push_back(text ? text : u"");
            if (!answers_.empty()) {
                const int a = answers_.front();
                answers_.pop_front();
                return a;
            }
            // Once the script is used up, a plain OK box answers OK and other kinds answer No, so
            // no box waits for a user.
            return static_cast<int>((flags & kMbButtonMask) == kMbOk ? kIdOk : kIdNo);
        });
        // Accepts the bookmark dialog at once. The colour is read from propColour_ when the dialog
        // runs, so a test can change it after SetUp.
        TPopEditFrame::SetPropDialogRunner([this](QWidget*, const std::u16string&, uint32_t* colour,
                                                  std::u16string* comment) {
            *colour = propColour_;
            *comment = u"note";
            return true;
        });
        // Assigning an empty value drops dialogs that an earlier test may have set.
        TPSMainForm::DialogsOf() = {};
    }
    void TearDown() override {
        // The window goes first, while the message hook, the dialogs and the profile still stand
        // for whatever it does on the way out.
        DeletePSMainForm();
        SetMainCommandServices(nullptr);
        TPopEditFrame::SetPropDialogRunner(nullptr);
        TPopEditFrame::SetWpmRecorder(nullptr);
        TPopEditFrame::SetTickSource(nullptr);
        // The lambdas that tests put here capture the fixture or its locals, so they must not
        // outlive the test.
        TPSMainForm::DialogsOf() = {};
        SetMessageBoxHook(old_);
        while (PSBookmarkUsers() > 0) ClosePSBookmarkShared();
        // The profile goes last, after the shared bookmark users have been counted down to zero.
        profile_.reset();
    }
    std::string Path(const std::string& name) const { return profile_->folder + "/" + name; }
    std::u16string U(const std::string& name) const { return Utf8ToU16(Path(name)); }
    // Binary mode keeps "\n" as one byte. The temporary stream closes at the end of the statement,
    // so the file is complete before the next line of a test opens it.
    void Put(const std::string& name, const std::string& bytes) { std::ofstream(Path(name), std::ios::binary) << bytes; }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison.
    std::string Bytes(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The window, shown, with no recent file.
    TPSMainForm* Window() {
        TPSMainForm* form = ShowPSMainForm(nullptr);
        return form;
    }
    static std::u16string Text(TPopEditFrame* e) { return e->Editor()->toPlainText().toStdU16String(); }
    // Compares just the first six characters of the resource text, so a message whose later part
    // is filled in, with a file name for example, still matches.
    bool ShownMessage(uint32_t id) const {
        for (const auto& s : shown_)
            if (s.find(std::u16string(GetResText(id)).substr(0, 6)) != std::u16string::npos) return true;
        return false;
    }

    std::unique_ptr<FreshProfile> profile_;
    MessageBoxHook old_;
    std::vector<std::u16string> shown_;
    std::deque<int> answers_;
    uint32_t propColour_ = 0x00FF0000;  // blue on screen
};
