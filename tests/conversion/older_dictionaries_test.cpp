// The converter reading dictionaries of the older generations through the
// access libraries: generation-2, -3 and -4 files (the legacy image writer,
// and objects recorded through libqnapiw.so) and a generation-5 file made
// through libqnapiu.so, each converted by the application's converter
// (Qarn2 falling back on QarnAnsi and QarnUni) into a native dictionary
// whose contents equal the source read through its library; a missing
// library and a damaged source fail the conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "conversion/dll_dictionary.h"
#include "conversion/file_types.h"
#include "conversion/native_engine_qarn.h"
#include "conversion/qarn2.h"
#include "conversion/uty_convert.h"
#include "langproc/cconv_table_man.h"
#include "conversion_test_util.h"
#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "dictionary/jlink_ole.h"
#include "qnapiu/client/qn_client.h"
#include "qnapiw/legacy_image.h"

namespace {

namespace li = legacy_image;

// One entry as a text export shows it, objects by kind and id.
struct Exported {
    // Owned copies, because the record they are taken from is cleared and reused for the next
    // entry.
    std::u16string word, translation, example;
    int attribute = 0;
    std::vector<std::string> objects;
    // Member-wise comparison, so the order of the objects counts as well as their number and
    // description.
    bool operator==(const Exported&) const = default;
};
// googletest prints a failed comparison through this operator, giving readable entries instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Exported& e) {
    os << U16ToUtf8(e.word) << "|" << U16ToUtf8(e.translation) << "|" << U16ToUtf8(e.example) << "|" << e.attribute;
    for (const std::string& o : e.objects) os << "|" << o;
    return os;
}

// Gives "kind:id" and, for kinds 0, 2 and 7, a suffix with the content. Five bytes of binary data
// with id 0 become "0:0:5"; an EPWING reference of 12 and 3456 becomes "7:0:12@3456". Other kinds
// are told apart by kind and id alone.
std::string Describe(JLink* link) {
    std::string d = std::to_string(link->kind()) + ":" + std::to_string(link->id());
    // The cast relies on kind() naming the class. Only the payload's length enters the text, so a
    // change of its bytes at equal length would not show in a comparison.
    if (link->kind() == 0) d += ":" + std::to_string(static_cast<JLUFO*>(link)->payload()->size());
    if (link->kind() == 2) {
        __tnstrW name;
        d += ":" + U16ToUtf8(link->GetDisplayName(name));
    }
    if (link->kind() == 7) {
        auto* e = static_cast<JLEPWing*>(link);
        d += ":" + std::to_string(e->value16()) + "@" + std::to_string(e->value32());
    }
    return d;
}

// Reads from the dictionary's current position to its end. ReadNext stops the loop with a nonzero
// result both at the end and on a failure, so the caller must look at *error: 0 means that the
// walk really ended.
std::vector<Exported> Export(Dictionary& dic, int* error) {
    std::vector<Exported> out;
    __tnstrW word;
    Japa japa;
    while (dic.ReadNext(word, japa) == 0) {
        // The field flag (0x10) is how a body is stored, not what it says.
        Exported e{std::u16string(word.view()), std::u16string(japa.translation.view()),
                   std::u16string(japa.example.view()), japa.attribute & ~0x10, {}};
        // Objects are described here, while the record still holds them; only the strings outlive
        // the Clear below.
        for (int i = 0; i < japa.objects.Count(); ++i) e.objects.push_back(Describe(japa.objects.Get(i)));
        out.push_back(std::move(e));
        japa.Clear();
    }
    *error = dic.GetErrorCode();
    return out;
}

// An object service that makes objects but takes no image.
void* MakeObject(const char*) { return reinterpret_cast<void*>(1); }
int32_t RefuseImage(void*, const void*, int32_t, int32_t) { return 0; }
// The table is built once and is static, so the returned pointer stays valid for the whole run.
// Functions not set here are null.
const OleFuncTable* RefusingService() {
    static OleFuncTable table = [] {
        OleFuncTable t{};
        t.OLECreateObject = &MakeObject;
        t.OLESetData = &RefuseImage;
        return t;
    }();
    return &table;
}

