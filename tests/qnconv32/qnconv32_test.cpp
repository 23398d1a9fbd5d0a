// Runs the built qnconv32 over a table of command lines in a scratch folder
// and compares its exit code, standard output and standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
// GCC 12 warns inside <regex> under the sanitizers (a false "may be used
// uninitialized" in std::function); the warning is the library's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <vector>

#include "../conversion/native_damage.h"
#include "../conversion/native_test_util.h"
#include "../conversion/real_engine.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "langproc/match_info.h"
#include "tool_run.h"

namespace {

// The help text as the tool prints it to standard output. It is full of brackets, dots and
// question-mark-like syntax, so the table uses it through kUsageRe, the escaped form; used raw as
// a pattern, "[option(s)]" would match a single character.
const char* const kUsage =
    "qnutil Ver.5.0.0\n"
    "\n"
    "qnutil [option(s)] [dictionary filename(s)]\n"
    "   -k filename : 辞書チェック\n"
    "   -o filename : 辞書の最適化\n"
    "   -c filename1:format filename2:format : 辞書の変換\n"
    "     format: auto, qarn, qarn-text, qarn-oneline\n"
    "   -ini ini-filename : 使用する変換設定のあるファイル名\n"
    "   -save save-filename : 現在の変換設定を保存するファイル名\n"
    " ※詳細はqnutil.htmlをご覧ください\n";

// A pattern and not fixed text, because the elapsed time differs from run to run: for example
// "0.012 [sec]" with exactly three decimals.
const char* const kTimeLine = "[0-9]+\\.[0-9]{3} \\[sec\\]\n";
// Marks a file that must not exist after the run. The leading control byte keeps it apart from the
// file contents the table expects. The literal is split in two because a hex escape takes every
// hex digit that follows: in one piece, the "ab" of "absent" would become part of the escape.
constexpr const char* kAbsent = "\x01" "absent";

std::string Slurp(const std::string& path) { return SlurpFile(path); }

using Result = ToolResult;

// One command line with what it must produce. Standard output is a pattern since it holds times
// and progress, while standard error is compared character by character, so special characters are
// escaped in `out` but never in `err`. `files` has a default, so rows that check no file can leave
// it out.
struct CliCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string out;  // a regular expression over the whole output
    std::string err;  // exact
    std::vector<std::pair<std::string, std::string>> files = {};  // after the run; kAbsent: no file
};

// A scratch folder in which the built tool runs.
class Qnconv32Folder : public ::testing::Test {
protected:
    // Gives each test the same three inputs. The backslash in a.txt separates two translations: it
    // stays as it is in text targets and becomes a line break inside the quoted field of a CSV
    // target.
    void SetUp() override {
        dir_ = tool_.dir();
        Write("a.txt", "apple /// りんご\nbook /// 本 \\ 書物\n");
        Write("list.csv", "\"a\",\"b\",\"\",2,1,0,\"\"\n");
        // Has the extension of a dictionary but not its content, so opening it gives error 19,
        // where a name that does not exist gives error 1.
        Write("fake.dic", "not a dictionary at all");
    }
    // Native dictionaries made by the tool from a text of 3000 entries: a
    // healthy one and three damaged copies.
    void MakeDictionaries() {
        // The numbers are padded to five digits, w00000 to w02999, so that alphabetical and
        // numerical order agree. OptimizingKeepsEveryEntry relies on this when it compares the
        // text converted back from the dictionary with many.txt byte for byte.
        std::string many;
        char line[64];
        for (int i = 0; i < 3000; ++i) {
            std::snprintf(line, sizeof line, "w%05d /// translation of entry %d\n", i, i);
            many += line;
        }
        Write("many.txt", many);
        // ASSERT macros need a function that returns void, and a failure here leaves only this
        // helper: the calling test is marked as failed but goes on.
        ASSERT_EQ(Run({"-c", "many.txt", "good.dic"}).code, 0);
        std::string good = Slurp(dir_ + "/good.dic");
        // The copies are written from the healthy bytes before any damage is done, so each file
        // carries one kind of damage and good.dic stays intact for the cases that need a healthy
        // dictionary.
        for (const char* name : {"swap.dic", "twice.dic", "badlen.dic"}) Write(name, good);
        ASSERT_TRUE(native_damage::SwapIndexKeys(dir_ + "/swap.dic"));
        ASSERT_TRUE(native_damage::UseBlockTwice(dir_ + "/twice.dic"));
        ASSERT_TRUE(native_damage::BreakRecordLength(dir_ + "/badlen.dic"));
    }

