// The setting of the history window tests: a fresh profile, a small
// dictionary group (Japanese and English words, one with a sound file
// link) behind a fake main window, and fake later services that record
// what they were asked (no voice, no editor, no Popup Search Window here).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/real_engine.h"
#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/jlink_file.h"
#include "dictionary/qarn.h"
#include "groups/multi_qarn.h"
#include "groups/search_profile.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "ui_support/ui_env.h"

struct FakeMain : THistoryUIMain {
    MultiQarn* group = nullptr;
    std::u16string input;
    std::vector<std::string> calls;
    MultiQarn* GetActiveGroup() override { return group; }
    __tnstrW GetInputWord() override { return __tnstrW(input.c_str()); }
    void SetInputWord(const char16_t* text, bool search) override {
        input = text;
        calls.push_back("input " + __tnstrW(text).ToUtf8());
    }
    void SubSearch(const char16_t* word) override { calls.push_back(word ? "sub " + __tnstrW(word).ToUtf8() : "sub"); }
    void ToggleWordAttr(const char16_t* word, uint8_t bits) override {
        calls.push_back("toggle " + __tnstrW(word).ToUtf8() + " " + std::to_string(bits));
    }
    void UpdateWordAttr(const char16_t* word, uint8_t bits, uint8_t value) override {
        calls.push_back("attr " + __tnstrW(word).ToUtf8() + " " + std::to_string(value));
    }
};

struct FakeServices : THistoryServices {
    std::vector<std::string> calls;
    bool EditWordDialog(void*, const char16_t* word, int, Japa*, bool choose, int) override {
        calls.push_back(std::string(choose ? "edit-choose " : "edit ") + __tnstrW(word).ToUtf8());
        return true;
    }
    bool OpenTextInPSWindow(const char16_t* path, int position, int length, int) override {
        calls.push_back("ps " + __tnstrW(path).ToUtf8() + " " + std::to_string(position) + "," + std::to_string(length));
        return true;
    }
    int SpeakText(const char16_t* text, void*) override {
        calls.push_back("speak " + __tnstrW(text).ToUtf8());
        return 0;
    }
    bool PlaySoundLink(void*, JLink* link) override {
        auto* file = dynamic_cast<JLFileCommon*>(link);
        calls.push_back("play " + (file ? file->file_name().ToUtf8() : std::string("?")));
        return true;
    }
};

class HistoryUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = std::make_unique<FreshProfile>();
        AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
        AppProfile().WriteInteger(u"Common", u"TextFileBOM", 0);
        SetHistoryFileName(u"History.txt");
        QarnHistory().Clear();
        engine_ = std::make_unique<RealEngine>();
        MakeGroup();
        previous_main_ = SetHistoryUIMain(&main_);
        previous_services_ = SetHistoryServices(&services_);
    }
    void TearDown() override {
        SetHistoryUIMain(previous_main_);
        SetHistoryServices(previous_services_);
        CloseNoRecList();
        group_.reset();
        engine_.reset();
        profile_.reset();
    }
    void MakeGroup() {
        std::u16string path = Utf8ToU16(profile_->folder + "/words.dic");
        {
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, -1), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (const char16_t* w : {u"apple", u"banana", u"cherry", u"日本語", u"辞書", u"単語帳", u"見出語", u"音声"}) {
                Japa e;
                e.translation = u"t";
                if (std::u16string_view(w) == u"apple") e.objects.Add(new JLFile(nullptr, u"apple.mp3", 1));
                // Stored under the processor's key form, as imported words are.
                __tnstrW key = q.lang_proc() ? q.lang_proc()->MakeKey(w) : __tnstrW(w);
                ASSERT_EQ(q.Record(key.c_str(), &e, true), 0);
            }
            q.Close();
        }
        group_ = std::make_unique<MultiQarn>();
        ASSERT_EQ(group_->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        main_.group = group_.get();
    }
    std::string Work(const std::string& name) const { return profile_->folder + "/work/" + name; }
    static void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs `fn` on the modal dialog once its loop runs.
    static void OnModal(std::function<void(QWidget*)> fn) {
        QTimer::singleShot(0, [fn] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) fn(modal);
        });
    }

    std::unique_ptr<FreshProfile> profile_;
    std::unique_ptr<RealEngine> engine_;
    std::unique_ptr<MultiQarn> group_;
    FakeMain main_;
    FakeServices services_;
    THistoryUIMain* previous_main_ = nullptr;
    THistoryServices* previous_services_ = nullptr;
};
