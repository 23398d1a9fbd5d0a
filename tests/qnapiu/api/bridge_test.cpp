// The EPWING driver bridge and the OLE objects it serves, seen from a
// program: each test puts a copy of libqnapiu.so into a folder of its own,
// with a stand-in driver beside it as libyovu.so (or none), so that every
// test starts from a fresh library. The stand-in's counters are read
// through a handle that only finds the driver while it is loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/qn_client.h"
#include "gen5_image.h"
#include "qnapiu.h"
#include "yovu/compound_writer.h"

namespace {

namespace fs = std::filesystem;
using Calls = qnclient::Calls<char16_t>;
using Record = qnclient::EntryRecord<char16_t>;

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A library copy in a folder of its own, with `driver` (a stand-in's file
// name, or empty for none) beside it.
class Installed {
public:
    explicit Installed(const std::string& driver) {
        std::string pattern = (fs::temp_directory_path() / "qnbridge-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::copy_file(std::string(QARN_BIN_DIR) + "/libqnapiu.so", dir_ + "/libqnapiu.so");
        // "libyovu.so" is the real driver, built beside the library.
        const std::string from = driver == "libyovu.so" ? std::string(QARN_BIN_DIR) : std::string(QARN_FAKE_DRIVERS);
        if (!driver.empty()) fs::copy_file(from + "/" + driver, dir_ + "/libyovu.so");
        std::string missing;
        loaded_ = api.Load(dir_ + "/libqnapiu.so", &missing);
        EXPECT_TRUE(loaded_) << missing;
        get_param = reinterpret_cast<decltype(get_param)>(dlsym(api.lib, "QNGetOleObjParam"));
        get_data = reinterpret_cast<decltype(get_data)>(dlsym(api.lib, "QNGetOleObjData"));
        set_ole = reinterpret_cast<decltype(set_ole)>(dlsym(api.lib, "QNSetOleObj"));
    }
    ~Installed() {
        if (api.lib) dlclose(api.lib);
        api.lib = nullptr;
        fs::remove_all(dir_);
    }
    std::u16string File(const std::string& name) const { return U16(dir_ + "/" + name); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Whether the driver is loaded now.
    bool DriverLoaded() const {
        void* d = dlopen((dir_ + "/libyovu.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (d) dlclose(d);
        return d != nullptr;
    }
    // A counter of the loaded stand-in, -1 when it is not loaded.
    int Fake(const char* name) const {
        void* d = dlopen((dir_ + "/libyovu.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!d) return -1;
        auto f = reinterpret_cast<int (*)()>(dlsym(d, name));
        const int n = f ? f() : -1;
        dlclose(d);
        return n;
    }
    void NotifyAll(int event) const {
        void* d = dlopen((dir_ + "/libyovu.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!d) return;
        if (auto f = reinterpret_cast<void (*)(int32_t)>(dlsym(d, "FakeNotifyAll"))) f(event);
        dlclose(d);
    }

    Calls api;
    int32_t (*get_param)(void*, QNOleParam*) = nullptr;
    int32_t (*get_data)(void*, void*, int32_t*) = nullptr;
    int32_t (*set_ole)(void*, const QNOleParam*, const void*, int32_t, int32_t) = nullptr;

private:
    std::string dir_;
    bool loaded_ = false;
};

// A new dictionary on a new handle.
void* Fresh(Installed& lib, const std::string& name) {
    void* h = lib.api.CreateHandle();
    const int32_t plain = 0;
    EXPECT_EQ(lib.api.Create(h, lib.File(name).c_str(), &plain), 1);
    return h;
}

// Records `word` holding the objects.
int32_t Hold(Installed& lib, void* h, const std::u16string& word, const std::vector<void*>& objects) {
    Record r;
    const std::u16string text = u"t";
    r.word = word.c_str();
    r.translation = text.c_str();
    r.objectCount = static_cast<int32_t>(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) r.objects[i] = objects[i];
    return lib.api.RecordEntry(h, &r);
}

// The object fields of the first record of a file, kind byte first.
std::vector<std::string> StoredForms(const std::string& path) {
    gen5::Contents c = gen5::Read(ReadFile(path));
    std::vector<std::string> forms;
    if (c.records.empty()) return forms;
    const std::string& body = c.records.begin()->second.body;
    for (size_t p = body.find('\0') + 1; p < body.size() && static_cast<uint8_t>(body[p]) == 0x14;) {
        const size_t n = gen5::Get16(body, p + 1);
        forms.push_back(body.substr(p + 3, n));
        p += 3 + n;
    }
    return forms;
}

// Opens a.dic, whose entry "pic" holds one OLE object without an item of
// the service: its kept head answers the parameters and the image, and
// writing the entry again with another translation leaves its stored
// form as it was.
void ExpectRewrittenUnchanged(Installed& lib, int16_t scale, int32_t size) {
    const auto before = StoredForms(lib.Path("a.dic"));
    ASSERT_EQ(before.size(), 1u);
    void* h = lib.api.CreateHandle();
    ASSERT_EQ(lib.api.Open(h, lib.File("a.dic").c_str(), 0), 1);
    Record r;
    ASSERT_EQ(lib.api.Find(h, u"pic", &r), 1);
    ASSERT_EQ(r.objectCount, 1);
    EXPECT_EQ(lib.api.GetObjectType(r.objects[0]), QN_OBJECT_OLE);
    QNOleParam param{};
    ASSERT_EQ(lib.get_param(r.objects[0], &param), 1);
    EXPECT_EQ(param.scale, scale);
    EXPECT_EQ(param.dataSize, size);
    std::vector<char> image(static_cast<size_t>(size));
    EXPECT_EQ(lib.get_data(r.objects[0], image.data(), nullptr), size);
    const std::u16string word = u"pic", text = u"changed";
    Record again;
    again.word = word.c_str();
    again.translation = text.c_str();
    again.objectCount = 1;
    again.objects[0] = r.objects[0];
    ASSERT_EQ(lib.api.RecordEntry(h, &again), 1);
    lib.api.DeleteHandle(h);
    EXPECT_EQ(StoredForms(lib.Path("a.dic")), before);
}

}  // namespace

TEST(DriverBridge, AcceptsItsVersionsAndCountsItsUses) {
    struct Case {
        const char* driver;
        bool accepted;
    };
    for (const Case& c : {Case{"libfake_yovu_300_1.so", true}, Case{"libfake_yovu_306_1.so", false}, Case{"", false}}) {
        SCOPED_TRACE(c.driver);
        Installed lib(c.driver);
        void* a = Fresh(lib, "a.dic");
        void* b = Fresh(lib, "b.dic");
        EXPECT_EQ(lib.DriverLoaded(), c.accepted) << "the opens work either way";
        if (c.accepted) {
            EXPECT_EQ(lib.Fake("FakeInits"), 1) << "loaded once for both handles";
        }
        EXPECT_EQ(lib.api.Close(a), 1);
        EXPECT_EQ(lib.DriverLoaded(), c.accepted);
        EXPECT_EQ(lib.api.Close(b), 1);
        EXPECT_FALSE(lib.DriverLoaded()) << "the second close unloads it";
        lib.api.DeleteHandle(a);
        lib.api.DeleteHandle(b);
    }
}

TEST(DriverBridge, OnlyTheLibrarysOwnFolderIsLookedIn) {
    // A driver one folder up, or in the current folder, is not loaded.
    const fs::path up = fs::temp_directory_path() / ("qnbridge-up-" + std::to_string(getpid()));
    fs::create_directories(up / "lib");
    fs::copy_file(std::string(QARN_BIN_DIR) + "/libqnapiu.so", up / "lib" / "libqnapiu.so");
    fs::copy_file(std::string(QARN_FAKE_DRIVERS) + "/libfake_yovu_300_1.so", up / "libyovu.so");
    const fs::path cwd = fs::current_path();
    fs::current_path(up);
    {
        Calls api;
        std::string missing;
        ASSERT_TRUE(api.Load((up / "lib" / "libqnapiu.so").string(), &missing)) << missing;
        void* h = api.CreateHandle();
        const int32_t plain = 0;
        EXPECT_EQ(api.Create(h, U16((up / "a.dic").string()).c_str(), &plain), 1);
        void* driver = dlopen((up / "libyovu.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(driver, nullptr);
        if (driver) dlclose(driver);
        api.DeleteHandle(h);
    }
    fs::current_path(cwd);
    fs::remove_all(up);
}

TEST(DriverBridge, OleObjectsNeedTheServiceTable) {
    for (const char* driver : {"libfake_yovu_300_0.so", "libfake_yovu_306_1.so", ""}) {
        SCOPED_TRACE(driver);
        Installed lib(driver);
        void* h = Fresh(lib, "a.dic");
        void* ole = lib.api.CreateObject(h, QN_OBJECT_OLE);
        ASSERT_NE(ole, nullptr);
        EXPECT_EQ(lib.api.GetObjectId(ole), 0);
        QNOleParam param{};
        EXPECT_EQ(lib.set_ole(ole, &param, "IMAGE", 5, 1), 0);
        EXPECT_EQ(lib.get_param(ole, &param), 0) << "no item";
        EXPECT_EQ(lib.get_data(ole, nullptr, nullptr), 0);
        lib.api.DeleteObject(ole);
        lib.api.DeleteHandle(h);
    }
}

TEST(DriverBridge, OleObjectsShareTheirItemsAndCloneIntoFreshOnes) {
    Installed lib("libfake_yovu_300_1.so");
    void* h = Fresh(lib, "a.dic");
    void* ole = lib.api.CreateObject(h, QN_OBJECT_OLE);
    QNOleParam param{};
    param.scale = 50;
    param.ratio = 80;
    ASSERT_EQ(lib.set_ole(ole, &param, "IMAGE-1", 7, 4), 1);
    const int32_t id = lib.api.GetObjectId(ole);
    EXPECT_EQ(lib.get_data(ole, nullptr, nullptr), 7);
    // One entry holds the object twice: both copies carry its id.
    ASSERT_EQ(Hold(lib, h, u"pic", {ole, ole}), 1);
    lib.api.DeleteObject(ole);
    lib.api.Close(h);
    ASSERT_EQ(lib.api.Open(h, lib.File("a.dic").c_str(), 0), 1);

    const int created = lib.Fake("FakeCreated");
    Record r;
    ASSERT_EQ(lib.api.Find(h, u"pic", &r), 1);
    ASSERT_EQ(r.objectCount, 2);
    EXPECT_EQ(lib.Fake("FakeCreated"), created + 1) << "the second object shares the first one's item";
    EXPECT_EQ(lib.api.GetObjectId(r.objects[1]), id);
    QNOleParam back{};
    ASSERT_EQ(lib.get_param(r.objects[0], &back), 1);
    EXPECT_EQ(back.rect[2], 32);
    EXPECT_EQ(back.rect[3], 16);
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(back.scale, 50);
    EXPECT_EQ(back.ratio, 80);
    EXPECT_EQ(back.dataSize, 7);
    char image[8] = {};
    int32_t aspect = 0;
    EXPECT_EQ(lib.get_data(r.objects[1], image, &aspect), 7);
    EXPECT_STREQ(image, "IMAGE-1");
    EXPECT_EQ(aspect, 4);
    lib.NotifyAll(0);  // no host hook set: the reports go nowhere

    // Into another dictionary: a fresh item that keeps the id and the image.
    void* other = Fresh(lib, "b.dic");
    const int before = lib.Fake("FakeCreated");
    ASSERT_EQ(Hold(lib, other, u"copy", {r.objects[0]}), 1);
    EXPECT_EQ(lib.Fake("FakeCreated"), before + 1);
    Record copy;
    ASSERT_EQ(lib.api.Find(other, u"copy", &copy), 1);
    ASSERT_EQ(copy.objectCount, 1);
    EXPECT_EQ(lib.api.GetObjectId(copy.objects[0]), id);
    std::memset(image, 0, sizeof image);
    EXPECT_EQ(lib.get_data(copy.objects[0], image, nullptr), 7);
    EXPECT_STREQ(image, "IMAGE-1");

    // The shared item is closed when the last object holding it goes.
    ASSERT_EQ(Hold(lib, h, u"plain", {}), 1);
    const int closed = lib.Fake("FakeClosed");
    ASSERT_EQ(lib.api.Find(h, u"plain", &r), 1);
    EXPECT_EQ(lib.Fake("FakeClosed"), closed + 1);
    lib.api.DeleteHandle(other);
    lib.api.DeleteHandle(h);
    EXPECT_FALSE(lib.DriverLoaded());
}

TEST(DriverBridge, OleObjectsWithoutAnItemKeepTheirStoredBytes) {
    // An OLE object written with the service, and one whose image the
    // service refuses: without a driver, or refused, each keeps its bytes
    // and is written back unchanged when its entry is written again.
    std::string written;
    {
        Installed lib("libfake_yovu_300_1.so");
        void* h = Fresh(lib, "a.dic");
        void* ole = lib.api.CreateObject(h, QN_OBJECT_OLE);
        QNOleParam param{};
        param.scale = 70;
        param.ratio = 100;
        ASSERT_EQ(lib.set_ole(ole, &param, "IMAGE-2", 7, 1), 1);
        ASSERT_EQ(Hold(lib, h, u"pic", {ole}), 1);
        lib.api.DeleteObject(ole);
        lib.api.DeleteHandle(h);
        written = ReadFile(lib.Path("a.dic"));
    }
    std::string refused = written;
    const size_t at = refused.find("IMAGE-2");
    ASSERT_NE(at, std::string::npos);
    refused.replace(at, 3, "BAD");
    struct Case {
        const char* driver;
        const std::string* file;
    };
    for (const Case& c : {Case{"", &written}, Case{"libfake_yovu_300_1.so", &refused}}) {
        SCOPED_TRACE(c.driver);
        Installed lib(c.driver);
        std::ofstream(lib.Path("a.dic"), std::ios::binary) << *c.file;
        ExpectRewrittenUnchanged(lib, 70, 7);
    }
}

TEST(DriverBridge, TheRealDriverKeepsObjectImagesByteForByte) {
    // An object of 32 x 16 pixels; a copy whose image is damaged, which
    // the driver refuses: that object keeps its stored bytes.
    cfbtest::ObjectShape shape;
    shape.width = 847;
    shape.height = 423;
    shape.contents = 5000;
    const cfbtest::Bytes image = cfbtest::Object(shape);
    const std::string bytes(image.begin(), image.end());
    std::string written;
    {
        Installed lib("libyovu.so");
        void* h = Fresh(lib, "a.dic");
        void* ole = lib.api.CreateObject(h, QN_OBJECT_OLE);
        QNOleParam param{};
        param.scale = 50;
        param.ratio = 80;
        ASSERT_EQ(lib.set_ole(ole, &param, image.data(), static_cast<int32_t>(image.size()), 4), 1);
        EXPECT_TRUE(lib.DriverLoaded());
        ASSERT_EQ(Hold(lib, h, u"pic", {ole}), 1);
        lib.api.DeleteObject(ole);
        lib.api.Close(h);
        ASSERT_EQ(lib.api.Open(h, lib.File("a.dic").c_str(), 0), 1);
        Record r;
        ASSERT_EQ(lib.api.Find(h, u"pic", &r), 1);
        ASSERT_EQ(r.objectCount, 1);
        QNOleParam back{};
        ASSERT_EQ(lib.get_param(r.objects[0], &back), 1);
        EXPECT_EQ(back.rect[2], 32);
        EXPECT_EQ(back.rect[3], 16);
        EXPECT_EQ(back.kind, 2);
        EXPECT_EQ(back.dataSize, static_cast<int32_t>(image.size()));
        std::string got(image.size(), '\0');
        int32_t aspect = 0;
        EXPECT_EQ(lib.get_data(r.objects[0], got.data(), &aspect), static_cast<int32_t>(image.size()));
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(aspect, 4);
        // Into another dictionary, through a fresh object of the driver.
        void* other = Fresh(lib, "b.dic");
        ASSERT_EQ(Hold(lib, other, u"copy", {r.objects[0]}), 1);
        lib.api.DeleteHandle(other);
        const auto copied = StoredForms(lib.Path("b.dic"));
        ASSERT_EQ(copied.size(), 1u);
        EXPECT_NE(copied[0].find(bytes), std::string::npos) << "the image is carried whole";
        lib.api.DeleteHandle(h);
        written = ReadFile(lib.Path("a.dic"));
        ASSERT_EQ(StoredForms(lib.Path("a.dic")).size(), 1u);
        EXPECT_NE(StoredForms(lib.Path("a.dic"))[0].find(bytes), std::string::npos);
    }
    // The directory's first entry points at itself: not a sound image.
    std::string refused = written;
    const size_t at = refused.find(bytes);
    ASSERT_NE(at, std::string::npos);
    refused[at + 2 * 512 + 76] = 0;
    refused[at + 2 * 512 + 77] = 0;
    refused[at + 2 * 512 + 78] = 0;
    refused[at + 2 * 512 + 79] = 0;
    Installed lib("libyovu.so");
    std::ofstream(lib.Path("a.dic"), std::ios::binary) << refused;
    ExpectRewrittenUnchanged(lib, 50, static_cast<int32_t>(image.size()));
}
