/*
 * Opens what a link or a command names, in a way chosen by a numeric type. AssociateExecuteEx
 * settles the type and the show state, then branches to a web or mail address, a linked file, a
 * file at a position, the text program or the general form "|verb|file|parameters|folder". Names
 * of linked files are looked up through the given dictionary or, without one, the active group.
 * Programs started here get their arguments as a list through Start.
 */
#include "desktop/associate_execute.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "desktop/safe_open.h"
#include "dictionary/linked_file_path.h"
#include "dictionary/qarn.h"
#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/file_location.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "groups/multi_qarn.h"
#include "platform/desktop_apps.h"
#include "platform/spawn.h"
#include "settings/qn_profile.h"

namespace {

// Both hooks are empty until their setters are called: without the first, type 7 fails; without
// the second, there is no active group to resolve names.
OpenAtPositionHandler g_open_at;
std::function<MultiQarn*()> g_active_group;

int ShowState(int type, bool activate) {
    if (type == 9) return activate ? kShowNormal : kShowNoActivate;
    return activate ? kShow : kShowMinNoActive;
}

bool Start(std::vector<std::string> argv, const std::string& folder, int show) {
    SpawnRequest request;
    request.argv = std::move(argv);
    request.folder = folder;
    request.show = show;
    return Spawn(request) != nullptr;
}

std::string Utf8(const char16_t* text) { return U16ToUtf8(text ? text : u""); }

// A path that cannot be read as an option by the program it is given to.
std::string AsArgumentPath(const std::string& path) {
    // With "/home/u" as the current directory, "-n.txt" becomes "/home/u/-n.txt"; the "./" form
    // serves when getcwd fails, for example because the directory does not fit the buffer.
    if (path.empty() || path[0] != '-') return path;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) return std::string(buffer) + "/" + path;
    return "./" + path;
}

// The default application of a type, with the address as its last argument.
bool StartRegisteredCommand(const char* mime_type, const char16_t* address, int show) {
    std::vector<std::string> argv = DefaultCommandFor(mime_type);
    if (argv.empty()) return false;
    argv.push_back(Utf8(address));
    return Start(std::move(argv), std::string(), show);
}

bool OpenWebAddress(const char16_t* text, int show) {
    // The fallback depends on Spawn's answer alone: a null for xdg-open leads to the default
    // application for HTML.
    if (Start({"xdg-open", Utf8(text)}, std::string(), show)) return true;
    return StartRegisteredCommand("text/html", text, show);
}

MultiQarn* ActiveGroup() { return g_active_group ? g_active_group() : nullptr; }

__tnstrW GlobalFileLinkPath() { return AppProfile().ReadString(u"Common", u"FileLinkPath", u""); }

// The file of a link resolved by the given dictionary, else by the active
// group; false when neither finds it.
bool ResolveByDictionaryOrGroup(Qarn* dictionary, const char16_t* name, __tnstrW& out) {
    // A given dictionary has the last word: when it does not find the file, the group is not
    // asked.
    if (dictionary) return ResolveLinkedFile(dictionary, name, out);
    MultiQarn* group = ActiveGroup();
    if (!group) return false;
    __tnstrW global = GlobalFileLinkPath();
    return group->FindLinkedFile(name, global, out) >= 0;
}

bool TextStartsWith(const char16_t* text, const char16_t* prefix) {
    // A text shorter than the prefix fails at its terminating zero, so nothing beyond it is read.
    // Case counts.
    while (*prefix)
        if (*text++ != *prefix++) return false;
    return true;
}

