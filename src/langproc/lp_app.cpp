/*
 * Gives the language processors their profile, folders and message texts. The folder functions go
 * through LangProcAppProfile, so installing another profile redirects them too.
 */
#include "langproc/lp_app.h"

#include <atomic>

#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "settings/qn_profile.h"

namespace {
std::atomic<TLangProcProfile*> g_profile{nullptr};
}

TLangProcProfile* LangProcAppProfile() {
    TLangProcProfile* p = g_profile.load();
    return p ? p : &AppProfile();
}

TLangProcProfile* SetLangProcAppProfile(TLangProcProfile* profile) { return g_profile.exchange(profile); }

__tnstrW LangProcProgramPath() {
    return LangProcAppProfile()->GetProgramPath();
}

__tnstrW LangProcResText(uint32_t id, const char16_t* fallback) {
    // A null and an empty text both lead to the fallback.
    const char16_t* text = GetResText(id);
    return __tnstrW(text && *text ? text : fallback);
}

// Asks AppProfile() directly, so an installed profile has no effect here.
bool LangProcDebugSetting() { return AppProfile().IsDebug(); }

__tnstrW LangProcFolder() { return CombinePath(LangProcProgramPath().c_str(), u"LangProc"); }

__tnstrW LangProcShippedFile(const __tnstrW& path) {
    if (path.IsEmpty() || FileExists(path.c_str())) return path;
    // Only the file name is kept: "a/x.lct" is looked up as "x.lct" in the shipped folder.
    __tnstrW shipped = CombinePath(LangProcFolder().c_str(), GetFileNamePtr(path.c_str()));
    return FileExists(shipped.c_str()) ? shipped : path;
}
