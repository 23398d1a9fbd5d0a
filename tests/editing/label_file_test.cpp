// The label file: what its lines read as (directives, options, limits, odd
// lines and encodings), what the writer gives back, the walk the label menu
// numbers its commands by, and saves that leave the old or the new file
// whole even when the saving process is killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "editing/label_list.h"
#include "foundation/file_io.h"
#include "foundation/strings.h"
#include "foundation/text_ifile.h"

namespace {

namespace fs = std::filesystem;

std::string U8(const std::u16string& s) { return U16ToUtf8(s); }

// {options: entries} with options d (decorate) c (comment) and the strings.
std::string Dump(const ListArray& list) {
    std::string out = "{";
    // The option prefix appears only when something is set, so a plain list reads "{a,b}" and a
    // decorated one with brackets "{d[|]:a,b}".
    if (list.decorate || list.comment || !list.left.empty() || !list.right.empty())
        out += std::string(list.decorate ? "d" : "") + (list.comment ? "c" : "") + U8(list.left) + "|" +
               U8(list.right) + ":";
    for (int i = 0; i < list.Count(); ++i) {
        if (i) out += ",";
        out += U8(list.Item(i).text);
        if (list.Item(i).sub) {
            // Every dump also checks the back link of each sub-list. It has to be EXPECT here,
            // since the ASSERT macros need a function returning void.
            EXPECT_EQ(list.Item(i).sub->parent, &list);
            out += Dump(*list.Item(i).sub);
        }
    }
    return out + "}";
}

// Gives each test a new, empty folder and removes it afterwards. Tests that list the folder rely
// on this: any name other than label.txt was left by a save.
class LabelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array.
        char pattern[] = "/tmp/qarn-labels-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name = "label.txt") const { return dir_ + "/" + name; }
    void Write(const std::string& bytes, const char* name = "label.txt") const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const char* name = "label.txt") const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes the bytes as the label file, reads them through ReadLabelFile and returns the tree as
    // Dump text. The reader's result, true when a list had too many entries, goes to overflow if
    // the caller asks for it.
    std::string Load(const std::string& bytes, bool* overflow = nullptr) const {
        Write(bytes);
        ListArray root;
        TIFile file;
        EXPECT_GE(file.Open(Utf8ToU16(Path()).c_str(), 0), 0);
        const bool over = ReadLabelFile(file, &root);
        if (overflow) *overflow = over;
        return Dump(root);
    }
    std::string dir_;
};

// Numbered lines to fill a list: Lines(0, 3) gives "l0", "l1" and "l2", each ended by LF.
std::string Lines(int first, int count, const char* prefix = "l") {
    std::string out;
    for (int i = first; i < first + count; ++i) out += prefix + std::to_string(i) + "\n";
    return out;
}

// Writes each code unit low byte first, so U+65E5 becomes E5 65; a character outside the basic
// plane goes out as its two surrogates.
std::string Utf16Le(const std::u16string& s, bool bom) {
    std::string out = bom ? "\xFF\xFE" : "";
    for (char16_t c : s) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
}

struct ReadCase {
    const char* what;
    std::string file;
    const char* tree;
};

