// The client suite of the QN interface run on libqnapiu.so, and what only
// this library offers: the header record of a file, texts outside the ANSI
// code page, the stored forms of objects as the file holds them (read with
// the independent image reader), bitmaps, and the check and optimisation
// calls as a program sees them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "client/qn_client_suite.h"
#include "dictionary/qarn.h"
#include "engine/japa.h"
#include "foundation/encodings.h"
#include "gen5_image.h"
#include "qnapiu.h"

namespace {

// The template argument that fits the shared client suites to this library: its character type,
// its path, and the ways to turn the suites' narrow literals into its texts.
struct UnicodeLibrary {
    using Ch = char16_t;
    static std::string Path() { return std::string(QARN_BIN_DIR) + "/libqnapiu.so"; }
    // Widens byte by byte, so it takes ASCII only; text from other scripts has to go through
    // Utf8().
    static std::u16string T(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
    static std::u16string FileName(const std::string& utf8) { return Utf8(utf8); }
    // Decodes UTF-8 to UTF-16. The input must be well formed, because neither the continuation
    // bytes nor the end of the string are checked.
    static std::u16string Utf8(const std::string& s) {
        std::u16string out;
        for (size_t i = 0; i < s.size();) {
            uint32_t c = static_cast<uint8_t>(s[i]);
            // n is the number of continuation bytes, told by the lead byte; each adds six bits to
            // what the mask leaves of the lead. F0 9F 99 82 has n = 3 and gives U+1F642.
            int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            c &= n == 0 ? 0x7F : n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07;
            for (int k = 1; k <= n; ++k) c = c << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
            i += n + 1;
            // Beyond the 16-bit range the character becomes a surrogate pair. U+1F642 less 0x10000
            // is 0xF642; its upper ten bits 0x3D give D83D and its lower ten 0x242 give DE42.
            if (c >= 0x10000) {
                out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                out += static_cast<char16_t>(c);
            }
        }
        return out;
    }
};

// The suites hand their own record type to the library by address, so its size and the places of
// its fields must agree with the interface's. A difference stops the build instead of spoiling
// memory at run time.
static_assert(sizeof(qnclient::EntryRecord<char16_t>) == sizeof(QNEntryRec) &&
                  offsetof(qnclient::EntryRecord<char16_t>, attribute) == offsetof(QNEntryRec, attribute) &&
                  offsetof(qnclient::EntryRecord<char16_t>, objects) == offsetof(QNEntryRec, objects),
              "the client's record is the interface's");

}  // namespace

namespace qnclient {
// The typed suites belong to the qnclient namespace, and the macro finds them only from inside it.
// That is why the anonymous namespace is closed before this and opened again after.
INSTANTIATE_TYPED_TEST_SUITE_P(Unicode, QnClient, ::testing::Types<UnicodeLibrary>);
INSTANTIATE_TYPED_TEST_SUITE_P(Unicode, QnClientUnicode, ::testing::Types<UnicodeLibrary>);
}  // namespace qnclient

namespace {

using Client = qnclient::QnClient<UnicodeLibrary>;

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole stored form (kind byte first) of every object field of the
// first record of the file: the body's fields after the translation's NUL.
std::vector<std::string> StoredForms(const std::string& file) {
    // The argument is the content of the file, not its path.
    gen5::Contents c = gen5::Read(file);
    std::vector<std::string> forms;
    if (c.records.empty()) return forms;
    const std::string& body = c.records.begin()->second.body;
    size_t p = body.find('\0') + 1;
    while (p < body.size()) {
        const uint8_t type = static_cast<uint8_t>(body[p]);
        // 0x80 ends the fields. A type with bit 0x10 set is followed by a 16-bit length and that
        // many bytes, so the next field is 3 + n further on; any other field is text up to a NUL.
        // Only type 0x14, the objects, is collected.
        if (type == 0x80) break;
        if (type & 0x10) {
            const size_t n = gen5::Get16(body, p + 1);
            if (type == 0x14) forms.push_back(body.substr(p + 3, n));
            p += 3 + n;
        } else {
            p = body.find('\0', p + 1) + 1;
        }
    }
    return forms;
}

// Three bytes for each UTF-16 unit are the most BOCU-1 needs, and one more leaves room for a
// terminator. The string is then cut to the length the encoder returns.
std::string BocuKey(const std::u16string& word) {
    std::string key(3 * word.size() + 1, '\0');
    key.resize(static_cast<size_t>(Bocu1Encode(word.c_str(), nullptr, reinterpret_cast<uint8_t*>(key.data()))));
    return key;
}

std::u16string BocuText(const std::string& bytes) {
    return qnapiu::DecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Path() gives the narrow name for the tests' own reading and writing of files, while the library
// gets its names through File(). The class of its own also keeps these tests apart from the shared
// suite.
class Gen5Client : public Client {
protected:
    std::string Path(const std::string& name) const { return dir + "/" + name; }
};

}  // namespace

TEST_F(Gen5Client, HeaderInfoCopiesTheHeaderFields) {
    Make({"alpha", "beta"});
    api.SetExtHeaderInt(h, "n", 1);
    api.Close(h);
    using HeaderInfo = int32_t (*)(const char16_t*, QNHeaderInfo*);
    auto info_call = reinterpret_cast<HeaderInfo>(dlsym(api.lib, "QNGetHeaderInfo"));
    ASSERT_TRUE(info_call);
    // The dictionary is closed before its bytes are read, so the header compared below is the
    // finished one.
    const std::string bytes = ReadFile(Path("client.dic"));
    const std::string header = bytes.substr(0, 256);
    QNHeaderInfo info;
    // The filler makes an untouched byte visible: whatever is expected to be 0 below must have
    // been written by the call.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(info_call(File("client.dic").c_str(), &info), 1);
    const auto* record = reinterpret_cast<const uint8_t*>(&info);
    // at is the place in the returned record, from the place in the file's header, and width the
    // number of bytes that must be equal.
    struct Field {
        size_t at, width, from;
    };
    for (const Field& f : {Field{280, 2, 150}, Field{282, 2, 140}, Field{284, 2, 142}, Field{286, 2, 144},
                           Field{292, 4, 192}, Field{304, 4, 196}, Field{308, 4, 188}, Field{312, 4, 160},
                           Field{316, 1, 164}, Field{317, 1, 165}, Field{318, 1, 166}, Field{319, 1, 182},
                           Field{320, 4, 168}, Field{328, 1, 167}}) {
        EXPECT_EQ(std::memcmp(record + f.at, header.data() + f.from, f.width), 0) << f.at;
    }
    EXPECT_EQ(info.indexUnits, gen5::Get16(header, 148));
    EXPECT_EQ(info.unitSize, 256u);
    EXPECT_EQ(info.indexBytes, info.indexUnits * 256u);
    EXPECT_EQ(info.words, 2u);
    // Bytes that no header field fills. They were 0xEE, so a 0 shows that the call cleared them.
    for (size_t at : {0u, 199u, 200u, 279u, 324u, 327u, 329u, 331u}) EXPECT_EQ(record[at], 0) << at;

    // Another generation answers 0 and leaves the record alone: a native
    // (generation 6) file and a generation-4 image.
    const std::u16string native = File("native.dic");
    // The leading colons select the global Qarn, not the one in the qnapiu namespace. It is given
    // up with Release, not with delete.
    auto* n = new ::Qarn();
    ASSERT_EQ(n->Create(native.c_str(), u"", 0, 0, 0x20000), 0);
    n->Close();
    n->Release();
    // An empty image that is valid in every other way: only the version word at 140 is changed, so
    // that word alone must cause the refusal.
    std::string old = gen5::Write(gen5::Layout{});
    gen5::Put16(old, 140, 0x0400);
    std::ofstream(Path("gen4.dic"), std::ios::binary) << old;
    for (const char* name : {"native.dic", "gen4.dic", "missing.dic"}) {
        // Filled anew for each name, so the first byte shows for every single refusal that the
        // record was left alone.
        std::memset(&info, 0xEE, sizeof info);
        EXPECT_EQ(info_call(File(name).c_str(), &info), 0) << name;
        EXPECT_EQ(record[0], 0xEE) << name;
    }

    // A file another program writes can still be looked at.
    int ready[2], done[2];
    // Two pipes put the processes in order. The child reports on ready that it holds the file,
    // then waits on done until the parent has finished its checks.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    if (child == 0) {
        void* other = api.CreateHandle();
        char c = api.Open(other, File("client.dic").c_str(), 0) == 1 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried its open; without this the parent could look before the
    // file was held.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(api.Open(h, File("client.dic").c_str(), 1), 0) << "held for writing elsewhere";
    // The same file just refused an ordinary open, so this call must read the header without
    // asking for the shared hold that Open needs.
    EXPECT_EQ(info_call(File("client.dic").c_str(), &info), 1);
    (void)!write(done[1], "x", 1);
    // The child has been told to finish; waiting for it makes sure it no longer holds the file
    // when the folder is cleaned up.
    waitpid(child, nullptr, 0);
}

TEST_F(Gen5Client, TextsOutsideTheAnsiCodePageRoundTrip) {
    // Korean, an emoji and Greek together: no single ANSI code page holds them all, and the emoji
    // needs a surrogate pair.
    const std::u16string word = UnicodeLibrary::Utf8("한국어 🙂 ελληνικά");
    Make({});
    Record r;
    r.word = word.c_str();
    r.translation = word.c_str();
    ASSERT_EQ(api.RecordEntry(h, &r), 1);
    ASSERT_EQ(api.SetExtHeaderStr(h, "title", word.c_str()), 1);
    api.Close(h);
    // Closed and opened again, so the texts below are decoded from the file.
    ASSERT_EQ(api.Open(h, File("client.dic").c_str(), 0), 1);
    void* s = api.CreateString(nullptr, 0);
    // The length counts UTF-16 units, so the emoji counts as two.
    EXPECT_EQ(api.GetExtHeaderStr(h, "title", s), static_cast<int32_t>(word.size()));
    EXPECT_EQ(Of(api.GetString(s)), word);
    api.DeleteString(s);
    ASSERT_EQ(api.Find(h, word.c_str(), &r), 1);
    EXPECT_EQ(Of(r.translation), word);
}

TEST_F(Gen5Client, ObjectsAreStoredInTheirForms) {
    // A 10-byte binary object stores 18 bytes; a linked sound stores a zero
    // size and its file name; a title whose BOCU-1 form takes three bytes
    // a character is stored whole.
    Make({});
    void* binary = api.CreateObject(h, 0);
    void* sound = api.CreateObject(h, 3);
    const uint8_t payload[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    api.SetDataBinary(binary, payload, 10, 5);
    api.SetDataPCMLINK(sound, u"linked.wav", 0, 0);
    // CJK and Cyrillic in turn: each character is coded from far away.
    const std::u16string title = UnicodeLibrary::Utf8("中ж中ж中ж");
    api.SetObjTitle(sound, title.c_str());
    Record r;
    const std::u16string word = u"w", text = u"t";
    r.word = word.c_str();
    r.translation = text.c_str();
    r.objectCount = 2;
    r.objects[0] = binary, r.objects[1] = sound;
    ASSERT_EQ(api.RecordEntry(h, &r), 1);
    // The entry has been written by now and no longer depends on these objects, so they can go
    // before the file is read.
    api.DeleteObject(binary);
    api.DeleteObject(sound);
    api.Close(h);
    const auto forms = StoredForms(ReadFile(Path("client.dic")));
    ASSERT_EQ(forms.size(), 2u);
    // The 18 bytes are four of id, four of the extra value and the 10 of the payload. With the
    // kind byte in front, the payload starts at 9.
    EXPECT_EQ(forms[0].size(), 1u + 18) << "kind byte and 18 bytes";
    EXPECT_EQ(forms[0].substr(9), std::string(reinterpret_cast<const char*>(payload), 10));
    EXPECT_EQ(forms[1][0], 3);
    // The title starts at byte 5, behind the kind byte and the four-byte id, and runs to its NUL.
    const size_t title_end = forms[1].find('\0', 5);
    // Six characters of three bytes each make 18 bytes.
    EXPECT_EQ(title_end - 5, 3 * title.size()) << "three bytes a character, all stored";
    // A block of 22 bytes follows the title's NUL and begins with its own length. The data size is
    // at 2 and the format tag at 6.
    const std::string head = forms[1].substr(title_end + 1, 22);
    EXPECT_EQ(gen5::Get16(head, 0), 22);
    EXPECT_EQ(gen5::Get32(head, 2), 0u) << "a linked sound has no data";
    EXPECT_EQ(gen5::Get16(head, 6), 0) << "format tag 0";
    // The file name begins 23 bytes after the title's NUL position: one for the NUL itself and 22
    // for the block.
    EXPECT_EQ(BocuText(forms[1].substr(title_end + 23)), u"linked.wav");
    EXPECT_EQ(forms[1].back(), '\0');

    // An 8-byte binary form (id and extra value only) reads as an object
    // without payload.
    gen5::Layout layout;
    gen5::Block b;
    // The translation "t" with its NUL, then field type 0x14 with length 9: kind 0, id 1 and extra
    // value 2 in four bytes each. 0x80 ends the body.
    static const char kBody[] = "t\0\x14\x09\0\0\x01\0\0\0\x02\0\0\0\x80";
    // The length is given because the body contains NULs; the 1 taken off is the terminator the
    // compiler adds to the literal.
    const std::string body(kBody, sizeof kBody - 1);
    // Attribute 0x10 tells that the body has fields behind the translation; without it the object
    // would not be looked for.
    b.records.push_back({BocuKey(u"obj"), 0x10, body});
    layout.blocks = {b};
    std::ofstream(Path("eight.dic"), std::ios::binary) << gen5::Write(layout);
    ASSERT_EQ(api.Open(h, File("eight.dic").c_str(), 1), 1);
    ASSERT_EQ(api.Find(h, u"obj", &r), 1);
    ASSERT_EQ(r.objectCount, 1);
    EXPECT_EQ(api.GetObjectType(r.objects[0]), 0);
    EXPECT_EQ(api.GetObjectId(r.objects[0]), 1);
    EXPECT_EQ(api.GetExtraData(r.objects[0]), 2);
    EXPECT_EQ(api.GetLengthBinary(r.objects[0]), 0);
    EXPECT_EQ(api.GetDataBinary(r.objects[0]), nullptr);
}

TEST_F(Gen5Client, AnEntryHandsOutAtMostSixteenObjects) {
    Make({});
    Record r;
    const std::u16string word = u"many", text = u"t";
    r.word = word.c_str();
    r.translation = text.c_str();
    std::vector<void*> made;
    // The record has room for 16 objects. The last four pointers lie right behind it, so the
    // library can read all 20 as one run.
    struct Wide {
        Record record;
        void* more[4];
    } wide{};
    wide.record.word = word.c_str();
    wide.record.translation = text.c_str();
    wide.record.objectCount = 20;
    for (int i = 0; i < 20; ++i) {
        void* o = api.CreateObject(h, 2);
        api.SetDataFileLink(o, (u"/f" + std::u16string(1, static_cast<char16_t>(u'a' + i))).c_str());
        made.push_back(o);
        if (i < 16)
            wide.record.objects[i] = o;
        else
            wide.more[i - 16] = o;
    }
    ASSERT_EQ(api.RecordEntry(h, &wide.record), 1);
    for (void* o : made) api.DeleteObject(o);
    // The same arrangement for reading: recognisable pointers stand directly behind the record,
    // and a seventeenth object handed out would overwrite the first of them.
    struct Guarded {
        Record record;
        void* after[4];
    } back{};
    const void* sentinel = reinterpret_cast<void*>(0x5A5A);
    for (auto& p : back.after) p = const_cast<void*>(sentinel);
    ASSERT_EQ(api.Find(h, word.c_str(), &back.record), 1);
    EXPECT_EQ(back.record.objectCount, 16);
    for (void* p : back.after) EXPECT_EQ(p, sentinel) << "nothing written past the record's room";
    // All twenty stay in the entry.
    api.Close(h);
    // The limit is on what one search hands out, not on what is stored, so the file is read
    // directly to count all the objects.
    EXPECT_EQ(StoredForms(ReadFile(Path("client.dic"))).size(), 20u);
}

TEST_F(Gen5Client, BitmapsBecomePackedDeviceIndependentBitmaps) {
    using ToDib = void* (*)(const QNBitmap*, const QNPalette*);
    auto to_dib = reinterpret_cast<ToDib>(dlsym(api.lib, "QNBitmapToDIB"));
    ASSERT_TRUE(to_dib);
    // 3 x 2 pixels of 16 bits (5-6-5), top row first: red, green, blue /
    // white, black, grey.
    const uint16_t pixels[2][4] = {{0xF800, 0x07E0, 0x001F, 0}, {0xFFFF, 0x0000, 0x8410, 0}};
    // A row is 8 bytes long: three 16-bit pixels and one unused, which must not appear in the
    // result.
    QNBitmap bmp{3, 2, 16, 8, pixels, nullptr, 0};
    auto* dib = static_cast<uint8_t*>(to_dib(&bmp, nullptr));
    ASSERT_TRUE(dib);
    EXPECT_EQ(gen5::Get32(std::string(reinterpret_cast<char*>(dib), 40), 0), 40u);
    std::string head(reinterpret_cast<char*>(dib), 40);
    EXPECT_EQ(gen5::Get32(head, 4), 3u);
    EXPECT_EQ(gen5::Get32(head, 8), 2u);
    EXPECT_EQ(gen5::Get16(head, 12), 1);
    EXPECT_EQ(gen5::Get16(head, 14), 24) << "16 bits become 24, without colour table";
    EXPECT_EQ(gen5::Get32(head, 16), 0u);
    EXPECT_EQ(gen5::Get32(head, 20), 2u * 12) << "rows of 9 bytes padded to 12";
    EXPECT_EQ(gen5::Get32(head, 32), 0u);
    // Pixels are stored blue, green, red, and the narrow channels are widened by repeating their
    // upper bits. The grey 0x8410 has red 16 of 31, giving 132, green 32 of 63, giving 130, and
    // blue 16, giving 132.
    const uint8_t* bits = dib + 40;
    // The bottom row comes first: white, black, grey.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 9), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 132, 130, 132}));
    EXPECT_EQ(std::vector<uint8_t>(bits + 12, bits + 21), (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0}));
    // The caller owns the returned block and releases it with free.
    std::free(dib);

    // Indexed pixels keep their indices behind the palette given.
    const uint8_t mono[2][4] = {{0xA0, 0, 0, 0}, {0x40, 0, 0, 0}};
    const uint32_t colours[2] = {0x000000, 0x3366FF};
    QNBitmap one{3, 2, 1, 4, mono, nullptr, 0};
    QNPalette palette{2, colours};
    dib = static_cast<uint8_t*>(to_dib(&one, &palette));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib[14], 1);
    // The colour table follows the 40-byte header, four bytes a colour, so the second colour is at
    // 44 and the pixels begin at 48. 0x3366FF is stored blue first: FF 66 33 and a zero.
    EXPECT_EQ(std::vector<uint8_t>(dib + 44, dib + 48), (std::vector<uint8_t>{0xFF, 0x66, 0x33, 0}));
    EXPECT_EQ(dib[48], 0x40) << "bottom row";
    EXPECT_EQ(dib[52], 0xA0);
    std::free(dib);

