/*
 * Checks how file names are resolved: joined to a base folder, shortened and restored relative to
 * the program folder, searched for in several folders, and turned back into a relative name. The
 * search test builds real files in a TestFolder, while the tests of plain path arithmetic use
 * paths that need not exist. Results come back in the first or last argument, and the functions
 * that can fail answer with a bool.
 */
#include "foundation/file_location.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/folders.h"
#include "foundation/test_folder.h"

namespace {

// Points ProgramFolder at a scratch folder for one test.
class ProgramFolderScope {
public:
    // The old path is saved in the initialiser, before the body replaces it. The argument names
    // the program file, so "prog/qarnu" makes "prog" the program folder.
    explicit ProgramFolderScope(const __tnstrW& program) : saved_(ProgramPath()) { SetProgramPath(program.c_str()); }
    ~ProgramFolderScope() { SetProgramPath(saved_.c_str()); }

private:
    __tnstrW saved_;
};

TEST(FullPathOf, NameBaseAndFailures) {
    __tnstrW out;
    // An absolute name ignores the base, and the dots are resolved as text, without /x having to
    // exist.
    ASSERT_TRUE(FullPathOf(out, u"/base", u"/x/../y.dic"));
    EXPECT_EQ(U8(out), "/y.dic");
    ASSERT_TRUE(FullPathOf(out, u"/base/./b", u"n.dic"));
    EXPECT_EQ(U8(out), "/base/b/n.dic");
    // A null name gives the base itself, with its closing slash kept.
    ASSERT_TRUE(FullPathOf(out, u"/base/", nullptr));
    EXPECT_EQ(U8(out), "/base/");
    // A relative name needs a base; an empty one fails, whereas a relative one is completed from
    // the current folder.
    EXPECT_FALSE(FullPathOf(out, u"", u"n.dic"));
    ASSERT_TRUE(FullPathOf(out, u"rel", u"n"));
    EXPECT_EQ(U8(out), std::filesystem::current_path().string() + "/rel/n");

    ASSERT_TRUE(CombineFullPath(out, u"/f/g", u"/root.dic"));
    EXPECT_EQ(U8(out), "/root.dic");
    ASSERT_TRUE(CombineFullPath(out, u"/f/g", u"../h.dic"));
    EXPECT_EQ(U8(out), "/f/h.dic");
    ASSERT_TRUE(CombineFullPath(out, nullptr, u"/a"));
    EXPECT_EQ(U8(out), "/a");
}

TEST(ProgramFolderPaths, RelativeAndFullAreInverse) {
    TestFolder dir;
    ProgramFolderScope scope(dir.Wide("qarnu"));
    __tnstrW direct = dir.Wide("a.dic");
    MakeRelativePath(direct);
    EXPECT_EQ(U8(direct), "a.dic");
    __tnstrW full;
    MakeFullPath(direct.c_str(), full);
    EXPECT_EQ(U8(full), dir / "a.dic");

    // Only a file directly in the program folder is shortened; one in a subfolder keeps its full
    // path.
    __tnstrW below = dir.Wide("sub/a.dic");
    MakeRelativePath(below);
    EXPECT_EQ(U8(below), dir / "sub/a.dic");
    __tnstrW other(u"/elsewhere/a.dic");
    MakeRelativePath(other);
    EXPECT_EQ(U8(other), "/elsewhere/a.dic");
    MakeFullPath(u"/elsewhere/a.dic", full);
    EXPECT_EQ(U8(full), "/elsewhere/a.dic");
}

TEST(FindFileInFolders, SearchOrder) {
    TestFolder dir;
    dir.WriteFile("f1/sub/only2.dic", "x");
    dir.WriteFile("f1/both.dic", "1");
    dir.WriteFile("f1/sub/both.dic", "2");
    dir.WriteFile("f3/only3.dic", "3");
    dir.WriteFile("prog/inprog.dic", "p");
    ProgramFolderScope scope(dir.Wide("prog/qarnu"));
    __tnstrW f1 = dir.Wide("f1");
    __tnstrW f3 = dir.Wide("f3");
    __tnstrW out;

    // Folder 2 is relative: it lies below folder 1.
    ASSERT_TRUE(FindFileInFolders(out, u"only2.dic", f1.c_str(), u"sub", f3.c_str(), false));
    EXPECT_EQ(U8(out), dir / "f1/sub/only2.dic");
    ASSERT_TRUE(FindFileInFolders(out, u"both.dic", f1.c_str(), u"sub", f3.c_str(), false));
    EXPECT_EQ(U8(out), dir / "f1/both.dic");
    ASSERT_TRUE(FindFileInFolders(out, u"only3.dic", f1.c_str(), u"sub", f3.c_str(), false));
    EXPECT_EQ(U8(out), dir / "f3/only3.dic");

    // The last argument adds the program folder to the search; without it the file there is not
    // found.
    EXPECT_FALSE(FindFileInFolders(out, u"inprog.dic", f1.c_str(), nullptr, nullptr, false));
    ASSERT_TRUE(FindFileInFolders(out, u"inprog.dic", f1.c_str(), nullptr, nullptr, true));
    EXPECT_EQ(U8(out), dir / "prog/inprog.dic");

    // An existing full path is taken as it is; a missing one by its name.
    __tnstrW existing = dir.Wide("f3/only3.dic");
    ASSERT_TRUE(FindFileInFolders(out, existing.c_str(), f1.c_str(), nullptr, nullptr, false));
    EXPECT_EQ(U8(out), U8(existing));
    // The folder part is dropped and both.dic is looked up in the folders given.
    ASSERT_TRUE(FindFileInFolders(out, u"/gone/both.dic", f1.c_str(), nullptr, nullptr, false));
    EXPECT_EQ(U8(out), dir / "f1/both.dic");

    EXPECT_FALSE(FindFileInFolders(out, u"", f1.c_str(), nullptr, nullptr, true));
    EXPECT_FALSE(FindFileInFolders(out, u"nowhere.dic", f1.c_str(), u"sub", f3.c_str(), true));
    // A relative second folder without a first one cannot be searched.
    EXPECT_FALSE(FindFileInFolders(out, u"only2.dic", nullptr, u"sub", nullptr, false));

    // A folder name is found when it is one of the folders.
    __tnstrW folder = dir.Wide("f1/");
    ASSERT_TRUE(FindFileInFolders(out, folder.c_str(), f1.c_str(), nullptr, nullptr, false));
    EXPECT_EQ(U8(out), dir / "f1/");
}

TEST(FindFileInFoldersEx, StoresThePathRelativeToTheFirstFolderThatHoldsIt) {
    __tnstrW out;
    // The file lies below both /w and /w/sub; the result is relative to /w/sub, so it is a.dic and
    // not sub/a.dic.
    ASSERT_TRUE(FindFileInFoldersEx(out, u"/w/sub/a.dic", u"/w", u"sub", nullptr, false));
    EXPECT_EQ(U8(out), "a.dic");
    // Not below /w/sub, so the name is relative to /w and keeps its subfolder.
    ASSERT_TRUE(FindFileInFoldersEx(out, u"/w/other/a.dic", u"/w", u"sub", nullptr, false));
    EXPECT_EQ(U8(out), "other/a.dic");
    ASSERT_TRUE(FindFileInFoldersEx(out, u"/x/a.dic", u"/w", u"sub", u"/x", false));
    EXPECT_EQ(U8(out), "a.dic");
    EXPECT_FALSE(FindFileInFoldersEx(out, u"/y/a.dic", u"/w", u"sub", u"/x", false));
    EXPECT_FALSE(FindFileInFoldersEx(out, u"", u"/w", nullptr, nullptr, false));

    // The relative folder is completed to /w/sub first, and the file may lie deeper than that.
    // With no base, as in the last call, this cannot be done and the call fails.
    EXPECT_TRUE(RelativeToFolder(out, u"sub", u"/w/sub/k/a.dic", u"/w", false));
    EXPECT_EQ(U8(out), "k/a.dic");
    EXPECT_FALSE(RelativeToFolder(out, u"sub", u"/w/sub/a.dic", nullptr, false));
}

}  // namespace