    void Write(const std::string& name, const std::string& bytes) { tool_.Write(name, bytes); }
    Result Run(const std::vector<std::string>& args) { return tool_.Run(args); }

    ToolFolder tool_;
    std::string dir_;
};

class Qnconv32 : public Qnconv32Folder, public ::testing::WithParamInterface<CliCase> {};

// Puts a backslash before each character that has a meaning in a regular expression, so that the
// text matches itself: "a.dic" becomes "a\.dic". In the replacement, "$&" stands for the matched
// character. The expression is static, so it is compiled once.
std::string Esc(const std::string& literal) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(literal, special, R"(\$&)");
}

// This string and those below are built at program start in the order they are written. They must
// stay above kCases, whose rows copy them; moved below it, they would be read before they exist.
const std::string kUsageRe = Esc(kUsage);
const std::string kTime = kTimeLine;
// One or more progress counts such as "120,000 (100%)". Each ends in a carriage return without a
// line feed, as a console line that overwrites itself.
const std::string kProgress = "([0-9,]+ \\([0-9]+%\\)\r)+";
// The output of a check that ends well: three passes, each with its title, its counters and a line
// feed. The counters may be missing, so the same pattern serves a dictionary of 2 entries and one
// of 3000.
const std::string kCheckOk =
    "Checking block links\\.\\.\\.\n(pbn=[^\r]*\r)*\nChecking allocated blocks\\.\\.\\.\n(lbn=[^\r]*\r)*\n"
    "Checking datablock\\.\\.\\.\n([0-9]+\r)*\n";
// Matches any text across lines. A plain dot would not do, because in this regular expression
// grammar it stops at line ends.
const std::string kAny = "[\\s\\S]*";

// The line of a file that cannot be opened for a check or an optimisation:
// the engine's number, then the text that names the cause.
std::string CannotOpen(const std::string& name, int code, const std::string& text) {
    // For "fake.dic" and 19 the pattern covers three lines: "Cannot open : fake.dic : 19", the
    // text of the cause, and "fake.dic[19]". Name and text are escaped because the result is used
    // as a regular expression.
    return "Cannot open : " + Esc(name) + " : " + std::to_string(code) + "\n" + Esc(text) + "\n" + Esc(name) + "\\[" +
           std::to_string(code) + "\\]\n";
}
const std::string kNotFound = "ファイルが見つかりません。";
const std::string kNotOurs = "このシステムの辞書ではありません。";

