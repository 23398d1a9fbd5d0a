// The pop-up's share of the word list's key services: the window behind a
// 0x8201 record, and what it hands on to the services installed before.
#include <gtest/gtest.h>

#include "foundation/clipboard.h"
#include "popup/ui/popup_key_services.h"
#include "popup_fixture.h"

namespace {

class HelpRecorder : public TSquKeyServices {
public:
    void ShowHelpTopic(int topic) override { topics.push_back(topic); }
    std::vector<int> topics;
};

TEST_F(PopupTest, KeyCommandsReachTheWindowThatSentThem) {
    HelpRecorder before;
    TPopupKeyServices services(&before);
    TPopupSearch search;
    for (const char16_t* w : {u"cat", u"cats"}) search.Hits().Add(new MATCHINFO(w, 0, 1));
    search.ShowLinkTarget(nullptr, u"cats", false);
    TPopupBaseWindow* form = search.ResultAdapter()->Form();
    TSquPopupWindow* window = services.FindPopupWindow(reinterpret_cast<intptr_t>(form));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HasSearch());
    EXPECT_EQ(window->CandidateWord().ToWideString(), u"cats");
    window->NextCandidate();
    EXPECT_EQ(window->CandidateWord().ToWideString(), u"cat");
    window->CopyForms(1);
    std::u16string clip;
    Clipboard().GetText(nullptr, &clip);
    EXPECT_EQ(clip, u"cat");
    services.ShowHelpTopic(77);
    EXPECT_EQ(before.topics, std::vector<int>{77});
    // A window that went is not found.
    QPointer<TPopupBaseWindow> gone = form;
    window->CloseSearchWindow();
    EXPECT_EQ(services.FindPopupWindow(reinterpret_cast<intptr_t>(form)), nullptr);
    EXPECT_EQ(services.FindPopupWindow(0), nullptr);
}

}  // namespace
