// The pop-up search's tests: a real group of three small dictionaries made
// by the engine (the standard language processor wired as the program
// wires it), installed as the active group; an in-memory desktop; the
// options as a new program starts them; and helpers that drive the pop-up
// loop from its wait (the loop hook) and close every pop-up afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/real_engine.h"
#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "groups/multi_qarn.h"
#include "platform/desktop.h"
#include "platform/desktop_fake.h"
#include "platform/temp_home.h"
#include "popup/popup_options.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_base_window.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/popup_window.h"
#include "render/renderer.h"
#include "render/squ_font.h"
#include "ui_support/ui_env.h"

struct DicWord {
    const char16_t* word;
    const char16_t* translation;
};

// Headwords of the three dictionaries.
inline const std::vector<std::vector<DicWord>>& TestDictionaries() {
    static const std::vector<std::vector<DicWord>> dics = {
        {{u"stop", u"to cease moving"}, {u"carry", u"to hold and take along"}, {u"city", u"a large town"},
         {u"go", u"to move"}, {u"colour", u"the property of light"}, {u"New York", u"a city of the United States"},
         {u"new", u"not old"}, {u"kitten", u"a young word:cat"}},
        {{u"York", u"a city of England"}, {u"cat", u"a small animal"}, {u"the", u"definite article"},
         {u"辞書", u"dictionary"}, {u"word", u"a unit of language"}},
        {{u"cats", u"more than one cat (plural entry)"}, {u"quick", u"fast"}, {u"brown", u"a colour"},
         {u"fox", u"an animal"}, {u"york", u"lower case entry"}},
    };
    return dics;
}

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRenderer();
        SquFonts() = SquFontTable();
        PopupOptions() = TPopupOptions();
        PopupSearchWindowSettings() = TPopupSearchWindowSettings();
        SetDesktop(&desktop_);
        engine_ = std::make_unique<RealEngine>();
        group_ = std::make_unique<MultiQarn>();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder_ = FreshFolder("popup_" + name);
        int d = 0;
        for (size_t i = 0; i < TestDictionaries().size(); ++i) {
            const std::u16string path = Utf8ToU16(folder_ + "/d" + std::to_string(d++) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(group_->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
        // Headwords are stored under the processor's key form.
        TLangProc* proc = group_->GetLangProc();
        ASSERT_NE(proc, nullptr);
        for (size_t i = 0; i < TestDictionaries().size(); ++i) {
            for (const DicWord& w : TestDictionaries()[i]) {
                Japa e;
                e.translation = w.translation;
                ASSERT_EQ(group_->Record(proc->MakeKey(w.word).c_str(), &e, static_cast<int>(i)), 0);
            }
        }
        PopupServices() = TPopupServices();
        PopupServices().activeGroup = [this] { return group_.get(); };
        TPopupSearch::SetLoopHook(nullptr);
    }

    void TearDown() override {
        TPopupSearch::SetLoopHook(nullptr);
        CloseAllPopupSearches();
        Settle();
        PopupServices() = TPopupServices();
        group_.reset();
        engine_.reset();
        SetDesktop(nullptr);
    }

    // Lets posted closes and deletions run.
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Runs a launch; `step` runs each time the loop waits (with the search
    // that shows), and answers false to end the loop (every pop-up is
    // closed then).
    void Launch(const std::function<int()>& launch, const std::function<bool(TPopupSearch*)>& step, int* answer = nullptr) {
        int calls = 0;
        TPopupSearch::SetLoopHook([&](TPopupSearch* current) {
            ++calls;
            if (calls > 20 || !step(current)) CloseAllPopupSearches();
        });
        const int r = launch();
        if (answer) *answer = r;
        TPopupSearch::SetLoopHook(nullptr);
        Settle();
    }

    // The display word the result window of the search shows.
    static std::u16string Shown(TPopupSearch* s) {
        TPopupBaseWindowUser* a = s ? s->ActiveAdapter() : nullptr;
        return a ? a->GetHeadword() : u"";
    }

    FakeDesktop desktop_;
    std::unique_ptr<RealEngine> engine_;
    std::unique_ptr<MultiQarn> group_;
    std::string folder_;
};

inline const int kPoint[2] = {100, 100};
