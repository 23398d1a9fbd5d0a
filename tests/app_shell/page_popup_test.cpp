// The pop-up searches the main window starts, wired as the program wires
// them: a dictionary word offered under the pointer in the word list pops
// up its entry over the list, the editor's link message shows and hides a
// link's pop-up, and the inter-process request runs the pop-up loop with
// the page frame as the windows' owner.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include "app/ui/shell/main_messages.h"
#include "app/ui/shell/popup_wiring.h"
#include "app_shell/shell_fixture.h"
#include "dictionary/find_str.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"
#include "platform/ui/app_message.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/popup_window.h"
#include "program/ui/main_services.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squ_popup.h"
#include "wordlist/squre.h"
#include "wordlist/ui/square_view.h"
#include "platform/event_wait.h"

namespace {

struct DicWord {
    const char16_t* word;
    const char16_t* translation;
};

class PagePopupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallPopupWiring();
    }
    // The window over the fruit group, its entries stored under their keys
    // as the program stores them.
    void StartWithKeys() {
        Start();
        MultiQarn* group = GetActiveDicGroup();
        ASSERT_NE(group, nullptr);
        TLangProc* proc = group->GetLangProc();
        const DicWord words[] = {{u"cherry", u"small and red, see plum or pear"},
                                 {u"pear", u"tpear"},
                                 {u"plum", u"tplum"},
                                 {u"banana", u"tbanana"}};
        for (const DicWord& w : words) {
            Japa e;
            e.translation = w.translation;
            ASSERT_EQ(group->Record(proc->MakeKey(w.word).c_str(), &e, 0), 0);
        }
    }
    void TearDown() override {
        TPopupSearch::SetLoopHook(nullptr);
        CloseAllPopupSearches();
        ShellTest::TearDown();
        SetSquPopupSearch(nullptr);
        SetMainWindowServices(MainWindowServices());
        PopupServices() = TPopupServices();
    }

    Squre* Page() { return form_->ActivePage()->Engine(); }
    QWidget* Box() { return form_->ActivePage()->View()->PaintBox(); }

    // The client point over character `pos` of the translation of a line.
    QPoint At(int line, int pos) {
        Squre* page = Page();
        const int top = page->LineTop(line);
        for (int dy = 1; dy < 20; ++dy)
            for (int x = 0; x < Box()->width(); ++x) {
                Draw4PosInfo r;
                InitHitInfo(&r, -1, x, top + dy);
                page->HitTestItem(line, &r, Squre::kLineExactHit);
                if (r.hitItem == kSquItemTrans && r.pos == pos) return QPoint(x, top + dy);
            }
        ADD_FAILURE() << "no point over character " << pos;
        return QPoint();
    }

    // The headword a window shows.
    static std::u16string Shows(const TPopupWindow* w) { return GetDisplayWord(w->Word().c_str()); }

    // The result windows on screen.
    static std::vector<TPopupWindow*> Shown() {
        std::vector<TPopupWindow*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPopupWindow*>(w); p && p->isVisible() && !p->Closing()) shown.push_back(p);
        return shown;
    }
};

