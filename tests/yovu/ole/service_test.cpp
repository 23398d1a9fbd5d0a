// The OLE service as its hosts reach it: each driver loaded with dlopen,
// its table filled by SetFuncAddress, every call through the table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QWidget>
#include <QDragEnterEvent>
#include <QTest>
#include <cstring>

#include "qnapi/ole_table.h"
#include "yovu/compound_writer.h"
#include "platform/event_wait.h"

namespace {

// Ch is the character type the driver writes class names in: char16_t for libyovu.so, char for
// libyovw.so. The entries of t point into the loaded module, so a Driver must outlive every call
// through its table and every window registered with it.
template <typename Ch>
struct Driver {
    using Table = qnapi::OleFuncTableT<Ch>;
    explicit Driver(const char* path) {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the driver's names out of the global scope, which
        // SetFuncAddressLeavesMissingNamesNull relies on.
        module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        // Nothing is thrown on failure: without a module or a SetFuncAddress, answer stays 0 and t
        // stays all null, so a test has to check before it calls through t.
        auto set = reinterpret_cast<int32_t (*)(void*, Table*)>(module ? dlsym(module, "SetFuncAddress") : nullptr);
        // The module handed over is the one whose names fill the table; here it is the driver
        // itself.
        if (set) answer = set(module, &t);
    }
    ~Driver() {
        if (module) dlclose(module);
    }
    void* module = nullptr;
    int32_t answer = 0;
    Table t{};
};

// Builds the image of one picture object. With link 0 the driver reports object type 2, with link
// 2 it reports type 5.
cfbtest::Bytes Picture(int link = 0) {
    cfbtest::ObjectShape shape;
    // About 26.46 units make a pixel: 5292 / 26.46 = 200 and 2646 / 26.46 = 100. The rectangle and
    // drawing tests expect exactly these pixel sizes, so change them together.
    shape.width = 5292;  // 200 x 100 pixels
    shape.height = 2646;
    shape.link = link;
    shape.contents = 6000;
    return cfbtest::Object(shape);
}

// Takes one container through its states in turn: empty, filled, emptied by a bad image, filled
// again, destroyed, then holding a link. The order matters, as several checks depend on what the
// step before left behind. A failed ASSERT leaves only this function, so the other driver is still
// tried.
template <typename Ch>
void ServesObjects(const char* path, const std::basic_string<Ch>& expected_class) {
    Driver<Ch> d(path);
    ASSERT_NE(d.module, nullptr) << dlerror();
    ASSERT_EQ(d.answer, 1);
    // Reads the table as a plain array of pointers, which holds only while its first 29 members
    // are all function pointers.
    const void* const* entries = reinterpret_cast<const void* const*>(&d.t);
    for (int i = 0; i < 29; ++i) EXPECT_NE(entries[i], nullptr) << "slot " << i;
    auto& t = d.t;
    EXPECT_EQ(t.OLEGetVersion(), 272);

    void* h = t.OLECreateObject("QARN");
    ASSERT_NE(h, nullptr);
    // An empty container answers 0 and writes nothing.
    uint8_t untouched[4] = {1, 2, 3, 4};
    // -7 is a value no call here sets as an aspect, so any write to it would show.
    int32_t aspect = -7;
    EXPECT_EQ(t.OLEGetData(h, untouched, &aspect), 0);
    EXPECT_EQ(aspect, -7);
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(t.OLEGetClassName(h, nullptr), 0);

    const cfbtest::Bytes image = Picture();
    ASSERT_EQ(t.OLESetData(h, image.data(), static_cast<int32_t>(image.size()), 1), static_cast<int32_t>(image.size()));
    // A null buffer asks for the size alone; the aspect is still written and is the one given to
    // OLESetData.
    EXPECT_EQ(t.OLEGetData(h, nullptr, &aspect), static_cast<int32_t>(image.size()));
    EXPECT_EQ(aspect, 1);
    // The 8 spare bytes hold 0xEE, so a write just past the image changes back[image.size()].
    std::vector<uint8_t> back(image.size() + 8, 0xEE);
    EXPECT_EQ(t.OLEGetData(h, back.data(), nullptr), static_cast<int32_t>(image.size()));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), back.begin())) << "the image comes back byte for byte";
    EXPECT_EQ(back[image.size()], 0xEE);

    const int32_t n = t.OLEGetClassName(h, nullptr);
    ASSERT_EQ(n, static_cast<int32_t>(expected_class.size()));
    // The length leaves out the terminator: "Paint.Picture" gives 13, so the buffer has 14 places.
    // They are filled with 'x', so the strings can only be equal if the driver writes the
    // terminator itself.
    std::vector<Ch> name(static_cast<size_t>(n) + 1, Ch('x'));
    EXPECT_EQ(t.OLEGetClassName(h, name.data()), n);
    EXPECT_EQ(std::basic_string<Ch>(name.data()), expected_class);
    // The nines show that the 0 expected in rect[0] was really written by the call.
    int32_t rect[4] = {9, 9, 9, 9};
    ASSERT_EQ(t.OLEGetRect(h, 0, rect), 1);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[2], 200);
    EXPECT_EQ(rect[3], 100);
    EXPECT_EQ(t.OLEGetObjectType(h), 2);
    EXPECT_EQ(t.OLECanDragDrop(h), 1);
    EXPECT_EQ(t.OLEIsOpened(h), 0);
    EXPECT_EQ(t.OLEAddVerbMenu(h, nullptr, 0, 100, 200), 0) << "no verbs, even with a convert id";
    EXPECT_EQ(t.OLEInsertDialog(h, 0), 0);
    EXPECT_EQ(t.OLEPasteSpecial(h, 0), 0);
    EXPECT_EQ(t.OLEPropertyDialog(nullptr, 0), 0);
    EXPECT_EQ(t.OLEChangeIconDialog(h, 0), 0);
    // Success is 0 here and -1 means nothing was sent, unlike the calls above that answer 1 for
    // yes.
    EXPECT_EQ(t.OLEMouse(h, 0, 1, 20, 10), 0) << "sent";
    EXPECT_EQ(t.OLEMouse(h, 3, 1, 20, 10), -1) << "kind 3 sends nothing";
    EXPECT_EQ(t.OLEMouse(nullptr, 0, 1, 20, 10), -1);
    t.OLEDoVerb(h, 0);
    t.OLEClose(h);
    EXPECT_EQ(t.OLEGetData(h, nullptr, nullptr), static_cast<int32_t>(image.size())) << "verbs change nothing";

    // A bad image is refused: 0, and the container is empty.
    cfbtest::Bytes bad = image;
    // The container still holds the good picture at this point, so the size of 0 afterwards shows
    // that a refused image also drops the old object.
    bad.resize(bad.size() / 2);
    EXPECT_EQ(t.OLESetData(h, bad.data(), static_cast<int32_t>(bad.size()), 1), 0);
    EXPECT_EQ(t.OLEGetData(h, nullptr, nullptr), 0);
    EXPECT_EQ(t.OLESetData(h, nullptr, 10, 1), 0);

    // Destroyed, the same container takes a new object.
    ASSERT_NE(t.OLESetData(h, image.data(), static_cast<int32_t>(image.size()), 4), 0);
    // Only the object goes: h stays a valid handle, and the calls below keep using it.
    t.OLEDestroyObject(h);
    EXPECT_EQ(t.OLEGetData(h, nullptr, nullptr), 0);
    const cfbtest::Bytes link = Picture(2);
    ASSERT_EQ(t.OLESetData(h, link.data(), static_cast<int32_t>(link.size()), 4), static_cast<int32_t>(link.size()));
    EXPECT_EQ(t.OLEGetObjectType(h), 5);
    EXPECT_EQ(t.OLECanDragDrop(h), 0) << "shown as an icon";
    // A foreign pointer is no handle.
    int not_a_handle = 0;
    // The address is readable and not null, so a null check alone would not be enough to answer 0.
    EXPECT_EQ(t.OLEGetData(&not_a_handle, nullptr, nullptr), 0);
}

}  // namespace