bool OpenGeneralForm(const char16_t* text, int show) {
    std::u16string_view rest(text);
    std::u16string verb;
    if (!rest.empty() && rest[0] == u'|') {
        size_t end = rest.find(u'|', 1);
        if (end == std::u16string_view::npos) return false;
        verb = rest.substr(1, end - 1);
        rest = rest.substr(end + 1);
    }
    // File, parameters and folder, the last taking the rest with any further bars.
    // "|print|a.txt||/tmp" gives the verb "print", the file "a.txt", no parameters and the folder
    // "/tmp", so lp is started there.
    std::u16string parts[3];
    for (int i = 0; i < 3; ++i) {
        size_t bar = i < 2 ? rest.find(u'|') : std::u16string_view::npos;
        parts[i] = rest.substr(0, bar);
        if (bar == std::u16string_view::npos) {
            rest = {};
            for (int j = i + 1; j < 3; ++j) parts[j].clear();
            break;
        }
        rest = rest.substr(bar + 1);
    }
    const std::u16string& file = parts[0];
    if (file.empty()) return false;
    std::string path = AsArgumentPath(U16ToUtf8(file));
    std::string folder = U16ToUtf8(parts[2]);
    std::vector<std::string> params = SplitCommandLineUtf8(parts[1]);

    if (verb == u"print") return Start({"lp", path}, folder, show);
    // No verb means open; any verb but these two is refused before a program is started.
    if (!verb.empty() && verb != u"open") return false;

    // The order matters: an executable runs itself with the parameters, another file goes to the
    // program for its extension with the path before the parameters, and xdg-open, which gets the
    // path alone, comes last.
    if (IsExecutableFile(path)) {
        std::vector<std::string> argv{path};
        argv.insert(argv.end(), params.begin(), params.end());
        return Start(std::move(argv), folder, show);
    }
    __tnstrW program = GetAssociatedExecutable(GetFileExtPtr(file.c_str()));
    if (!program.IsEmpty()) {
        std::vector<std::string> argv{program.ToUtf8(), path};
        argv.insert(argv.end(), params.begin(), params.end());
        return Start(std::move(argv), folder, show);
    }
    return Start({"xdg-open", path}, folder, show);
}

// Type 9: the text goes to the program that opens ".txt" files, found
// through a new empty "%d.txt" of the private temporary folder that is
// removed again whatever happens.
bool OpenWithTextProgram(const char16_t* text, int show) {
    __tnstrW temp = GetTempFolder();
    if (temp.IsEmpty()) return false;
    std::string made;
    // Exclusive creation passes over names already in use, so an existing file is neither
    // truncated nor removed below; when no number works the call fails.
    for (int n = 0; n < 10000 && made.empty(); ++n) {
        std::string path = temp.ToUtf8() + std::to_string(n) + ".txt";
        int fd = Fio().Open(path, kFioWrite | kFioCreate | kFioExclusive, 0600);
        if (fd >= 0) {
            Fio().Close(fd);
            made = path;
        }
    }
    if (made.empty()) return false;
    // The lookup needs the extension alone, and the program receives the text itself as its
    // argument, not the path of the file.
    __tnstrW program = GetAssociatedExecutable(u"txt");
    bool ok = !program.IsEmpty() && Start({program.ToUtf8(), Utf8(text)}, std::string(), show);
    Fio().Remove(made);
    return ok;
}

}  // namespace

QARN_SEAM("SetOpenAtPositionHandler", [] { return !g_open_at; });
QARN_SEAM("SetActiveGroupProvider", [] { return !g_active_group; });

void SetOpenAtPositionHandler(OpenAtPositionHandler handler) { g_open_at = std::move(handler); }

void SetActiveGroupProvider(std::function<MultiQarn*()> provider) { g_active_group = std::move(provider); }

__tnstrW GetAssociatedExecutable(const char16_t* extension) {
    if (!extension || !*extension) return __tnstrW();
    std::string ext = Utf8(extension[0] == u'.' ? extension + 1 : extension);
    if (ext.empty()) return __tnstrW();
    std::vector<std::string> command = DefaultCommandFor(MimeTypeForExtension(ext));
    if (command.empty()) return __tnstrW();
    // Further arguments of the default command are left out here, while StartRegisteredCommand
    // keeps them.
    return __tnstrW(command[0].c_str(), true);
}

void ParseFileLineColumn(const char16_t* text, __tnstrW& file, int& line, int& column) {
    line = column = 0;
    std::u16string_view s(text ? text : u"");
    size_t a = s.find(u'|');
    file.AssignWideString(s.substr(0, a));
    auto number = [](std::u16string_view t) {
        long long v = 0;
        size_t i = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && v < 100000000) v = v * 10 + (t[i++] - u'0');
        return v > 0 ? static_cast<int>(v - 1) : 0;
    };
    if (a == std::u16string_view::npos) return;
    std::u16string_view rest = s.substr(a + 1);
    size_t b = rest.find(u'|');
    line = number(rest.substr(0, b));
    if (b != std::u16string_view::npos) column = number(rest.substr(b + 1));
}