TEST_F(PagePopupTest, OfferedWordUnderThePointerPopsUpItsEntry) {
    StartWithKeys();
    Type(QStringLiteral("cherry"));
    Squre* page = Page();
    page->autoLinkEnabled = true;
    const int line = page->cursor;
    ASSERT_EQ(std::u16string(page->pool.Word(page->top + line)).substr(0, 7), u"cherry\t");
    const QPoint over = At(line, 27);   // "pear"
    QCursor::setPos(Box()->mapToGlobal(over));
    QMouseEvent move(QEvent::MouseMove, over, Box()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Box(), &move);
    TAutoLink& offer = page->Capture()->autoLink;
    QTRY_VERIFY_WITH_TIMEOUT(offer.HasOffer(), kEventWaitMs);
    EXPECT_EQ(offer.link, -1);
    EXPECT_EQ(std::u16string(GetDisplayWord(offer.record.target.c_str())), u"pear");
    EXPECT_FALSE(page->IsPopupVisible()) << "an offer alone shows nothing";

    // The offer confirmed: its pop-up shows the word's entry at the point.
    offer.Offer(over.x(), over.y(), 0, false);
    QTRY_VERIFY_WITH_TIMEOUT(page->IsPopupVisible(), kEventWaitMs);
    const std::vector<TPopupWindow*> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    TPopupWindow* window = shown[0];
    EXPECT_EQ(Shows(window), u"pear");
    ASSERT_NE(window->Entry(), nullptr);
    EXPECT_EQ(std::u16string(window->Entry()->translation.c_str()), u"tpear");
    EXPECT_EQ(window->OwnerControl(), form_->ActivePage()->View()) << "the list takes the window's keys";
    const QPoint global = Box()->mapToGlobal(over);
    EXPECT_EQ(window->y(), global.y() + 4);
    EXPECT_LE(window->x(), global.x() + 4) << "moved left only to stay inside the work area";
    EXPECT_GE(window->x() + window->width(), global.x() + 4);
    EXPECT_TRUE(SquKeyServices().PagePopupShowing(page));
    EXPECT_FALSE(page->CtrlDown()) << "no hover check while the pop-up shows";

    // Leaving the page deletes its pop-up with its window.
    page->StopHover();
    EXPECT_FALSE(page->IsPopupVisible());
    EXPECT_EQ(page->popup, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(Shown().empty(), kEventWaitMs);
}

TEST_F(PagePopupTest, LinkMessageShowsTheLinksPopupAndNullHidesIt) {
    StartWithKeys();
    Type(QStringLiteral("cherry"));
    THyperLink link;
    link.kind = kLinkWord;
    link.target = u"plum";
    QObject* frame = SquareFrameWindow();
    ASSERT_NE(frame, nullptr);
    SendAppMessage(frame, kMsgPopupLink, 0, reinterpret_cast<intptr_t>(&link));
    Squre* page = Page();
    ASSERT_TRUE(page->IsPopupVisible());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shows(Shown()[0]), u"plum");
    EXPECT_EQ(std::u16string(Shown()[0]->Entry()->translation.c_str()), u"tplum");
    EXPECT_EQ(Shown()[0]->OwnerControl(), nullptr) << "the editor's link pop-up has no owner";
    TPopupSearch* first = page->popup;
    SendAppMessage(frame, kMsgPopupLink, 0, 0);
    EXPECT_FALSE(page->IsPopupVisible());
    EXPECT_EQ(page->popup, first) << "hidden, still the page's";
}

TEST_F(PagePopupTest, InterProcessRequestsRunTheLoopOwnedByThePageFrame) {
    StartWithKeys();
    struct Seen {
        std::u16string word;
        QObject* owner = nullptr;
        QPoint at;
    };
    std::vector<Seen> seen;
    TPopupSearch::SetLoopHook([&](TPopupSearch* current) {
        if (TPopupWindowUser* user = current->ResultAdapter()) {
            auto* w = qobject_cast<TPopupWindow*>(user->GetHandle());
            if (w) seen.push_back({Shows(w), w->OwnerControl(), w->pos()});
        }
        CloseAllPopupSearches();
    });
    struct Case {
        int kind;
        std::u16string text;
        std::u16string word;
    };
    const Case cases[] = {
        {256, u"banana split", u"banana"},
        {257, u"the cherry", u"cherry"},   // its second word
        {258, u"4,red plum", u"plum"},      // the word at character 4
    };
    for (const Case& c : cases) {
        PopupRequest& request = PendingPopupRequest();
        request.text = c.text;
        request.x = 120;
        request.y = 140;
        request.flags = 0;
        seen.clear();
        SendAppMessage(form_.get(), kMsgPopupRequest, static_cast<uintptr_t>(c.kind), 0);
        ASSERT_EQ(seen.size(), 1u) << c.kind;
        EXPECT_EQ(seen[0].word, c.word) << c.kind;
        EXPECT_EQ(seen[0].owner, SquareFrameWindow()) << c.kind;
        EXPECT_EQ(seen[0].at, QPoint(120, 140)) << "a given point is used as it stands";
    }
    // The deferred capture goes the same way.
    seen.clear();
    ASSERT_TRUE(form_->Messages()->RequestPopupSearch(u"pear"));
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), size_t{1}, kEventWaitMs);
    EXPECT_EQ(seen[0].word, u"pear");
}

}  // namespace
