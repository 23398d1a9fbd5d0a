// The gaiji table editor over a written book with a 16-dot wide font of
// 300 glyphs from 0xA121 and a narrow font of 200: codes, editing in the
// two fields, navigation, saving and loading tables, closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "engine/driver_globals.h"
#include "foundation/message_box.h"
#include "ui/gaiji_edit_form.h"
#include "yovu/book_writer.h"

using namespace yovu;
using namespace yovu_test;

namespace {

// The real form is opened over a book written by the fixture and worked through its widgets and
// navigation methods; results are read from its tables in memory, from saved files or from grabbed
// pixels. Message boxes and the path chooser are replaced by hooks that answer from fixture
// members, so no dialog waits for a user. An edit reaches the table when the selection leaves its
// glyph, which is why tests select another glyph before they look an entry up.
std::vector<uint8_t> Glyph(int width, int i) {
    // Bytes in a row: 2 for width 16 and 1 for width 8, so a glyph takes 32 or 16 bytes.
    const int row = (width + 7) / 8;
    std::vector<uint8_t> g(static_cast<size_t>(row * 16), 0);
    for (int y = 0; y < 16; ++y) {
        // A diagonal shifted by the glyph's number, so neighbouring glyphs differ. With width 16
        // and i = 20 the top row has its dot at x = 4.
        const int x = (y + i) % width;
        // The highest bit is the leftmost dot: x = 10 sets 0x80 >> 2 = 0x20 in the row's second
        // byte.
        g[static_cast<size_t>(y * row + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        g[static_cast<size_t>(y * row)] |= 0x80;  // a left edge
    }
    return g;
}

std::string ReadAll(const std::string& path) {
    // Binary, so that Shift-JIS and UTF-16 files are compared byte for byte. A file that cannot be
    // opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks the grid up by its object name; a renamed widget would give null here.
QWidget* Grid(TGaijiEditForm& f) { return f.findChild<QWidget*>("PaintBox"); }

class TempDir {
public:
    TempDir() {
        // A writable array, because mkdtemp replaces the X's in place.
        char name[] = "/tmp/gaiji-edit-XXXXXX";
        path_ = mkdtemp(name) ? name : "/tmp";
        path_ += "/";
    }
    ~TempDir() { QDir(QString::fromStdString(path_)).removeRecursively(); }
    // Ends with a slash, so callers append file names directly.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class GaijiEditor : public ::testing::Test {
protected:
    void SetUp() override {
        Globals().folder = std::string(QARN_BIN_DIR) + "/";
        WBook b;
        b.title = Jis("外字");
        WFont wide, narrow;
        narrow.width = 8;
        for (int i = 0; i < 300; ++i) wide.glyphs.push_back(Glyph(16, i));
        for (int i = 0; i < 200; ++i) narrow.glyphs.push_back(Glyph(8, i));
        b.wide = wide;
        b.narrow = narrow;
        b.entries.push_back({{Jis("あ")}, Jis("あ"), Jis("本文") + "\x1F\x0A"});
        catalog_ = WriteBook(b, dir_.Path()).catalog;
        // Records each text and answers with answer_ as it stands at that moment, so a test can
        // change the answer between two boxes.
        previous_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned) {
            messages_.push_back(text ? text : u"");
            return answer_;
        });
        // Opening and saving get the same answer, chosen_, whichever is asked for.
        TGaijiEditForm::SetPathChooser([this](bool, const QString&) { return chosen_; });
    }
    void TearDown() override {
        // Both hooks capture this fixture, so they must be gone before it is destroyed.
        SetMessageBoxHook(previous_);
        TGaijiEditForm::SetPathChooser(nullptr);
    }
    std::unique_ptr<TGaijiEditForm> Open(const std::u16string& table = u"") {
        // The path is widened byte by byte, which is right for ASCII paths alone.
        auto form = std::make_unique<TGaijiEditForm>(nullptr, std::u16string(catalog_.begin(), catalog_.end()), table,
                                                     nullptr, -1);
        form->show();
        // The offscreen platform is accepted even if it never reports the window as exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()) || QGuiApplication::platformName() == "offscreen");
        return form;
    }
    // Types into the hexadecimal field as a user does.
    static void TypeHex(TGaijiEditForm& f, const QString& keys) {
        // The field is emptied first, then filled key by key, so the typing passes the field's own
        // filter; setText is used elsewhere to put in text as it is.
        f.edHexText->setFocus();
        f.edHexText->selectAll();
        QTest::keyClick(f.edHexText, Qt::Key_Delete);
        QTest::keyClicks(f.edHexText, keys);
    }
    // The marker tells a code without an entry from one whose entry is an empty string.
    static std::u16string Entry(const TGaijiEditForm& f, bool wide, uint16_t code) {
        const std::u16string* t = f.table(wide).Find(code);
        return t ? *t : std::u16string(u"<none>");
    }

    TempDir dir_;
    std::string catalog_;
    MessageBoxHook previous_;
    std::vector<std::u16string> messages_;
    int answer_ = kIdCancel;
    QString chosen_;
};

}  // namespace

TEST(GaijiHex, ConvertsBetweenTextAndUnits) {
    struct Case {
        const char16_t* hex;
        bool ok;
        // What is in the output after the call, also on failure: "3042 30G2" fails yet leaves the
        // unit read before the bad one. Of more than four digits the last four count, so 12345
        // gives 2345.
        std::u16string text;
    };
    const Case cases[] = {
        {u"3042 3044", true, u"\u3042\u3044"},
        {u"  3042   ", true, u"\u3042"},
        {u"12345", true, u"\u2345"},
        {u"30g2", false, u""},
        {u"3042 30G2", false, u"\u3042"},
        {u"", true, u""},
    };
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_EQ(TextOfHex(c.hex, out), c.ok) << QString::fromStdU16String(c.hex).toStdString();
        EXPECT_EQ(out, c.text);
    }
    EXPECT_EQ(HexOfText(u"\u3042\u3044"), u"3042 3044");
    const std::u16string shown = HexOfText(std::u16string(30, u'\u00E9'));
    // 19 groups of four digits with a space between them: 19 * 5 - 1 = 94 characters, none
    // trailing.
    EXPECT_EQ(shown.size(), 19u * 5 - 1) << "at most 19 units";
}