TEST_F(LabelFiles, LinesReadIntoTheTreeTheyDescribe) {
    // A later options line changes only the fields it has: after "(", ")" and the flag, a line
    // with just "<" gives "{dc<|):}". Directive names match by their beginning, so ";EndChildren"
    // closes a list, while ";Option", one letter short, is a label.
    const ReadCase cases[] = {
        {"options, a label, a separator and an empty sub-list", ";Options\t[\t]\nabc\n-\n;BeginChild\n;EndChild\n",
         "{d[|]:abc,-,<<NoTitle>>{}}"},
        {"an empty left string between two TABs and the comment flag", ";Options\t\t]\t1\nx\n", "{dc|]:x}"},
        {"options with fields missing", ";Options\t(\nx\n", "{d(|:x}"},
        {"a later options line replaces what it sets", ";Options\t(\t)\t1\n;Options\t<\n", "{dc<|):}"},
        {"titles after spaces and tabs, text behind directive names", ";BeginChild \t Sub\na\n;EndChildren\n"
         ";BeginChildNext\nb\n;EndChild\n", "{Sub{a},Next{b}}"},
        {"nested sub-lists return to the list that holds them",
         ";BeginChild\tA\n;BeginChild\tB\nb\n;EndChild\na\n;EndChild\nr\n", "{A{B{b},a},r}"},
        {"an ;EndChild in the root ends the reading", "a\n;EndChild\nb\n", "{a}"},
        {"empty and control-only lines are passed over; other ';' lines are labels",
         "\n\x01\x02\n;note\n;Option\tx\n\tlead\n", "{;note,;Option\tx,\tlead}"},
        {"CR LF and CR line ends", "a\r\nb\rc", "{a,b,c}"},
        {"UTF-16LE with a byte-order mark", Utf16Le(u"日本\r\n;BeginChild\t語\r\nx\r\n", true), "{日本,語{x}}"},
        {"UTF-8 without a byte-order mark", "ラベル\n", "{ラベル}"},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(Load(c.file), c.tree) << c.what;
}

TEST_F(LabelFiles, ListsKeepTwoHundredEntriesAndPassOverASubListThatDoesNotFit) {
    bool overflow = false;
    // 201 lines are one more than a list holds: l199 is the last one kept, l200 is dropped and the
    // overflow is reported.
    std::string tree = Load(Lines(0, 201), &overflow);
    EXPECT_TRUE(overflow);
    EXPECT_NE(tree.find("l199}"), std::string::npos);
    EXPECT_EQ(tree.find("l200"), std::string::npos);

    // The sub-list that does not fit brings its own ;EndChild: read as
    // plain lines it would end list A early and the root after it.
    tree = Load(";BeginChild\tA\n" + Lines(0, 200) + ";BeginChild\tB\nb1\n;BeginChild\tC\nc\n;EndChild\n;EndChild\n"
                "a-after\n;EndChild\ntail\n",
                &overflow);
    EXPECT_TRUE(overflow);
    // The last seven characters show that list A was closed by its own ;EndChild and that "tail"
    // went to the root. The two ;EndChild lines before it belong to C and B, which were passed
    // over as one block.
    EXPECT_EQ(tree.substr(tree.size() - 7), "},tail}") << tree;
    EXPECT_EQ(tree.find("b1"), std::string::npos);
    EXPECT_EQ(tree.find("a-after"), std::string::npos);  // dropped: A is full

    // Exactly 200 entries is still within the limit, so no overflow is reported.
    EXPECT_EQ(Load(Lines(0, 200), &overflow).find("l200"), std::string::npos);
    EXPECT_FALSE(overflow);
}

TEST_F(LabelFiles, SavedFilesAreUtf16WithMarkAndCrLfAndReadBackTheSame) {
    const std::string source = ";Options\t[\t]\t1\nabc;note\n-\n|\n\ttab\n;BeginChild\tSub\n;Options\t\t)\n"
                               "x\n;EndChild\n;BeginChild\n;EndChild\n";
    Write(source);
    ListArray root;
    ASSERT_TRUE(LoadLabelFile(Utf8ToU16(Path()).c_str(), &root));
    // The save goes over the very file that was loaded, and from here on the test compares bytes
    // as well as trees.
    ASSERT_EQ(SaveLabelFile(Utf8ToU16(Path()).c_str(), root), 0);
    const std::string bytes = Read();
    // The untitled sub-list is written with the placeholder title it got on reading, so the next
    // load gives the same title again.
    const std::u16string want =
        u";Options\t[\t]\t1\r\nabc;note\r\n-\r\n|\r\n;BeginChild\tSub\r\n;Options\t\t)\r\nx\r\n;EndChild\r\n"
        u";BeginChild\t<<NoTitle>>\r\n;EndChild\r\n";
    EXPECT_EQ(bytes, Utf16Le(want, true));  // the TAB-led label is not written back
    ListArray again;
    ASSERT_TRUE(LoadLabelFile(Utf8ToU16(Path()).c_str(), &again));
    EXPECT_EQ(Dump(again), "{dc[|]:abc;note,-,|,Sub{d|):x},<<NoTitle>>{}}");
    EXPECT_FALSE(LoadLabelFile(Utf8ToU16(Path("missing.txt")).c_str(), &again));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename(), "label.txt") << "a temporary file was left";
}

TEST_F(LabelFiles, AFailedSaveKeepsTheOldFileAndLeavesNothingBehind) {
    Write("old\n");
    ListArray root;
    root.AddLabel(u"new");
    // Each round makes another step of the save fail with a full disk. The old content is checked
    // once after the loop, so it must have survived all four failures.
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Flush, FileOp::Rename}) {
        FaultInjectingFileIo faults(PosixFileIo());
        faults.Arm(op, 1, ENOSPC);
        // Declared after the injector and therefore destroyed before it, so the scoped setting
        // does not outlast the object it points to.
        ScopedFileIo scoped(&faults);
        EXPECT_NE(SaveLabelFile(Utf8ToU16(Path()).c_str(), root), 0) << static_cast<int>(op);
    }
    EXPECT_EQ(Read(), "old\n");
    // A real failure without injection: the target folder does not exist.
    EXPECT_NE(SaveLabelFile(Utf8ToU16(dir_ + "/no/such/folder/label.txt").c_str(), root), 0);
    for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_EQ(entry.path().filename(), "label.txt");
}