// Columns: test name, arguments, exit code, standard output, standard error, files. A failed check
// exits with 31; wrong options, a failed conversion or a failed optimisation exit with 1. Rows
// that convert and then give -k show the order: when the conversion fails, the code is 1 and no
// check output follows; when it succeeds, the target itself is checked, so a CSV target ends in
// 31. A row that names a .dic file other than fake.dic or b.dic also gets the dictionaries of
// MakeDictionaries.
const CliCase kCases[] = {
    {"NoArguments", {}, 1, kUsageRe, ""},
    {"HelpShort", {"-h"}, 0, kUsageRe, ""},
    {"HelpQuestion", {"-?"}, 0, kUsageRe, ""},
    {"HelpLong", {"-help", "-k"}, 0, kUsageRe, ""},
    {"BadOption", {"-x"}, 1, "", "オプションに誤りがあります.\n"},
    {"DashAlone", {"-", "-k", "a.dic"}, 1, "", "オプションに誤りがあります.\n"},
    {"UpperCaseId", {"-ID", "0123456789abcdef", "-k", "x.dic"}, 1, "", "オプションに誤りがあります.\n"},
    {"SlashIsAFile", {"/k"}, 1, kUsageRe, ""},
    {"CheckWithoutFile", {"-k"}, 1, "", "ファイルが指定されていません"},
    {"CheckMissingFile", {"-k", "missing.dic"}, 31, CannotOpen("missing.dic", 1, kNotFound), ""},
    {"CheckNotNative", {"-k", "fake.dic"}, 31, CannotOpen("fake.dic", 19, kNotOurs), ""},
    {"CheckStopsAtFirstFailure", {"-k", "fake.dic", "missing.dic"}, 31, CannotOpen("fake.dic", 19, kNotOurs), ""},
    {"OptimizeFails", {"-o", "fake.dic"}, 1, CannotOpen("fake.dic", 19, kNotOurs), ""},
    {"CheckIdNotCheckedWithoutConvert", {"-id", "12", "-k", "missing.dic"}, 31, CannotOpen("missing.dic", 1, kNotFound),
     ""},
    {"ConvertOneFile", {"-c", "a.txt"}, 1, "", "Two files are needed to convert.\n"},
    {"ConvertUnknownWord", {"-c", "a.txt:foo", "b.txt"}, 1, "", "format error: foo\n", {{"b.txt", kAbsent}}},
    {"ConvertTwoWords", {"-c", "a.txt:qarn:utf8", "b.txt"}, 1, "", "format error: qarn:utf8\n"},
    {"ConvertShortName", {"-c", "ab", "b.txt"}, 1, "", "too short filename: ab\n"},
    {"ConvertToJiro", {"-c", "a.txt", "b.txt:jiro"}, 1, "", "Not supported format for output: auto and jiro\n"},
    {"IdTooShort", {"-c", "a.txt", "b.txt", "-id", "0123"}, 1, "", "Dictionary ID must be 16 characters.\n"},
    {"IdNotHex", {"-c", "a.txt", "b.txt", "-id", "0123456789abcdeg"}, 1, "",
     "Dictionary ID must be hex character [0-9a-f].\n"},
    {"IdIgnoredForText", {"-c", "a.txt", "b.txt", "-id", "0123456789ABCDEF"}, 0, kProgress + kTime, "",
     {{"b.txt", "apple /// りんご\nbook /// 本 \\ 書物\n"}}},
    {"ConvertToCsv", {"-C", "a.txt", "b.csv"}, 0, kProgress + kTime, "",
     {{"b.csv", "\"apple\",\"りんご\",\"\",0,0,0,\"\"\n\"book\",\"本\n書物\",\"\",0,0,0,\"\"\n"}}},
    {"ConvertCsvToOneLine", {"-c", "list.csv:csv", "out:qarn-oneline"}, 0, kProgress + kTime, "", {{"out", "a /// b\n"}}},
    {"AutoTargetWithoutExtension", {"-c", "list.csv", "out"}, 0, kProgress + kTime, "", {{"out", "a /// b\n"}}},
    {"AutoTargetXml", {"-c", "list.csv", "out.XML"}, 0, kProgress + kTime, "",
     {{"out.XML", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qarn-dictionary>\n"
                  "<entry attr=\"34\"><word>a</word><trans>b</trans></entry>\n</qarn-dictionary>\n"}}},
    {"ConvertToTwoLine", {"-c", "a.txt", "two.txt:qarn-text"}, 0, kProgress + kTime, "",
     {{"two.txt", "apple\nりんご\nbook\n本 \\ 書物\n"}}},
    {"ConvertToUtf16", {"-c", "list.csv", "u.txt:ut16"}, 0, kProgress + kTime, "",
     {{"u.txt", std::string("\xFF\xFE" "a\0 \0/\0/\0/\0 \0b\0\n\0", 18)}}},
    {"ConvertFullDisk", {"-c", "a.txt", "/dev/full", "-k"}, 1, "error=5 filename=/dev/full\n", ""},
    {"ConvertOntoItself", {"-c", "a.txt", "./a.txt"}, 1, "", "変換元または変換先と同じファイルは指定できません\n",
     {{"a.txt", "apple /// りんご\nbook /// 本 \\ 書物\n"}}},
    {"ConvertMissingSource", {"-c", "missing.txt", "b.txt", "-k"}, 1, "", "ファイルが見つかりません。\nmissing.txt[00CD]\n",
     {{"b.txt", kAbsent}}},
    {"ConvertUnwritableTarget", {"-c", "a.txt", "nofolder/b.txt", "-k"}, 1, "",
     "ファイルが見つかりません。\nnofolder/b.txt[1]\n"},
    {"ConvertToNativeThenCheck", {"-c", "a.txt", "b.dic", "-k"}, 0,
     kProgress + "New=2 Modified=0 Defected=0 Recorded=2\n" + kCheckOk + kTime, ""},
    {"ConvertToNativeUnwritable", {"-c", "a.txt", "nofolder/b.dic"}, 1, "", "ファイル作成ができませんでした\n"},
    {"CheckHealthy", {"-k", "good.dic"}, 0, kCheckOk + kTime, ""},
    {"CheckIndexOutOfOrder", {"-k", "swap.dic"}, 31, kAny + "インデックスの順序が不正です" + kAny, ""},
    {"CheckBlockUsedTwice", {"-k", "twice.dic"}, 31, kAny + "Fatal:使用ﾌﾞﾛｯｸが重複しています\n" + kAny, ""},
    {"CheckBadRecordLength", {"-k", "badlen.dic"}, 31, kAny + "レコードが壊れています" + kAny, ""},
    {"OptimizeHealthy", {"-o", "good.dic"}, 0,
     "Checking block links\\.\\.\\.\n" + kAny + "\nOptimizing\\.\\.\\.\n([0-9]+%\r)+\n" + kTime, ""},
    {"OptimizeStopsOnBrokenLinks", {"-o", "twice.dic"}, 1, kAny + "使用ﾌﾞﾛｯｸが重複しています" + kAny, ""},
    {"OptimizeKeepsIntactRecordsAndReportsTheLoss", {"-o", "badlen.dic"}, 1,
     kAny + "Optimizing" + kAny + "Warning!! Not every record could be kept: 2999 kept, 3000 counted by the header, 1 damaged\\.\n", ""},
    {"ConvertThenCheckTarget", {"-c", "a.txt", "b.csv", "-k"}, 31, kProgress + CannotOpen("b.csv", 19, kNotOurs), ""},
    {"UnknownLanguage", {"-lang", "klingon", "-c", "a.txt", "b.txt"}, 0, kUsageRe, "Unknown language: klingon\n",
     {{"b.txt", kAbsent}}},
    {"KnownLanguage", {"-lang", "czech", "-c", "a.txt", "b.txt"}, 0, kProgress + kTime, ""},
    {"SaveSettings", {"-save", "s.ini"}, 0, "Saved to s\\.ini\n" + kTime, ""},
    {"SaveWithoutName", {"-save"}, 1, kUsageRe, ""},
    {"IniMissing", {"-ini", "none.ini", "-k", "x.dic"}, 1, "", "Find not found: none.ini\n"},
};