// The same steps run for both drivers; the trace names the library in each failure message, since
// the line numbers are the same.
TEST(OleService, ServesObjectsThroughEitherDriversTable) {
    {
        SCOPED_TRACE("libyovu.so");
        ServesObjects<char16_t>(YOVU_LIB, u"Paint.Picture");
    }
    {
        SCOPED_TRACE("libyovw.so");
        ServesObjects<char>(YOVW_LIB, "Paint.Picture");
    }
}

TEST(OleService, SetFuncAddressLeavesMissingNamesNull) {
    Driver<char16_t> d(YOVU_LIB);
    ASSERT_NE(d.module, nullptr);
    // Looked up again with a void** parameter, so that a raw array can stand in for the table.
    auto set = reinterpret_cast<int32_t (*)(void*, void**)>(dlsym(d.module, "SetFuncAddress"));
    void* self = dlopen(nullptr, RTLD_NOW);  // this program exports none of the names
    void* entries[29];
    // Filled with a non-null pattern, so each null found later must have been written by
    // SetFuncAddress. The answer is 1 even with all names missing, so it does not tell a host that
    // the table is complete.
    std::memset(entries, 0xAB, sizeof entries);
    EXPECT_EQ(set(self, entries), 1);
    for (void* s : entries) EXPECT_EQ(s, nullptr);
    dlclose(self);
}