TEST_F(LabelFiles, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    ListArray a, b;
    // The two lists differ in length and in every label, so a mixed or shortened file can equal
    // neither. Thousands of labels also make a save long enough for kills to land inside it.
    for (int i = 0; i < 3000; ++i) a.AddLabel(u"first version of label " + Utf8ToU16(std::to_string(i)));
    for (int i = 0; i < 2000; ++i) b.AddLabel(u"the second one " + Utf8ToU16(std::to_string(i)));
    const std::u16string path = Utf8ToU16(Path());
    // Each version is saved once undisturbed to get its exact bytes. The second list goes first,
    // so the file holds the first one when the rounds begin.
    ASSERT_EQ(SaveLabelFile(path.c_str(), b), 0);
    const std::string want_b = Read();
    ASSERT_EQ(SaveLabelFile(path.c_str(), a), 0);
    const std::string want_a = Read();
    std::mt19937 random(43);
    int changed = 0;
    for (int run = 0; run < 100; ++run) {
        const std::string before = Read();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end, starting with the other list, and never returns into
            // the test framework; only the kill stops it.
            for (int i = 0;; ++i) SaveLabelFile(path.c_str(), i % 2 ? a : b);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        ::kill(child, SIGKILL);
        // Waiting for the child before reading makes sure that no save is still running when the
        // file is compared.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = Read();
        ASSERT_TRUE(now == want_a || now == want_b) << "run " << run << ": " << now.size() << " bytes";
        // If every child died before finishing a save, the check above would pass without testing
        // anything; this count rules that out.
        changed += now != before;
    }
    EXPECT_GT(changed, 0) << "no save finished before a kill";
}

TEST(LabelText, CommandsAreNumberedDepthFirstPastSeparatorsAndBreaks) {
    ListArray root;
    // The returned references are kept and their addresses compared below, so sub-lists must stay
    // in place while the root grows.
    ListArray& sub = root.AddSubList(u"Sub");
    sub.AddLabel(u"one");
    sub.AddLabel(u"two");
    root.AddLabel(u"-");
    root.AddLabel(u"|");
    ListArray& notes = root.AddSubList(u"Notes");
    notes.comment = true;
    notes.AddLabel(u"abc;note");
    ListArray& marked = root.AddSubList(u"Marked");
    marked.comment = marked.decorate = true;
    marked.left = u"[";
    marked.right = u"]";
    marked.AddLabel(u"abc;note");
    marked.AddLabel(u"plain");

    struct Case {
        int wanted;
        const char* text;  // null: not found
        const ListArray* list;
        int index;
    };
    // Only labels take a number; sub-lists, "-" and "|" take none. Counting from 3000, the five
    // labels get 3000 to 3004, and 2999 and 3005 lie just outside. With the comment flag the text
    // ends before the semicolon, and decoration then goes around what remains: "abc;note" becomes
    // "[abc]".
    const Case cases[] = {{3000, "one", &sub, 0}, {3001, "two", &sub, 1},   {3002, "abc", &notes, 0},
                          {3003, "[abc]", &marked, 0}, {3004, "[plain]", &marked, 1}, {3005, nullptr, nullptr, -1},
                          {2999, nullptr, nullptr, -1}};
    for (const Case& c : cases) {
        int counter = 3000;
        std::u16string text;
        const ListArray* list = nullptr;
        int index = -1;
        const bool found = GetLabelText(&text, root, c.wanted, &counter, &list, &index);
        ASSERT_EQ(found, c.text != nullptr) << c.wanted;
        if (!found) {
            // A failed search walks the whole tree and leaves the counter past the last label:
            // 3000 + 5, even for a number below the start.
            EXPECT_EQ(counter, 3005);
            continue;
        }
        EXPECT_EQ(U8(text), c.text);
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(index, c.index);
    }
    // The list and index outputs may be left out, and numbering begins at whatever the counter
    // holds.
    int counter = 0;
    std::u16string first;
    EXPECT_TRUE(GetLabelText(&first, root, 0, &counter));
    EXPECT_EQ(U8(first), "one");
}

}  // namespace