// Shared ground for the tests: SetUp changes process-wide settings (native engine, link makers,
// access libraries) and TearDown puts them back. Legacy, Gen4 and Gen5 write source files through
// the two libraries the fixture loads itself, and return the path for a converter to open.
class OlderDictionaries : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the next line installs another engine, or TearDown would have
        // nothing to restore.
        previous_ = GetNativeDicEngine();
        InstallQarnNativeEngine();
        // File links and OLE objects of the native side decode into their
        // classes.
        RegisterFileObjectMakers();
        EnableAccessLibraries(true, QARN_BIN_DIR);
        std::string missing;
        // The fixture's own binding, used to write the sources. It does not depend on the switch
        // above, so files can be made whatever a test does to that switch.
        ASSERT_TRUE(ansi.Load(std::string(QARN_BIN_DIR) + "/libqnapiw.so", &missing)) << missing;
        ASSERT_TRUE(uni.Load(std::string(QARN_BIN_DIR) + "/libqnapiu.so", &missing)) << missing;
        // Looked up by name in the library just loaded, so it has to follow the Load.
        ansi_epwing = reinterpret_cast<decltype(ansi_epwing)>(dlsym(ansi.lib, "QNSetEPWingData"));
        ASSERT_TRUE(ansi_epwing);
    }
    void TearDown() override {
        EnableAccessLibraries(false);
        // A null maker takes the registration for that kind out again; the makers are process-wide
        // and would otherwise reach later tests.
        for (uint8_t kind : {1, 2, 5}) RegisterLinkMaker(kind, nullptr);
        SetNativeDicEngine(previous_);
    }

    // Records "zz-objects" with a binary object, a file link, a sound and
    // (through the legacy library) an EPWING reference on an open handle.
    template <typename Ch, class Calls>
    void RecordObjects(Calls& api, void* h, bool epwing) {
        // Copies character by character, which lets the same ASCII literals serve both the char
        // and the char16_t library. Text beyond ASCII would not come out right in the wide case.
        auto T = [](const char* s) { return std::basic_string<Ch>(s, s + std::strlen(s)); };
        // The zero in the middle shows that the payload is carried by length and not as a string:
        // cut at the zero, it would export as "0:0:2" instead of "0:0:5".
        static const uint8_t payload[5] = {1, 2, 0, 4, 5};
        // The second argument is the object's kind, the same number Describe prints first: 0
        // binary, 2 file link, 3 sound, 7 EPWING reference.
        void* binary = api.CreateObject(h, 0);
        void* file = api.CreateObject(h, 2);
        void* sound = api.CreateObject(h, 3);
        ASSERT_TRUE(binary && file && sound);
        ASSERT_EQ(api.SetDataBinary(binary, payload, 5, 9), 1);
        ASSERT_EQ(api.SetDataFileLink(file, T("/data/a.txt").c_str()), 1);
        ASSERT_EQ(api.SetDataPCMLINK(sound, T("b.wav").c_str(), 0, 0), 1);
        qnclient::EntryRecord<Ch> r;
        // Named variables, because the record holds bare pointers into them until RecordEntry has
        // run.
        const auto word = T("zz-objects"), text = T("with objects");
        r.word = word.c_str();
        r.translation = text.c_str();
        // The order matters: the conversion test expects the binary object first, the file link
        // second and the EPWING reference last.
        r.objects[r.objectCount++] = binary;
        r.objects[r.objectCount++] = file;
        r.objects[r.objectCount++] = sound;
        void* ep = nullptr;
        // The setter comes from the legacy library, so this branch is only for handles and objects
        // of that library.
        if (epwing) {
            ep = api.CreateObject(h, 7);
            ASSERT_EQ(ansi_epwing(ep, 12, 3456), 1);
            r.objects[r.objectCount++] = ep;
        }
        ASSERT_EQ(api.RecordEntry(h, &r), 1);
        // Deleted only after the entry is recorded, since the record refers to them by pointer.
        // Without an EPWING reference, ep is null and is skipped.
        for (void* o : {binary, file, sound, ep})
            if (o) api.DeleteObject(o);
    }

    // Writes an image with two entries, byte for byte, then lets the library add "zz-objects" from
    // version 0x0300 on. Version 0x0200 therefore gives 2 entries and 0x0300 gives 3. The number
    // in the file name is decimal: 0x0300 becomes v768.dic.
    std::string Legacy(uint16_t version) {
        li::Layout l;
        l.version = version;
        l.unit_field = version == 0x0300 ? 16 : 1024;
        l.index_room = 4000;
        l.blocks.push_back({{{"apple", li::Plain(1, "t-apple")}, {"banana", li::Plain(0x22, "\x83\x6F\x83\x69\x83\x69")}}, 1});
        const std::string path = dir.File("v" + std::to_string(version) + ".dic");
        WriteBytes(path, std::string(reinterpret_cast<const char*>(li::Build(l).data()), li::Build(l).size()));
        if (version >= 0x0300) {
            void* h = ansi.CreateHandle();
            // EXPECT and not ASSERT, here and in the builders below: a fatal assertion returns
            // without a value, which a function returning a string does not allow.
            EXPECT_EQ(ansi.Open(h, path.c_str(), 0), 1);
            RecordObjects<char>(ansi, h, true);
            ansi.DeleteHandle(h);
        }
        return path;
    }
    // A file created by the legacy library itself, with one entry of mixed ASCII and double-byte
    // text plus "zz-objects", so 2 entries.
    std::string Gen4() {
        const std::string path = dir.File("g4.dic");
        void* h = ansi.CreateHandle();
        const int32_t plain = 0;
        EXPECT_EQ(ansi.Create(h, path.c_str(), &plain), 1);
        qnclient::EntryRecord<char> r;
        r.word = "kana-\x82\xA0";
        r.translation = "\x82\xA0 (a)";
        r.example = "ex";
        EXPECT_EQ(ansi.RecordEntry(h, &r), 1);
        RecordObjects<char>(ansi, h, true);
        ansi.DeleteHandle(h);
        return path;
    }
    // The wide counterpart of Gen4, also with 2 entries. It records no EPWING reference, which
    // leaves two objects once the sound is dropped.
    std::string Gen5() {
        const std::string path = dir.File("g5.dic");
        void* h = uni.CreateHandle();
        const int32_t plain = 0;
        const std::u16string name = Utf8ToU16(path);
        EXPECT_EQ(uni.Create(h, name.c_str(), &plain), 1);
        qnclient::EntryRecord<char16_t> r;
        r.word = u"ünicode";
        r.translation = u"ユニコード";
        EXPECT_EQ(uni.RecordEntry(h, &r), 1);
        RecordObjects<char16_t>(uni, h, false);
        uni.DeleteHandle(h);
        return path;
    }

    NativeDicEngine* previous_ = nullptr;
    qnclient::Calls<char> ansi;
    qnclient::Calls<char16_t> uni;
    // Null until SetUp has found it in the loaded library.
    int32_t (*ansi_epwing)(void*, int32_t, uint32_t) = nullptr;
    TempFolder dir;
};

