/*
 * Decides how a piece of outside text may be opened and starts the matching program. SafeOpenUrl
 * classifies the text first, then sends it to xdg-open, to the general form after a question, or
 * as a path to OpenFilePath, which SafeOpenFile reaches directly. Paths are made absolute and
 * checked for existence before the user is asked anything. The helpers keep no state between
 * calls.
 */
#include "desktop/safe_open.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "desktop/associate_execute.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "platform/spawn.h"

namespace {

// Tab and line feed count as control characters too, so text of more than one line is refused.
bool HasControl(std::u16string_view s) {
    for (char16_t c : s)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return false;
}

// Lower-case scheme of an absolute URL ("http"), empty when the text has
// none (a scheme is a letter, then letters, digits, '+', '-', '.', then ':').
std::u16string SchemeOf(std::u16string_view s) {
    // Setting bit 0x20 folds ASCII capitals to small letters ('H' 0x48 becomes 'h' 0x68), so one
    // range test covers both cases.
    if (s.empty() || !((s[0] | 0x20) >= u'a' && (s[0] | 0x20) <= u'z')) return {};
    std::u16string scheme;
    for (char16_t c : s) {
        if (c == u':') return scheme;
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                  c == u'-' || c == u'.';
        // A character that no scheme may hold, met before the colon, means there is no scheme: "my
        // file:1" stops at the space. "notes:1" does yield "notes", which ClassifySafeTarget then
        // refuses.
        if (!ok) return {};
        scheme += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    return {};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
}

// "file:///a%20b" -> "/a b"; "file://localhost/x" -> "/x"; empty when the
// URL names another host or decodes to a control character.
std::string FileUrlPath(const std::string& url) {
    // Drops the five characters of "file:"; the caller must have checked that scheme already.
    std::string rest = url.substr(5);
    if (rest.rfind("//", 0) == 0) {
        size_t slash = rest.find('/', 2);
        // For "//localhost/x" the slash is found at 11, so the host is the nine characters from 2.
        // With no further slash the host runs to the end and the path becomes "/".
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && host != "localhost") return {};
        rest = slash == std::string::npos ? "/" : rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both hex digits must lie inside the text: "%20" gives 2*16+0 = 32, a space, while "%4"
        // at the end or "%zz" is kept literally.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            char c = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // The caller's control-character test saw only the encoded form, so decoded bytes are
            // tested again. A "%00" would otherwise cut the path short where it is passed as a C
            // string.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
            path += c;
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            // A bare '?' or '#' starts the query or fragment and ends the path. Encoded as "%3F"
            // or "%23" it was decoded above and stays part of the file name.
            break;
        } else {
            path += rest[i];
        }
    }
    // A relative form such as "file:a.txt" has no leading slash and counts as no path.
    return path.empty() || path[0] != '/' ? std::string() : path;
}

// With "/home/u" as the working folder, "-x" becomes "/home/u/-x", which xdg-open cannot take for
// an option. An empty result means the working folder could not be read.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) return {};
    return std::string(buffer) + "/" + path;
}

// Only s is folded to lower case, so tail must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* tail) {
    std::string t(tail);
    if (s.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        char a = s[s.size() - t.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (a != t[i]) return false;
    }
    return true;
}

// The extension list catches files without execute permission that a desktop may still run when
// asked to open them.
bool WouldStartProgram(const std::string& path) {
    if (IsExecutableFile(path)) return true;
    for (const char* ext : {".desktop", ".sh", ".bash", ".py", ".pl", ".rb", ".jar", ".appimage", ".run", ".bin"})
        if (EndsWithNoCase(path, ext)) return true;
    return false;
}

bool AskToStart(void* owner, const std::u16string& target) {
    __tnstrW text = FormatMessageText(kMsgAskProgramStart, "w", target.c_str());
    // Without a message text the bare target is shown, so the question never appears empty.
    if (text.IsEmpty()) text = __tnstrW(target);
    int answer = ShowMessageBox(owner, text, GetResTextDefault(kMsgErrorCaption), kMbYesNo | kMbIconWarning | kMbDefButton2);
    return answer == kIdYes;
}

// True means Spawn returned an object; it says nothing about how the started program ends.
bool StartArgs(std::vector<std::string> argv, const std::string& folder) {
    SpawnRequest request;
    request.argv = std::move(argv);
    request.folder = folder;
    request.show = kShow;
    return Spawn(request) != nullptr;
}

bool OpenFilePath(void* owner, std::string path) {
    path = Absolute(path);
    if (path.empty() || access(path.c_str(), F_OK) != 0) return false;
    if (WouldStartProgram(path)) {
        if (!AskToStart(owner, Utf8ToU16(path))) return false;
        // A script such as "a.py" without execute permission was asked about too, but skips this
        // branch and goes to xdg-open. An executable is started with its own folder as the working
        // folder.
        if (IsExecutableFile(path)) {
            __tnstrW folder = GetFolderPart(__tnstrW(path.c_str(), true));
            return StartArgs({path}, folder.ToUtf8());
        }
    }
    return StartArgs({"xdg-open", path}, std::string());
}

}  // namespace

SafeTargetKind ClassifySafeTarget(const char16_t* target) {
    std::u16string_view s(target ? target : u"");
    if (s.empty() || HasControl(s)) return SafeTargetKind::Refused;
    std::u16string scheme = SchemeOf(s);
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") return SafeTargetKind::WebOrMail;
    if (scheme == u"file") return SafeTargetKind::File;
    if (!scheme.empty()) return SafeTargetKind::Refused;
    if (s.find(u'|') != std::u16string_view::npos) return SafeTargetKind::ProgramStart;
    return SafeTargetKind::File;
}

bool SafeOpenUrl(void* owner, const char16_t* target) {
    std::u16string s(target ? target : u"");
    switch (ClassifySafeTarget(s.c_str())) {
        case SafeTargetKind::Refused: return false;
        case SafeTargetKind::WebOrMail: return StartArgs({"xdg-open", U16ToUtf8(s)}, std::string());
        case SafeTargetKind::ProgramStart:
            if (!AskToStart(owner, s)) return false;
            // This is the only path here into the parser of the general form, and it is reached
            // only after a Yes.
            return AssociateExecute(owner, s.c_str(), 4, true);
        case SafeTargetKind::File: break;
    }
    if (SchemeOf(s) == u"file") {
        std::string path = FileUrlPath(U16ToUtf8(s));
        return !path.empty() && OpenFilePath(owner, path);
    }
    return OpenFilePath(owner, U16ToUtf8(s));
}

bool SafeOpenFile(void* owner, const char16_t* path) {
    std::u16string_view s(path ? path : u"");
    if (s.empty() || HasControl(s)) return false;
    return OpenFilePath(owner, U16ToUtf8(s));
}