    // In turn: no width; a depth of 12 bits; a row of 4 bytes where three 16-bit pixels need 6; no
    // pixels; and sides of 2^30, whose product of 2^60 pixels must be refused before any size is
    // computed too small.
    for (QNBitmap bad : {QNBitmap{0, 2, 16, 8, pixels, nullptr, 0}, QNBitmap{3, 2, 12, 8, pixels, nullptr, 0},
                         QNBitmap{3, 2, 16, 4, pixels, nullptr, 0}, QNBitmap{3, 2, 16, 8, nullptr, nullptr, 0},
                         QNBitmap{1 << 30, 1 << 30, 24, 1 << 30, pixels, nullptr, 0}})
        EXPECT_EQ(to_dib(&bad, nullptr), nullptr);
    EXPECT_EQ(to_dib(nullptr, nullptr), nullptr);
}

namespace {

// control has to stay the first member: the callback is given the control's address and casts it
// back to Events to reach the rest.
struct Events {
    QNCheckControl control{};
    std::vector<int32_t> events;
    std::vector<std::u16string> texts;
    int32_t answer = 0;
};

int32_t OnCheck(int32_t event, void* record) {
    auto* e = reinterpret_cast<Events*>(record);
    e->events.push_back(event);
    // The text is copied during the callback. A null pointer is noted as "<null>", so that the
    // test can tell it from an empty text.
    if (event == 1 || event == 3) e->texts.push_back(e->control.message ? e->control.message : u"<null>");
    // Only event 1, a finding, gets the answer chosen by the test; the other events get 0.
    return event == 1 ? e->answer : 0;
}

// The control comes first here as well, for the same cast. It records whether the message pointer
// was null, since this call is expected to pass none where the check passes an empty text.
struct OptimizeEvents {
    QNOptimizeControl control{};
    std::vector<int32_t> events;
    std::vector<bool> null_texts;
};

int32_t RecordOptimize(int32_t event, void* record) {
    auto* e = reinterpret_cast<OptimizeEvents*>(record);
    e->events.push_back(event);
    if (event == 3) e->null_texts.push_back(e->control.message == nullptr);
    return 0;
}

}  // namespace

TEST_F(Gen5Client, CheckAndOptimizeReportThroughTheirCallbacks) {
    using Check = int32_t (*)(void*, const char16_t*, QNCheckControl*);
    using Optimize = int32_t (*)(void*, const char16_t*, QNOptimizeControl*);
    auto check = reinterpret_cast<Check>(dlsym(api.lib, "QNDicCheck"));
    auto optimize = reinterpret_cast<Optimize>(dlsym(api.lib, "QNOptimize"));
    ASSERT_TRUE(check && optimize);
    Make({"a", "b", "c"});
    for (int i = 0; i < 400; ++i) Put(("x" + std::to_string(i)).c_str(), "text of a record");
    // Erasing every second one leaves 200 of the 400, and with a, b and c 203 records. It also
    // leaves holes for the optimisation to close.
    for (int i = 0; i < 400; i += 2) api.Erase(h, T("x" + std::to_string(i)).c_str());
    api.Close(h);

    Events e;
    e.control.callback = &OnCheck;
    ASSERT_EQ(check(h, File("client.dic").c_str(), &e.control), 1);
    EXPECT_EQ(std::count(e.events.begin(), e.events.end(), 1), 0) << "no findings";
    ASSERT_FALSE(e.texts.empty());
    for (const auto& t : e.texts) EXPECT_EQ(t, u"") << "no texts in this library";
    EXPECT_EQ(e.events.back(), 5);
    EXPECT_EQ(e.control.records, 203);

    OptimizeEvents o;
    o.control.callback = &RecordOptimize;
    ASSERT_EQ(optimize(h, File("client.dic").c_str(), &o.control), 1);
    EXPECT_EQ(o.control.callback, &RecordOptimize) << "the caller's callback is back";
    ASSERT_GE(o.events.size(), 3u);
    EXPECT_EQ(o.events[o.events.size() - 2], 11);
    EXPECT_EQ(o.events.back(), 3) << "the finished message follows";
    // One entry means that event 3 came exactly once, at the very end, and that its message
    // pointer was null.
    EXPECT_EQ(o.null_texts, std::vector<bool>{true});
    EXPECT_EQ(o.control.percent, 100);
    // The independent reader confirms the result: no record is lost and no free unit is left
    // inside the file.
    const gen5::Contents packed = gen5::Read(ReadFile(Path("client.dic")));
    EXPECT_TRUE(packed.faults.empty());
    EXPECT_TRUE(packed.free_units.empty());
    EXPECT_EQ(packed.records.size(), 203u);

    // A file that is not there fails the call itself, with the same error number 1 that an open
    // gives.
    EXPECT_EQ(check(h, File("missing.dic").c_str(), &e.control), 0);
    EXPECT_EQ(api.GetErrorCode(h), 1);
}

TEST_F(Gen5Client, AttributeCallsNeverTouchTheFieldBit) {
    // Bit 4 of the attribute byte tells that the body has fields: a value
    // without it must not turn the example into part of the translation.
    Make({});
    ASSERT_EQ(Put("w", "t", "an example"), 1);
    // The example is stored as a field of the body, so recording it has set bit 4.
    ASSERT_EQ(Attribute("w") & 0x10, 0x10);
    // 0x25 has bit 4 clear, and the library keeps the bit: the attribute becomes 0x35. The level
    // 0x17 below is then cut to its low four bits, 7, which replace the 5 and give 0x37.
    EXPECT_EQ(api.SetAttr(h, u"w", 0x25), 1);
    EXPECT_EQ(api.ChangeLevel(h, u"w", 0x17), 1) << "a level is 0 to 15";
    Record r;
    ASSERT_EQ(api.Find(h, u"w", &r), 1);
    EXPECT_EQ(r.attribute, 0x37);
    EXPECT_EQ(Of(r.example), u"an example");
    EXPECT_EQ(Of(r.translation), u"t");
}

TEST_F(Gen5Client, ImportsTellWordsApartByTheirWholeKey) {
    Make({});
    // CJK and Cyrillic in turn take three key bytes each: 100 characters
    // are more than a key holds.
    std::u16string too_long;
    // Fifty pairs are 100 characters, about 300 key bytes.
    for (int i = 0; i < 50; ++i) too_long += u"中ж";
    const std::u16string text = u"t";
    Record r;
    r.word = too_long.c_str();
    r.translation = text.c_str();
    qnclient::QueryBlock block;
    block.mode = 4;
    // The call returns 0, its success, although the word was not taken; only the counter in the
    // block tells.
    EXPECT_EQ(api.QueryRecord(h, &r, &block), 0);
    EXPECT_EQ(block.tooLong, 1) << "refused as over-long, not failed";
    api.Close(h);
    // A header that allows headwords of 10 units: two words whose first 10
    // key bytes agree are still two words.
    std::string bytes = ReadFile(Path("client.dic"));
    // The limit is changed in the closed file, so the library meets it when it reads the header at
    // the next open.
    gen5::Put16(bytes, 142, 10);
    std::ofstream(Path("client.dic"), std::ios::binary) << bytes;
    ASSERT_EQ(api.Open(h, File("client.dic").c_str(), 0), 1);
    // The four characters in common take 12 key bytes, so the words differ only after the tenth.
    const std::u16string a = u"中ж中жa", b = u"中ж中жb", other = u"other";
    ASSERT_EQ(BocuKey(a).substr(0, 10), BocuKey(b).substr(0, 10));
    r.word = a.c_str();
    // The block goes through all the calls and its counters add up, so after the second word added
    // stands at 2.
    ASSERT_EQ(api.QueryRecord(h, &r, &block), 0);
    r.word = b.c_str();
    r.translation = other.c_str();
    ASSERT_EQ(api.QueryRecord(h, &r, &block), 0);
    // A comparison cut at 10 bytes would take the second word for the first, count it as existing
    // and put its text in the wrong entry.
    EXPECT_EQ(block.added, 2);
    EXPECT_EQ(block.existing, 0);
    ASSERT_EQ(api.Find(h, a.c_str(), &r), 1);
    EXPECT_EQ(Of(r.translation), u"t") << "the first word's entry stays its own";
}

TEST_F(Gen5Client, ObjectsOutliveTheDictionaryTheyWereMadeFor) {
    Make({});
    void* binary = api.CreateObject(h, 0);
    const uint8_t data[3] = {1, 2, 3};
    api.Close(h);
    // The object was made through a dictionary that is now closed, yet it still accepts its data.
    EXPECT_EQ(api.SetDataBinary(binary, data, 3, 9), 1);
    Make({}, "second.dic");
    Record r;
    const std::u16string word = u"w", text = u"t";
    r.word = word.c_str();
    r.translation = text.c_str();
    r.objectCount = 1;
    r.objects[0] = binary;
    // The object made for the first file goes into an entry of the second, through the same
    // handle.
    ASSERT_EQ(api.RecordEntry(h, &r), 1);
    EXPECT_EQ(api.DeleteObject(binary), 1);
    // The caller's object is deleted already, so the one found here was made from the stored
    // entry.
    ASSERT_EQ(api.Find(h, u"w", &r), 1);
    ASSERT_EQ(r.objectCount, 1);
    EXPECT_EQ(api.GetLengthBinary(r.objects[0]), 3);
}
