// The older EPWING driver's bridge and the OLE objects it serves, seen from
// a program: each test puts a copy of libqnapiw.so into a folder of its
// own, with a stand-in driver beside it as libyovw.so (or none), so that
// every test starts from a fresh library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "api/legacy_calls.h"
#include "client/qn_client.h"
#include "engine/qarn.h"
#include "legacy_test_util.h"
#include "engine/yovw_bridge.h"
#include "yovu/include/yovu.h"
#include "yovu/compound_writer.h"

namespace {

namespace fs = std::filesystem;
using Record = qnclient::EntryRecord<char>;

// A private installation of the library. A copy under a new path is mapped separately by dlopen,
// so its global state and the driver's counters start afresh in each test. The chosen driver is
// always installed as libyovw.so whatever its own file name, and an empty name installs none.
// Dictionaries go into the same folder and vanish with it.
class Installed {
public:
    explicit Installed(const std::string& driver) {
        // mkdtemp replaces the X letters in place, so it needs a writable buffer and not a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "qnbridgew-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::copy_file(std::string(QARN_BIN_DIR) + "/libqnapiw.so", dir_ + "/libqnapiw.so");
        // "libyovw.so" is the real driver, built beside the library.
        const std::string from = driver == "libyovw.so" ? std::string(QARN_BIN_DIR) : std::string(QARN_FAKE_DRIVERS);
        if (!driver.empty()) fs::copy_file(from + "/" + driver, dir_ + "/libyovw.so");
        std::string missing;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(api.Load(dir_ + "/libqnapiw.so", &missing)) << missing;
        EXPECT_TRUE(x.Bind(api.lib, &missing)) << missing;
    }
    // The library is unloaded before its folder is removed. The member api is destroyed after this
    // body, so its pointer is cleared first and does not keep a closed handle. Tests delete their
    // own handles before this point, while the calls still exist.
    ~Installed() {
        if (api.lib) dlclose(api.lib);
        api.lib = nullptr;
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // RTLD_NOLOAD finds the driver only if it is already mapped, so asking never loads it. A
    // successful answer adds a reference, which the caller has to give back with dlclose or the
    // driver would stay mapped.
    void* Driver() const { return dlopen((dir_ + "/libyovw.so").c_str(), RTLD_NOW | RTLD_NOLOAD); }
    bool DriverLoaded() const {
        void* d = Driver();
        if (d) dlclose(d);
        return d != nullptr;
    }
    // The answer is -1 both when the driver is not mapped and when it lacks the named function.
    int Fake(const char* name) const {
        void* d = Driver();
        if (!d) return -1;
        auto f = reinterpret_cast<int (*)()>(dlsym(d, name));
        const int n = f ? f() : -1;
        dlclose(d);
        return n;
    }
    std::string Settings() const {
        void* d = Driver();
        if (!d) return {};
        auto f = reinterpret_cast<const char* (*)()>(dlsym(d, "FakeSettings"));
        // The text is copied before the reference is dropped, since it may lie in the driver's own
        // memory.
        std::string s = f ? f() : "";
        dlclose(d);
        return s;
    }
    // Returns a handle with a new, open dictionary on it; the caller deletes the handle.
    void* Fresh(const std::string& name) {
        void* h = api.CreateHandle();
        const int32_t plain = 0;
        EXPECT_EQ(api.Create(h, Path(name).c_str(), &plain), 1);
        return h;
    }

    qnclient::Calls<char> api;
    legacy_api::Extra x;

private:
    std::string dir_;
};

// The same object may be listed more than once, and each mention becomes a link of its own. The
// list has to fit the record's array.
int32_t Hold(Installed& lib, void* h, const char* word, const std::vector<void*>& objects) {
    Record r;
    r.word = word;
    r.translation = "t";
    r.objectCount = static_cast<int32_t>(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) r.objects[i] = objects[i];
    return lib.api.RecordEntry(h, &r);
}

// The stored objects of a word, as the engine reads them.
std::vector<qnapiw::JLink> Stored(const std::string& path, const char* word) {
    // The file is read by the engine linked into the test, not through the library under test.
    // Callers close or delete the writing handle first, and the links are returned by value, so
    // they outlive the engine object.
    qnapiw::Qarn q;
    EXPECT_EQ(q.OpenReadOnly(path), 0);
    qnapiw::Japa j;
    EXPECT_EQ(q.Find(word, &j), 1);
    return j.links;
}

// The driver fills the head of the host's link record as its own.
static_assert(offsetof(THyperLink, kind) == offsetof(EPHyperLink, kind) &&
                  offsetof(THyperLink, owner) == offsetof(EPHyperLink, owner) &&
                  offsetof(THyperLink, flags) == offsetof(EPHyperLink, flags) &&
                  offsetof(THyperLink, length) == offsetof(EPHyperLink, length) &&
                  offsetof(THyperLink, start) == offsetof(EPHyperLink, start) &&
                  offsetof(THyperLink, target) == offsetof(EPHyperLink, target) &&
                  sizeof(THyperLink) >= sizeof(EPHyperLink),
              "the host's link record begins with the driver's");
// The offsets are compared at compile time, so moving one of these fields in one record alone
// stops the build.
static_assert(offsetof(YovwDriverRecord, version) == offsetof(EPWingDriverIF, version) &&
                  offsetof(YovwDriverRecord, auto_link) == offsetof(EPWingDriverIF, autoLink),
              "the bridge's record is the driver's");

}  // namespace

TEST(LegacyDriverBridge, AcceptsItsVersionsAndCountsItsUses) {
    struct Case {
        const char* driver;
        bool accepted;
        bool stays_mapped;  // the real driver keeps itself mapped once loaded
    };
    for (const Case& c : {Case{"libfake_yovw_300.so", true, false}, Case{"libfake_yovw_306.so", false, false},
                          Case{"", false, false}, Case{"libyovw.so", true, true}}) {
        SCOPED_TRACE(c.driver);
        Installed lib(c.driver);
        void* a = lib.Fresh("a.dic");
        // A created and an opened dictionary on two handles.
        lib.api.Close(a);
        // Handle a now holds an opened dictionary and b, next, a created one, so both ways of
        // starting to use the driver are covered.
        ASSERT_EQ(lib.api.Open(a, lib.Path("a.dic").c_str(), 0), 1);
        void* b = lib.Fresh("b.dic");
        EXPECT_EQ(lib.DriverLoaded(), c.accepted) << "the dictionaries open either way";
        if (c.accepted && lib.Fake("FakeInits") >= 0) {
            EXPECT_EQ(lib.Fake("FakeInits"), 1) << "bound once for both handles";
            EXPECT_EQ(lib.Settings(), "Software\\Velmora\\QNAPIW");
        }
        EXPECT_EQ(lib.api.Close(a), 1);
        // With two dictionaries open, closing a leaves the use by b, so the driver must not be
        // unloaded yet.
        EXPECT_EQ(lib.DriverLoaded(), c.accepted) << "the first close keeps it";
        EXPECT_EQ(lib.api.Close(b), 1);
        EXPECT_EQ(lib.DriverLoaded(), c.stays_mapped) << "the second close frees it";
        lib.api.DeleteHandle(a);
        lib.api.DeleteHandle(b);
    }
}

// Puts a usable driver in the folder above the library and makes that folder the current one. The
// driver must stay unmapped, because the library looks only beside itself.
TEST(LegacyDriverBridge, OnlyTheLibrarysOwnFolderIsLookedIn) {
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    const fs::path up = fs::temp_directory_path() / ("qnbridgew-up-" + std::to_string(getpid()));
    fs::create_directories(up / "lib");
    fs::copy_file(std::string(QARN_BIN_DIR) + "/libqnapiw.so", up / "lib" / "libqnapiw.so");
    fs::copy_file(std::string(QARN_FAKE_DRIVERS) + "/libfake_yovw_300.so", up / "libyovw.so");
    // The current folder belongs to the whole process, so it is saved here and restored for the
    // tests that follow.
    const fs::path cwd = fs::current_path();
    fs::current_path(up);
    {
        // The inner block ends the life of api before the folder is removed.
        qnclient::Calls<char> api;
        std::string missing;
        ASSERT_TRUE(api.Load((up / "lib" / "libqnapiw.so").string(), &missing)) << missing;
        void* h = api.CreateHandle();
        const int32_t plain = 0;
        EXPECT_EQ(api.Create(h, (up / "a.dic").c_str(), &plain), 1);
        // Asks by full path, without loading, whether this very file is mapped; null is the wanted
        // answer.
        void* driver = dlopen((up / "libyovw.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(driver, nullptr) << "neither the current folder nor the one above";
        if (driver) dlclose(driver);
        api.DeleteHandle(h);
    }
    fs::current_path(cwd);
    fs::remove_all(up);
}

// Follows an OLE object through three stages: the bytes stored when it is recorded, the objects
// made when it is read back or copied to another dictionary, and its treatment by a library with
// no driver, which can only carry the stored bytes along.
TEST(LegacyDriverBridge, OleObjectsStoreTheirHeadAndKeepTheirBytesWithoutAnItem) {
    std::vector<qnapiw::JLink> stored;
    {
        Installed lib("libfake_yovw_300.so");
        void* h = lib.Fresh("a.dic");
        void* ole = lib.api.CreateObject(h, QN_OBJECT_OLE);
        QNOleParam param{};
        param.scale = 70;
        param.ratio = 90;
        // The 7 is the byte count of "IMAGE-2" without its NUL, and the 4 is the draw aspect found
        // again in the stored head.
        ASSERT_EQ(lib.x.QNSetOleObj(static_cast<QNObject*>(ole), &param, "IMAGE-2", 7, 4), 1);
        // An OLE object takes no EPWING numbers.
        EXPECT_EQ(lib.x.QNSetEPWingData(static_cast<QNObject*>(ole), 1, 1), 0);
        ASSERT_EQ(Hold(lib, h, "pic", {ole, ole}), 1);
        // The object may go as soon as the entry is recorded; the file no longer depends on it.
        lib.api.DeleteObject(ole);
        lib.api.Close(h);
        stored = Stored(lib.Path("a.dic"), "pic");
        ASSERT_EQ(stored.size(), 2u);
        const std::string& form = stored[0].data;
        // id, empty title, then the 62-byte head and the image.
        ASSERT_EQ(form.size(), 4u + 1 + 62 + 7);
        // Five bytes are skipped: the 4-byte id and the NUL of the empty title. The image then
        // starts at 5 + 62 = 67, where the last check of this group looks for it.
        const uint8_t* head = reinterpret_cast<const uint8_t*>(form.data()) + 5;
        // The head opens with its own size, low byte first.
        EXPECT_EQ(head[0] | head[1] << 8, 62);
        EXPECT_STREQ(reinterpret_cast<const char*>(head + 2), "Paint.Picture");
        EXPECT_EQ(head[26], 4) << "the draw aspect";
        EXPECT_EQ(head[46], 32) << "the extent's width";
        EXPECT_EQ(head[54], 2) << "the object type";
        EXPECT_EQ(head[58], 70);
        EXPECT_EQ(form.substr(67), "IMAGE-2");

        // Read back, the two objects share one item of the service.
        ASSERT_EQ(lib.api.Open(h, lib.Path("a.dic").c_str(), 0), 1);
        // The counter is read just before the search, so the difference of one counts only what
        // Find creates for the two links.
        const int created = lib.Fake("FakeCreated");
        Record r;
        ASSERT_EQ(lib.api.Find(h, "pic", &r), 1);
        ASSERT_EQ(r.objectCount, 2);
        EXPECT_EQ(lib.Fake("FakeCreated"), created + 1);
        QNOleParam back{};
        // The second object is asked on purpose: it has to answer through the item it shares with
        // the first.
        ASSERT_EQ(lib.x.QNGetOleObjParam(static_cast<QNObject*>(r.objects[1]), &back), 1);
        EXPECT_EQ(back.dataSize, 7);
        EXPECT_EQ(back.scale, 100) << "a loaded object shows at 100";
        // Into another dictionary: a new item that carries the image.
        void* other = lib.Fresh("b.dic");
        // The object belongs to the record found through h, so h stays open while the other
        // dictionary takes it.
        ASSERT_EQ(Hold(lib, other, "copy", {r.objects[0]}), 1);
        lib.api.DeleteHandle(other);
        const auto copied = Stored(lib.Path("b.dic"), "copy");
        ASSERT_EQ(copied.size(), 1u);
        EXPECT_EQ(copied[0].data.substr(copied[0].data.size() - 7), "IMAGE-2");
        lib.api.DeleteHandle(h);
    }
    // Without a driver the objects have no item: their stored bytes are
    // kept and written back unchanged when the entry is written again.
    Installed bare("");
    {
        Installed maker("libfake_yovw_300.so");
        void* h = maker.Fresh("a.dic");
        void* ole = maker.api.CreateObject(h, QN_OBJECT_OLE);
        // A null parameter record is accepted too.
        ASSERT_EQ(maker.x.QNSetOleObj(static_cast<QNObject*>(ole), nullptr, "IMAGE-3", 7, 1), 1);
        ASSERT_EQ(Hold(maker, h, "pic", {ole}), 1);
        maker.api.DeleteObject(ole);
        // Deleting the handle ends the writing, so the file copied next is complete.
        maker.api.DeleteHandle(h);
        fs::copy_file(maker.Path("a.dic"), bare.Path("a.dic"));
    }
    // Taken before the library opens the file, as the measure for the bytes after rewriting.
    const auto before = Stored(bare.Path("a.dic"), "pic");
    void* h = bare.api.CreateHandle();
    ASSERT_EQ(bare.api.Open(h, bare.Path("a.dic").c_str(), 0), 1);
    Record r;
    ASSERT_EQ(bare.api.Find(h, "pic", &r), 1);
    ASSERT_EQ(r.objectCount, 1);
    EXPECT_EQ(bare.api.GetObjectType(r.objects[0]), QN_OBJECT_OLE);
    QNOleParam param{};
    // The type is still known from the stored link, but the parameters would have to come from an
    // item.
    EXPECT_EQ(bare.x.QNGetOleObjParam(static_cast<QNObject*>(r.objects[0]), &param), 0) << "no item";
    Record again;
    again.word = "pic";
    again.translation = "changed";
    again.objectCount = 1;
    // The object found goes back into a new record for the same word, so the entry is replaced
    // while its object has to survive.
    again.objects[0] = r.objects[0];
    ASSERT_EQ(bare.api.RecordEntry(h, &again), 1);
    bare.api.DeleteHandle(h);
    const auto after = Stored(bare.Path("a.dic"), "pic");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind, 1);
    // The whole stored form is compared, with its id, title, head and image.
    EXPECT_EQ(after[0].data, before[0].data);
}

// Repeats the storing, reading and copying with the real driver and a complete generated object in
// place of seven letters, to show that no byte of the image changes on the way.
TEST(LegacyDriverBridge, TheRealDriverKeepsObjectImagesByteForByte) {
    cfbtest::ObjectShape shape;
    // The unit is 0.01 mm: at 96 dots an inch, 847 * 96 / 2540 is about 32 and 423 * 96 / 2540
    // about 16.
    shape.width = 847;  // 32 x 16 pixels
    shape.height = 423;
    shape.contents = 5000;
    const cfbtest::Bytes image = cfbtest::Object(shape);
    // Built from iterators, so zero bytes in the image do not cut the string short.
    const std::string bytes(image.begin(), image.end());
    Installed lib("libyovw.so");
    void* h = lib.Fresh("a.dic");
    void* ole = lib.api.CreateObject(h, QN_OBJECT_OLE);
    QNOleParam param{};
    param.scale = 70;
    param.ratio = 90;
    ASSERT_EQ(lib.x.QNSetOleObj(static_cast<QNObject*>(ole), &param, image.data(), static_cast<int32_t>(image.size()), 4),
              1);
    ASSERT_EQ(Hold(lib, h, "pic", {ole}), 1);
    lib.api.DeleteObject(ole);
    lib.api.Close(h);
    const auto stored = Stored(lib.Path("a.dic"), "pic");
    ASSERT_EQ(stored.size(), 1u);
    const std::string& form = stored[0].data;
    ASSERT_EQ(form.size(), 4u + 1 + 62 + image.size());
    const uint8_t* head = reinterpret_cast<const uint8_t*>(form.data()) + 5;
    EXPECT_STREQ(reinterpret_cast<const char*>(head + 2), "Paint.Picture");
    EXPECT_EQ(head[26], 4) << "the draw aspect";
    // The parameters set no extent, so this width matches the one in the image itself, 847 units
    // or 32 pixels.
    EXPECT_EQ(head[46], 32) << "the extent's width";
    EXPECT_EQ(head[54], 2) << "the object type";
    EXPECT_EQ(form.substr(67), bytes);

    ASSERT_EQ(lib.api.Open(h, lib.Path("a.dic").c_str(), 0), 1);
    Record r;
    ASSERT_EQ(lib.api.Find(h, "pic", &r), 1);
    ASSERT_EQ(r.objectCount, 1);
    QNOleParam back{};
    ASSERT_EQ(lib.x.QNGetOleObjParam(static_cast<QNObject*>(r.objects[0]), &back), 1);
    EXPECT_EQ(back.dataSize, static_cast<int32_t>(image.size()));
    void* other = lib.Fresh("b.dic");
    ASSERT_EQ(Hold(lib, other, "copy", {r.objects[0]}), 1);
    lib.api.DeleteHandle(other);
    const auto copied = Stored(lib.Path("b.dic"), "copy");
    ASSERT_EQ(copied.size(), 1u);
    // The image is compared from the end of the form, so the id and head before it may differ in
    // the copy.
    EXPECT_EQ(copied[0].data.substr(copied[0].data.size() - image.size()), bytes);
    lib.api.DeleteHandle(h);
}
