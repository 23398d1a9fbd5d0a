// OLE objects of an ordinary dictionary through the program's own table
// source (BridgeOleTable) over the real driver: with no book ever opened an
// object shows its class name and goes to the clipboard, and it still does
// after a book dictionary was opened and closed (which gave its use of the
// driver back).
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "bridge_fixture.h"
#include "conversion/ep_convert.h"
#include "dictionary/jlink_file.h"
#include "dictionary/jlink_ole.h"
#include "dictionary/qarn.h"
#include "dictionary/qn_epwing.h"
#include "dictionary/dic_bytes.h"
#include "foundation/encodings.h"
#include "settings/qn_profile.h"
#include "yovu/book_writer.h"
#include "yovu/compound_writer.h"
#include "yovu/yovu_test_util.h"

using namespace yovu_test;

namespace {

class OleThroughTheBridge : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        RegisterFileObjectMakers();
        SetOleTableSource(&BridgeOleTable);
    }
    void TearDown() override {
        SetOleTableSource(nullptr);
        for (uint8_t kind : {1, 2, 5}) RegisterLinkMaker(kind, nullptr);
        BridgeTest::TearDown();
    }
    // A dictionary whose entry "pic" holds an OLE object (identifier 7) of
    // a picture, as a conversion of an older dictionary records it.
    std::string MakeDictionary() {
        const std::string path = dir_.Path() + "objects.dic";
        Qarn* q = new Qarn;
        EXPECT_EQ(q->Create(U16(path).c_str(), u"", 0, 9, -1), 0);
        cfbtest::ObjectShape shape;
        shape.width = 847;
        shape.height = 423;
        const cfbtest::Bytes image = cfbtest::Object(shape);
        std::vector<uint8_t> block(64, 0);
        const std::u16string server = u"Paint.Picture";
        for (size_t i = 0; i < server.size(); ++i) WriteLE16(block.data() + 2 * i, server[i]);
        auto* ole = new JLOle(q, nullptr);
        ole->title() = u"図";
        EXPECT_EQ(ole->CreateFromData(block.data(), image.data(), uint32_t(image.size()), 1, 7), 1);
        Japa entry;
        entry.translation = u"picture";
        entry.objects.Add(ole);
        Japa stored;
        EXPECT_EQ(q->RecordNew(u"pic", &entry, &stored), 0);
        q->Close();
        q->Release();
        return path;
    }
    void ExpectObjectWorks(Qarn* q) {
        Japa entry;
        ASSERT_EQ(q->ReadWord(u"pic", &entry), 1);
        ASSERT_EQ(entry.objects.Count(), 1);
        auto* ole = dynamic_cast<JLOle*>(entry.objects.Get(0));
        ASSERT_NE(ole, nullptr);
        __tnstrW name;
        EXPECT_EQ(U16ToUtf8(ole->GetDisplayName(name)), "Paint.Picture : 7");
        QGuiApplication::clipboard()->clear();
        EXPECT_EQ(ole->CopyToClipboard(nullptr), 1);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-qarn-ole-object")));
    }

    TempDir dir_;
};

TEST_F(OleThroughTheBridge, ObjectsOfADictionaryWorkWhetherOrNotABookWasOpened) {
    const std::string path = MakeDictionary();
    ASSERT_FALSE(EPWingBridge().IsLoaded()) << "no book, no conversion: the driver is not loaded yet";
    {
        SCOPED_TRACE("no book ever opened");
        auto_Qarn q(new Qarn);
        ASSERT_EQ(q->Open(U16(path).c_str(), QarnBase::kReadWrite), 0);
        ExpectObjectWorks(q.get());
        q->Close();
    }
    EXPECT_TRUE(EPWingBridge().IsLoaded()) << "the object service holds the driver";

    // A book converted, opened as a book dictionary and closed again.
    WBook book;
    book.title = Jis("書");
    book.entries.push_back({{Jis("あ")}, Jis("あ"), Jis("あの本文")});
    const WrittenBook written = WriteBook(book, dir_.Path() + "book");
    const std::string converted = dir_.Path() + "book.dic";
    AppProfile().WriteInteger(u"EPWING", u"Option", kEPOptionDefault);
    EPWingBridge().ResetDocumentSelection();
    int error = 0;
    bool created = false;
    ASSERT_EQ(ConvertEPWing(nullptr, U16(written.catalog).c_str(), U16(converted).c_str(), &error, &created, nullptr), 1);
    Qarn* opened = CreateQarn(U16(converted).c_str(), U16(written.catalog).c_str(), u"", nullptr, kQarnReadOnly,
                              nullptr, &error, 0, 0);
    ASSERT_NE(opened, nullptr) << error;
    ASSERT_EQ(opened->IsEPWingBook(), 1);
    opened->Close();
    opened->Release();
    {
        SCOPED_TRACE("after a book was opened and closed");
        auto_Qarn q(new Qarn);
        ASSERT_EQ(q->Open(U16(path).c_str(), QarnBase::kReadWrite), 0);
        ExpectObjectWorks(q.get());
        q->Close();
    }
}

}  // namespace