// Runs one row of kCases in a fresh folder and compares everything the row states, the files last.
TEST_P(Qnconv32, ExitCodeOutputAndFilesFollowTheCommandLine) {
    const CliCase& c = GetParam();
    // Making the dictionaries takes a run of the tool over 3000 entries, so it is done only for
    // rows that may need them. fake.dic comes from SetUp and b.dic is a conversion target. The
    // length test comes first because size() - 4 would wrap around for short arguments such as
    // "-k".
    for (const std::string& a : c.args)
        if (a.size() > 4 && a.substr(a.size() - 4) == ".dic" && a != "fake.dic" && a != "b.dic") {
            MakeDictionaries();
            break;
        }
    Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    // The pattern must cover the whole output, not just a part of it, so an empty pattern demands
    // that nothing was printed.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << "stdout: [" << r.out << "]";
    EXPECT_EQ(r.err, c.err);
    for (const auto& [file, expected] : c.files) {
        bool exists = access((dir_ + "/" + file).c_str(), F_OK) == 0;
        // Compares the text, not the pointer, since `expected` is a std::string.
        if (expected == kAbsent) {
            EXPECT_FALSE(exists) << file;
        } else {
            EXPECT_EQ(Slurp(dir_ + "/" + file), expected) << file;
        }
    }
}

