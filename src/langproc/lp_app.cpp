#include "langproc/lp_app.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <string>

#include "foundation/file_io.h"
#include "settings/qn_profile.h"

namespace {
std::atomic<TLangProcProfile*> g_profile{nullptr};
}

TLangProcProfile* LangProcAppProfile() { return g_profile.load(); }

TLangProcProfile* SetLangProcAppProfile(TLangProcProfile* profile) { return g_profile.exchange(profile); }

__tnstrW LangProcProgramPath() {
    if (TLangProcProfile* p = LangProcAppProfile()) return p->GetProgramPath();
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return __tnstrW();
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return __tnstrW(path.c_str(), true);
}

__tnstrW LangProcCombinePath(const __tnstrW& folder, const char16_t* name) {
    std::u16string_view n(name ? name : u"");
    if (folder.IsEmpty() || n.find(u'/') != std::u16string_view::npos) return __tnstrW(n);
    std::u16string out(folder.view());
    if (out.back() != u'/') out += u'/';
    out += n;
    return __tnstrW(std::u16string_view(out));
}

__tnstrW LangProcResText(uint32_t id, const char16_t* fallback) {
    (void)id;
    return __tnstrW(fallback);
}

bool LangProcDebugSetting() { return false; }

__tnstrW LangProcFolder() { return LangProcCombinePath(LangProcProgramPath(), u"LangProc"); }

__tnstrW LangProcShippedFile(const __tnstrW& path) {
    FileStatInfo info;
    if (path.IsEmpty() || Fio().StatPath(path.ToUtf8(), &info) == 0) return path;
    std::u16string_view p = path.view();
    size_t slash = p.rfind(u'/');
    __tnstrW name(p.substr(slash == std::u16string_view::npos ? 0 : slash + 1));
    __tnstrW shipped = LangProcCombinePath(LangProcFolder(), name.c_str());
    return Fio().StatPath(shipped.ToUtf8(), &info) == 0 ? shipped : path;
}