TEST(OleService, DrawsAFramedPlaceholderAtTheOrigin) {
    Driver<char16_t> d(YOVU_LIB);
    auto& t = d.t;
    void* h = t.OLECreateObject("QARN");
    const cfbtest::Bytes image = Picture();
    ASSERT_NE(t.OLESetData(h, image.data(), static_cast<int32_t>(image.size()), 1), 0);
    QImage canvas(260, 160, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The painter must end before the canvas is saved and read, hence the inner block.
        QPainter painter(&canvas);
        const int32_t origin[2] = {10, 20};
        t.OLEDraw(h, &painter, origin);
    }
    // The saved picture is for looking at; no check depends on it.
    QDir().mkpath(QARN_TEST_OUTPUT_DIR);
    canvas.save(QString(QARN_TEST_OUTPUT_DIR) + "/ole_placeholder.png");
    // The frame runs from (10, 20) to (209, 119); outside it stays white.
    const QRgb frame = canvas.pixel(10, 20);
    // The frame's colour is left open: it only has to differ from white and be the same in both
    // corners. The far corner is 10 + 200 - 1 = 209 and 20 + 100 - 1 = 119.
    EXPECT_NE(frame, qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(209, 119), frame);
    EXPECT_EQ(canvas.pixel(9, 20), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(210, 119), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(10, 120), qRgb(255, 255, 255));
    // The class name is written inside: dark pixels away from the frame.
    int ink = 0;
    // Starts 5 pixels inside the frame, so that its lines are not counted as text.
    for (int y = 25; y < 115; ++y)
        for (int x = 15; x < 205; ++x) ink += qGray(canvas.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
    // An empty container draws nothing.
    t.OLEDestroyObject(h);
    // Drawn at (0, 0), a frame would colour the very pixel checked below.
    QImage blank(50, 50, QImage::Format_RGB32);
    blank.fill(Qt::white);
    {
        QPainter painter(&blank);
        const int32_t origin[2] = {0, 0};
        t.OLEDraw(h, &painter, origin);
    }
    EXPECT_EQ(blank.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(OleService, CopyThenPasteGivesTheSameImage) {
    Driver<char16_t> d(YOVU_LIB);
    auto& t = d.t;
    void* from = t.OLECreateObject("QARN");
    const cfbtest::Bytes image = Picture();
    // Aspect 4, where most tests use 1, shows after the paste that the aspect travels with the
    // object.
    ASSERT_NE(t.OLESetData(from, image.data(), static_cast<int32_t>(image.size()), 4), 0);
    // Cleared first, so that the answer 0 does not depend on what an earlier test copied.
    QApplication::clipboard()->clear();
    EXPECT_EQ(t.OLECanPaste(0, 0), 0);
    t.OLECopy(from);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("application/x-qarn-ole-object"));
    EXPECT_TRUE(mime->hasImage() || mime->hasFormat("image/png")) << "a picture for other programs";
    EXPECT_EQ(t.OLECanPaste(0, 0), 1);
    EXPECT_EQ(t.OLECanPaste(0, 1), 0) << "no link source";

    void* to = t.OLECreateObject("QARN");
    t.OLEPaste(to, 0);
    std::vector<uint8_t> back(image.size());
    int32_t aspect = 0;
    ASSERT_EQ(t.OLEGetData(to, back.data(), &aspect), static_cast<int32_t>(image.size()));
    EXPECT_EQ(back, image);
    EXPECT_EQ(aspect, 4);
    // As a link: the clipboard offers an object but no link source, so the
    // container is left empty.
    t.OLEPaste(to, 1);
    // The container held the pasted object until now, so 0 means the failed link paste emptied it.
    EXPECT_EQ(t.OLEGetData(to, nullptr, nullptr), 0);
}

namespace {

// What the callbacks record and need. They are plain functions, so they share the one global
// g_seen; create and get_data are copied from the table to let OnDrop call the driver.
struct Seen {
    int enter = 0, over = 0, leave = 0, drop = 0;
    uint8_t accept = 1;
    std::vector<uint8_t> image;
    void* create_from_data = nullptr;
    void* (*create)(void*, const char*, uint8_t) = nullptr;
    int32_t (*get_data)(void*, void*, int32_t*) = nullptr;
};
Seen g_seen;

// Sets an effect even when it refuses, so the refusal rests on the returned value alone.
uint8_t OnEnter(intptr_t, uint32_t, int32_t, int32_t, uint32_t* effect) {
    ++g_seen.enter;
    *effect = 1;
    return g_seen.accept;
}
int32_t OnOver(intptr_t, uint32_t, int32_t, int32_t, uint32_t* effect) {
    *effect = 1;
    return ++g_seen.over;
}
int32_t OnLeave(intptr_t) { return ++g_seen.leave; }
uint8_t OnDrop(intptr_t user, void* data, uint32_t, int32_t, int32_t, uint32_t*) {
    EXPECT_EQ(user, 5);
    ++g_seen.drop;
    // The host makes an object of the dropped data.
    void* h = g_seen.create(data, "QARN", 0);
    if (h == nullptr) return 0;
    // Two calls: the first asks for the size, the second fills the buffer made to fit.
    g_seen.image.resize(static_cast<size_t>(g_seen.get_data(h, nullptr, nullptr)));
    g_seen.get_data(h, g_seen.image.data(), nullptr);
    return 1;
}

// Makes the window a drop target whose functions record into g_seen.
void* RegisterSeen(const qnapi::OleFuncTableT<char16_t>& t, QWidget& window) {
    using Regist = void* (*)(void*, intptr_t, void*, void*, void*, void*);
    // The cast gives the table's entry the signature used here; the compiler cannot check that the
    // two agree.
    auto regist = reinterpret_cast<Regist>(reinterpret_cast<void*>(t.RegistTarget));
    // Starts every count at 0 and accept at 1, so a test must set accept after registering.
    g_seen = Seen{};
    g_seen.create = t.OLECreateObjectFromDataObject;
    g_seen.get_data = t.OLEGetData;
    // The order is enter, over, leave, drop. All four go as void*, so a swapped pair would still
    // compile. The 5 is the user value OnDrop expects back.
    return regist(&window, 5, reinterpret_cast<void*>(&OnEnter), reinterpret_cast<void*>(&OnOver),
                  reinterpret_cast<void*>(&OnLeave), reinterpret_cast<void*>(&OnDrop));
}

}  // namespace

TEST(OleService, RegisteredWindowsHandTheirDragsToTheHost) {
    // Declared before the window, so the window is destroyed while the driver's code is still
    // loaded.
    Driver<char16_t> d(YOVU_LIB);
    auto& t = d.t;
    QWidget window;
    window.resize(100, 100);
    void* target = RegisterSeen(t, window);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(window.acceptDrops());

    const cfbtest::Bytes image = Picture();
    void* source = t.OLECreateObject("QARN");
    ASSERT_NE(t.OLESetData(source, image.data(), static_cast<int32_t>(image.size()), 1), 0);
    t.OLECopy(source);
    // A copy of the clipboard's formats that the test owns. The events only point to it, so it is
    // deleted after the last one.
    QMimeData* mime = new QMimeData;
    for (const QString& f : QApplication::clipboard()->mimeData()->formats())
        mime->setData(f, QApplication::clipboard()->mimeData()->data(f));

    const QPointF at(10, 10);
    // A refused enter: over and leave are not heard, the drop fails.
    g_seen.accept = 0;
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QDropEvent refused(at, Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(g_seen.enter, 1);
    EXPECT_EQ(g_seen.over, 0);
    EXPECT_EQ(g_seen.drop, 0);
    // An accepted drag: over, then the drop makes the object again.
    g_seen.accept = 1;
    QDragEnterEvent enter2(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter2);
    EXPECT_TRUE(enter2.isAccepted());
    QDragMoveEvent move2(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move2);
    EXPECT_EQ(g_seen.over, 1);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&window, &leave);
    EXPECT_EQ(g_seen.leave, 1);
    // The leave ended the second drag, so a new enter has to come before the drop.
    QDragEnterEvent enter3(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter3);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(g_seen.drop, 1);
    EXPECT_EQ(g_seen.image, image);

    t.UnregistTarget(target, &window);
    QDragEnterEvent after(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &after);
    // Three enters were heard: the refused one and two accepted. The one sent after UnregistTarget
    // would have made four.
    EXPECT_EQ(g_seen.enter, 3) << "no longer heard";
    delete mime;
}

TEST(OleService, ADragWithoutADropAnswersFalseAndKeepsTheFlag) {
    Driver<char16_t> d(YOVU_LIB);
    auto& t = d.t;
    QWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventWaitMs));
    // Registered so that a drop on this window, if one came, would be counted in g_seen.drop.
    void* target = RegisterSeen(t, window);
    void* h = t.OLECreateObject("QARN");
    const cfbtest::Bytes image = Picture();
    ASSERT_NE(t.OLESetData(h, image.data(), static_cast<int32_t>(image.size()), 1), 0);

    // Without a held button the drag ends at once, without a drop.
    uint8_t flag = 7;
    EXPECT_EQ(t.OLEDoDragDrop(h, &flag), 0);
    EXPECT_EQ(flag, 7) << "left as it was";
    EXPECT_EQ(g_seen.drop, 0);

    t.UnregistTarget(target, &window);
    // An empty container makes no drag at all.
    void* empty = t.OLECreateObject("QARN");
    EXPECT_EQ(t.OLEDoDragDrop(empty, &flag), 0);
}