// The name column becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandLines, Qnconv32, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For tests that need several runs or their own input. They are plain TEST_F tests without a
// CliCase, so GetParam must not be called in them.
class Qnconv32Files : public Qnconv32 {};

// Checks the form of a saved settings file, then feeds it back to the tool through -ini.
TEST_F(Qnconv32Files, SavedSettingsAreAnIniFileWithTheConvertSection) {
    Result r = Run({"-save", "s.ini"});
    ASSERT_EQ(r.code, 0);
    std::string bytes = Slurp(dir_ + "/s.ini");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");  // UTF-16LE with its mark
    std::string ascii;
    // Keeps the low byte of each UTF-16 unit, starting after the two bytes of the mark. That is
    // enough to find ASCII names; other characters turn into stray bytes that do not matter here.
    for (size_t i = 2; i < bytes.size(); i += 2) ascii.push_back(bytes[i]);
    EXPECT_NE(ascii.find("[Convert]"), std::string::npos);
    // The file history must not be written along with the conversion settings.
    EXPECT_EQ(ascii.find("FileHistory1"), std::string::npos);
    // The saved file is then usable as the settings of a conversion.
    EXPECT_EQ(Run({"-ini", "s.ini", "-c", "a.txt", "b.txt"}).code, 0);
}

// Optimises a healthy dictionary twice and a damaged one once, and compares the entries through a
// conversion back to text.
TEST_F(Qnconv32Files, OptimizingKeepsEveryEntry) {
    MakeDictionaries();
    ASSERT_EQ(Run({"-o", "good.dic"}).code, 0);
    ASSERT_EQ(Run({"-c", "good.dic", "back.txt"}).code, 0);
    EXPECT_EQ(Slurp(dir_ + "/back.txt"), Slurp(dir_ + "/many.txt"));
    // Optimising the result again changes nothing.
    std::string once = Slurp(dir_ + "/good.dic");
    ASSERT_EQ(Run({"-o", "good.dic"}).code, 0);
    // The update count in the header is left out of the comparison, since a rewrite raises it even
    // when the entries stay the same.
    EXPECT_TRUE(SameButUpdateCount(once, Slurp(dir_ + "/good.dic")));
    // Only the damaged record is dropped, the rest of its block stays, and
    // the loss is reported; the result checks healthy.
    ASSERT_EQ(Run({"-o", "badlen.dic"}).code, 1);
    // The optimisation above exits with 1 because a record was lost, yet it still replaced the
    // file, so the check now passes.
    EXPECT_EQ(Run({"-k", "badlen.dic"}).code, 0);
    ASSERT_EQ(Run({"-c", "badlen.dic", "kept.txt"}).code, 0);
    std::string many = Slurp(dir_ + "/many.txt");
    std::string kept = Slurp(dir_ + "/kept.txt");
    // One line per entry: 3000 entries less the damaged one.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2999);
    // Each kept line must occur unchanged in the source text. The line feed is part of the search,
    // so a shortened line is not accepted: without it, "entry 2" cut from "entry 29" would still
    // be found.
    for (size_t at = 0, end; (end = kept.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_NE(many.find(kept.substr(at, end - at + 1)), std::string::npos) << kept.substr(at, end - at);
}

// A headword whose key passes 1024 bytes is stored under its key cut on a
// character boundary, and the conversion goes on with the other entries.
TEST_F(Qnconv32Files, AnOverlongHeadwordIsStoredUnderItsCutKey) {
    // The 1000 letters take one byte each in the key and the 250 characters after them at least
    // two, which gives the 1500 bytes or more asserted below, well past the limit of 1024.
    std::u16string long_word(1000, u'x');
    for (int i = 0; i < 125; ++i) long_word += u"\u8F9E\u66F8";
    // Only the returned length of the encoded key is used, in bytes.
    auto key_bytes = [](const std::u16string& w) { return Bocu1Encode(w.c_str(), nullptr, nullptr); };
    ASSERT_GE(key_bytes(long_word), 1500);
    std::string tsv;
    // The long headword goes into the middle of the input, so the test sees that entries before
    // and after it are both stored.
    for (int i = 0; i < 1000; ++i) {
        if (i == 500) tsv += U16ToUtf8(long_word) + "\tthe long one\n";
        tsv += "w" + std::to_string(1000 + i) + "\tentry " + std::to_string(i) + "\n";
    }
    Write("long.tsv", tsv);
    Result r = Run({"-c", "long.tsv", "long.dic", "-k"});
    EXPECT_EQ(r.code, 0);
    // 1000 ordinary entries and the long one. Storing a headword under a cut key counts as a new
    // entry, not as a defective one.
    EXPECT_NE(r.out.find("New=1,001 Modified=0 Defected=0 Recorded=1,001\n"), std::string::npos) << r.out;

    ASSERT_EQ(Run({"-c", "long.dic", "back.txt"}).code, 0);
    // Maps headword to translation. Equal headwords would fall together, so the size of 1001
    // checked below also proves that they are all distinct.
    std::map<std::string, std::string> back;
    std::istringstream lines(Slurp(dir_ + "/back.txt"));
    for (std::string line; std::getline(lines, line);) {
        // The separator " /// " is five characters long, hence the offset of 5. A line without it
        // is kept whole as a headword with an empty translation, which then fails the comparisons.
        const size_t bar = line.find(" /// ");
        back[line.substr(0, bar)] = bar == std::string::npos ? "" : line.substr(bar + 5);
    }
    ASSERT_EQ(back.size(), 1001u);
    // Indexing a map adds an empty entry for a missing key, so these lookups must come after the
    // size check.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(back["w" + std::to_string(1000 + i)], "entry " + std::to_string(i));
    // The longest prefix of whole characters whose key fits.
    std::u16string cut = long_word;
    while (key_bytes(cut) > 1024) cut.pop_back();
    // At 1023 bytes one byte is still free, but a two-byte character would make 1025, so the key
    // ends below the limit instead of exactly on it.
    EXPECT_EQ(key_bytes(cut), 1023);  // the next character takes two bytes
    EXPECT_EQ(back[U16ToUtf8(cut)], "the long one");
}

// Uses 120,000 entries so that the count needs a thousands separator and progress is reported over
// a long run.
TEST_F(Qnconv32Files, LongConversionsReportProgressWithGroupedCounts) {
    std::string many;
    for (int i = 0; i < 120000; ++i) many += "w" + std::to_string(i) + " /// t\n";
    Write("big.txt", many);
    Result r = Run({"-c", "big.txt", "big.csv"});
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("120,000 (100%)\r"), std::string::npos) << r.out;
    // The time must be the last thing printed, after the progress counts.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(kTime + "$")));
}

// Creates two empty dictionaries directly through the engine and lets the tool check them:
// language 0 is accepted, an unknown language is refused with error 39.
TEST_F(Qnconv32Files, TheHeadersLanguageDecidesWhetherADictionaryOpens) {
    // Made without processors: language 0 as earlier builds wrote it, and
    // one that no processor serves.
    for (auto [name, id] : {std::pair{"old.dic", 0u}, std::pair{"nolang.dic", 0x00400044u}}) {
        // A new object for each file, closed before the tool opens that file from its own process.
        Qarn q;
        ASSERT_EQ(q.Create(Utf8ToU16(dir_ + "/" + name).c_str(), u"", 0, 0x09, static_cast<int32_t>(id)), 0);
        q.Close();
    }
    EXPECT_EQ(Run({"-k", "old.dic"}).code, 0);
    Result r = Run({"-k", "nolang.dic"});
    EXPECT_EQ(r.code, 31);
    // Compared as plain text, not as a pattern, so the brackets are not escaped here.
    EXPECT_EQ(r.out, "Cannot open : nolang.dic : 39\n辞書の言語処理モジュールがありません。\nnolang.dic[39]\n");
}

// A dictionary made by the tool with one -lang word, then opened by the
// engine with the application's processors: typed forms that differ from a
// headword in case, in the characters the language's table folds, or by
// inflection find it.
struct Typed {
    // `typed` is what a user enters. An empty `found` demands that the lookup finds nothing.
    std::u16string typed, found;  // found: the headword, empty for none
};
// `word` is the argument of -lang, and `id` is the language number that the header of the new
// dictionary must then hold.
struct LanguageCase {
    const char* word;
    uint32_t id;
    std::vector<std::u16string> headwords;
    std::vector<Typed> lookups;
};

// GoogleTest finds this function by the type of its argument and shows the word in its messages;
// without it, it would print the raw bytes of the structure.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.word; }

class Qnconv32Languages : public Qnconv32Folder, public ::testing::WithParamInterface<LanguageCase> {};

// The headword of the group's best longest-match hit at the start of `text`.
std::u16string BestHeadword(MultiQarn& group, const std::u16string& text) {
    // A failed search and a search without hits both give an empty string, which is also how Typed
    // states that nothing should be found. Otherwise the last match is taken as the best one.
    MatchArray matches;
    if (group.LangProcSearch(text.c_str(), nullptr, 0, 0x080405F0 | 0xF000, &matches) <= 0) return u"";
    if (matches.Count() == 0) return u"";
    std::u16string word(matches.Last()->word.view());
    // When the matched word holds a tab, the headword is the part after it: "apple", tab, "Apple"
    // gives "Apple". Without a tab the whole word is the headword.
    size_t tab = word.find(u'\t');
    return tab == std::u16string::npos ? word : word.substr(tab + 1);
}

// Takes one language through the whole path: the tool makes and checks the dictionary, the engine
// looks up typed forms in it, and the tool converts it back to text.
TEST_P(Qnconv32Languages, MadeAndCheckedByTheToolFoundByTheProcessor) {
    const LanguageCase& c = GetParam();
    std::string text;
    // Each translation starts with its own headword followed by "entry", so " /// " comes directly
    // after a word only where that word is the headword. The last loop of this test relies on
    // this.
    for (const std::u16string& w : c.headwords) text += U16ToUtf8(w) + " /// " + U16ToUtf8(w) + " entry\n";
    Write("words.txt", text);
    Result made = Run({"-lang", c.word, "-c", "words.txt", "made.dic"});
    ASSERT_EQ(made.code, 0) << made.out << made.err;
    Result checked = Run({"-k", "made.dic"});
    ASSERT_EQ(checked.code, 0) << checked.out;

    // Declared before the group, so that it is destroyed after it.
    RealEngine engine;
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, Utf8ToU16(dir_ + "/made.dic").c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0)
        << group.GetError();
    EXPECT_EQ(group.Dic(0)->header()->LangProcId(), c.id);
    // An ASSERT, because the lookups below go through this processor and mean nothing without it.
    ASSERT_NE(group.GetLangProc(), nullptr);
    for (const Typed& t : c.lookups)
        EXPECT_EQ(U16ToUtf8(BestHeadword(group, t.typed)), U16ToUtf8(t.found)) << U16ToUtf8(t.typed);
    // Closed before the tool opens the same file again from its own process.
    group.CloseAll();
    // And back out of the dictionary as the words that went in.
    ASSERT_EQ(Run({"-c", "made.dic", "back.txt"}).code, 0);
    std::string back = Slurp(dir_ + "/back.txt");
    for (const std::u16string& w : c.headwords)
        EXPECT_NE(back.find(U16ToUtf8(w) + " /// "), std::string::npos) << U16ToUtf8(w);
}

