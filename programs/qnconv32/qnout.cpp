/*
 * Turns a command line into commands and runs them in a fixed order, with the outcome kept in one
 * state variable that becomes the exit code. ParseArguments feeds the arguments to ParseOption,
 * which fills the run object and the shared flags, then checks the whole and does the set-up.
 * RunCommands acts on those flags and starts nothing once the state is settled, so parsing must
 * come first. FinishRun comes last, since it turns an unsettled state into 0.
 */
#include "qnout.h"

#include <chrono>
#include <memory>

#include "console.h"
#include "convert_cmd.h"
#include "conversion/engine_install.h"
#include "conversion/format_dictionary.h"
#include "conversion/native_engine_qarn.h"
#include "conversion/uty_convert.h"
#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "lang_procs.h"
#include "langproc/langproc_man.h"
#include "qnc_dic.h"
#include "settings/qn_profile.h"

namespace qnout {

namespace {

// One bit per command, so several can be combined in one call; RunCommands decides their order,
// not the command line.
enum : uint32_t { kFlagConvert = 1, kFlagCheck = 2, kFlagOptimize = 4, kFlagSave = 8 };

// Stays -1 until a step settles the result. SetState writes only over -1, so the first failure's
// code is the one that is kept.
int g_state = -1;
uint32_t g_flags = 0;
uint32_t g_language = 0x00010000;
__tnstrW g_ini_path;
__tnstrW g_save_path;
TUtyDicViewCmd g_view;

void SetState(int value) {
    if (g_state == -1) g_state = value;
}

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

bool IsHexId(const __tnstrW& id) {
    for (const char16_t* s = id.c_str(); *s; ++s) {
        char16_t c = *s;
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    }
    return true;
}

}  // namespace

void PrintUsage() { OutText(kUsage); }

// The 64-bit result keeps -1 apart from the ids: 0x80200020 for "russian" would be negative in 32
// signed bits, and the caller's test for < 0 would refuse it. The match is exact, case included.
int64_t LanguageFromName(const char16_t* word) {
    static const struct {
        const char16_t* word;
        uint32_t id;
    } table[] = {
        {u"standard", 0x00010000},  {u"czech", 0x00100011},        {u"czech-test", 0x80100010},
        {u"russian", 0x80200020},   {u"russian-test", 0x00200021}, {u"ukrainian", 0x00300030},
    };
    for (const auto& row : table)
        if (__tnstrW(word).view() == row.word) return row.id;
    return -1;
}

// Splits "name:word" and returns the format, or -1 for a word not in the table. "C:\a.dic:qarn"
// gives the name "C:\a.dic" and kFormatQarn; "a.txt:utf8" gives "a.txt", encoding 1 and
// kFormatAuto, since an encoding word leaves the format alone. Without a word the whole argument
// is the name and the encoding is 0.
int ParseFileArgument(const char16_t* arg, __tnstrW& name, int* encoding) {
    static const struct {
        const char16_t* word;
        int format;
        int encoding;
    } words[] = {
        {u"auto", kFormatAuto, -1}, {u"qarn", kFormatQarn, -1}, {u"qarn-text", kFormatKelm12, -1},
        {u"qarn-oneline", kFormatExtText, -1}, {u"jiro", kFormatFeng, -1}, {u"csv", kFormatCsv, -1},
        {u"xml", kFormatXml, -1}, {u"utf8", -1, 1}, {u"ut16", -1, 2}, {u"sjis", -1, 3},
    };
    std::u16string_view text = arg ? std::u16string_view(arg) : std::u16string_view();
    *encoding = 0;
    int format = kFormatAuto;
    name.AssignWideString(text);
    // The search starts at the third character so that a drive prefix such
    // as "C:" stays part of the name.
    size_t from = 2;
    while (from < text.size()) {
        size_t colon = text.find(u':', from);
        if (colon == std::u16string_view::npos) break;
        name.AssignWideString(text.substr(0, colon));
        std::u16string_view word = text.substr(colon + 1);
        bool known = false;
        for (const auto& w : words) {
            if (word != w.word) continue;
            known = true;
            if (w.format >= 0) format = w.format;
            if (w.encoding >= 0) *encoding = w.encoding;
            break;
        }
        if (!known) return -1;
        from = colon + 2;
    }
    return format;
}

// Takes one argument, with run.pending as the memory between calls: an option that needs a value
// leaves a letter there, and the next argument is read by it. Returns 0 to go on and -1 to stop.
// For help g_state is set as well, which makes the caller print the usage text and end with 0.
int ParseOption(Qnout& run, const char* argument) {
    __tnstrW arg(argument, true);
    const char16_t* a = arg.c_str();
    if (a[0] != u'-') {
        switch (run.pending) {
            case 'i': run.dictionary_id = arg; break;
            case 'l': {
                int64_t id = LanguageFromName(a);
                if (id < 0) {
                    Err("Unknown language: %S\n", a);
                    g_state = 1;
                    run.pending = 0;
                    return -1;
                }
                g_language = static_cast<uint32_t>(id);
                break;
            }
            case 'n': g_ini_path = arg; break;
            case 's':
                g_save_path = arg;
                // Set with the value, not with the option: a trailing -save without a file name
                // requests nothing.
                g_flags |= kFlagSave;
                break;
            default: run.files.Add(new __tnstrW(arg)); break;
        }
        run.pending = 0;
        return 0;
    }
    // A new option drops a value still awaited: in "-lang -k x.dic" the last argument is a file,
    // not a language.
    run.pending = 0;
    std::u16string_view rest(a + 1);
    char16_t letter = rest.empty() ? 0 : CharLowerW(rest[0]);
    switch (letter) {
        case u'?':
        case u'h': g_state = 1; return -1;
        case u'c': g_flags |= kFlagConvert; return 0;
        case u'k': g_flags |= kFlagCheck; return 0;
        case u'o': g_flags |= kFlagOptimize; return 0;
        case u'i':
            if (rest == u"id") run.pending = 'i';
            else if (rest == u"ini") run.pending = 'n';
            else return -1;
            return 0;
        case u'l':
            if (rest != u"lang") return -1;
            run.pending = 'l';
            return 0;
        case u's':
            if (rest != u"save") return -1;
            run.pending = 's';
            return 0;
        default: return -1;
    }
}

// Reads the arguments, checks them as a whole, and only then turns to the settings file, the
// processors and the engine, so a refused command line ends before that set-up. A failure sets
// g_state and returns, which keeps RunCommands idle.
void ParseArguments(Qnout& run) {
    for (run.cursor = 1; run.cursor < run.remaining; ++run.cursor) {
        if (ParseOption(run, run.argv[run.cursor]) != -1) continue;
        if (g_state == -1) {
            Err("オプションに誤りがあります.\n");
            g_state = 1;
        } else {
            PrintUsage();
            g_state = 0;
        }
        return;
    }
    if (g_flags == 0) {
        PrintUsage();
        g_state = 1;
        return;
    }
    // Saving alone needs no dictionary; together with another command it does.
    if (run.files.Count() == 0 && g_flags != kFlagSave) {
        Err("ファイルが指定されていません");
        g_state = 1;
        return;
    }
    if (g_flags & kFlagConvert) {
        // Only the first two files are split into name and format; later ones stay as typed for
        // the check and optimise steps. formats and encodings line up with files 0 and 1. A single
        // file passes here and is refused by ConvertFiles.
        int file_count = run.files.Count() < 2 ? run.files.Count() : 2;
        for (int i = 0; i < file_count; ++i) {
            __tnstrW arg = *run.files[i];
            if (arg.Length() < 3) {
                Err("too short filename: %S\n", arg.c_str());
                g_state = 1;
                return;
            }
            __tnstrW name;
            int encoding = 0;
            int format = ParseFileArgument(arg.c_str(), name, &encoding);
            if (format == -1) {
                const char16_t* colon = arg.c_str();
                while (*colon && *colon != u':') ++colon;
                Err("format error: %S\n", *colon ? colon + 1 : colon);
                g_state = 1;
                return;
            }
            *run.files[i] = name;
            run.formats.push_back(format);
            run.encodings.push_back(encoding);
        }
        if (file_count == 2) {
            if (run.formats[1] == kFormatFeng) {
                Err("Not supported format for output: auto and jiro\n");
                g_state = 1;
                return;
            }
            // With no format given for the target its extension decides, without regard to case:
            // "out.CSV" becomes kFormatCsv, "out.lst" kFormatExtText. A source left at kFormatAuto
            // is passed on as it is.
            if (run.formats[1] == kFormatAuto) {
                const char16_t* ext = GetFileExtPtr(run.files[1]->c_str());
                int format = kFormatExtText;
                if (ext && CompareNoCaseW(ext, u"dic") == 0) format = kFormatQarn;
                else if (ext && CompareNoCaseW(ext, u"xml") == 0) format = kFormatXml;
                else if (ext && CompareNoCaseW(ext, u"csv") == 0) format = kFormatCsv;
                run.formats[1] = format;
            }
        }
        if (!run.dictionary_id.IsEmpty()) {
            if (run.dictionary_id.Length() != 16) {
                Err("Dictionary ID must be 16 characters.\n");
                g_state = 1;
                return;
            }
            if (!IsHexId(run.dictionary_id)) {
                Err("Dictionary ID must be hex character [0-9a-f].\n");
                g_state = 1;
                return;
            }
        }
    }
    if (!g_ini_path.IsEmpty()) {
        if (!FileExists(g_ini_path.c_str())) {
            Err("Find not found: %S\n", g_ini_path.c_str());
            g_state = 1;
            return;
        }
        AppProfile().SetIniMode(1, g_ini_path.c_str());
    } else {
        __tnstrW config = ProgramFolder() + u"config.ini";
        ReadIniModeSetting(config.c_str());
    }
    OpenProgramTextResource();
    if (!InitLangProc()) {
        Out("No language processor (ctt file)\n");
        g_state = 1;
        return;
    }
    InstallQarnEngine();
}

bool InitLangProc() { return RegisterToolLangProcs(LangProcMan()); }

bool ConvertFiles(Qnout& run) {
    if (run.files.Count() < 2) {
        Err("Two files are needed to convert.\n");
        return false;
    }
    TUtyConvertCmd front(run.dictionary_id.c_str());
    front.source_path = *run.files[0];
    front.target_path = *run.files[1];
    front.source_text_code = run.encodings[0];
    front.target_text_code = run.encodings[1];
    front.language_id = g_language;
    bool ok = front.Convert(front.source_path.c_str(), false, run.formats[0], front.target_path.c_str(),
                            run.formats[1]);
    // The result of Convert is not enough: closing the target or renaming it over the old file can
    // still fail.
    return ok && front.TargetInPlace();
}

bool CheckFiles(Qnout& run) {
    for (int i = (g_flags & kFlagConvert) ? 1 : 0; i < run.files.Count(); ++i)
        if (!CheckFile(run.files[i]->c_str())) return false;
    return true;
}

bool OptimizeFiles(Qnout& run, bool pre_check) {
    for (int i = (g_flags & kFlagConvert) ? 1 : 0; i < run.files.Count(); ++i)
        if (!CheckOrOptimizeFile(run.files[i]->c_str(), pre_check)) return false;
    return true;
}

void SaveConvertSettings() {
    if (g_save_path.IsEmpty()) {
        Err("No file name given.\n");
        return;
    }
    Fio().Remove(g_save_path.ToUtf8());
    // Must come before the switch to the save file: the values are read through the profile in
    // use, then written to the new file once the profile points there.
    TUtyConvertBase::LoadSettings();
    AppProfile().SetIniMode(1, g_save_path.c_str());
    TUtyConvertBase::SaveSettings();
    AppProfile().Close();
    Out("Saved to %S\n", g_save_path.c_str());
}

void RunCommands(Qnout& run) {
    if (g_state != -1) return;
    // A failed step ends the run: a later command would work on its broken
    // or missing result.
    if ((g_flags & kFlagConvert) && (!ConvertFiles(run) || g_state != -1)) {
        SetState(1);
        return;
    }
    if ((g_flags & kFlagCheck) && !CheckFiles(run)) {
        SetState(31);
        return;
    }
    // The link check ahead of the rewrite is left out when -k has already run it on the same
    // files.
    if ((g_flags & kFlagOptimize) && g_state == -1 && !OptimizeFiles(run, !(g_flags & kFlagCheck))) {
        SetState(1);
        return;
    }
    if ((g_flags & kFlagSave) && g_state == -1) SaveConvertSettings();
}

int FinishRun(Qnout&) {
    if (g_state < 0) g_state = 0;
    return g_state;
}

// Empty pieces at the front or in the middle are kept, an empty last one is not: "a,,b" gives "a",
// "" and "b", while "a," gives only "a". A null or empty text adds nothing.
void SplitCommaList(const char16_t* text, tnstrW_vec& list) {
    if (!text) return;
    const char16_t* start = text;
    for (const char16_t* s = text;; ++s) {
        if (*s == u',' || *s == 0) {
            if (*s == 0 && s == start) break;
            list.Add(new __tnstrW(std::u16string_view(start, static_cast<size_t>(s - start))));
            if (*s == 0) break;
            start = s + 1;
        }
    }
}

int ToolMain(int argc, char** argv) {
    DbgFindMonitor();
    InstallQarnNativeEngine();
    SetDefaultDicView(&g_view);
    auto start = std::chrono::steady_clock::now();
    Qnout run(argc, argv);
    ParseArguments(run);
    RunCommands(run);
    // Has to be tested before FinishRun, which replaces -1 with 0. The time appears only for a run
    // that no step has ended; 2045 ms prints as 2.045.
    if (g_state == -1) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        Out("%d.%03d [sec]\n", static_cast<int>(ms / 1000), static_cast<int>(ms % 1000));
    }
    int code = FinishRun(run);
    SetDefaultDicView(nullptr);
    return code;
}

}  // namespace qnout