// For each source: recognise its type, convert it, then export source and target separately and
// compare the two lists.
TEST_F(OlderDictionaries, EachGenerationConvertsToANativeDictionaryWithItsObjects) {
    struct Case {
        std::string path;
        int format;
        size_t entries;
        size_t objects;  // of "zz-objects": the sound is left out
    };
    // The object counts follow from RecordObjects: four recorded through the legacy library less
    // the sound make 3, three through the wide library less the sound make 2. The version 0x0200
    // file never gets the objects entry, so 0.
    const std::vector<Case> cases = {{Legacy(0x0200), kFormatQarnAnsi, 2, 0}, {Legacy(0x0300), kFormatQarnAnsi, 3, 3},
                                     {Gen4(), kFormatQarnAnsi, 2, 3}, {Gen5(), kFormatQarnUni, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::u16string source_path = Utf8ToU16(c.path);
        EXPECT_EQ(GetDicFileTypeEx(source_path.c_str(), nullptr), c.format);
        Qarn2 source;
        // Opened before the conversion so that the dropped sound is written to it; the text is
        // checked further down.
        ASSERT_TRUE(source.OpenLog(Utf8ToU16(c.path + ".log").c_str()));
        ASSERT_EQ(source.Open(source_path.c_str(), kDicModeRead), 0);
        EXPECT_EQ(source.Format(), c.format);
        const std::u16string target_path = Utf8ToU16(c.path + ".native");
        ASSERT_EQ(CreateNativeDic(target_path.c_str(), 0), 0);
        Qarn2 target;
        ASSERT_EQ(target.Open(target_path.c_str(), kDicModeAppend), 0);
        TUtyConvert convert;
        ASSERT_TRUE(convert.Run(nullptr, nullptr, ConvertParam{}, &source, &target, false));
        EXPECT_EQ(convert.count, static_cast<int>(c.entries));
        // Closed before the same file is opened again for reading below.
        ASSERT_EQ(target.Close(), 0);
        // Ends the log before its file is read back.
        source.CloseLog();

        // The native dictionary's export equals the source's, read through
        // its library.
        std::unique_ptr<Dictionary> direct(c.format == kFormatQarnAnsi ? static_cast<Dictionary*>(new QarnAnsi)
                                                                       : new QarnUni);
        // Opens the library's reader directly, without Qarn2, so the expected list does not depend
        // on the fallback under test.
        ASSERT_EQ(direct->Open(source_path.c_str(), kDicModeRead), 0);
        // Starts at a value that is not success, so an error code left unset could not pass the
        // check.
        int error = -1;
        const auto expected = Export(*direct, &error);
        EXPECT_EQ(error, 0);
        Qarn2 native;
        ASSERT_EQ(native.Open(target_path.c_str(), kDicModeRead), 0);
        EXPECT_EQ(native.Format(), kFormatQarn);
        const auto got = Export(native, &error);
        EXPECT_EQ(error, 0);
        // Compares entry order, texts, attributes and objects in one go.
        EXPECT_EQ(got, expected);
        ASSERT_EQ(got.size(), c.entries);
        const Exported* held = nullptr;
        for (const Exported& e : got)
            if (e.word == u"zz-objects") held = &e;
        // An absent entry counts as 0 objects, which is what the version 0x0200 case expects.
        // Where objects are expected, passing this check also proves held is not null for the
        // lines below.
        ASSERT_EQ(held ? held->objects.size() : 0, c.objects);
        if (c.objects) {
            EXPECT_EQ(held->objects[0], "0:0:5") << "binary objects are carried by both";
            EXPECT_EQ(held->objects[1], "2:1:File:/data/a.txt");
            const std::string log = ReadBytes(c.path + ".log");
            // The sound is missing from both exports, so the log is where its loss can be seen.
            EXPECT_NE(log.find("(kind 3)"), std::string::npos) << "the sound is counted: " << log;
        }
        if (c.format == kFormatQarnAnsi && c.objects) {
            // Kind 7, id 0, with the pair 12 and 3456 given to the setter. The wide case has no
            // such object; its last one is the file link.
            EXPECT_EQ(held->objects.back(), "7:0:12@3456");
        }
    }
}

TEST_F(OlderDictionaries, OleObjectsTravelWithTheirImage) {
    // The legacy library with the stand-in driver beside it, in a folder
    // of its own, as an installation would have them.
    const std::string libs = dir.File("libs");
    std::filesystem::create_directories(libs);
    std::filesystem::copy_file(std::string(QARN_BIN_DIR) + "/libqnapiw.so", libs + "/libqnapiw.so");
    std::filesystem::copy_file(std::string(QARN_FAKE_DRIVERS) + "/libfake_yovw_300.so", libs + "/libyovw.so");
    const std::string path = dir.File("ole.dic");
    {
        // The block ends this binding before the converter is pointed at the same folder.
        qnclient::Calls<char> lib;
        std::string missing;
        ASSERT_TRUE(lib.Load(libs + "/libqnapiw.so", &missing)) << missing;
        auto set_ole = reinterpret_cast<int32_t (*)(void*, const void*, const void*, int32_t, int32_t)>(
            dlsym(lib.lib, "QNSetOleObj"));
        ASSERT_TRUE(set_ole);
        void* h = lib.CreateHandle();
        const int32_t plain = 0;
        ASSERT_EQ(lib.Create(h, path.c_str(), &plain), 1);
        void* ole = lib.CreateObject(h, 1);
        // Seven bytes of image, and 4 as the draw aspect; both values are looked for in the
        // converted object at the end of the test.
        ASSERT_EQ(set_ole(ole, nullptr, "IMAGE-9", 7, 4), 1);
        ASSERT_EQ(lib.SetObjTitle(ole, "picture"), 1);
        qnclient::EntryRecord<char> r;
        r.word = "pic";
        r.translation = "t";
        r.objectCount = 1;
        r.objects[0] = ole;
        ASSERT_EQ(lib.RecordEntry(h, &r), 1);
        lib.DeleteObject(ole);
        lib.DeleteHandle(h);
    }
    // Replaces the folder set in SetUp, so the converter reads through the copy that has the
    // driver beside it.
    EnableAccessLibraries(true, libs);
    // The program's own object service is there and refuses this image: the
    // object still converts, as its record describes it.
    SetOleTableSource(&RefusingService);
    Qarn2 source;
    ASSERT_EQ(source.Open(Utf8ToU16(path).c_str(), kDicModeRead), 0);
    const std::u16string target_path = dir.File16("ole-native.dic");
    ASSERT_EQ(CreateNativeDic(target_path.c_str(), 0), 0);
    Qarn2 target;
    ASSERT_EQ(target.Open(target_path.c_str(), kDicModeAppend), 0);
    TUtyConvert convert;
    ASSERT_TRUE(convert.Run(nullptr, nullptr, ConvertParam{}, &source, &target, false));
    ASSERT_EQ(target.Close(), 0);
    Qarn2 native;
    ASSERT_EQ(native.Open(target_path.c_str(), kDicModeRead), 0);
    __tnstrW word;
    Japa japa;
    ASSERT_EQ(native.ReadNext(word, japa), 0);
    ASSERT_EQ(japa.objects.Count(), 1);
    // The cast succeeds only if the object was decoded into its own class, which the makers
    // registered in SetUp provide.
    auto* ole = dynamic_cast<JLOle*>(japa.objects.Get(0));
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(std::u16string(ole->title().view()), u"picture");
    ASSERT_NE(ole->stored(), nullptr);
    const std::string stored(reinterpret_cast<const char*>(ole->stored()->data()), ole->stored()->size());
    EXPECT_EQ(stored.substr(stored.size() - 7), "IMAGE-9") << "the image is the object's data";
    // The header after the title: the draw aspect (shown as an icon) at 44.
    const size_t header = stored.find('\0', 4) + 1;
    // The search for the title's closing zero starts at byte 4 and the header begins right after
    // that zero. The cast avoids a signed char in the comparison.
    EXPECT_EQ(uint8_t(stored[header + 44]), 4);
    // The source is process-wide, so it is taken out again for the tests that follow.
    SetOleTableSource(nullptr);
}

// Goes through three states in turn: libraries enabled but not found, libraries disabled, and
// libraries present but asked to write.
TEST_F(OlderDictionaries, MissingLibrariesAndTheConsoleToolLeaveTheTypesUnavailable) {
    const std::string path = Gen4();
    const std::u16string source = Utf8ToU16(path);
    // This folder is never created, so the libraries cannot be found in it.
    EnableAccessLibraries(true, dir.File("nowhere"));
    QarnAnsi ansi_reader;
    EXPECT_EQ(ansi_reader.Open(source.c_str(), kDicModeRead), -1);
    EXPECT_EQ(ansi_reader.GetErrorCode(), 16);
    Qarn2 fallback;
    EXPECT_EQ(fallback.Open(source.c_str(), kDicModeRead), -1);
    // Qarn2 passes on the code of the missing library, the same 16 the direct reader gave, and
    // does not report a bad file.
    EXPECT_EQ(fallback.GetErrorCode(), 16) << "the library is missing, the file is a dictionary";
    EXPECT_EQ(GetDicFileTypeEx(source.c_str(), nullptr), kTypeUnknown) << "never taken for text";
    // Without the libraries enabled (the console tool) nothing binds.
    EnableAccessLibraries(false);
    EXPECT_EQ(GetDicFileTypeEx(source.c_str(), nullptr), kTypeUnknown);
    // With the libraries disabled no reader object is made at all, unlike the missing folder
    // above, where one exists and its Open fails.
    EXPECT_EQ(CreateFormatDictionary(kFormatQarnAnsi), nullptr);
    EXPECT_EQ(CreateFormatDictionary(kFormatQarnUni), nullptr);
    // Only reading: a target through a library is refused.
    EnableAccessLibraries(true, QARN_BIN_DIR);
    QarnAnsi writer;
    // The library can be found again here, so the refusal comes from the mode, and the code
    // differs from the 16 above.
    EXPECT_EQ(writer.Open(source.c_str(), kDicModeAppend), -1);
    EXPECT_EQ(writer.GetErrorCode(), kDicErrUnsupported);
}

TEST_F(OlderDictionaries, ADamagedSourceFailsTheConversionWithTheLibrarysError) {
    const std::vector<uint8_t> image = li::BrokenOff();
    const std::string path = dir.File("damaged.dic");
    WriteBytes(path, std::string(reinterpret_cast<const char*>(image.data()), image.size()));
    Qarn2 source;
    // Opening succeeds: the damage shows only while the entries are walked.
    ASSERT_EQ(source.Open(Utf8ToU16(path).c_str(), kDicModeRead), 0);
    const std::u16string target_path = dir.File16("target.dic");
    ASSERT_EQ(CreateNativeDic(target_path.c_str(), 0), 0);
    Qarn2 target;
    ASSERT_EQ(target.Open(target_path.c_str(), kDicModeAppend), 0);
    TUtyConvert convert;
    EXPECT_FALSE(convert.Run(nullptr, nullptr, ConvertParam{}, &source, &target, false));
    EXPECT_EQ(source.GetErrorCode(), 31) << "the walk failed; it did not end";
    // One entry was converted before the walk broke off, so a failed run can leave a partly filled
    // target.
    EXPECT_EQ(convert.count, 1);
    target.Close();
}

}  // namespace

