// The stored forms of the attached objects: what each kind writes, what a
// kind with nothing to store refuses, and forms that cannot be taken in,
// which are kept byte for byte.
#include <gtest/gtest.h>

#include "engine/jlink.h"
#include "engine/yovu_bridge.h"
#include "gen5_test_util.h"

using namespace qnapiu;

namespace {

// Takes each kind of attached object through its byte form: an object is stored, a fresh one from
// JLink::Make takes the bytes in, and its fields or its own stored form are compared. Set,
// GetLength and Get are tested together, since a form that Set refuses must still come out of Get.
// The casts to a concrete class rest on the kind passed to Make. The last test is apart from this
// and follows the nesting count of the wait cursor through a recording hook.
std::vector<uint8_t> Stored(JLink& link) {
    std::vector<uint8_t> out(link.GetLength());
    EXPECT_TRUE(link.Get(out.data(), static_cast<uint32_t>(out.size())));
    return out;
}

// The length is passed because the forms contain zero bytes.
std::vector<uint8_t> Bytes(const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); }

}  // namespace

TEST(Gen5Objects, EachKindReadsBackWhatItStores) {
    JLUFO binary(nullptr, 7);
    const uint8_t payload[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    binary.SetBorrowed(payload, 10, 0x11223344);
    // Four bytes of id, four of the extra value and ten of payload.
    EXPECT_EQ(binary.GetLength(), 18u);
    auto form = Stored(binary);
    auto back = JLink::Make(kLinkBinary, nullptr);
    ASSERT_TRUE(back->Set(form.data(), form.size()));
    auto* b = static_cast<JLUFO*>(back.get());
    EXPECT_EQ(b->id(), 7u);
    EXPECT_EQ(b->extra(), 0x11223344u);
    ASSERT_TRUE(b->payload());
    EXPECT_EQ(std::vector<uint8_t>(b->payload()->data(), b->payload()->data() + 10),
              std::vector<uint8_t>(payload, payload + 10));
    EXPECT_NE(b->payload()->data(), payload) << "a read payload is the object's own copy";

    JLFile file(nullptr, u"/tmp/ä.txt", 3);
    // CJK and Cyrillic in turn take three bytes a character, all counted.
    file.set_title(u"中ж中ж");
    // The id takes 4 bytes, the four title characters 12 and the title's end byte 1; the last two
    // terms are the encoded path and its end byte.
    EXPECT_EQ(file.GetLength(), 4 + 12 + 1 + 6 + gen5test::Key(u"/tmp/ä.txt").size() + 1);
    form = Stored(file);
    back = JLink::Make(kLinkFile, nullptr);
    ASSERT_TRUE(back->Set(form.data(), form.size()));
    EXPECT_EQ(back->title(), u"中ж中ж");
    EXPECT_EQ(static_cast<JLFile*>(back.get())->path(), u"/tmp/ä.txt");

    JLVoice linked(nullptr, 4);
    linked.SetLinkedFile(u"say.wav", WaveFormat{});
    form = Stored(linked);
    back = JLink::Make(kLinkVoice, nullptr);
    ASSERT_TRUE(back->Set(form.data(), form.size()));
    auto* v = static_cast<JLVoice*>(back.get());
    EXPECT_EQ(v->file_name(), u"say.wav");
    // A linked sound stores its file name only, so no sound data comes back.
    EXPECT_EQ(v->data(), nullptr);

    // PCM, one channel, 8000 samples and 8000 bytes a second, one byte a sample frame, 8 bits a
    // sample.
    WaveFormat pcm{1, 1, 8000, 8000, 1, 8};
    const uint8_t wave[5] = {0x80, 0x81, 0x7F, 0x80, 0x80};
    JLVoice embedded(nullptr, 5, &pcm, wave, 5);
    form = Stored(embedded);
    back = JLink::Make(kLinkVoice, nullptr);
    ASSERT_TRUE(back->Set(form.data(), form.size()));
    v = static_cast<JLVoice*>(back.get());
    ASSERT_TRUE(v->data());
    EXPECT_EQ(v->data()->size(), 5u);
    EXPECT_EQ(v->format().samples_per_second, 8000u);
}

TEST(Gen5Objects, NothingToStoreIsRefused) {
    JLVoice empty(nullptr, 1);
    JLOle no_item(nullptr, nullptr);
    JLUFO no_payload(nullptr, 2);
    for (JLink* link : std::vector<JLink*>{&empty, &no_item, &no_payload}) {
        EXPECT_EQ(link->GetLength(), 0u);
        uint8_t room[8];
        EXPECT_FALSE(link->Get(room, 0));
        // The error code tells this refusal from one for lack of room, which a size of 0 could
        // also suggest.
        EXPECT_EQ(link->error(), kLinkNothingToStore);
    }
    // An 8-byte binary form carries no payload.
    const uint8_t eight[8] = {9, 0, 0, 0, 1, 0, 0, 0};
    auto back = JLink::Make(kLinkBinary, nullptr);
    // Eight bytes are a whole head, id 9 and extra value 1, so the form is accepted, but the
    // object then has nothing to store.
    EXPECT_TRUE(back->Set(eight, 8));
    EXPECT_EQ(back->id(), 9u);
    EXPECT_EQ(back->GetLength(), 0u);
}

TEST(Gen5Objects, FormsThatCannotBeTakenInAreKeptWhole) {
    struct Case {
        const char* what;
        uint8_t kind;
        std::vector<uint8_t> form;
    };
    // In the second form the id 5 and the title "t" are followed by a head length of 7. The third
    // announces 0xFF = 255 bytes of sound, while only "a" and "b" are left.
    const std::vector<Case> cases = {
        {"a binary form shorter than its head", kLinkBinary, Bytes("\x01\x02\x03", 3)},
        {"a sound head of an unknown length", kLinkVoice, Bytes("\x05\0\0\0t\0\x07\0", 8)},
        {"sound data past the form", kLinkVoice,
         Bytes("\x05\0\0\0\0\x16\0\xFF\0\0\0\x01\0\x01\0\x40\x1F\0\0\x40\x1F\0\0\x01\0\x08\0ab", 29)},
        {"an OLE form without a driver", kLinkOle, [] {
             std::vector<uint8_t> f = {3, 0, 0, 0, 0, 77, 0};
             // Four bytes of id, the end byte of an empty title and a 77-byte head whose first
             // byte is its length; "IMAGE" follows without an end byte.
             f.resize(4 + 1 + 77, 0);
             f[5] = 77;
             for (char c : std::string("IMAGE")) f.push_back(static_cast<uint8_t>(c));
             return f;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto link = JLink::Make(c.kind, nullptr);
        // Set reports the failure and yet keeps the bytes, so a caller must not take false to mean
        // that the object is empty.
        EXPECT_FALSE(link->Set(c.form.data(), c.form.size()));
        EXPECT_TRUE(link->raw());
        EXPECT_EQ(Stored(*link), c.form) << "written back unchanged";
        auto copy = link->Clone(nullptr);
        EXPECT_EQ(Stored(*copy), c.form);
        // The id fills the first four bytes, low byte first, so 0x01020304 puts 0x04 in front. The
        // three-byte form has no room for it.
        if (c.form.size() >= 4) {
            link->SetId(0x01020304);
            EXPECT_EQ(Stored(*link)[0], 0x04) << "a new id goes into the kept form";
        }
    }
    // A kind the library does not know is kept as binary data.
    const uint8_t unknown[12] = {1, 0, 0, 0, 2, 0, 0, 0, 'd', 'a', 't', 'a'};
    auto link = JLink::Make(9, nullptr);
    EXPECT_EQ(link->kind(), kLinkBinary);
    EXPECT_TRUE(link->Set(unknown, 12));
    EXPECT_EQ(Stored(*link), std::vector<uint8_t>(unknown, unknown + 12));
}

namespace {
// The hook is a plain function and can capture nothing, so its calls are recorded in a global.
std::vector<bool> g_cursor;
void CursorHook(bool busy) { g_cursor.push_back(busy); }
}  // namespace

TEST(Gen5Objects, TheWaitCursorNests) {
    WaitCursorHook previous = SetWaitCursorHook(&CursorHook);
    WaitCursor(false);  // a release without a request changes nothing
    WaitCursor(true);
    WaitCursor(true);
    WaitCursor(false);
    // Two requests less one release. Had the early release counted, the depth would be 0 here.
    EXPECT_EQ(WaitCursorDepth(), 1);
    WaitCursor(false);
    EXPECT_EQ(g_cursor, (std::vector<bool>{true, false})) << "shown at the first request, gone at the last release";
    // CursorHook would otherwise stay installed for later tests.
    SetWaitCursorHook(previous);
}