TEST_F(GaijiEditor, NumbersGlyphsByRowsOf94AndStoresEditsOnLeaving) {
    auto f = Open();
    ASSERT_EQ(f->glyphCount(), 300);
    EXPECT_EQ(f->FirstCode->text(), "A121");
    // A row holds the 94 low bytes 21 to 7E, so glyph 93 is A17E and glyph 94 opens the next row.
    EXPECT_EQ(f->GlyphCode(94), 0xA221);
    EXPECT_EQ(f->GlyphCode(95), 0xA222);
    f->SelectGlyph(94);
    EXPECT_EQ(f->JISCode->text(), "A221");

    // Typing the hex field fills the code field; a to f become upper case;
    // other letters do not pass.
    f->SelectGlyph(200);
    TypeHex(*f, "30g42 3044");
    EXPECT_EQ(f->edHexText->text(), "3042 3044");
    EXPECT_EQ(f->edTCode->text().toStdU16String(), u"\u3042\u3044");
    // Leaving the glyph is what stores the typed text.
    f->MoveRight();
    EXPECT_EQ(f->selected(), 201);
    EXPECT_TRUE(f->modified());
    // Glyph 200 is two rows of 94 and 12 more: A1 + 2 = A3 and 21 + 0C = 2D.
    EXPECT_EQ(Entry(*f, true, 0xA32D), u"\u3042\u3044");
    EXPECT_EQ(Entry(*f, false, 0xA32D), u"<none>") << "the narrow table only with cbFHLink";
    // Coming back refills both fields from the table.
    f->SelectGlyph(200);
    EXPECT_EQ(f->edTCode->text().toStdU16String(), u"\u3042\u3044");
    EXPECT_EQ(f->JISCode->text(), "A32D");

    // A malformed field blocks leaving the glyph.
    f->edHexText->setText("30G2");
    // The move is refused with one message and the selection stays on the glyph.
    f->MoveRight();
    EXPECT_EQ(f->selected(), 200);
    ASSERT_EQ(messages_.size(), 1u);
    f->edHexText->setText("3042 3044");

    // Saved and loaded again into a new editor: the same entry.
    chosen_ = QString::fromStdString(dir_.Path() + "book.tbl");
    ASSERT_TRUE(f->SaveTable());
    EXPECT_FALSE(f->modified());
    // The entry is saved in Shift-JIS, where 82 A0 and 82 A2 are あ and い.
    EXPECT_NE(ReadAll(dir_.Path() + "book.tbl").find("A32D=\x82\xA0\x82\xA2"), std::string::npos);
    auto again = Open(chosen_.toStdU16String());
    EXPECT_EQ(Entry(*again, true, 0xA32D), u"\u3042\u3044");
    EXPECT_FALSE(again->modified());
}

