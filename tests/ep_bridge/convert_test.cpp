// Books into dictionaries with the real driver, offscreen: index mode (a
// book reference per headword and position, one reference per position,
// at most 20 objects), text mode (the book's text as the translation), an
// existing dictionary of an older version left alone when the user says
// No; then the converted dictionary as a book dictionary: the driver's
// links reach the program's HyperLinkAdd, and references draw the book.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "bridge_fixture.h"
#include "conversion/ep_convert.h"
#include "dictionary/japa.h"
#include "dictionary/jlink.h"
#include "dictionary/file_link_view.h"
#include "dictionary/qn_epwing.h"
#include "foundation/message_texts.h"
#include "render/draw_context.h"
#include "render/hyper_link.h"
#include "render/jl_epwing_draw.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"
#include "wordlist/ui/ep_convert_ui.h"
#include "yovu/book_writer.h"
#include "yovu/yovu_test_util.h"

using namespace yovu_test;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "あ" refers to the text at 2048; "う" heads 22 entries; "え" and "エ" are
// two keys of one entry (two index entries, one text position).
WBook ConversionBook() {
    WBook b;
    b.title = Jis("変換試験");
    b.entries.push_back({{Jis("あ")}, Jis("あ"),
                         Jis("あの本文") + "\x1F\x42" + Jis("参照") + "\x1F\x63" + BcdPosition(2048) + Jis("終")});
    b.entries.push_back({{Jis("い")}, Jis("い"), Jis("いの本文")});
    const char* marks[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ",
                           "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に"};
    for (const char* mark : marks) b.entries.push_back({{Jis("う")}, Jis("う"), Jis("うの本文") + Jis(mark)});
    b.entries.push_back({{Jis("え"), Jis("エ")}, Jis("え"), Jis("えの本文")});
    return b;
}

class Conversion : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        written_ = WriteBook(ConversionBook(), dir_.Path());
        catalog_ = U16(written_.catalog);
        dic_ = dir_.Path() + "book.dic";
        InstallEPWingBridge(&owner_);
        EPWingBridge().ResetDocumentSelection();
    }
    void TearDown() override {
        YOVWIF::SetMainWindow(nullptr);
        BridgeTest::TearDown();
    }
    int Convert(int32_t options, int* error = nullptr, bool* created = nullptr) {
        AppProfile().WriteInteger(u"EPWING", u"Option", options);
        int e = 0;
        bool c = false;
        int answer = ConvertEPWing(&owner_, catalog_.c_str(), U16(dic_).c_str(), &e, &c, nullptr);
        if (error) *error = e;
        if (created) *created = c;
        return answer;
    }
    // A conversion (options 71) with a user at its progress dialog, who puts
    // it into step mode as soon as it shows and calls `on_wait` each time a
    // part waits for Next.
    int ConvertStepping(const std::function<void(QDialog&)>& on_wait) {
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = owner_.findChild<QDialog*>("TEPConvertDialog");
            if (dialog == nullptr || !dialog->isVisible()) return;
            auto* step = dialog->findChild<QCheckBox*>("cbStep");
            auto* next = dialog->findChild<QPushButton*>("btnNext");
            if (step == nullptr || next == nullptr) return;
            if (!step->isChecked())
                step->setChecked(true);
            else if (next->isEnabled())
                on_wait(*dialog);
        });
        user.start();
        return Convert(71);
    }
    std::vector<std::pair<uint16_t, uint32_t>> References(Qarn* q, const char16_t* word, Japa* out = nullptr) {
        Japa entry;
        EXPECT_EQ(q->ReadWord(word, &entry), 1);
        std::vector<std::pair<uint16_t, uint32_t>> refs;
        for (int k = 0; k < entry.objects.Count(); ++k)
            if (auto* r = dynamic_cast<JLEPWing*>(entry.objects.Get(k))) refs.emplace_back(r->value16(), r->value32());
        if (out) out->Assign(entry);
        return refs;
    }
    static Qarn* OpenPlain(const std::string& path) {
        auto* q = new Qarn;
        EXPECT_EQ(q->Open(U16(path).c_str(), QarnBase::kReadOnly), 0);
        return q;
    }

    TempDir dir_;
    WrittenBook written_;
    std::u16string catalog_;
    std::string dic_;
    QWidget owner_;
};

