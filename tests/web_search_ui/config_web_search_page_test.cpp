/*
 * Drives the settings page for the web search sites through its widgets, with clicks, key presses
 * and text set in its fields. Where a test needs stored sites it writes them before opening the
 * page, since the page takes them from the settings. It then edits and compares either the page's
 * own list or, after the steps of the dialog's OK, what was saved. Message boxes are recorded and
 * answered by the base fixture, so a refusal shows up as a recorded text.
 */
#include "web/ui/config_web_search_frame.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "web_ui_fixture.h"
#include "platform/event_wait.h"

namespace {

// These three ids are looked up among the recorded boxes. The last one is shared by the add button
// and the import.
constexpr uint32_t kMsgNeedName = 0x100001D5;
constexpr uint32_t kMsgDuplicate = 0x100001D6;
constexpr uint32_t kMsgTooMany = 0x100001EA;

using Sites = std::vector<TWebSite>;

// page_ is a child of holder_ and is deleted with it; the fixture must not delete it itself.
class WebSearchPageTest : public WebUiTest {
protected:
    void TearDown() override {
        // The path asker is static, so one left installed would also answer for later tests.
        TConfigWebSearchFrame::SetImportPathAsker(nullptr);
        WebUiTest::TearDown();
    }
    // What the options dialog's OK does with the page: check, apply, save.
    bool Accept() {
        // The first refusal ends the sequence, so a page that fails its check is neither applied
        // nor saved.
        if (!page_->Check() || !page_->Apply()) return false;
        page_->SaveSettings();
        return true;
    }
    // A second call deletes the old holder together with its page and starts from the saved
    // settings, which is how the tests look at a reload. References and widgets from before are
    // invalid then.
    TConfigWebSearchFrame& Open() {
        holder_ = std::make_unique<QWidget>();
        page_ = new TConfigWebSearchFrame(holder_.get());
        holder_->resize(480, 360);
        page_->resize(480, 360);
        holder_->show();
        holder_->activateWindow();
        // A widget only gets the keyboard focus in an active window, and one test checks where the
        // focus is.
        EXPECT_TRUE(QTest::qWaitForWindowActive(holder_.get(), kEventWaitMs));
        page_->Activate();
        return *page_;
    }
    template <class W>
    W* Find(const char* name) {
        // A wrong name is recorded as a failure, but the null pointer is still returned to the
        // caller.
        W* w = page_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    QListWidget* List() { return Find<QListWidget>("lbSiteList"); }
    void Select(int row) { List()->setCurrentRow(row); }
    // Replaces the whole text at once. setText emits textChanged but not textEdited.
    void Type(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }
    // The page gives URLs as UTF-16 while a site stores them as UTF-8; converting them here allows
    // a direct comparison with the stored and the default lists.
    Sites PageSites() {
        Sites out;
        for (int i = 0; i < page_->SiteCount(); ++i) out.push_back({page_->SiteName(i), U16ToUtf8(page_->SiteUrl(i))});
        return out;
    }
    // Writes one raw value, which makes it possible to store numbering with a gap.
    static void WriteValue(const char16_t* name, const char16_t* value) {
        std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kWebSearchSection));
        key->WriteString(name, value);
    }
    static int ValueCount() {
        std::unique_ptr<TRegKey> key(AppProfile().OpenKey(kWebSearchSection, true));
        tnstrW_vec names;
        // Without a key the list stays empty and the count is 0.
        if (key) key->EnumValues(names);
        return names.Count();
    }

    std::unique_ptr<QWidget> holder_;
    TConfigWebSearchFrame* page_ = nullptr;
};

