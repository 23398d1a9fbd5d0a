/*
 * Exercises path helpers that work mostly on the text alone, then those that ask or change the
 * file system, and at the end the program's own folder and the private temporary folder. The
 * separator is /, and paths compare with case, while the extension filter of a folder listing
 * ignores it. Tests that create files do so below TestFolder folders, and the one that changes
 * TMPDIR puts it back.
 */
#include "foundation/path_utils.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/folders.h"
#include "foundation/test_folder.h"

namespace {

// Keeps a missing part, shown as (null), apart from an empty one: /dir/ has an empty name but no
// extension at all.
std::string Ptr(const char16_t* p) { return p ? U8(p) : "(null)"; }

struct PartCase {
    const char16_t* path;
    const char* name;
    const char* ext;
    const char* folder;
};

class PathParts : public ::testing::TestWithParam<PartCase> {};

// A dot counts only after the last slash, so a.b/c has no extension; of several dots the last one
// decides, so c.tar.gz gives gz, without the dot.
TEST_P(PathParts, SplitIntoFolderNameAndExtension) {
    const PartCase& c = GetParam();
    EXPECT_EQ(Ptr(GetFileNamePtr(c.path)), c.name);
    EXPECT_EQ(Ptr(GetFileExtPtr(c.path)), c.ext);
    EXPECT_EQ(U8(GetFolderPart(c.path)), c.folder);
    EXPECT_EQ(HasFolderPart(c.path), c.folder[0] != 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathParts, ::testing::Values(
    PartCase{u"/a/b.txt", "b.txt", "txt", "/a/"},
    PartCase{u"b.txt", "b.txt", "txt", ""},
    PartCase{u"a.b/c", "c", "(null)", "a.b/"},
    PartCase{u"c.tar.gz", "c.tar.gz", "gz", ""},
    PartCase{u"/dir/", "", "(null)", "/dir/"},
    // A backslash is part of a name on this system.
    PartCase{u"a\\b.txt", "a\\b.txt", "txt", ""}));

TEST(PathParts, NullPathHasNoParts) {
    EXPECT_EQ(GetFileNamePtr(nullptr), nullptr);
    EXPECT_EQ(GetFileExtPtr(nullptr), nullptr);
    EXPECT_FALSE(HasFolderPart(nullptr));
}

// A full path needs no base folder: it starts with / or has a scheme and //. Only the first kind
// is rooted as well, and http: alone is neither.
TEST(PathKinds, FullRootedAndSchemePaths) {
    struct Case { const char16_t* path; bool full; bool rooted; };
    for (const Case& c : {Case{u"/x", true, true}, Case{u"x/y", false, false}, Case{u"http://a/b", true, false},
                          Case{u"http:", false, false}, Case{u"ab", false, false}, Case{u"", false, false}}) {
        EXPECT_EQ(IsFullPath(c.path), c.full) << U8(c.path);
        EXPECT_EQ(IsRootedPath(c.path), c.rooted) << U8(c.path);
    }
}

TEST(Separators, NeededAppendedAndCombined) {
    EXPECT_EQ(PathSeparatorNeeded(u"/dir"), u'/');
    EXPECT_EQ(PathSeparatorNeeded(u"/dir/"), 0);
    // An empty path gets no separator; with one it would turn into the root folder.
    EXPECT_EQ(PathSeparatorNeeded(u""), 0);
    EXPECT_EQ(PathSeparatorNeeded(u"dir"), u'/');

    for (auto [in, out] : {std::pair{u"/dir", "/dir/"}, {u"/dir/", "/dir/"}, {u"dir", "dir/"}, {u"", ""}}) {
        __tnstrW s(in);
        AppendBackslash(s);
        EXPECT_EQ(U8(s), out);
        EXPECT_EQ(U8(AddPathSeparator(in)), out);
    }
    __tnstrbufW buf;
    buf.Set(u"/x");
    AppendPathSeparator(buf);
    EXPECT_EQ(U8(buf.c_str()), "/x/");

    EXPECT_EQ(U8(CombinePath(u"/f", u"n")), "/f/n");
    EXPECT_EQ(U8(CombinePath(u"/f/", u"n")), "/f/n");
    // A name that has a folder part of its own is returned alone, without /f.
    EXPECT_EQ(U8(CombinePath(u"/f", u"a/n")), "a/n");
    EXPECT_EQ(U8(CombinePath(u"", u"n")), "n");
    // The 5 characters of the name are padded with 7 blanks to 12.
    EXPECT_EQ(U8(FormatFileName12(u"/a/b.txt")), "b.txt       ");
}

// The new extension is given without its dot, and an empty one removes the old dot too. In /d.x/a
// the dot belongs to the folder, so .txr is added and nothing is cut.
TEST(Extensions, SetChangeAndReplace) {
    struct Case { const char16_t* path; const char16_t* ext; const char* changed; };
    for (const Case& c : {Case{u"a.txt", u"", "a"}, Case{u"a.txt", u"csv", "a.csv"}, Case{u"a", u"csv", "a.csv"},
                          Case{u"a", u"", "a"}, Case{u"/d.x/a", u"txr", "/d.x/a.txr"}}) {
        EXPECT_EQ(U8(ChangeFileExt(c.path, c.ext)), c.changed) << U8(c.path);
    }
    __tnstrW s(u"a.txt");
    SetFileExt(s, u"csv");
    EXPECT_EQ(U8(s), "a.csv");
    s = u"a";
    SetFileExt(s, u"csv");
    EXPECT_EQ(U8(s), "a.csv");

    __tnstrW target(u"keep");
    // The result joins the folder of the third argument and the name of the second. If the third
    // has no folder, the target stays as it was.
    ReplaceFileName(target, u"/x/name.dic", u"nofolder");
    EXPECT_EQ(U8(target), "keep");
    ReplaceFileName(target, u"/x/name.dic", u"/other/old.dic");
    EXPECT_EQ(U8(target), "/other/name.dic");

    char16_t text[] = u"a/b\\c";
    ToBackslashes(text);
    EXPECT_EQ(U8(text), "a\\b\\c");
    ToSlashes(text);
    EXPECT_EQ(U8(text), "a/b/c");
}

// A common beginning is not enough: /a/bc/d starts with /a/b, but the next character is c and not
// a separator. Without a match the result is empty or, if keep is set, the whole path.
TEST(RelativePaths, ComponentsMustMatchWhole) {
    struct Case { const char16_t* path; const char16_t* folder; bool keep; const char* rel; };
    for (const Case& c : {
             Case{u"/Dic/Sub/a.dic", u"/Dic", false, "Sub/a.dic"},
             Case{u"/Dic/Sub/a.dic", u"/Dic/", false, "Sub/a.dic"},
             Case{u"/Dic/Sub/a.dic", u"/dic", false, ""},  // case counts
             Case{u"/Dic/Sub/a.dic", u"/dic", true, "/Dic/Sub/a.dic"},
             Case{u"/a/bc/d", u"/a/b", false, ""},
             Case{u"/a/b", u"/a/b/", false, ""},
             Case{u"/a/b", u"/a/b/c", false, ""},
         }) {
        EXPECT_EQ(U8(RelativePath(c.path, c.folder, c.keep)), c.rel) << U8(c.path) << " below " << U8(c.folder);
    }
    EXPECT_EQ(U8(ResolvePath(u"/base", u"x")), "/base/x");
    EXPECT_EQ(U8(ResolvePath(u"/base/", u"/abs")), "/abs");
    EXPECT_EQ(U8(ResolvePath(u"/base", u"http://h/p")), "http://h/p");
}

// Only the text is worked on, so the folders need not exist. Double slashes and . vanish, ..
// removes the level before it but stops at the root, and a slash at the end stays.
TEST(FullPaths, NormalisedLexically) {
    __tnstrW out;
    ASSERT_TRUE(NormalizeFullPath(u"/a/./b/../c", out));
    EXPECT_EQ(U8(out), "/a/c");
    ASSERT_TRUE(NormalizeFullPath(u"/a//b/", out));
    EXPECT_EQ(U8(out), "/a/b/");
    ASSERT_TRUE(NormalizeFullPath(u"/..", out));
    EXPECT_EQ(U8(out), "/");
    ASSERT_TRUE(NormalizeFullPath(u"x/y", out));
    EXPECT_EQ(U8(out), std::filesystem::current_path().string() + "/x/y");
    EXPECT_FALSE(NormalizeFullPath(u"", out));

    EXPECT_TRUE(PathEquals(u"/a/b/../c", u"/a/c"));
    EXPECT_FALSE(PathEquals(u"/a/C", u"/a/c"));
    tnstrW_vec list;
    list.Add(u"/x/y");
    list.Add(u"/a/./c");
    EXPECT_TRUE(PathListContains(list, u"/a/c"));
    EXPECT_FALSE(PathListContains(list, u"/a/d"));
    EXPECT_TRUE(SameTextNoCase(u"Abc", u"aBC"));
}

// With several pieces the first is the folder for the rest; a single piece is a path by itself.
// The flag selects | as separator when true and a zero character when false.
TEST(SplitFileNames, FolderAndNamesOrOnePath) {
    tnstrW_vec list;
    EXPECT_EQ(SplitFileNames(u"/d|a.txt|b.txt", list, true, -1), 2);
    EXPECT_EQ(U8(list.Text(0)), "/d/a.txt");
    EXPECT_EQ(U8(list.Text(1)), "/d/b.txt");

    EXPECT_EQ(SplitFileNames(u"/d/a.txt", list, true, -1), 1);
    EXPECT_EQ(U8(list.Text(0)), "/d/a.txt");

    // The literal's own final zero follows the written one, and two zeros in a row end the list.
    const char16_t nul_separated[] = u"/d\0a\0sub/b\0";
    EXPECT_EQ(SplitFileNames(nul_separated, list, false, -1), 2);
    EXPECT_EQ(U8(list.Text(0)), "/d/a");
    EXPECT_EQ(U8(list.Text(1)), "sub/b");  // a name with a folder part stays as it is

    // A dialog's own name offset that follows a separator marks one full path.
    EXPECT_EQ(SplitFileNames(u"/d/a.txt", list, true, 3), 1);
    EXPECT_EQ(U8(list.Text(0)), "/d/a.txt");
    EXPECT_EQ(SplitFileNames(u"/d/|a", list, true, -1), 1);
    EXPECT_EQ(U8(list.Text(0)), "/d/a");
}

TEST(FileQueries, ExistenceTimesFoldersAndListing) {
    TestFolder dir;
    dir.WriteFile("a.txt", "x");
    dir.WriteFile("b.TXT", "y");
    dir.WriteFile("c.csv", "z");
    std::filesystem::create_directories(dir / "d.txt");

    EXPECT_TRUE(FileExists(dir.Wide("a.txt").c_str()));
    EXPECT_TRUE(FileExists(dir.Wide("d.txt").c_str()));
    EXPECT_FALSE(FileExists(dir.Wide("none").c_str()));
    EXPECT_TRUE(IsDirectory(dir.Wide("d.txt").c_str()));
    EXPECT_FALSE(IsDirectory(dir.Wide("a.txt").c_str()));

    // 2001-09-09 01:46:40 UTC and a quarter second.
    struct timespec times[2] = {{1000000000, 250000000}, {1000000000, 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "a.txt").c_str(), times, 0), 0);
    // The time counts units of 100 ns: 250000000 ns make 2500000 of them, added to the seconds
    // times 10000000. GetFileTimeSeconds drops the fraction. For a missing file this function
    // gives 0, the other one -1.
    EXPECT_EQ(GetFileLastWriteTime(dir.Wide("a.txt").c_str()), (1000000000LL + 11644473600LL) * 10000000LL + 2500000);
    EXPECT_EQ(GetFileTimeSeconds(dir.Wide("a.txt").c_str()), 1000000000LL + 11644473600LL);
    EXPECT_EQ(GetFileLastWriteTime(dir.Wide("none").c_str()), 0);
    EXPECT_EQ(GetFileTimeSeconds(dir.Wide("none").c_str()), -1);

    tnstrW_vec list;
    // The folder d.txt is left out and TXT matches txt, so two names remain; with a null extension
    // all three files count.
    EXPECT_EQ(ListFolderFiles(list, dir.Wide().c_str(), u"txt"), 2);
    EXPECT_EQ(U8(list.Text(0)), "a.txt");
    EXPECT_EQ(U8(list.Text(1)), "b.TXT");
    list.Clear();
    EXPECT_EQ(ListFolderFiles(list, dir.Wide().c_str(), nullptr), 3);
}

TEST(FileQueries, ForceDirectoriesCreatesMissingLevels) {
    TestFolder dir;
    __tnstrW deep = dir.Wide("one/two/three");
    EXPECT_TRUE(ForceDirectories(deep.c_str()));
    EXPECT_TRUE(IsDirectory(deep.c_str()));
    EXPECT_TRUE(ForceDirectories(deep.c_str()));  // all there already
    dir.WriteFile("file", "x");
    // A plain file stands where a folder is needed, so the level below it cannot be made.
    EXPECT_FALSE(ForceDirectories(dir.Wide("file/sub").c_str()));
}

TEST(Folders, ProgramFolderIsTheExecutablesFolder) {
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(U8(ProgramPath()), exe);
    EXPECT_EQ(U8(ProgramFolder()), exe.substr(0, exe.rfind('/') + 1));
}

TEST(Folders, TempFolderIsPrivateAndInTheRuntimeFolder) {
    TestFolder dir;
    dir.UseAsRuntimeFolder();
    EXPECT_EQ(U8(GetTempFolder()), dir / "qarn/");
    struct stat st;
    ASSERT_EQ(stat((dir / "qarn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder left open to others is closed again.
    chmod((dir / "qarn").c_str(), 0755);
    // The mode is put right on a later call too, not only when the folder is created.
    EXPECT_EQ(U8(GetTempFolder()), dir / "qarn/");
    ASSERT_EQ(stat((dir / "qarn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(std::string(MakeTempPathA("x.txt").c_str()), dir / "qarn/x.txt");
    __tnstrW a, b;
    ASSERT_TRUE(MakeTempFileName(u"QN", a));
    ASSERT_TRUE(MakeTempFileName(u"QN", b));
    // MakeTempFileName creates the file at once, as FileExists confirms below, so the name is
    // already taken when the second call looks for one.
    EXPECT_NE(U8(a), U8(b));
    EXPECT_TRUE(U8(a).starts_with(dir / "qarn/QN"));
    EXPECT_TRUE(FileExists(a.c_str()));
}

TEST(Folders, TempFolderRefusesALinkInItsPlace) {
    TestFolder dir, elsewhere, tmp;
    dir.UseAsRuntimeFolder();
    const char* old_tmp = getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv.
    std::string saved = old_tmp ? old_tmp : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    std::filesystem::create_directory_symlink(elsewhere.Path(), dir / "qarn");
    std::string fallback = tmp / ("qarn-" + std::to_string(getuid()));
    // The runtime folder's place is taken: the temporary folder is used.
    EXPECT_EQ(U8(GetTempFolder()), fallback + "/");
    // Taken there too: no folder at all, and no file is made anywhere.
    std::filesystem::remove(fallback);
    // The call above created the fallback folder, which had to be removed before a link could take
    // its name.
    std::filesystem::create_directory_symlink(elsewhere.Path(), fallback);
    EXPECT_TRUE(GetTempFolder().IsEmpty());
    __tnstrW name;
    EXPECT_FALSE(MakeTempFileName(u"QN", name));
    // Nothing may have been written through either link into the folder behind it.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    if (old_tmp) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