TEST_F(Conversion, IndexModeGivesEachHeadwordItsBookReferences) {
    bool created = false;
    int error = -1;
    ASSERT_EQ(Convert(71, &error, &created), 1);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(owner_.isEnabled());   // the progress dialog gave the window back
    auto_Qarn q(OpenPlain(dic_));
    const auto& t = written_.textPositions;
    EXPECT_EQ(References(q.get(), u"あ"), (std::vector<std::pair<uint16_t, uint32_t>>{{0, uint32_t(t[0])}}));
    EXPECT_EQ(References(q.get(), u"い"), (std::vector<std::pair<uint16_t, uint32_t>>{{0, uint32_t(t[1])}}));
    // Two index entries at one position: one reference.
    EXPECT_EQ(References(q.get(), u"え").size(), 1u);
    // 22 entries of one headword: the first 20 kept.
    auto many = References(q.get(), u"う");
    ASSERT_EQ(many.size(), 20u);
    for (size_t i = 0; i < many.size(); ++i) EXPECT_EQ(many[i].second, uint32_t(t[2 + i]));
    EXPECT_EQ(q->header()->RecordCount(), 4u);
    q->Close();
}

TEST_F(Conversion, TextModeAlsoWritesTheBooksText) {
    ASSERT_EQ(Convert(71 | kEPOptionTextMode), 1);
    auto_Qarn q(OpenPlain(dic_));
    Japa entry;
    auto refs = References(q.get(), u"い", &entry);
    EXPECT_EQ(refs.size(), 1u);
    EXPECT_EQ(std::u16string(entry.translation.c_str()), u"いの本文");
    References(q.get(), u"う", &entry);
    // The texts of one headword's entries, one after the other.
    std::u16string text = entry.translation.c_str();
    EXPECT_NE(text.find(u"うの本文あ\r\nうの本文い"), std::u16string::npos) << U8(text);
    q->Close();
    // The scratch dictionary is gone with the conversion.
    for (const auto& f : std::filesystem::directory_iterator(U8(GetTempFolder().c_str())))
        EXPECT_NE(f.path().filename().string().rfind("QN", 0), 0u) << f.path();
}

TEST_F(Conversion, AnOlderDictionaryIsLeftAloneWhenTheUserSaysNo) {
    {
        Qarn q;
        ASSERT_EQ(q.Create(U16(dic_).c_str(), u"", 0, 0x09, -1), 0);
        q.Close();
    }
    std::string bytes = ReadAll(dic_);
    ASSERT_GT(bytes.size(), 142u);
    bytes[140] = 0x00;
    bytes[141] = 0x03;   // version 0x0300
    std::ofstream(dic_, std::ios::binary | std::ios::trunc) << bytes;
    answers = {kIdNo};
    bool created = true;
    EXPECT_EQ(Convert(71, nullptr, &created), 0);
    EXPECT_FALSE(created);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::u16string(GetResText(0x100002C9)));
    EXPECT_EQ(boxes[0].flags & kMbButtonMask, unsigned(kMbYesNo));
    EXPECT_EQ(ReadAll(dic_), bytes);
    // Yes makes it anew.
    answers = {kIdYes};
    EXPECT_EQ(Convert(71, nullptr, &created), 1);
    EXPECT_TRUE(created);
    auto_Qarn q(OpenPlain(dic_));
    EXPECT_EQ(q->header()->RecordCount(), 4u);
    q->Close();
}

