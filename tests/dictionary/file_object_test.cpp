// File links and embedded files of entries: their stored forms as older
// builds wrote them come back byte for byte, damaged forms are kept whole
// and never over-read, copies share the kept bytes, linked files are found
// only where they may be, and opening, playing and deleting reach the right
// seams.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "dic_test_util.h"
#include "dictionary/file_link_view.h"
#include "dictionary/japa.h"
#include "dictionary/jlink_file.h"
#include "dictionary/linked_file_path.h"
#include "file_object_util.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"

namespace {

std::string Str(const __tnstrW& s) { return s.ToUtf8(); }

// One stored form to read and write back. bytes is a C string that is compared up to its first
// NUL, so a case's data must not contain a zero byte.
struct FormCase {
    const char* name;
    uint8_t kind;
    uint16_t header_length;
    int zoom_x, zoom_y;  // as stored (only read with a header of 6 or more)
    const char16_t* title;
    const char16_t* file;
    const char* bytes;
};

class StoredForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(StoredForms, ReadTheSameAndWriteBackByteForByte) {
    const FormCase& c = GetParam();
    ObjectMakers makers;
    FolderOwner owner;
    const std::vector<uint8_t> form = FileForm(0x01020304, c.title, c.header_length, c.zoom_x, c.zoom_y, c.file, c.bytes);
    uint32_t bit = 0;
    std::unique_ptr<JLink> link(CreateLinkObject(&owner, c.kind, &bit, false));
    ASSERT_NE(dynamic_cast<JLFileCommon*>(link.get()), nullptr);
    // Kinds 2 and 5 report the same bit, so the bit alone does not tell a link from an embedded
    // file.
    EXPECT_EQ(bit, 0x04u);
    ASSERT_TRUE(link->ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    auto* file = static_cast<JLFileCommon*>(link.get());
    EXPECT_EQ(link->id(), 0x01020304u);
    EXPECT_EQ(file->file_name().view(), std::u16string_view(c.file));
    EXPECT_EQ(link->title().view(), std::u16string_view(c.title));
    // A header of 2 is the length word alone, so the zoom falls back to 100 by 100. From 6 on, the
    // length word is followed by the two zoom values.
    const bool zoomed = c.header_length >= 6;
    EXPECT_EQ(link->zoom_x(), zoomed ? c.zoom_x : 100);
    EXPECT_EQ(link->zoom_y(), zoomed ? c.zoom_y : 100);
    if (c.kind == 5) {
        auto* image = static_cast<JLFileImage*>(link.get());
        ASSERT_NE(image->bytes(), nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->bytes()->data()), image->bytes()->size()), c.bytes);
    }
    // Room is room: three saves write the same, the real length.
    for (int save = 0; save < 3; ++save) {
        // GetStoredSize is an upper limit for reserving room, hence the GE. Only the bytes really
        // written are compared exactly.
        EXPECT_GE(link->GetStoredSize(), form.size());
        EXPECT_EQ(Hex(Written(*link)), Hex(form)) << "save " << save;
    }
    // A changed zoom is written in the header that holds one.
    link->set_zoom(200, 50);
    std::unique_ptr<JLink> again(CreateLinkObject(&owner, c.kind, &bit, false));
    // In the cases with a header of 2 the form has to grow here, because the one that was read had
    // no place for a zoom.
    const std::vector<uint8_t> zoomed_form = Written(*link);
    ASSERT_TRUE(again->ReadStored(zoomed_form.data(), static_cast<uint32_t>(zoomed_form.size())));
    EXPECT_EQ(again->zoom_x(), 200);
    EXPECT_EQ(again->zoom_y(), 50);
    EXPECT_EQ(static_cast<JLFileCommon*>(again.get())->file_name().view(), std::u16string_view(c.file));
}