TEST_F(WebSearchPageTest, LoadsUpToTheFirstGapAndSavesWithoutGaps) {
    WriteValue(u"0", u"Zero");
    WriteValue(u"url0", u"https://zero.example/%s");
    WriteValue(u"1", u"One");
    WriteValue(u"url1", u"https://one.example/%s");
    // Number 2 is left out: reading stops there, so the site under 3 is never loaded although its
    // values exist.
    WriteValue(u"3", u"Three");
    WriteValue(u"url3", u"https://three.example/%s");
    Open();
    ASSERT_EQ(page_->SiteCount(), 2);
    EXPECT_EQ(Find<QLineEdit>("edSiteName")->text(), QStringLiteral("Zero"));
    EXPECT_FALSE(Find<QPushButton>("btnUp")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("btnDown")->isEnabled());

    // Typing the name shows it in the list at once.
    Type("edSiteName", QStringLiteral("Zed"));
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("Zed"));
    Click("btnDown");
    holder_->grab().save(QString::fromStdString(ScreenshotPath("web_search_page.png")));
    ASSERT_TRUE(Accept());
    // The renamed first site was moved down one place, so One is now first and Zed, with the URL
    // of Zero, second.
    EXPECT_EQ(ReadWebSites(), (Sites{{u"One", "https://one.example/%s"}, {u"Zed", "https://zero.example/%s"}}));
    // Two sites with a name and a URL each make four values.
    EXPECT_EQ(ValueCount(), 4);  // "3" and "url3" are gone
    EXPECT_EQ(WebSearchSites().size(), 2u);  // the web search reads the new list
}

TEST_F(WebSearchPageTest, AnEmptySectionShowsTheDefaultsAndSavesThem) {
    Open();
    EXPECT_EQ(PageSites(), GetWebSiteList());
    ASSERT_TRUE(Accept());
    EXPECT_EQ(ReadWebSites(), GetWebSiteList());
}

// Removing the only site leaves an empty one; saved, the next load finds
// none and offers the defaults again.
TEST_F(WebSearchPageTest, RemovingTheOnlySiteLeavesAnEmptyOne) {
    WriteWebSites({{u"Only", "https://only.example/%s"}});
    Open();
    Click("btnRemove");
    EXPECT_FALSE(boxes_.empty());  // asked first: the site has a name
    ASSERT_EQ(page_->SiteCount(), 1);
    EXPECT_EQ(page_->SiteName(0), u"");
    // An empty site is no reason to refuse the OK; it is just not written.
    ASSERT_TRUE(Accept());
    EXPECT_TRUE(ReadWebSites().empty());
    Open();
    EXPECT_EQ(PageSites(), GetWebSiteList());
}

TEST_F(WebSearchPageTest, ResetRestoresDefaultUrlsAndKeepsTheUsersSites) {
    const Sites defaults = GetWebSiteList();
    // The three stored sites cover the cases of a reset: one of the user's own, a default with a
    // changed URL, and an untouched default. The default at index 1 is missing.
    WriteWebSites({{u"Mine", "https://mine.example/%s"},
                   {defaults[0].name, "https://changed.example/%s"},
                   {defaults[2].name, defaults[2].url}});
    Open();
    // The reset asks first, and with No the changed URL has to stay.
    answer_ = kIdNo;
    Click("btnReset");
    EXPECT_EQ(page_->SiteUrl(1), u"https://changed.example/%s");
    answer_ = kIdYes;
    Click("btnReset");
    // Sites keep their places: the changed default gets its URL back where it stands, and the
    // missing one is added at the end.
    EXPECT_EQ(PageSites(), (Sites{{u"Mine", "https://mine.example/%s"}, defaults[0], defaults[2], defaults[1]}));
    EXPECT_EQ(page_->CurrentIndex(), 0);
}

TEST_F(WebSearchPageTest, LeavingASiteRefusesDuplicatesAndAUrlWithoutAName) {
    WriteWebSites({{u"A", "https://a.example/%s"}, {u"B", "https://b.example/%s"}});
    Open();
    Select(1);
    Type("edSiteName", QStringLiteral("A"));
    // Selecting another row makes the page check the site being left.
    Select(0);
    EXPECT_TRUE(Shown(kMsgDuplicate));
    EXPECT_EQ(List()->currentRow(), 1);  // back on the offending site
    EXPECT_FALSE(Accept());
    // Cleared so that the next duplicate message must come from the add button.
    boxes_.clear();
    Click("btnAdd");  // a duplicate is not followed by a new site
    EXPECT_TRUE(Shown(kMsgDuplicate));
    EXPECT_EQ(page_->SiteCount(), 2);

    // The URL is still filled in, so the site cannot simply be dropped and a name is asked for.
    Type("edSiteName", QString());
    Select(0);
    EXPECT_TRUE(Shown(kMsgNeedName));
    EXPECT_EQ(List()->currentRow(), 1);
    // Without a URL too, the site is dropped when left.
    Type("edURL", QString());
    Select(0);
    EXPECT_EQ(PageSites(), (Sites{{u"A", "https://a.example/%s"}}));
}