TEST_F(Conversion, ABookDictionaryLinksAndDrawsThroughTheDriver) {
    ASSERT_EQ(Convert(71), 1);
    int error = 0;
    Qarn* q = CreateQarn(U16(dic_).c_str(), catalog_.c_str(), u"", nullptr, kQarnReadOnly, nullptr, &error, 0, 0);
    ASSERT_NE(q, nullptr) << error;
    auto_Qarn hold(q);
    EXPECT_EQ(q->IsEPWingBook(), 1);
    Japa entry;
    ASSERT_EQ(q->ReadWord(u"あ", &entry), 1);
    ASSERT_EQ(entry.objects.Count(), 1);
    // The driver found the reference in the book's text and asked the
    // program's HyperLinkAdd (by dlopen(NULL)) for a link.
    THyperLinks links;
    EXPECT_EQ(FindBookReferences(&links, entry), 1);
    ASSERT_EQ(links.Count(), 1);
    EXPECT_EQ(links.Item(0)->kind, kLinkBook);
    EXPECT_EQ(links.Item(0)->owner, 64);
    EXPECT_EQ(links.Item(0)->source, static_cast<const void*>(q));
    EXPECT_EQ(links.Item(0)->ref2, 2048);

    QImage image(360, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawContext dc(image, painter);
    DrawRect rect{4, 4, 356, 116};
    int height = entry.objects.Get(0)->Draw(&dc, &rect, 1);
    painter.end();
    EXPECT_GT(height, 8);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 50);
    image.save(QString::fromStdString(ScreenshotPath("ep_bridge_reference.png")));
    // Measuring draws nothing and gives the same height.
    QImage blank(360, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter p2(&blank);
    DrawContext measure(blank, p2);
    DrawRect r2{4, 4, 356, 116};
    EXPECT_EQ(entry.objects.Get(0)->Draw(&measure, &r2, 0), height);
    p2.end();
    EXPECT_EQ(blank.pixel(10, 10), qRgb(255, 255, 255));
    q->Close();
}

// Step mode shows each part and waits for Next, the headword shows only
// with word display, the count is the records written so far, and Cancel
// stops before the waiting part is written; Escape stops as Cancel does.
TEST_F(Conversion, StepModeWaitsForEachPartAndCancelStopsBeforeIt) {
    struct Step {
        std::u16string part, word, count;
    };
    std::vector<Step> steps;
    const int converted = ConvertStepping([&](QDialog& dialog) {
        auto text = [&](const char* name) { return dialog.findChild<QLabel*>(name)->text().toStdU16String(); };
        steps.push_back({text("lbStep"), text("lbWord"), text("lbCount")});
        if (steps.size() == 1) dialog.findChild<QCheckBox*>("cbShowWord")->setChecked(true);
        QTest::mouseClick(dialog.findChild<QPushButton*>(steps.size() < 3 ? "btnNext" : "btnCancel"), Qt::LeftButton);
    });
    ASSERT_EQ(converted, 1);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].part, u"あ");
    EXPECT_EQ(steps[0].word, u"");   // word display was off
    EXPECT_EQ(steps[1].part, u"い");
    EXPECT_EQ(steps[1].word, u"い");
    EXPECT_EQ(steps[2].part, u"う");
    EXPECT_EQ(steps[0].count, u"0 語");
    EXPECT_EQ(steps[2].count, u"2 語");
    EXPECT_TRUE(owner_.isEnabled());
    {
        auto_Qarn q(OpenPlain(dic_));
        EXPECT_EQ(q->header()->RecordCount(), 2u);
        Japa entry;
        EXPECT_EQ(q->ReadWord(u"い", &entry), 1);
        EXPECT_NE(q->ReadWord(u"う", &entry), 1);
        q->Close();
    }

    answers = {kIdYes};   // the dictionary is made anew
    int waits = 0;
    const int again = ConvertStepping([&](QDialog& dialog) {
        ++waits;
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    ASSERT_EQ(again, 1);
    EXPECT_EQ(waits, 1);
    auto_Qarn q(OpenPlain(dic_));
    EXPECT_EQ(q->header()->RecordCount(), 0u);
    q->Close();
}

// The reference's verb items come from the driver, which adds none and
// answers true; a reference outside a book dictionary has none.
TEST_F(Conversion, AReferencesVerbMenuIsTheDriversInABookDictionaryOnly) {
    struct Menu : LinkMenu {
        int items = 0;
        void InsertItem(int, const char16_t*, int, bool) override { ++items; }
    } menu;
    ASSERT_EQ(Convert(71), 1);
    int error = 0;
    Qarn* q = CreateQarn(U16(dic_).c_str(), catalog_.c_str(), u"", nullptr, kQarnReadOnly, nullptr, &error, 0, 0);
    ASSERT_NE(q, nullptr) << error;
    auto_Qarn hold(q);
    Japa entry;
    ASSERT_EQ(q->ReadWord(u"い", &entry), 1);
    EXPECT_EQ(entry.objects.Get(0)->AddToMenu(&menu, 0, 300), 1);
    q->Close();
    auto_Qarn plain(OpenPlain(dic_));
    ASSERT_EQ(plain->ReadWord(u"い", &entry), 1);
    EXPECT_EQ(entry.objects.Get(0)->AddToMenu(&menu, 0, 300), 0);
    plain->Close();
    EXPECT_EQ(menu.items, 0);
}

TEST_F(Conversion, ABookDictionaryWithoutItsBookFailsWith34) {
    ASSERT_EQ(Convert(71), 1);
    int error = 0;
    EXPECT_EQ(CreateQarn(U16(dic_).c_str(), u"/nonexistent/catalogs", u"", nullptr, kQarnReadOnly, nullptr, &error, 0, 0),
              nullptr);
    EXPECT_EQ(error, 34);
    EXPECT_FALSE(EPWingBridge().IsLoaded());   // the failed open gave its use back
}

}  // namespace
