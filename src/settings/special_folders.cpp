/*
 * Answers a folder id either through the profile code's XDG lookup or, for the base folders, from
 * an environment variable with a folder under $HOME as second choice. BaseFolder checks the disk
 * before it answers, so its empty text covers an unusable environment and a missing folder alike.
 */
#include "settings/special_folders.h"

#include <cstdlib>
#include <string>

#include "foundation/path_utils.h"
#include "settings/qn_profile.h"

namespace {

// $variable when it is a full path, else $HOME/<fallback>.
__tnstrW BaseFolder(const char* variable, const char* fallback) {
    std::string path;
    // A relative value counts as unset: XDG_CONFIG_HOME=conf leads to $HOME/.config, not to a
    // folder that depends on the working directory.
    if (const char* v = std::getenv(variable); v && v[0] == '/') {
        path = v;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        path = std::string(home) + "/" + fallback;
    }
    if (path.empty()) return __tnstrW();
    __tnstrW out(path.c_str(), true);
    if (!IsDirectory(out)) return __tnstrW();
    if (path.back() != '/') out.tnstrAppend(u"/");
    return out;
}

}  // namespace

__tnstrW GetSpecialFolder(int csidl) {
    switch (csidl) {
        case kCsidlDesktop:
        case kCsidlDesktopDirectory: return GetXdgUserFolder("XDG_DESKTOP_DIR", "Desktop");
        case kCsidlPersonal: return GetMyDocumentsFolder();
        case kCsidlMyMusic: return GetXdgUserFolder("XDG_MUSIC_DIR", "Music");
        case kCsidlMyVideo: return GetXdgUserFolder("XDG_VIDEOS_DIR", "Videos");
        case kCsidlMyPictures: return GetXdgUserFolder("XDG_PICTURES_DIR", "Pictures");
        case kCsidlTemplates: return GetXdgUserFolder("XDG_TEMPLATES_DIR", "Templates");
        case kCsidlAppData: return BaseFolder("XDG_CONFIG_HOME", ".config");
        case kCsidlLocalAppData: return BaseFolder("XDG_DATA_HOME", ".local/share");
        case kCsidlFonts: {
            __tnstrW data = BaseFolder("XDG_DATA_HOME", ".local/share");
            if (data.IsEmpty()) return data;
            // BaseFolder's answer already ends in '/', so only the name is added; it vouched for
            // the parent alone, hence the second folder test.
            data.tnstrAppend(u"fonts/");
            return IsDirectory(data) ? data : __tnstrW();
        }
        case kCsidlInternetCache: return BaseFolder("XDG_CACHE_HOME", ".cache");
        case kCsidlProfile: return BaseFolder("HOME", ".");
        default: return __tnstrW();
    }
}