TEST_F(GaijiEditor, NavigationStopsAtTheGridsEdges) {
    auto f = Open();
    f->SelectGlyph(0);
    f->MoveLeft();
    EXPECT_EQ(f->selected(), 0);
    f->MoveUp();
    EXPECT_EQ(f->selected(), 0);
    f->MoveDown();
    // The grid is 16 glyphs wide, so 300 glyphs make 18 full rows and one of 12.
    EXPECT_EQ(f->selected(), 16);
    f->SelectGlyph(290);  // the last row holds 288 to 299
    f->MoveDown();
    // 290 + 16 = 306 is past the last glyph, 299, so the selection does not move, not even to the
    // end.
    EXPECT_EQ(f->selected(), 290);
    f->SelectGlyph(299);
    f->MoveRight();
    EXPECT_EQ(f->selected(), 299);
    // Enter in the code field on the last glyph returns to the grid without moving.
    f->edTCode->setFocus();
    QTest::keyClick(f->edTCode, Qt::Key_Return);
    EXPECT_EQ(f->selected(), 299);
    EXPECT_TRUE(Grid(*f)->hasFocus());
    // Enter elsewhere moves on, storing the edit; keys on the grid move too.
    f->SelectGlyph(10);
    f->edTCode->setFocus();
    QTest::keyClicks(f->edTCode, "x");
    EXPECT_EQ(f->edHexText->text(), "0078");
    QTest::keyClick(f->edTCode, Qt::Key_Return);
    EXPECT_EQ(f->selected(), 11);
    EXPECT_EQ(Entry(*f, true, f->GlyphCode(10)), u"x");
    QTest::keyClick(Grid(*f), Qt::Key_Down);
    EXPECT_EQ(f->selected(), 27);
    QTest::keyClick(Grid(*f), Qt::Key_Left);
    EXPECT_EQ(f->selected(), 26);
    // Ctrl+Backspace deletes the spaces before the caret, then the word.
    f->edTCode->setFocus();
    f->edTCode->setText("big apple ");
    QTest::keyClick(f->edTCode, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(f->edTCode->text(), "big apple");
    QTest::keyClick(f->edTCode, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(f->edTCode->text(), "big ");
}

TEST_F(GaijiEditor, LinkedKindsAndClearing) {
    auto f = Open();
    f->cbFHLink->setChecked(true);
    f->SelectGlyph(5);
    f->edHexText->setText("0041");
    f->SelectGlyph(6);
    EXPECT_EQ(Entry(*f, true, 0xA126), u"A");
    // One edit wrote both tables because the narrow font also has the code A126, which is glyph 5
    // counted from A121.
    EXPECT_EQ(Entry(*f, false, 0xA126), u"A") << "linked into the narrow table";
    // Glyph 250 has no narrow code (the narrow font holds 200): wide only.
    f->SelectGlyph(250);
    f->edHexText->setText("0042");
    f->SelectGlyph(0);
    EXPECT_EQ(Entry(*f, true, f->GlyphCode(250)), u"B");
    // Clearing the field and moving on removes the entry.
    f->cbFHLink->setChecked(false);
    // With the link off, clearing touches the wide table alone; the narrow entry made earlier
    // survives.
    f->SelectGlyph(5);
    f->edHexText->clear();
    f->SelectGlyph(6);
    EXPECT_EQ(Entry(*f, true, 0xA126), u"<none>");
    EXPECT_EQ(Entry(*f, false, 0xA126), u"A");
}

TEST_F(GaijiEditor, ClosingAsksAndCancelKeepsTheForm) {
    auto f = Open();
    f->SelectGlyph(3);
    f->edHexText->setText("3042");
    answer_ = kIdCancel;
    // Closing with an unstored edit asks first; on Cancel the glyph, the edit and the window stay.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->selected(), 3);
    EXPECT_TRUE(f->modified());
    ASSERT_EQ(messages_.size(), 1u);
    // A table file that cannot be created: said so, and still modified.
    answer_ = kIdYes;
    chosen_ = QString::fromStdString(dir_.Path() + "missing/folder/x.tbl");
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->modified());
    // One box from the first attempt and two from this one: the question again, then the failed
    // save.
    EXPECT_EQ(messages_.size(), 3u);
    answer_ = kIdNo;
    // No discards the edit and lets the form close without a save.
    EXPECT_TRUE(f->close());
}

TEST_F(GaijiEditor, TheFormatIsChosenFromBothTablesAndAFailedSaveKeepsTheOldFile) {
    // The narrow table alone needs units that no code page holds.
    auto f = Open();
    f->SelectGlyph(7);
    f->edHexText->setText("0041");
    f->SelectGlyph(0);
    f->FileList->setCurrentIndex(1);
    // Switches the editor to the narrow font, whose width of 8 shows in CX; edits from here on go
    // to the narrow table.
    ASSERT_TRUE(f->LoadFontFile(1));
    EXPECT_EQ(f->CX->text(), "8");
    f->SelectGlyph(9);
    // A surrogate pair, two units for the one character U+1F600. The wide table's "A" would fit a
    // code page, so the UTF-16 header below shows that the narrow table was considered too.
    f->edHexText->setText("D83D DE00");  // a character outside both code pages
    f->SelectGlyph(0);
    const std::string path = dir_.Path() + "both.tbl";
    ASSERT_TRUE(f->WriteTable(std::u16string(path.begin(), path.end()), false, false));
    const std::string file = ReadAll(path);
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(file.rfind(":encoding=utf16", 0), 0u);
    auto again = Open(std::u16string(path.begin(), path.end()));
    EXPECT_EQ(Entry(*again, false, 0xA12A), u"\U0001F600");
    EXPECT_EQ(Entry(*again, true, 0xA128), u"A");
    // Writing where no file can be made leaves the old one as it was.
    const std::string blocked = dir_.Path() + "blocked";
    // A folder occupies the name the file would need, so creating it fails whatever the user's
    // permissions are.
    QDir().mkpath(QString::fromStdString(blocked + "/both.tbl"));
    EXPECT_FALSE(f->WriteTable(std::u16string(blocked.begin(), blocked.end()) + u"/both.tbl", false, false));
    EXPECT_EQ(ReadAll(path), file);
}

TEST_F(GaijiEditor, ShowsTheGlyphs) {
    auto f = Open();
    f->SelectGlyph(20);
    f->edHexText->setText("3042");
    f->SelectGlyph(20);
    QApplication::processEvents();
    const QImage shot = f->grab().toImage();
    // Saving an image does not create its folder, so the folder has to exist first.
    QDir().mkpath(QARN_TEST_OUTPUT_DIR);
    shot.save(QString(QARN_TEST_OUTPUT_DIR) + "/gaiji_editor.png");
    const QImage grid = Grid(*f)->grab().toImage();
    int ink = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18 * 16; ++x) ink += qGray(grid.pixel(x, y)) < 64;
    // A wide test glyph has 31 dots, 16 of edge and 16 of diagonal sharing one; 20 for each of the
    // 16 cells leaves slack.
    EXPECT_GT(ink, 16 * 20) << "the first row of glyphs is drawn";
    const QImage magnified = f->pbMagnify->grab().toImage();
    int big = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) big += qGray(magnified.pixel(x, y)) < 64;
    // At three times the size a dot covers 9 pixels, and 48 is 3 * 16. The bound asks for 16 dots
    // out of the glyph's 31.
    EXPECT_GE(big, 9 * 16) << "the selected glyph three times enlarged";
    EXPECT_EQ(f->edTCode->text().toStdU16String(), u"\u3042");
}

