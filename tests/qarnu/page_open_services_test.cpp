// What the pages' opening and zooming reach in the program as main()
// composes it: the window's backup keeps every dictionary a page, a page
// in the background or the DDE service opens; "Create" in the question
// about a missing dictionary makes it with the new-dictionary dialog and
// the group opens with it; a zoom of one page's fonts reaches the others.
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "conversion/dic_backup.h"
#include "platform/child_process.h"
#include "qarnu/program_fixture.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_view.h"

namespace {

using PageOpenServices = ProgramTest;

TEST_F(PageOpenServices, EveryOpenedDictionaryReachesTheWindowsBackup) {
    StoreGroup(u"Veg", {MakeDic(folder_, "veg.dic", {u"leek", u"onion"})});
    StoreGroup(u"Nuts", {MakeDic(folder_, "nuts.dic", {u"almond"})});
    AppGroups().ReadGroupDicList();
    Start();
    TDicBackupImpl* backup = form_->Backup();
    EXPECT_EQ(backup->pending(), 1) << "the active page's fruit.dic";
    // A second page on another group, then back to the first: the page in
    // the background keeps its dictionary open, and it is kept too.
    ASSERT_TRUE(form_->Frame()->AddPage());
    form_->SelectGroupByName(u"Nuts");
    ASSERT_TRUE(PumpUntil([&] { return form_->IsGroupOpen(); }));
    EXPECT_EQ(backup->pending(), 2);
    // The DDE service opens a stored group of its own.
    QProcess client;
    client.start(QString::fromStdString(BinProgram("dde_script")), {"QARNU"});
    ASSERT_TRUE(client.waitForStarted(5000));
    client.write("connect\tDictionary\np\tOpen\t/Veg\n");
    client.closeWriteChannel();
    EXPECT_TRUE(PumpUntil([&] { return client.state() == QProcess::NotRunning || client.waitForFinished(2); }, 15000));
    EXPECT_EQ(backup->pending(), 3) << client.readAllStandardOutput().toStdString();
}

TEST_F(PageOpenServices, CreateInTheMissingDictionaryQuestionMakesTheDictionaryAndTheGroupOpensIt) {
    const std::string missing = folder_ + "/gone.dic";
    StoreGroup(u"Fruit", {Utf8ToU16(missing)});
    AppGroups().ReadGroupDicList();
    std::vector<std::string> asked;
    ModalWatch watch([&](QWidget* modal) {
        if (auto* create = modal->findChild<QPushButton*>(QStringLiteral("162"))) {
            asked.push_back("question");
            create->click();
        } else if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("btnOk"))) {
            asked.push_back(modal->objectName().toStdString());
            ok->click();
        }
    });
    Start();
    EXPECT_EQ(asked, (std::vector<std::string>{"question", "DicCreateDialog"}));
    EXPECT_TRUE(std::filesystem::exists(missing));
    ASSERT_NE(Page()->GetDic(), nullptr);
    EXPECT_EQ(Page()->GetDic()->Count(), 1);
}

TEST_F(PageOpenServices, AZoomOfOnePageLaysTheOtherPagesOutWithTheNewFonts) {
    // A second group of the same dictionary, for the second page.
    StoreGroup(u"Orchard", {fruit_});
    AppGroups().ReadGroupDicList();
    Start();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    form_->SetWordAndSearch(u"apple", true);
    ASSERT_TRUE(PumpUntil([&] { return Page()->GetCount() > 0; }));
    ASSERT_TRUE(form_->Frame()->AddPage());
    form_->SelectGroupByName(u"Orchard");
    ASSERT_TRUE(PumpUntil([&] { return form_->IsGroupOpen(); }));
    form_->SetWordAndSearch(u"apple", true);
    ASSERT_TRUE(PumpUntil([&] { return Page()->GetCount() > 0; }));
    TSquareIF* zoomed = Page();
    TSquareIF* other = form_->Frame()->Page(0);
    ASSERT_NE(zoomed, other);
    ASSERT_GT(other->GetCount(), 0);
    // The height of each page's first line, "apple".
    const int before = other->Engine()->LineTop(1);
    ASSERT_GT(before, 0);
    // Two steps outwards, as the pinch's fingers move apart.
    zoomed->View()->HandlePinch(Qt::GestureStarted, 1.0);
    zoomed->View()->HandlePinch(Qt::GestureUpdated, 3.6);
    zoomed->View()->HandlePinch(Qt::GestureFinished, 3.6);
    const int zoomedHeight = zoomed->Engine()->LineTop(1);
    ASSERT_GT(zoomedHeight, before);
    EXPECT_EQ(other->Engine()->LineTop(1), zoomedHeight);
}

}  // namespace