// Kind 2 is a file link and kind 5 an embedded file. Each is tried with header lengths 2, 6 and
// 10: without a zoom, with one, and with four more bytes behind it.
INSTANTIATE_TEST_SUITE_P(Kinds, StoredForms, ::testing::Values(
    FormCase{"link_header2", 2, 2, 0, 0, u"", u"a.txt", ""},
    FormCase{"link_header6", 2, 6, 150, 75, u"Title", u"docs/report.pdf", ""},
    FormCase{"link_header10", 2, 10, 120, 100, u"見出し", u"音声/c3word.wav", ""},
    FormCase{"image_header2", 5, 2, 0, 0, u"", u"x.bin", "\x01\x02\xff\xfe"},
    FormCase{"image_header6", 5, 6, 100, 100, u"t", u"notes.txt", "hello\r\nworld"},
    FormCase{"image_header10", 5, 10, 300, 30, u"写真", u"画像.png", "\x89PNG rest"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    const char* name;
    uint8_t kind;
    std::vector<uint8_t> form;
};

std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
}

// Overwrites only the 16-bit length word at offset at. Nothing is moved or resized, so the stated
// length and the real layout disagree.
std::vector<uint8_t> WithHeaderLength(std::vector<uint8_t> v, size_t at, uint16_t length) {
    WriteLE16(v.data() + at, length);
    return v;
}

TEST(StoredForms, DamagedFormsAreKeptWholeAndNeverOverRead) {
    ObjectMakers makers;
    // id 4 + title "t" and NUL (2) = the header's offset 6.
    const std::vector<uint8_t> good = FileForm(7, u"t", 6, 100, 100, u"f.txt", "data");
    const std::vector<uint8_t> without_name_nul = [&] {
        std::vector<uint8_t> v = FileForm(7, u"t", 6, 100, 100, u"f.txt");
        v.pop_back();
        return v;
    }();
    // Each form fails at some step of reading: the 4-byte identifier, the title's NUL, the length
    // word, its value, the zoom or the name's NUL. The header starts at offset 6, so a length
    // equal to the form's size ends 6 bytes past it, and a form cut to 10 bytes falls short of the
    // 6 + 6 = 12 that a header with a zoom needs.
    const DamageCase cases[] = {
        {"three_bytes", 2, {1, 2, 3}},
        {"no_title_nul", 2, {7, 0, 0, 0, 'a', 'b', 'c'}},
        {"no_header_length", 5, {7, 0, 0, 0, 't', 0, 6}},
        {"header_length_0", 2, WithHeaderLength(good, 6, 0)},
        {"header_length_1", 5, WithHeaderLength(good, 6, 1)},
        {"header_past_the_end", 5, WithHeaderLength(good, 6, static_cast<uint16_t>(good.size()))},
        {"zoom_past_the_end", 2, Cut(WithHeaderLength(good, 6, 6), 10)},
        {"no_name_nul", 2, without_name_nul},
    };
    FolderOwner owner;
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size copy, so that AddressSanitizer sees any over-read.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.form.size()]);
        std::memcpy(exact.get(), c.form.data(), c.form.size());
        uint32_t bit = 0;
        std::unique_ptr<JLink> link(CreateLinkObject(&owner, c.kind, &bit, false));
        EXPECT_FALSE(link->ReadStored(exact.get(), static_cast<uint32_t>(c.form.size())));
        // A failed read still leaves an object that can be saved: state 257 marks it, and the name
        // stays empty instead of half read.
        EXPECT_EQ(link->state(), 257);
        EXPECT_EQ(static_cast<JLFileCommon*>(link.get())->file_name().view(), u"");
        // Written back whole, under the identifier it has now.
        if (c.form.size() >= 4) {
            // The identifier is the first four bytes, so a damaged form that has them can be saved
            // under a new one with the rest untouched. Three bytes cannot hold one, and nothing is
            // stored.
            link->SetId(0x55);
            std::vector<uint8_t> want = c.form;
            WriteLE32(want.data(), 0x55);
            EXPECT_EQ(Hex(Written(*link)), Hex(want));
        } else {
            EXPECT_EQ(link->GetStoredSize(), 0u);
        }
    }
}

