// The server search against a local root server: the servers offered in
// document order without those whose address is not a web address, a
// chosen server's address taken, and a typed one when the list is empty.
#include "wizards/ui/search_server_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "inet/local_http_server.h"
#include "wizards/wizard_env.h"
#include "wizards_ui/wizard_drive.h"

// Opens the server search on a list from a local server and checks which entries it offers and
// which address it hands back. A second dialog is pointed at an address that answers 500, so the
// address has to be typed by hand.
TEST(SearchServer, OffersWebServersAndTakesTheChosenOrTypedAddress) {
    UseBuiltHttpLibrary();
    Profile p("search_server");
    p.Use();
    const std::string served = FreshFolder("search_server_served");
    LocalHttpServer server;
    ASSERT_TRUE(server.Start(served));
    // Of the four entries two remain: the first, found although it sits inside a group, and the
    // last, whose url comes before its name. The file address and the entry without an address are
    // left out.
    server.Serve("servers.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><servers><group>"
                 "<server><name>First</name><url>https://one.example/dic</url></server></group>"
                 "<server><name>Local</name><url>file:///etc/passwd</url></server>"
                 "<server><name>No address</name></server>"
                 "<server><url>http://two.example:8080/</url><name>Second</name></server></servers>");
    // Has to be written before RootServerUrl is called, which reads the setting back.
    AppProfile().WriteString(u"Network", u"RootServer", U16(server.Url("/files/servers.xml")).c_str());
    EXPECT_EQ(U8(RootServerUrl()), server.Url("/files/servers.xml"));

    TSearchServer dialog(nullptr, RootServerUrl().c_str());
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>("lvServerList");
    auto* url = dialog.findChild<QLineEdit*>("edURL");
    auto* ok = dialog.findChild<QPushButton*>("btnOK");
    ASSERT_TRUE(list && url && ok);
    // The list arrives over HTTP after show, so events must be processed before the rows can be
    // read.
    EXPECT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 2; }));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("First"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Second"));
    EXPECT_EQ(url->text(), QStringLiteral("https://one.example/dic")) << "the first server is offered";
    // Moving the current row from code is enough to refill the address field; no click is needed.
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(url->text(), QStringLiteral("http://two.example:8080/"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(U8(dialog.Address()), "http://two.example:8080/");

    TSearchServer dead(nullptr, U16(server.Url("/status/500")).c_str());
    dead.show();
    auto* typed = dead.findChild<QLineEdit*>("edURL");
    QTest::keyClicks(typed, "https://typed.example/");
    EXPECT_TRUE(dead.findChild<QPushButton*>("btnOK")->isEnabled());
    EXPECT_EQ(dead.findChild<QTreeWidget*>("lvServerList")->topLevelItemCount(), 0);
    // An exact match also shows that nothing stood in the field before the typing.
    EXPECT_EQ(U8(dead.Address()), "https://typed.example/");
}