// The lookups cover a change of case, also of an accented letter, a regular and an irregular
// inflection ("running" to "run", "went" to "go"), and a word that is not in the dictionary.
const std::vector<std::u16string> kEnglish = {u"Apple", u"run", u"go", u"caf\u00E9"};
const std::vector<Typed> kEnglishLookups = {
    {u"APPLE", u"Apple"}, {u"apple", u"Apple"}, {u"CAF\u00C9", u"caf\u00E9"},
    {u"running", u"run"}, {u"went", u"go"},     {u"pear", u""},
};
const std::vector<std::u16string> kCzech = {u"Praha", u"kniha"};
// One lookup differs from its headword in case, the other in its ending.
const std::vector<Typed> kCzechLookups = {{u"PRAHA", u"Praha"}, {u"knihy", u"kniha"}};
const std::vector<std::u16string> kRussian = {u"\u0451\u043B\u043A\u0430", u"\u0434\u043E\u043C"};  // ёлка, дом
const std::vector<Typed> kRussianLookups = {
    {u"\u0415\u041B\u041A\u0410", u"\u0451\u043B\u043A\u0430"},  // ЕЛКА: Ё folds to Е
    {u"\u0434\u043E\u043C\u0430", u"\u0434\u043E\u043C"},        // дома
};
// м'ята, Київ, книга
const std::vector<std::u16string> kUkrainian = {u"\u043C'\u044F\u0442\u0430", u"\u041A\u0438\u0457\u0432",
                                                u"\u043A\u043D\u0438\u0433\u0430"};