// Entries whose objects an older build kept as objects of unknown kind.
std::vector<uint8_t> EncodeEntry(Japa& entry, uint32_t flags, DicOwner* owner) {
    std::vector<uint8_t> buffer(1 << 20);
    int64_t n = entry.Encode(buffer.data(), buffer.size(), flags, 0x7FFFFFF);
    EXPECT_GT(n, 0);
    // Bit 31 of the result is not part of the length, so it is masked off before the buffer is cut
    // to size.
    buffer.resize(static_cast<size_t>(n & 0x7FFFFFFF));
    return buffer;
}

void AddUnknown(Japa& entry, uint8_t kind, const std::vector<uint8_t>& form) {
    auto* ufo = new JLUFO(kind, nullptr, 0);
    // ASSERT_TRUE returns from this helper only. After a failed read the entry lacks the object
    // and the calling test goes on.
    ASSERT_TRUE(ufo->ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    entry.objects.Add(ufo);
}

TEST(FileObjectEntries, OlderEntriesDecodeIntoTheirClassesAndEncodeToTheSameBytes) {
    // No makers are registered while the older entry is built and encoded. They are added just
    // before the decode, which then has to pick the real classes from the stored kinds.
    ObjectMakers::Unregister();
    FolderOwner owner;
    std::string big(3000, 'x');
    // Eight letters repeat and move on by one every 512 bytes, so the data compresses well without
    // being one uniform run.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>("abcdefgh"[i % 8] + (i / 512));
    Japa older;
    older.translation = u"entry";
    older.attribute = kAttrExtended;
    AddUnknown(older, 2, FileForm(11, u"link", 2, 0, 0, u"a/b.txt"));
    AddUnknown(older, 2, FileForm(12, u"", 10, 120, 80, u"c.pdf"));
    AddUnknown(older, 5, FileForm(13, u"kept", 6, 100, 100, u"k.txt", "kept text"));
    AddUnknown(older, 5, FileForm(14, u"big", 6, 100, 100, u"big.docx", big));  // compressed
    AddUnknown(older, 1, OleForm(15, u"ole", 96, u"Paint", 0xCAFE, "ole data"));
    const uint32_t flags = kEncodeCompress | kEncodeCompressObjects;
    const std::vector<uint8_t> stored = EncodeEntry(older, flags, &owner);
    ASSERT_EQ(std::search(stored.begin(), stored.end(), big.begin(), big.begin() + 64), stored.end())
        << "the big object was stored plainly";

    ObjectMakers makers;
    Japa entry;
    ASSERT_TRUE(entry.Decode(stored.data(), static_cast<uint32_t>(stored.size()), &owner, false, older.attribute));
    ASSERT_EQ(entry.objects.Count(), 5);
    EXPECT_NE(dynamic_cast<JLFile*>(entry.objects.Get(0)), nullptr);
    EXPECT_EQ(Str(static_cast<JLFile*>(entry.objects.Get(1))->file_name()), "c.pdf");
    auto* big_image = dynamic_cast<JLFileImage*>(entry.objects.Get(3));
    ASSERT_NE(big_image, nullptr);
    ASSERT_NE(big_image->bytes(), nullptr);
    EXPECT_EQ(big_image->bytes()->size(), big.size());
    EXPECT_EQ(entry.objects.Get(4)->kind(), 1);
    // Encoding the decoded entry again must reproduce the whole record, including the compressed
    // object and the one of kind 1.
    EXPECT_EQ(Hex(EncodeEntry(entry, flags, &owner)), Hex(stored));
}

TEST(FileObjectEntries, ACloneIntoAnotherDictionarySharesTheKeptBytes) {
    ObjectMakers makers;
    FolderOwner one, other;
    JLFileImage image(&one, nullptr, 3);
    const std::vector<uint8_t> form = FileForm(3, u"t", 6, 100, 100, u"n.bin", "shared bytes");
    ASSERT_TRUE(image.ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    // The counter is read before CloneFor draws from it, since the copy must get the number that
    // the other dictionary gives out next.
    const uint32_t next = other.counter;
    std::unique_ptr<JLink> clone(image.CloneFor(&other));
    auto* copy = dynamic_cast<JLFileImage*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // This compares pointers, not contents: both objects must refer to one buffer, so a clone
    // needs no second copy of the data.
    EXPECT_EQ(copy->bytes(), image.bytes());
    EXPECT_EQ(copy->id(), next);
    EXPECT_EQ(copy->dictionary(), &other);
    std::vector<uint8_t> want = form;
    WriteLE32(want.data(), next);
    EXPECT_EQ(Hex(Written(*copy)), Hex(want));
    // In the same dictionary the identifier stays.
    std::unique_ptr<JLink> same(image.CloneFor(nullptr));
    EXPECT_EQ(same->id(), 3u);
    EXPECT_EQ(Hex(Written(*same)), Hex(form));
    // A file link likewise.
    JLFile link(&one, u"x.txt", 8);
    std::unique_ptr<JLink> link_copy(link.CloneFor(&other));
    EXPECT_EQ(Str(static_cast<JLFile*>(link_copy.get())->file_name()), "x.txt");
    EXPECT_EQ(link_copy->id(), next + 1);
}

TEST(FileObjectEntries, ACompressedEmbeddedFileTakesOverFromALiveSibling) {
    ObjectMakers makers;
    FolderOwner owner;
    Japa source;
    source.translation = u"w";
    source.attribute = kAttrExtended;
    auto* image = new JLFileImage(&owner, nullptr, 21);
    // 4096 equal letters shrink to far less than the 1000 bytes checked below, so the record has
    // to contain a compressed object.
    const std::vector<uint8_t> form = FileForm(21, u"pic", 6, 100, 100, u"p.bin", std::string(4096, 'q'));
    ASSERT_TRUE(image->ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    source.objects.Add(image);
    const std::vector<uint8_t> stored = EncodeEntry(source, kEncodeCompress | kEncodeCompressObjects, &owner);
    ASSERT_LT(stored.size(), 1000u) << "not compressed";
    // The source entry lives: a decode shares its bytes without expanding.
    Japa lazy;
    ASSERT_TRUE(lazy.Decode(stored.data(), static_cast<uint32_t>(stored.size()), &owner, false, source.attribute));
    auto* taken = dynamic_cast<JLFileImage*>(lazy.objects.Get(0));
    ASSERT_NE(taken, nullptr);
    // The pointer is the source object's own, which a fresh expansion of the record could not
    // give.
    EXPECT_EQ(taken->bytes(), image->bytes());
    EXPECT_EQ(Str(taken->file_name()), "p.bin");
    EXPECT_EQ(Str(taken->title()), "pic");
    // Without it, the object is expanded from the record.
    source.objects.Clear();
    lazy.objects.Clear();
    Japa expanded;
    ASSERT_TRUE(expanded.Decode(stored.data(), static_cast<uint32_t>(stored.size()), &owner, false, source.attribute));
    auto* read = dynamic_cast<JLFileImage*>(expanded.objects.Get(0));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->bytes(), nullptr);
    EXPECT_EQ(read->bytes()->size(), 4096u);
    EXPECT_EQ(Hex(Written(*read)), Hex(form));
}

// ---- where linked files are found

class LinkedFilePaths : public ::testing::Test {
protected:
    // Lays out a dictionary folder, a link folder beside it and a global folder. outside.txt
    // exists both above the dictionary's folder and inside it, so the path found tells which copy
    // the search took.
    void SetUp() override {
        // Names are appended to root_ without a separator, so it has to end in a slash.
        root_ = temp_.File("");
        WriteFile(root_ + "dic/local.txt", "1");
        WriteFile(root_ + "dic/sub/deep.txt", "2");
        WriteFile(root_ + "links/linked.txt", "3");
        WriteFile(root_ + "global/global.txt", "4");
        WriteFile(root_ + "outside.txt", "5");
        WriteFile(root_ + "dic/outside.txt", "6");
        SetGlobalLinkFolder(U16(root_ + "global").c_str());
    }
    // The global folder is shared state outside the fixture and would otherwise carry over into
    // later tests.
    void TearDown() override { SetGlobalLinkFolder(nullptr); }
    TempFolder temp_;
    std::string root_;
};

TEST_F(LinkedFilePaths, AreFoundOnlyInTheLinkFolders) {
    // The link folder is relative: it counts from the dictionary's folder.
    FolderOwner owner(root_ + "dic", "../links");
    // An empty path means that out must come back empty. A null path means that the search ended
    // in the program folder without finding the file.
    struct Case {
        const char* stored;
        bool found;
        const char* path;  // below the test's root
    } cases[] = {
        {"local.txt", true, "dic/local.txt"},
        {"sub/deep.txt", true, "dic/sub/deep.txt"},
        {"sub\\deep.txt", true, "dic/sub/deep.txt"},
        {"linked.txt", true, "links/linked.txt"},
        {"global.txt", true, "global/global.txt"},
        // ".." out of the dictionary's folder is looked for by its file
        // name only, in each folder: the dictionary's own copy.
        {"../outside.txt", true, "dic/outside.txt"},
        {"sub/../../../outside.txt", true, "dic/outside.txt"},
        // A drive-letter path is not full here: its file name is searched.
        {"C:\\Users\\me\\linked.txt", true, "links/linked.txt"},
        {"D:linked.txt", true, "links/linked.txt"},
        // Missing: the name's file-name part in the last folder tried (the
        // program folder, checked below).
        {"none/missing.pdf", false, nullptr},
        {"..", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        JLFile link(&owner, U16(c.stored).c_str(), 1);
        __tnstrW out;
        EXPECT_EQ(link.GetFullPath(out), c.found);
        if (c.path) {
            EXPECT_EQ(Str(out), *c.path ? root_ + c.path : std::string());
        } else {
            EXPECT_EQ(Str(out), ProgramFolder().ToUtf8() + "missing.pdf");
        }
    }
    // A full path is taken as it stands, and when missing by its name.
    JLFile full(&owner, U16(root_ + "outside.txt").c_str(), 1);
    __tnstrW out;
    EXPECT_TRUE(full.GetFullPath(out));
    EXPECT_EQ(Str(out), root_ + "outside.txt");
    // Nothing exists at this full path, so only the name linked.txt is left to search for, and the
    // link folder has it.
    JLFile gone(&owner, U16(root_ + "elsewhere/linked.txt").c_str(), 1);
    EXPECT_TRUE(gone.GetFullPath(out));
    EXPECT_EQ(Str(out), root_ + "links/linked.txt");
}

// A new link is stored under the shortest name that finds the same file
// again, and whole where a shorter name would find another file.
TEST_F(LinkedFilePaths, NewLinksAreStoredShortOnlyWhereTheNameLeadsBack) {
    // The second local.txt makes the short name ambiguous. The search meets dic/local.txt first,
    // so the copy in the link folder has to keep its full path.
    WriteFile(root_ + "links/local.txt", "7");
    const std::string dictionary = root_ + "dic/words.dic";
    struct Case {
        const char* path;      // below the test's root
        const char* stored;    // null: kept whole
    } cases[] = {
        {"dic/local.txt", "local.txt"},
        {"dic/sub/deep.txt", "sub/deep.txt"},
        {"links/linked.txt", "linked.txt"},
        {"global/global.txt", "global.txt"},
        // The dictionary's own local.txt would be found first.
        {"links/local.txt", nullptr},
        {"outside.txt", nullptr},
        {"dic/../dic/local.txt", "local.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        __tnstrW relative;
        const bool shortened = ShortLinkName(U16(root_ + c.path).c_str(), U16(dictionary).c_str(), u"../links",
                                             U16(root_ + "global").c_str(), relative);
        // When no short name leads back to the same file the result is false and relative is
        // empty.
        EXPECT_EQ(shortened, c.stored != nullptr);
        EXPECT_EQ(Str(relative), c.stored ? c.stored : "");
    }
    __tnstrW relative;
    // A name that is already relative is not shortened, although local.txt does exist in the
    // dictionary's folder.
    EXPECT_FALSE(ShortLinkName(u"local.txt", U16(dictionary).c_str(), nullptr, nullptr, relative));
    // Without a dictionary only the global folder shortens.
    FolderOwner none;
    EXPECT_TRUE(none.ShortLinkName(U16(root_ + "global/global.txt").c_str(), relative));
    EXPECT_EQ(Str(relative), "global.txt");
    EXPECT_FALSE(none.ShortLinkName(U16(root_ + "dic/local.txt").c_str(), relative));
}

TEST_F(LinkedFilePaths, ARelativeNameIsNeverTakenFromTheCurrentFolder) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The current folder becomes the one that holds outside.txt, so opening the bare name there
    // would succeed. It belongs to the whole process and is put back before the results are
    // checked.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    FolderOwner no_folders;
    SetGlobalLinkFolder(nullptr);
    JLFile link(&no_folders, u"outside.txt", 1);
    __tnstrW out;
    const bool found = link.GetFullPath(out);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_FALSE(found);
    EXPECT_NE(Str(out), root_ + "outside.txt");
    EXPECT_EQ(link.CanOpen(), 0);
}

// ---- opening and playing

struct Opened {
    // The opener is a plain function that cannot carry a test's state, so the paths go into a
    // static list, which SetUp empties for each test.
    static std::vector<std::string>& Paths() {
        static std::vector<std::string> paths;
        return paths;
    }
    static bool Open(void*, const char16_t* path) {
        Paths().push_back(U16ToUtf8(path));
        return true;
    }
};

class RecordingPlayer : public TAudioFile {
public:
    int Play(const char16_t* path, bool, int) override {
        played.push_back(U16ToUtf8(path));
        return 1;
    }
    std::vector<std::string> played;
};

struct Status : JLFileCommon::PlayStatus {
    void ShowPlaying(const char16_t* text) override { shown.push_back(text ? U16ToUtf8(text) : "<none>"); }
    std::vector<std::string> shown;
};

class OpeningFiles : public ::testing::Test {
protected:
    // Recorders take the place of the opener and the player, so these tests start no program and
    // play no sound.
    void SetUp() override {
        Opened::Paths().clear();
        previous_opener_ = SetLinkFileOpener(&Opened::Open);
        previous_player_ = SetAudioPlayer(&player_);
    }
    // TearDown runs before the fixture's members are destroyed, so the registered player pointer
    // does not outlive player_.
    void TearDown() override {
        SetLinkFileOpener(previous_opener_);
        SetAudioPlayer(previous_player_);
    }
    PrivateTemp private_;
    TempFolder temp_;
    RecordingPlayer player_;
    LinkFileOpener previous_opener_ = nullptr;
    TAudioFile* previous_player_ = nullptr;
};

TEST_F(OpeningFiles, SoundFilesArePlayedAndOthersOpenedThroughTheSeams) {
    WriteFile(temp_.File("SONG.WAV"), "RIFF");
    WriteFile(temp_.File("doc.pdf"), "%PDF");
    FolderOwner owner(temp_.File(""));
    // The upper-case .WAV shows that a sound file is recognised whatever the case of its
    // extension.
    JLFile sound(&owner, u"SONG.WAV", 1);
    JLFile doc(&owner, u"doc.pdf", 2);
    EXPECT_EQ(sound.IsMainObject(), 1);
    EXPECT_EQ(sound.DoCommand(nullptr, 0), 1);
    EXPECT_EQ(doc.DoCommand(nullptr, 0), 1);
    EXPECT_EQ(player_.played, std::vector<std::string>{temp_.File("SONG.WAV")});
    EXPECT_EQ(Opened::Paths(), std::vector<std::string>{temp_.File("doc.pdf")});
    // The status record gets the name only while pointed at.
    sound.title() = u"";
    Status status;
    EXPECT_TRUE(sound.SetPlayState(0x10000000, &status));
    EXPECT_TRUE(sound.SetPlayState(0x20000000, &status));
    // Setting the same state again returns false, and the three calls leave just two texts.
    EXPECT_FALSE(sound.SetPlayState(0x20000000, &status));
    EXPECT_EQ(status.shown, (std::vector<std::string>{"<none>", "SONG.WAV"}));
    // A missing file opens nothing.
    JLFile missing(&owner, u"missing.pdf", 3);
    EXPECT_EQ(missing.DoCommand(nullptr, 0), 0);
    EXPECT_EQ(Opened::Paths().size(), 1u);
}

TEST_F(OpeningFiles, AnEmbeddedFileOpensAsAPrivateCopyThatNeverOverwrites) {
    FolderOwner owner;
    // The stored name points out of its folder with "..". Only run.sh may be used for the copy,
    // behind a QN prefix with a number.
    const std::vector<uint8_t> form = FileForm(1, u"", 6, 100, 100, u"../run.sh", "#!/bin/sh\necho hi\n");
    auto image = std::make_unique<JLFileImage>(&owner, nullptr, 1);
    ASSERT_TRUE(image->ReadStored(form.data(), static_cast<uint32_t>(form.size())));
    // Someone else's file under the first name stays as it is.
    const std::string taken = private_.Folder() + "/QN0_run.sh";
    ASSERT_TRUE(GetTempFolder().IsEmpty() == false);
    WriteFile(taken, "not yours");
    EXPECT_EQ(image->DoCommand(nullptr, 0), 1);
    ASSERT_EQ(Opened::Paths().size(), 1u);
    const std::string copy = Opened::Paths()[0];
    // QN0_ is occupied, so the copy has to move on to QN1_ instead of writing into the file that
    // is there.
    EXPECT_EQ(copy, private_.Folder() + "/QN1_run.sh");
    struct stat st;
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    // Mode 0600 lets only the owner read and write the copy and gives nobody the right to execute
    // it, although its content is a script.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not yours");
    // The copy goes with the object.
    image.reset();
    // Destroying the object removes the one copy it made. QN0_run.sh was not made by it and has to
    // survive.
    EXPECT_NE(access(copy.c_str(), F_OK), 0);
    EXPECT_EQ(access(taken.c_str(), F_OK), 0);
}

TEST_F(OpeningFiles, AnEmbeddedFileReadsOnlyARegularFileThatARecordCanHold) {
    WriteFile(temp_.File("small.bin"), "12345");
    // Opening a FIFO for reading normally waits for a writer. There is none here, so waiting for
    // one would hang the test.
    ASSERT_EQ(mkfifo(temp_.File("pipe.bin").c_str(), 0600), 0);
    FolderOwner owner;
    JLFileImage read(&owner, U16(temp_.File("small.bin")).c_str(), 1);
    ASSERT_NE(read.bytes(), nullptr);
    EXPECT_EQ(read.bytes()->size(), 5u);
    EXPECT_EQ(Str(read.file_name()), "small.bin");
    // A FIFO gives nothing, at once.
    JLFileImage fifo(&owner, U16(temp_.File("pipe.bin")).c_str(), 1);
    EXPECT_EQ(fifo.bytes(), nullptr);
    EXPECT_EQ(fifo.GetStoredSize(), 0u);
    uint8_t room[64];
    EXPECT_EQ(fifo.WriteStored(room, sizeof room), nullptr);
    // An object that could not take in its file has state 256, not the 257 of a damaged stored
    // form.
    EXPECT_EQ(fifo.state(), 256);
    // Larger than a record can hold: refused before a byte is read.
    FaultInjectingFileIo faults;
    ScopedFileIo use(&faults);
    FolderOwner tight;
    // The file has 5 bytes, one more than this room.
    tight.room = 4;
    faults.ResetCounts();
    JLFileImage big(&tight, U16(temp_.File("small.bin")).c_str(), 1);
    EXPECT_EQ(big.bytes(), nullptr);
    EXPECT_EQ(faults.Count(FileOp::Read), 0);
    // A read that fails part-way leaves no bytes.
    faults.Arm(FileOp::Read, 1, EIO);
    // This one uses owner again instead of tight, so that the size is accepted and the armed read
    // is reached.
    JLFileImage failed(&owner, U16(temp_.File("small.bin")).c_str(), 1);
    EXPECT_EQ(failed.bytes(), nullptr);
}

// ---- deleting linked files

TEST(DeletingLinkedFiles, AsksOnceWithThePathsAndDeletesOnlyRegularFilesAfterYes) {
    // Only a.txt and b.pdf qualify. folder.txt is a directory, link.txt a symbolic link,
    // missing.txt does not exist, and the embedded object names no file outside the entry.
    TempFolder temp;
    WriteFile(temp.File("a.txt"), "a");
    WriteFile(temp.File("b.pdf"), "b");
    ASSERT_EQ(mkdir(temp.File("folder.txt").c_str(), 0700), 0);
    ASSERT_EQ(symlink(temp.File("a.txt").c_str(), temp.File("link.txt").c_str()), 0);
    FolderOwner owner(temp.File(""));
    Japa entry;
    for (const char16_t* name : {u"a.txt", u"b.pdf", u"folder.txt", u"link.txt", u"missing.txt"})
        entry.objects.Add(new JLFile(&owner, name, 1));
    entry.objects.Add(new JLFileImage(&owner, nullptr, 2));
    // No has to come first: after Yes the two files are gone and there would be nothing left to
    // ask about.
    for (int answer : {kIdNo, kIdYes}) {
        std::vector<std::string> asked;
        MessageBoxHook previous = SetMessageBoxHook([&](void*, const char16_t* text, const char16_t*, unsigned flags) {
            asked.push_back(U16ToUtf8(text));
            if (flags & kMbYesNo) {
                // The second button, No, must be the default, so confirming the box without
                // choosing deletes nothing.
                EXPECT_TRUE(flags & kMbDefButton2);
            }
            return answer;
        });
        // The result is 6 for either answer, so it does not tell how many files were deleted.
        EXPECT_EQ(DeleteLinkedFiles(nullptr, &entry), 6);
        // The hook refers to asked, which lives for one pass of the loop, so it has to be removed
        // before the pass ends.
        SetMessageBoxHook(previous);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find(temp.File("a.txt")), std::string::npos);
        EXPECT_NE(asked[0].find(temp.File("b.pdf")), std::string::npos);
        EXPECT_EQ(asked[0].find("folder.txt"), std::string::npos);
        EXPECT_EQ(asked[0].find("link.txt"), std::string::npos);
        const bool kept = answer == kIdNo;
        EXPECT_EQ(access(temp.File("a.txt").c_str(), F_OK) == 0, kept);
        EXPECT_EQ(access(temp.File("b.pdf").c_str(), F_OK) == 0, kept);
        EXPECT_EQ(access(temp.File("folder.txt").c_str(), F_OK), 0);
        if (!kept) break;
    }
    // Nothing left to delete: no question.
    int asked = 0;
    MessageBoxHook previous = SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned) {
        ++asked;
        return kIdYes;
    });
    // What remains on disk is a directory and a symbolic link whose target is gone, and neither
    // may be offered for deletion.
    DeleteLinkedFiles(nullptr, &entry);
    SetMessageBoxHook(previous);
    EXPECT_EQ(asked, 0);
}

}  // namespace
