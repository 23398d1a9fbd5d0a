#include "settings/program_version.h"

#include <string>

#include "foundation/folders.h"
#include "qarn_version.h"

namespace {

constexpr char16_t kProductName[] = u"QARN";
constexpr char16_t kLegalCopyright[] = u"Copyright (C) Velmora";
constexpr uint32_t kTranslation = 0x041104B0;  // Japanese, UTF-16

// Stops at the first thing that is no number and keeps the parts read so far: "4.12b.7" gives 4,
// 12, 0.
void ParseVersion(const char16_t* text, int parts[3]) {
    parts[0] = parts[1] = parts[2] = 0;
    if (!text) return;
    const char16_t* p = text;
    for (int i = 0; i < 3; ++i) {
        bool negative = *p == u'-';
        if (negative) ++p;
        if (*p < u'0' || *p > u'9') return;
        long long v = 0;
        while (*p >= u'0' && *p <= u'9') {
            if (v < 1000000000) v = v * 10 + (*p - u'0');
            ++p;
        }
        parts[i] = static_cast<int>(negative ? -v : v);
        if (*p != u'.') return;
        ++p;
    }
}

}  // namespace

ProjectRCVersion::ProjectRCVersion(const char16_t* path) {
    // Paths are compared as text, so another spelling of the program's path counts as another
    // file.
    bool self = !path || !path[0] || ProgramPath().view() == std::u16string_view(path);
    if (!self) return;
    has_data_ = true;
    major_ = QARN_VERSION_MAJOR;
    minor_ = QARN_VERSION_MINOR;
    build_ = QARN_VERSION_PATCH;
}

bool ProjectRCVersion::GetVersionText(__tnstrW& out) {
    if (!has_data_) return false;
    std::string s = std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(build_);
    out = __tnstrW(std::u16string(s.begin(), s.end()));
    return true;
}

ProjectRCVersionString::ProjectRCVersionString(const char16_t* path) : ProjectRCVersion(path) {
    if (has_data_) translation_ = kTranslation;
}

bool ProjectRCVersionString::GetProductName(__tnstrW& out) {
    if (!has_data_) return false;
    out = kProductName;
    return true;
}

bool ProjectRCVersionString::GetLegalCopyright(__tnstrW& out) {
    if (!has_data_) return false;
    out = kLegalCopyright;
    return true;
}

int CompareVersionText(const char16_t* a, const char16_t* b) {
    int pa[3], pb[3];
    ParseVersion(a, pa);
    ParseVersion(b, pb);
    for (int i = 0; i < 3; ++i) {
        // The parts compare as numbers, so "1.10" is higher than "1.9".
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

uint32_t PackedProgramVersion() {
    // 3.2.1 packs to 0x03020001; a minor above 255 or a patch above 65535 would run into the part
    // above it.
    return (static_cast<uint32_t>(QARN_VERSION_MAJOR) << 24) | (static_cast<uint32_t>(QARN_VERSION_MINOR) << 16) |
           static_cast<uint32_t>(QARN_VERSION_PATCH);
}