// One lookup each for the folded apostrophe, for case and for an inflected ending.
const std::vector<Typed> kUkrainianLookups = {
    {u"\u043C\u2019\u044F\u0442\u0430", u"\u043C'\u044F\u0442\u0430"},  // м’ята: the typographic apostrophe
    {u"\u041A\u0418\u0407\u0412", u"\u041A\u0438\u0457\u0432"},        // КИЇВ
    {u"\u043A\u043D\u0438\u0433\u0438", u"\u043A\u043D\u0438\u0433\u0430"},  // книги
};

// Pairs each language word with the number expected in the header. The two Czech entries share
// their words and lookups but differ in number, and so do the two Russian ones, so the header
// check tells them apart.
INSTANTIATE_TEST_SUITE_P(
    EveryLangWord, Qnconv32Languages,
    ::testing::Values(LanguageCase{"standard", 0x00010000, kEnglish, kEnglishLookups},
                      LanguageCase{"czech", 0x00100011, kCzech, kCzechLookups},
                      LanguageCase{"czech-test", 0x80100010, kCzech, kCzechLookups},
                      LanguageCase{"russian", 0x80200020, kRussian, kRussianLookups},
                      LanguageCase{"russian-test", 0x00200021, kRussian, kRussianLookups},
                      LanguageCase{"ukrainian", 0x00300030, kUkrainian, kUkrainianLookups}),
    [](const auto& info) {
        std::string name = info.param.word;
        // Test names may not hold a hyphen, so "czech-test" becomes "czechtest". remove() only
        // moves the kept characters to the front; erase() then cuts off the rest.
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

}  // namespace