namespace {

// An 8-bit source decodes each item with the table the parameters name for
// it; a lead byte at the end of a text is dropped, never read past; an item
// whose table cannot be loaded keeps the library's code page; the raw bytes
// of the last entry stay available.
TEST_F(OlderDictionaries, ByteTextsDecodeWithTheParametersTables) {
    const std::string tables = dir.File("tables");
    std::filesystem::create_directories(tables);
    std::filesystem::copy_file(std::string(QARN_BIN_DIR) + "/CP932.TXT", tables + "/CP932.TXT");
    // A table with a single mapping, 0x41 to U+0251. The "Ab" recorded below must become "ɑb": A
    // through the table, b unchanged although it has no line.
    WriteBytes(tables + "/PRON.TXT", "# Name: Pron\n0x41\t0x0251\n");
    // The table folder is a global; it is kept here and restored once the conversion has run.
    const __tnstrW previous = DefaultCCTableFolder;
    DefaultCCTableFolder = __tnstrW(Utf8ToU16(tables).c_str());

    const std::string path = dir.File("bytes.dic");
    void* h = ansi.CreateHandle();
    const int32_t plain = 0;
    ASSERT_EQ(ansi.Create(h, path.c_str(), &plain), 1);
    qnclient::EntryRecord<char> r;
    r.word = "\x82\xA9\x82\xC8";      // かな
    r.translation = "t\x93\xFA\x82";  // t日 and a lone lead byte
    r.example = "\x97\xE1";           // 例, through the library's code page
    r.pronunciation = "Ab";
    ASSERT_EQ(ansi.RecordEntry(h, &r), 1);
    ansi.DeleteHandle(h);

    Qarn2 source;
    ASSERT_EQ(source.Open(Utf8ToU16(path).c_str(), kDicModeRead), 0);
    // Tells that the source supplies 8-bit texts, the case in which the tables below matter.
    ASSERT_TRUE(source.HasByteTexts());
    const std::u16string target_path = Utf8ToU16(path + ".native");
    ASSERT_EQ(CreateNativeDic(target_path.c_str(), 0), 0);
    Qarn2 target;
    ASSERT_EQ(target.Open(target_path.c_str(), kDicModeAppend), 0);
    ConvertParam param;
    // The slots are headword, pronunciation, translation and example, the same order as the raw
    // texts checked at the end.
    param.tables[0] = u"CP932.TXT";
    param.tables[1] = u"PRON.TXT";
    param.tables[2] = u"CP932.TXT";
    param.tables[3] = u"MISSING.TXT";
    TUtyConvert convert;
    ASSERT_TRUE(convert.Run(nullptr, nullptr, param, &source, &target, false));
    ASSERT_EQ(target.Close(), 0);
    DefaultCCTableFolder = previous;

    Qarn2 native;
    ASSERT_EQ(native.Open(target_path.c_str(), kDicModeRead), 0);
    __tnstrW word;
    Japa japa;
    ASSERT_EQ(native.ReadNext(word, japa), 0);
    EXPECT_EQ(U16ToUtf8(std::u16string(word.view())), "かな");
    EXPECT_EQ(U16ToUtf8(std::u16string(japa.pronunciation.view())), "ɑb");
    // Its table does not exist, so this text shows the fallback to the library's code page.
    EXPECT_EQ(U16ToUtf8(std::u16string(japa.example.view())), "例");
    // The lone lead byte at the end has left no character behind.
    EXPECT_EQ(U16ToUtf8(std::u16string(japa.translation.view())), "t日");

    QarnAnsi direct;
    ASSERT_EQ(direct.Open(Utf8ToU16(path).c_str(), kDicModeRead), 0);
    ASSERT_EQ(direct.ReadNext(word, japa), 0);
    // Holds the texts of the entry read last, so it is asked for after ReadNext.
    const std::string* raw = direct.LastByteTexts();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw[0], r.word);
    EXPECT_EQ(raw[1], r.pronunciation);
    // The raw translation still has the trailing lead byte that decoding dropped.
    EXPECT_EQ(raw[2], r.translation);
    EXPECT_EQ(raw[3], r.example);
}

}  // namespace
