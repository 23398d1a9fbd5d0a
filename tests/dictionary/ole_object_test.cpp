// OLE objects of entries. Without an object service (this system) they
// live by their stored bytes: written back whole under their current
// identifier, drawn with a caption, verbs refused. Over a fake service
// table the items load from the stored bytes and write the 80-byte header.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dic_test_util.h"
#include "dictionary/caption_painter.h"
#include "dictionary/jlink_ole.h"
#include "file_object_util.h"
#include "foundation/message_box.h"

namespace {

// Stands in for the global caption painter as long as it lives and keeps the drawn captions as
// UTF-8. The destructor puts the previous painter back, so recorders must be destroyed in the
// reverse order of their making.
class CaptionRecorder : public CaptionPainter {
public:
    CaptionRecorder() : previous_(SetCaptionPainter(this)) {}
    ~CaptionRecorder() override { SetCaptionPainter(previous_); }
    int Draw4Text(DrawContext*, const char16_t* markup, DrawRect* rect, int, unsigned) override {
        texts.push_back(U16ToUtf8(markup));
        // A fixed height of 10 for each caption makes the total height an object draws easy to
        // predict.
        rect->bottom = rect->top + 10;
        return 10;
    }
    void InvertRect(DrawContext*, const DrawRect&) override {}
    int BorderWidth() override { return 1; }
    void SetZoom(DrawContext*, int, int, int, int) override {}
    std::vector<std::string> texts;

private:
    CaptionPainter* previous_;
};

// Runs the whole life of an object for an 80-byte and a 96-byte header, since the stored bytes
// must survive unchanged whatever the header's length. Each step works on the same object, so the
// later checks build on the new identifier and title set earlier.
TEST(OleWithoutService, ObjectsLiveByTheirStoredBytes) {
    SetOleTableSource(nullptr);
    FolderOwner owner;
    for (uint16_t header : {80, 96}) {
        SCOPED_TRACE(header);
        const std::vector<uint8_t> form = OleForm(5, u"図", header, u"Paint.Picture", 0x1234, "picture data");
        JLOle ole(&owner, nullptr);
        ASSERT_TRUE(ole.ReadStored(form.data(), static_cast<uint32_t>(form.size())));
        EXPECT_EQ(ole.id(), 5u);
        EXPECT_EQ(U16ToUtf8(ole.title().view()), "図");
        // Load fails for lack of a service table, but it must not drop the stored bytes: the next
        // line still writes them back whole.
        EXPECT_FALSE(ole.Load());
        EXPECT_EQ(Hex(Written(ole)), Hex(form));
        // The current identifier goes into the first 4 bytes.
        ole.SetId(77);
        std::vector<uint8_t> want = form;
        WriteLE32(want.data(), 77);
        EXPECT_EQ(Hex(Written(ole)), Hex(want));
        // A new title is written in the place of the stored one.
        ole.title() = u"new";
        std::vector<uint8_t> renamed = Written(ole);
        JLOle back(&owner, nullptr);
        ASSERT_TRUE(back.ReadStored(renamed.data(), static_cast<uint32_t>(renamed.size())));
        EXPECT_EQ(U16ToUtf8(back.title().view()), "new");
        // The last 12 bytes are the payload "picture data". The new title moves them, so they are
        // compared from the end rather than at a fixed offset.
        EXPECT_EQ(Hex(std::vector<uint8_t>(renamed.end() - 12, renamed.end())), Hex(std::vector<uint8_t>(form.end() - 12, form.end())));
        // Verbs, menus, the clipboard and paste answer false.
        EXPECT_EQ(ole.DoCommand(nullptr, 0), 0);
        EXPECT_EQ(ole.CanOpen(), 0);
        EXPECT_EQ(ole.AddToMenu(nullptr, 0, 100), 0);
        EXPECT_EQ(ole.CopyToClipboard(nullptr), 0);
        EXPECT_FALSE(CanPasteObject(2 | 4));
        __tnstrW name;
        EXPECT_EQ(U16ToUtf8(ole.GetDisplayName(name)), "<<Link failure>>");
        CaptionRecorder painter;
        DrawRect rect{0, 0, 200, 0};
        // Two captions of 10 each, as the recorder reports them, make 20.
        EXPECT_EQ(ole.Draw(nullptr, &rect, 1), 20);
        ASSERT_EQ(painter.texts.size(), 2u);
        EXPECT_EQ(painter.texts[0], U16ToUtf8(kOleNoServiceCaption));
    }
}

// ReadStored must refuse each of these forms, yet keep the bytes so that writing the object gives
// back exactly what was read. Nothing of a damaged entry is lost by opening and saving it.
TEST(OleWithoutService, DamagedHeadersAreKeptButNeverParsed) {
    SetOleTableSource(nullptr);
    const std::vector<uint8_t> good = OleForm(5, u"t", 80, u"X", 1, "data");
    const std::vector<uint8_t> short_header = OleForm(5, u"t", 79, u"X", 1, "data");
    std::vector<uint8_t> past_end = good;
    // The header starts at offset 6, after the 4-byte identifier and "t" with its NUL. A header
    // length equal to the whole form's size therefore ends 6 bytes past the form.
    past_end.at(6) = static_cast<uint8_t>(good.size());
    past_end.at(7) = 0;
    const std::vector<uint8_t> no_title_nul = {5, 0, 0, 0, 'a', 'b'};
    // The form cut to 40 bytes ends inside its 80-byte header.
    const std::vector<uint8_t> cases[] = {short_header, past_end, no_title_nul,
                                          std::vector<uint8_t>(good.begin(), good.begin() + 40)};
    for (const auto& form : cases) {
        // The heap block is exactly as long as the form, so a read past the end leaves the
        // allocation and a memory checker can report it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[form.size()]);
        std::memcpy(exact.get(), form.data(), form.size());
        JLOle ole(nullptr, nullptr);
        EXPECT_FALSE(ole.ReadStored(exact.get(), static_cast<uint32_t>(form.size())));
        EXPECT_EQ(ole.state(), 257);
        EXPECT_FALSE(ole.Load());
        EXPECT_EQ(Hex(Written(ole)), Hex(form));
    }
}

// A clone for another owner shares the stored bytes by pointer instead of copying them, but takes
// a new identifier from that owner: 100 in place of 9.
TEST(OleWithoutService, ClonesShareTheStoredBytes) {
    SetOleTableSource(nullptr);
    FolderOwner one, other;
    const std::vector<uint8_t> form = OleForm(9, u"", 80, u"X", 1, "data");
    JLOle ole(&one, nullptr);
    ASSERT_TRUE(ole.ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    std::unique_ptr<JLink> copy(ole.CloneFor(&other));
    auto* clone = static_cast<JLOle*>(copy.get());
    EXPECT_EQ(clone->stored(), ole.stored());
    EXPECT_EQ(clone->id(), 100u);
    // A sibling of the same dictionary takes over the bytes from a prefix.
    JLOle lazy(&one, nullptr);
    // Ten bytes hold the identifier, the NUL of the empty title and only the first 5 bytes of the
    // header. The object still ends up with the full bytes, the very ones that its sibling holds.
    EXPECT_TRUE(lazy.TakeOverPrefix(form.data(), 10));
    EXPECT_EQ(lazy.stored(), ole.stored());
}

// The parameter block of an older dictionary (64 bytes, UTF-16 form).
std::vector<uint8_t> Block(const std::u16string& name) {
    // The name starts at 0, four 32-bit values at 36, another at 52, two 16-bit values at 56 and
    // 58, and a last 32-bit value at 60. The zero fill supplies the NUL behind a name shorter than
    // 18 units.
    std::vector<uint8_t> b(64, 0);
    for (size_t i = 0; i < name.size(); ++i) WriteLE16(b.data() + 2 * i, name[i]);
    for (int i = 0; i < 4; ++i) WriteLE32(b.data() + 36 + 4 * i, static_cast<uint32_t>(100 + i));
    WriteLE32(b.data() + 52, 2);
    WriteLE16(b.data() + 56, 150);
    WriteLE16(b.data() + 58, 50);
    // Unlike the 0xBEEF that the test hands to CreateFromData, so the comparison shows which of
    // the two words reaches the written form.
    WriteLE32(b.data() + 60, 0xDEAD);
    return b;
}

TEST(OleWithoutService, ObjectsOfOlderDictionariesBecomeTheirStoredForm) {
    SetOleTableSource(nullptr);
    const std::vector<uint8_t> block = Block(u"Word.Document");
    const std::string data = "DOCDATA";
    JLOle made(nullptr, nullptr);
    ASSERT_EQ(made.CreateFromData(block.data(), reinterpret_cast<const uint8_t*>(data.data()),
                                  static_cast<uint32_t>(data.size()), 0xBEEF, 42), 1);
    made.title() = u"doc";  // set afterwards, as the access libraries do
    const std::vector<uint8_t> form = Written(made);
    // id, "doc" and its NUL, then the header.
    const std::vector<uint8_t> want = [&] {
        std::vector<uint8_t> f = OleForm(42, u"doc", 80, u"Word.Document", 0xBEEF, data);
        // The header begins at 8: 4 bytes of identifier, then "doc" and its NUL. Each block field
        // checked here lands 20 bytes further into the header: 36 becomes 56, 52 becomes 72, 56
        // becomes 76 and 58 becomes 78.
        for (int i = 0; i < 4; ++i) WriteLE32(f.data() + 8 + 56 + 4 * i, static_cast<uint32_t>(100 + i));
        WriteLE32(f.data() + 8 + 72, 2);
        WriteLE16(f.data() + 8 + 76, 150);
        WriteLE16(f.data() + 8 + 78, 50);
        return f;
    }();
    EXPECT_EQ(Hex(form), Hex(want));
    EXPECT_EQ(made.zoom_x(), 150);
    // A name that with its NUL needs more than 18 units is written empty.
    JLOle long_name(nullptr, nullptr);
    std::vector<uint8_t> full(64, 0);
    // Eighteen units fill bytes 0 to 35, right up to the field at 36, and leave no place for a
    // NUL.
    for (int i = 0; i < 18; ++i) WriteLE16(full.data() + 2 * i, u'A');
    ASSERT_EQ(long_name.CreateFromData(full.data(), nullptr, 0, 0, 1), 1);
    const std::vector<uint8_t> long_form = Written(long_name);
    EXPECT_EQ(long_form[4], 0);                   // empty title
    // Offset 7 is 4 bytes of identifier, 1 for the empty title's NUL and 2 for the header length.
    EXPECT_EQ(ReadLE16(long_form.data() + 7), 0);  // empty class name
    // A new identifier needs an owner.
    JLOle orphan(nullptr, nullptr);
    // The identifier -1 asks for a new one. Without an owner to give it the call answers 0; with
    // the FolderOwner below, the object gets 100.
    EXPECT_EQ(orphan.CreateFromData(block.data(), nullptr, 0, 0, -1), 0);
    FolderOwner owner;
    JLOle owned(&owner, nullptr);
    EXPECT_EQ(owned.CreateFromData(block.data(), nullptr, 0, 0, -1), 1);
    EXPECT_EQ(owned.id(), 100u);
}

// ---- over a fake service

struct FakeObject {
    std::string data;
    uint32_t word = 0;
    std::u16string class_name = u"Fake.Class";
    int type = 0;
    std::vector<int> verbs;
};

// An in-memory object service. The map owns the objects, and the address of each serves both as
// its key and as the handle passed through the function table.
struct FakeService {
    static std::map<void*, std::unique_ptr<FakeObject>>& Objects() {
        static std::map<void*, std::unique_ptr<FakeObject>> objects;
        return objects;
    }
    // A plain cast without a lookup, so the handle must belong to an object that is still in
    // Objects().
    static FakeObject* Of(void* o) { return static_cast<FakeObject*>(o); }
    static const OleFuncTable* Table() {
        static const OleFuncTable table = [] {
            // Value initialisation leaves the functions not set below null.
            OleFuncTable t{};
            t.OLECreateObject = [](const char*) -> void* {
                auto o = std::make_unique<FakeObject>();
                void* key = o.get();
                Objects()[key] = std::move(o);
                return key;
            };
            t.OLEDestroyObject = [](void* o) { Objects().erase(o); };
            t.OLESetData = [](void* o, const void* d, int32_t n, int32_t w) -> int32_t {
                Of(o)->data.assign(static_cast<const char*>(d), static_cast<size_t>(n));
                Of(o)->word = static_cast<uint32_t>(w);
                return n;
            };
            t.OLEGetData = [](void* o, void* place, int32_t* w) -> int32_t {
                // A null place asks for the size alone; the size is returned in both cases, so a
                // caller can measure first and then fetch.
                if (place) std::memcpy(place, Of(o)->data.data(), Of(o)->data.size());
                if (w) *w = static_cast<int32_t>(Of(o)->word);
                return static_cast<int32_t>(Of(o)->data.size());
            };
            t.OLEGetClassName = [](void* o, char16_t* buffer) -> int32_t {
                const std::u16string& n = Of(o)->class_name;
                if (buffer) std::copy(n.begin(), n.end() + 1, buffer);
                return static_cast<int32_t>(n.size());
            };
            t.OLEGetRect = [](void*, intptr_t, int32_t* r) -> int32_t {
                r[0] = 0, r[1] = 0, r[2] = 40, r[3] = 30;
                return 1;
            };
            t.OLEGetObjectType = [](void* o) -> int32_t { return Of(o)->type; };
            t.OLEDoVerb = [](void* o, int32_t verb) { Of(o)->verbs.push_back(verb); };
            return t;
        }();
        return &table;
    }
};

// Follows one object from stored bytes into the service and back out. The table source is global:
// it is switched off for a moment to read the result back as plain bytes, and again at the end.
TEST(OleOverAService, ItemsLoadFromTheStoredBytesAndWriteTheHeader) {
    SetOleTableSource(&FakeService::Table);
    FolderOwner owner;
    const std::vector<uint8_t> form = OleForm(6, u"o", 96, u"Old", 0x77, "payload");
    JLOle ole(&owner, nullptr);
    ASSERT_TRUE(ole.ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    ASSERT_TRUE(ole.Load());
    ASSERT_NE(ole.item(), nullptr);
    // Once the service holds the object, the stored bytes are given up, and writing has to go
    // through the service.
    EXPECT_EQ(ole.stored(), nullptr);
    // Taking the first object in the map relies on the loaded one being the only one there.
    auto* object = FakeService::Of(FakeService::Objects().begin()->second.get());
    EXPECT_EQ(object->data, "payload");  // after the longer header
    EXPECT_EQ(object->word, 0x77u);
    EXPECT_EQ(ole.zoom_x(), 100);
    // Written through the service: the 80-byte header and its data.
    const std::vector<uint8_t> written = Written(ole);
    JLOle back(nullptr, nullptr);
    SetOleTableSource(nullptr);
    ASSERT_TRUE(back.ReadStored(written.data(), static_cast<uint32_t>(written.size())));
    SetOleTableSource(&FakeService::Table);
    // 4 bytes of identifier, "o" with its NUL, the 80-byte header and the 7 bytes of "payload".
    // The 96-byte header that was read is not kept.
    ASSERT_EQ(written.size(), 4u + 2 + 80 + 7);
    EXPECT_EQ(ReadLE16(written.data() + 6), 80);
    // The class name now comes from the service, so it starts with the F of "Fake.Class" and not
    // with the stored "Old".
    EXPECT_EQ(ReadLE16(written.data() + 8), u'F');
    EXPECT_EQ(ReadLE32(written.data() + 6 + 44), 0x77u);
    // The fake rectangle is {0, 0, 40, 30}. It starts at header offset 56, so its third value, 40,
    // lies at 64.
    EXPECT_EQ(ReadLE32(written.data() + 6 + 64), 40u);
    // Verbs go to the service; an object of type 1 is refused.
    EXPECT_EQ(ole.DoCommand(nullptr, 0x8002), 1);
    // Command 0x8002 reaches the service as verb 2.
    EXPECT_EQ(object->verbs, std::vector<int>{2});
    object->type = 1;
    int boxes = 0;
    // The hook answers in place of a message box, so the test does not wait for a user. It holds a
    // reference to the local counter and must be replaced before that goes out of scope.
    MessageBoxHook previous = SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned) {
        ++boxes;
        return kIdOk;
    });
    EXPECT_EQ(ole.DoCommand(nullptr, 0), 0);
    SetMessageBoxHook(previous);
    EXPECT_EQ(boxes, 1);
    // Another dictionary gets an empty object, which stores nothing.
    FolderOwner other;
    std::unique_ptr<JLink> clone(ole.CloneFor(&other));
    EXPECT_EQ(clone->GetStoredSize(), 0u);
    clone.reset();
    SetOleTableSource(nullptr);
}

}  // namespace
