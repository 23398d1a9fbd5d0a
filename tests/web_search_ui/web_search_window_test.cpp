#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "platform/spawn_recorder.h"
#include "web/ui/web_import_dialog.h"
#include "web/ui/web_main_form.h"
#include "web/ui/web_search_menu.h"
#include "web_ui_fixture.h"
#include "platform/event_wait.h"

namespace {

using Args = std::vector<std::string>;

std::vector<Args> Started(const RecordingSpawner& r) {
    std::vector<Args> out;
    for (const SpawnRequest& s : r.Requests()) out.push_back(s.argv);
    return out;
}

class WebSearchWindowTest : public WebUiTest {
protected:
    void SetUp() override {
        WebUiTest::SetUp();
        WriteWebSites({{u"First", "https://first.example/s?q=%s"},
                       {u"Second", "https://second.example/%s"},
                       {u"Script", "javascript:alert('%s')"}});
    }
    void TearDown() override {
        TWebMainForm::CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WebUiTest::TearDown();
    }
};

TEST_F(WebSearchWindowTest, TheMenuHasOneItemPerSiteWithItsIndexAndKeys) {
    QMenu menu;
    std::vector<int> clicked;
    ASSERT_EQ(BuildWebSearchMenu(&menu, [&](QAction* a) { clicked.push_back(a->data().toInt()); }), 3);
    const QList<QAction*> items = menu.actions();
    EXPECT_EQ(items[0]->text(), QStringLiteral("First"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(items[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F8));
    EXPECT_TRUE(items[2]->shortcut().isEmpty());
    items[1]->trigger();
    EXPECT_EQ(clicked, std::vector<int>{1});
    // Built again, the menu holds the sites once.
    BuildWebSearchMenu(&menu, nullptr);
    EXPECT_EQ(menu.actions().size(), 3);
}

// The word reaches the browser percent-encoded; a template of another
// scheme than the web's never starts anything.
TEST_F(WebSearchWindowTest, RunWebSearchOpensTheEncodedAddressSafely) {
    RecordingSpawner recorder;
    EXPECT_TRUE(RunWebSearch(nullptr, 0, u"辞書 a&b"));
    EXPECT_FALSE(RunWebSearch(nullptr, 2, u"x"));
    EXPECT_FALSE(RunWebSearch(nullptr, 3, u"x"));
    EXPECT_FALSE(RunWebSearch(nullptr, 1, u""));
    EXPECT_EQ(Started(recorder),
              (std::vector<Args>{{"xdg-open", "https://first.example/s?q=%E8%BE%9E%E6%9B%B8%20a%26b"}}));
}

TEST_F(WebSearchWindowTest, TheWindowSearchesWithItsCurrentSite) {
    RecordingSpawner recorder;
    EXPECT_FALSE(WebSearchInWindowShown(u"word"));  // no window yet
    TWebMainForm* form = TWebMainForm::Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kEventWaitMs));
    EXPECT_EQ(TWebMainForm::Open(), form);  // one window
    auto* sites = form->findChild<QListWidget*>(QStringLiteral("lbSites"));
    ASSERT_EQ(sites->count(), 3);
    sites->setCurrentRow(1);
    EXPECT_TRUE(WebSearchInWindowShown(u"sea"));
    EXPECT_EQ(form->LastUrl(), u"https://second.example/sea");
    auto* view = form->findChild<QTextBrowser*>(QStringLiteral("IEBrowser"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("https://second.example/sea")));
    EXPECT_EQ(Started(recorder), (std::vector<Args>{{"xdg-open", "https://second.example/sea"}}));

    // Enter in the word searches the typed word.
    auto* word = form->findChild<QLineEdit*>(QStringLiteral("edWord"));
    word->setText(QStringLiteral("tide"));
    QTest::keyClick(word, Qt::Key_Return);
    EXPECT_EQ(form->LastUrl(), u"https://second.example/tide");
    form->grab().save(QString::fromStdString(ScreenshotPath("web_search_window.png")));
    TWebMainForm::CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TWebMainForm::Instance(), nullptr);
}

TEST(WebImportDialog, ListsRecordsWithNameAndUrlAndAnswersTheChecked) {
    const QString file = QString::fromStdString(TempHome::Root() + "/import.tsv");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("One\thttps://one.example/%s\nAlone\n\thttps://nameless.example/\nTwo\thttps://two.example/?a=%s\n");
    }
    TWebSrchImportSelectDialog dialog(nullptr, file.toStdU16String().c_str());
    dialog.LoadSites();
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("https://two.example/?a=%s"));
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dialog.accept();
    EXPECT_EQ(dialog.Names(), std::vector<std::u16string>{u"Two"});
    EXPECT_EQ(dialog.Urls(), std::vector<std::u16string>{u"https://two.example/?a=%s"});

    TWebSrchImportSelectDialog missing(nullptr, u"/nonexistent/sites.tsv");
    missing.LoadSites();
    EXPECT_EQ(missing.List()->topLevelItemCount(), 0);
}

}  // namespace