bool ResolveLinkedFile(Qarn* dictionary, const char16_t* name, __tnstrW& out) {
    if (!dictionary || !name || !*name) return false;
    // The dictionary's own look-up (never out of its folders with ".."),
    // with the setting as it stands now for the global folder.
    const __tnstrW global = GlobalFileLinkPath();
    if (FindLinkedFileAmong(name, dictionary->GetFileName(), dictionary->link_folders().c_str(), global.c_str(), 0, out))
        return true;
    // A failed search empties the result, which is why ResolveLinkedFileAt searches into a
    // separate variable and keeps the parsed name.
    out.Clear();
    return false;
}

void ResolveLinkedFileAt(const char16_t* text, __tnstrW& file, int& line, int& column, Qarn* dictionary) {
    ParseFileLineColumn(text, file, line, column);
    __tnstrW found;
    if (ResolveLinkedFile(dictionary, file, found)) file = found;
}

// Tries the group, then the profile's working path; if both fail, `file` keeps the name as
// written, so a filled result does not prove that the file exists.
void ResolveFileInGroup(const char16_t* text, __tnstrW& file, int& line, int& column, MultiQarn* group) {
    ParseFileLineColumn(text, file, line, column);
    __tnstrW found;
    if (group && group->FindLinkedFile(file, GlobalFileLinkPath(), found) >= 0) {
        file = found;
        return;
    }
    __tnstrW base = AppProfile().GetWorkingPath(false);
    if (FindFileInFolders(found, file, base, nullptr, nullptr, false)) file = found;
}

bool AssociateExecuteEx(void* owner, const char16_t* text, int type, bool activate, Qarn* dictionary) {
    if (!text) text = u"";
    // Done before ShowState and the switch, so a web address of type 0 is not split at bars as a
    // general form.
    if (type == 0 && (TextStartsWith(text, u"http://") || TextStartsWith(text, u"https://"))) type = 3;
    int show = ShowState(type, activate);
    switch (type) {
        // These types start nothing: 1 and 2 report success, 8 failure.
        case 1:
        case 2: return true;
        case 8: return false;
        case 3:
        case 32: return OpenWebAddress(text, show);
        case 5: return StartRegisteredCommand("x-scheme-handler/mailto", text, show);
        case 6: {
            // Entry links are outside text: they open through the safe
            // opener, which asks before a verb, parameters or a program run.
            __tnstrW resolved;
            if (ResolveByDictionaryOrGroup(dictionary, text, resolved)) return SafeOpenUrl(owner, resolved);
            return SafeOpenUrl(owner, text);
        }
        case 7: {
            __tnstrW file, found;
            int line = 0, column = 0;
            ParseFileLineColumn(text, file, line, column);
            // An unresolved name goes to the handler as written, with line and column counted from
            // 0.
            if (ResolveByDictionaryOrGroup(dictionary, file, found)) file = found;
            if (!g_open_at) {
                TraceLogPrintf("%hs:%hs:%d", "associate_execute.cpp", "AssociateExecuteEx", __LINE__);
                DbgPrintf("%hs:%hs:%d", "associate_execute.cpp", "AssociateExecuteEx", __LINE__);
                return false;
            }
            return g_open_at(file, line, column);
        }
        case 9: return OpenWithTextProgram(text, show);
        default: return OpenGeneralForm(text, show);
    }
}

// With no dictionary given, types 6 and 7 look names up in the active group.
bool AssociateExecute(void* owner, const char16_t* text, int type, bool activate) {
    return AssociateExecuteEx(owner, text, type, activate, nullptr);
}

// The type is fixed, so the text is not examined for a scheme and goes to OpenWebAddress whatever
// it holds.
bool OpenUrl(const char16_t* address) { return AssociateExecute(nullptr, address, 3, true); }