TEST_F(WebSearchPageTest, AddInsertsBehindTheSelectionUpToAHundredSites) {
    Sites many;
    // Fills one site less than the limit, so the first add still fits and the second does not.
    for (int i = 0; i < kMaxWebSites - 1; ++i)
        many.push_back({u"s" + Utf8ToU16(std::to_string(i)), "https://s.example/%s"});
    WriteWebSites(many);
    Open();
    Click("btnAdd");
    EXPECT_EQ(page_->CurrentIndex(), 1);
    EXPECT_EQ(page_->SiteName(1), u"");
    EXPECT_TRUE(Find<QLineEdit>("edSiteName")->hasFocus());
    // A site with neither name nor URL is dropped when left, which would make room for another;
    // the name keeps it in the list.
    Type("edSiteName", QStringLiteral("new"));
    Click("btnAdd");
    EXPECT_TRUE(Shown(kMsgTooMany));
    EXPECT_EQ(page_->SiteCount(), kMaxWebSites);
}

TEST_F(WebSearchPageTest, TheArrowKeysOfTheNameWalkTheList) {
    WriteWebSites({{u"A", "a"}, {u"B", "b"}, {u"C", "c"}});
    Open();
    QLineEdit* name = Find<QLineEdit>("edSiteName");
    // From A the three presses lead to B, C and again C.
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Down);  // stays on the last
    EXPECT_EQ(name->text(), QStringLiteral("C"));
    EXPECT_EQ(Find<QLineEdit>("edURL")->text(), QStringLiteral("c"));
    QTest::keyClick(name, Qt::Key_Up);
    EXPECT_EQ(page_->CurrentIndex(), 1);
    // B is at index 1 and changes places with A.
    Click("btnUp");
    EXPECT_EQ(PageSites(), (Sites{{u"B", "b"}, {u"A", "a"}, {u"C", "c"}}));
}

// The import lists the file's sites that have a name and a URL; checked
// sites are appended, a name already listed is skipped, and the
// hundredth site is the last one taken.
TEST_F(WebSearchPageTest, ImportSkipsExistingNamesAndStopsAtAHundred) {
    const QString file = QString::fromStdString(TempHome::Root() + "/sites.tsv");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file has one line for each case: a name already listed, a new site, a line without a
        // URL, and one site too many.
        f.write("Mine\thttps://other.example/%s\nNew\thttps://new.example/%s\nNoUrl\nLast\thttps://last.example/%s\n");
    }
    // The asker replaces the file dialog and returns true as if a path had been chosen.
    TConfigWebSearchFrame::SetImportPathAsker([file](QWidget*, __tnstrW& path) {
        path = file.toStdU16String().c_str();
        return true;
    });
    Sites many{{u"Mine", "https://mine.example/%s"}};
    // Together with Mine this makes 99 sites, which leaves room for exactly one.
    for (int i = 1; i < kMaxWebSites - 1; ++i)
        many.push_back({u"s" + Utf8ToU16(std::to_string(i)), "https://s.example/%s"});
    WriteWebSites(many);
    Open();
    // Must be arranged before the click, which does not return while the import's dialog is open.
    AcceptNextModal();
    Click("btnImport");
    ASSERT_EQ(page_->SiteCount(), kMaxWebSites);
    EXPECT_EQ(page_->SiteUrl(0), u"https://mine.example/%s");
    // Mine is skipped and keeps its own URL, New takes the hundredth place, and Last no longer
    // fits, which brings the message.
    EXPECT_EQ(page_->SiteName(kMaxWebSites - 1), u"New");
    EXPECT_TRUE(Shown(kMsgTooMany));
}

}  // namespace