TEST_F(GaijiEditor, RunsModallyAndHandsItsParametersBack) {
    GaijiEditParam param{};
    param.width = 700;
    param.height = 500;
    param.extendedFormat = 0;
    param.document = -1;
    // A negative height gives the size in pixels without its sign: the field's font has pixel size
    // 20, and the -20 comes back unchanged.
    param.codeFont.height = -20;
    const std::u16string face = u"DejaVu Sans";
    // Copied without a terminator; the zero-initialised record supplies it.
    std::copy(face.begin(), face.end(), param.codeFont.faceName);
    QFont seen;
    // Starts as true, so the false expected below must have been read from the form.
    bool checked = true;
    // Queued before RunGaijiEdit blocks, and run by the modal event loop it starts.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TGaijiEditForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = form->edTCode->font();
        checked = form->cbQARN->isChecked();
        EXPECT_EQ(form->glyphCount(), 300);
        form->resize(720, 520);
        // Nothing was edited, so no question comes up; with answer_ at Cancel one would keep the
        // form open.
        form->close();
    });
    const std::u16string catalog(catalog_.begin(), catalog_.end());
    RunGaijiEdit(nullptr, catalog.c_str(), u"", nullptr, &param);
    EXPECT_EQ(seen.pixelSize(), 20);
    EXPECT_EQ(seen.family(), "DejaVu Sans");
    EXPECT_FALSE(checked);
    // The size at closing replaces the 700 by 500 passed in.
    EXPECT_EQ(param.width, 720);
    EXPECT_EQ(param.height, 520);
    EXPECT_EQ(param.extendedFormat, 0);
    EXPECT_EQ(param.codeFont.height, -20);
    EXPECT_EQ(std::u16string(param.codeFont.faceName), face);
}
