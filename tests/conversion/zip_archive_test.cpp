/*
 * Checks the zip writer and reader against each other and against archives built directly with
 * libzip, whose entry names can be chosen freely. MakeArchive supplies names that TZip would not
 * store by default, and the reader must reduce each to its last part before it writes a file.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include "conversion/zip_archive.h"
#include "conversion_test_util.h"
#include "foundation/path_utils.h"

namespace {

// An archive written directly with libzip, with the entry names given.
void MakeArchive(const std::string& path, const std::vector<std::string>& names) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_TRUE(z);
    for (const std::string& name : names) {
        std::string* body = new std::string("body of " + name);
        // The last argument 0 means libzip neither copies nor frees the buffer and reads it only
        // in zip_close. The body must therefore live until that close, which is why the archive is
        // closed and reopened for each entry.
        zip_source_t* src = zip_source_buffer(z, body->data(), body->size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
        ASSERT_EQ(zip_close(z), 0) << "written one at a time so the buffer may go";
        delete body;
        // Flags 0 open the existing archive and keep its entries; truncating again would leave
        // only the last name.
        z = zip_open(path.c_str(), 0, &code);
        ASSERT_TRUE(z);
    }
    zip_close(z);
}

TEST(TZip, StoresBareNamesUnlessAsked) {
    TempFolder folder;
    std::system(("mkdir -p '" + folder.File("sub") + "'").c_str());
    WriteBytes(folder.File("sub/a.txt"), "A");
    {
        TZip zip;
        ASSERT_TRUE(zip.Create(folder.File16("out.zip").c_str()));
        // A second Create on an open archive must fail and leave the first usable, as the AddFile
        // after it shows.
        EXPECT_FALSE(zip.Create(folder.File16("other.zip").c_str()));
        EXPECT_EQ(zip.Error(), 256);
        ASSERT_TRUE(zip.AddFile(folder.File16("sub/a.txt").c_str()));
        ASSERT_TRUE(zip.Close());
    }
    TUnzip unzip;
    ASSERT_TRUE(unzip.Open(folder.File16("out.zip").c_str()));
    ZipEntry entry;
    ASSERT_TRUE(unzip.NextItem(entry));
    EXPECT_EQ(entry.name.ToUtf8(), "a.txt");
    EXPECT_EQ(entry.size, 1u);
    EXPECT_FALSE(unzip.NextItem(entry));
}

TEST(TUnzip, EntryNamesNeverLeaveTheFolder) {
    TempFolder folder;
    std::system(("mkdir -p '" + folder.File("out") + "'").c_str());
    MakeArchive(folder.File("evil.zip"), {"../escape.txt", "/abs/root.txt", "dir/Inner.TXT", "dir/..", "..\\win.txt"});
    TUnzip unzip;
    ASSERT_TRUE(unzip.Open(folder.File16("evil.zip").c_str()));
    ASSERT_EQ(unzip.Count(), 5);
    std::u16string out = folder.File16("out");
    // Results are ignored because entry 3 cannot be extracted; the files are checked one by one
    // below.
    for (int64_t i = 0; i < unzip.Count(); ++i) unzip.ExtractItem(i, out.c_str());
    EXPECT_EQ(ReadBytes(folder.File("out/escape.txt")), "body of ../escape.txt");
    EXPECT_EQ(ReadBytes(folder.File("out/root.txt")), "body of /abs/root.txt");
    EXPECT_EQ(ReadBytes(folder.File("out/Inner.TXT")), "body of dir/Inner.TXT");
    EXPECT_EQ(ReadBytes(folder.File("out/win.txt")), "body of ..\\win.txt");
    // "../escape.txt" taken literally from out would land here, one level up.
    EXPECT_FALSE(FileExists(folder.File16("escape.txt").c_str()));
    EXPECT_FALSE(unzip.ExtractItem(3, out.c_str()));  // "dir/.." has no file name
    // The search ignores case and the folder part: "inner.txt" finds "dir/Inner.TXT" at index 2.
    EXPECT_EQ(unzip.FindItem(u"inner.txt"), 2);
    EXPECT_EQ(unzip.FindItem(u"dir"), -1);
    EXPECT_FALSE(unzip.ExtractItem(99, out.c_str()));
}

TEST(TUnzip, NotAnArchive) {
    TempFolder folder;
    // Begins with the letters of a zip signature, so a check of the first two bytes alone would
    // accept it.
    WriteBytes(folder.File("x.zip"), "PK but no archive");
    TUnzip unzip;
    EXPECT_FALSE(unzip.Open(folder.File16("x.zip").c_str()));
    EXPECT_NE(unzip.Error(), 0);
}

}  // namespace
