#include "app/command_line.h"

#include "app/qarn_application.h"
#include "conversion/file_types.h"
#include "foundation/path_utils.h"
#include "settings/qn_profile.h"

namespace {

// The option whose argument the next plain token is.
enum class Pending { kNone, kGroup, kDde, kLanguage, kIni, kEditFlag, kSearch, kError };

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A relative path made full against the base folder.
__tnstrW Absolute(const char16_t* base, std::u16string_view path) {
    __tnstrW text(path);
    if (path.empty() || IsRootedPath(text.c_str()) || !base || !base[0]) return text;
    __tnstrW full;
    if (!NormalizeFullPath(ResolvePath(AddPathSeparator(base).c_str(), text.c_str()).c_str(), full)) return text;
    return full;
}

// The plain text is a file or a word: only a file of the base folder
// becomes a full path, a word stays as it was typed.
__tnstrW PlainText(const char16_t* base, std::u16string_view token) {
    __tnstrW full = Absolute(base, token);
    return FileExists(full.c_str()) ? full : __tnstrW(token);
}

}  // namespace

void ParseCommandLine(TQarnApplication& app, const char16_t* text, const char16_t* base_folder) {
    if (!text) return;
    TInitialParams& params = *app.Params();
    QnProfile& profile = AppProfile();
    // The stored option texts are read from the open profile: they cannot
    // move it (see the header).
    bool storage_may_change = !profile.IsOpen();
    std::u16string_view line(text);
    size_t pos = 0;
    Pending pending = Pending::kNone;
    auto at = [&](size_t i) { return i < line.size() ? line[i] : u'\0'; };
    while (pos < line.size() && line[pos] && !app.HasParseError()) {
        char16_t c = line[pos];
        if (IsBlank(c)) {
            ++pos;
            continue;
        }
        if (c == u'-') {
            switch (CharLowerW(at(pos + 1))) {
                case u'd': pending = Pending::kGroup; break;
                case u'e': pending = Pending::kDde; break;
                case u'l': pending = Pending::kLanguage; break;
                case u'i':
                    if (storage_may_change) profile.SetIniMode(at(pos + 2) == u'-' ? 0 : 1, nullptr);
                    pending = Pending::kIni;
                    break;
                case u'y':
                    EditInHoldingDictionaryFlag = at(pos + 2) != u'-';
                    pending = Pending::kEditFlag;
                    break;
                case u'm':
                    params.flags |= TInitialParams::kHideMenu;
                    pending = Pending::kNone;
                    break;
                case u's': {
                    char16_t second = CharLowerW(at(pos + 2));
                    if (second == u'p') {
                        params.flags |= TInitialParams::kOpenPopupSearch;
                        pending = Pending::kNone;
                    } else if (second == u'w') {
                        pending = Pending::kSearch;
                    } else {
                        app.SetParseError(line.substr(pos + 1));  // from the "s"
                    }
                    break;
                }
                case u'u':
                    app.SetAllowHandOver(false);
                    pending = Pending::kNone;
                    break;
                case u'v':
                    FollowFileLinkFlag = true;
                    pending = Pending::kNone;
                    break;
                case u'-': pending = Pending::kError; break;
                default: app.SetParseError(line.substr(pos)); break;  // from the "-"
            }
            if (app.HasParseError()) break;
            // The rest of the option's token is dropped ("-dName").
            while (pos < line.size() && line[pos] && !IsBlank(line[pos])) ++pos;
            continue;
        }
        std::u16string_view token;
        if (c == u'"') {
            size_t start = ++pos;
            while (pos < line.size() && line[pos] && line[pos] != u'"') ++pos;
            token = line.substr(start, pos - start);
            if (at(pos) == u'"') ++pos;
        } else {
            size_t start = pos;
            while (pos < line.size() && line[pos] && line[pos] != u' ') ++pos;  // a tab belongs to the token
            token = line.substr(start, pos - start);
        }
        switch (pending) {
            case Pending::kGroup: params.groupName = __tnstrW(token); break;
            case Pending::kDde: DdeServiceName() = __tnstrW(token); break;
            case Pending::kIni:
                if (storage_may_change) {
                    profile.Close();
                    profile.SetIniPath(Absolute(base_folder, token).c_str());
                }
                break;
            case Pending::kSearch: params.searchText = __tnstrW(token); break;
            case Pending::kLanguage:
            case Pending::kEditFlag: break;
            case Pending::kError: app.SetParseError(line.substr(pos)); break;  // just behind the token
            case Pending::kNone:
                if (!token.empty()) params.plainText = PlainText(base_folder, token);
                break;
        }
        pending = Pending::kNone;
    }
}

void ClassifyInitialText(TQarnApplication& app) {
    TInitialParams& params = *app.Params();
    if (params.plainText.IsEmpty()) return;
    if (GetDicFileType(params.plainText.c_str()) == 0) return;  // a native dictionary
    params.flags |= TInitialParams::kOpenPopupSearch;
    params.fileToOpen = params.plainText;
}

__tnstrW JoinArgumentsForParser(const std::vector<std::string>& args) {
    std::u16string line;
    for (size_t i = 1; i < args.size(); ++i) {
        std::u16string arg = Utf8ToU16(args[i]);
        if (!line.empty()) line += u' ';
        if (arg.empty() || arg.find(u' ') != std::u16string::npos) line += u'"' + arg + u'"';
        else line += arg;
    }
    return __tnstrW(std::u16string_view(line));
}
