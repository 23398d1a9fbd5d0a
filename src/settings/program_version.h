// ProjectRCVersion: the version and product texts of a program file of this
// suite. The one source of the version is the project's build (the
// generated qarn_version.h); the running program's file answers it, any
// other file has no version data. ProjectRCVersionString adds the product
// name and copyright texts. CompareVersionText orders "a.b.c" texts.
//
// Threads: objects are used by one thread; CompareVersionText is pure.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

class ProjectRCVersion {
public:
    // null or empty path: the running program.
    explicit ProjectRCVersion(const char16_t* path);
    virtual ~ProjectRCVersion() = default;

    // "%d.%d.%d" of the product version; false without data.
    virtual bool GetVersionText(__tnstrW& out);
    bool HasData() const { return has_data_; }

protected:
    bool has_data_ = false;
    int major_ = 0;
    int minor_ = 0;
    int build_ = 0;
};

class ProjectRCVersionString : public ProjectRCVersion {
public:
    explicit ProjectRCVersionString(const char16_t* path);

    bool GetProductName(__tnstrW& out);
    bool GetLegalCopyright(__tnstrW& out);
    // Language in the high half, code page in the low half.
    uint32_t Translation() const { return translation_; }

private:
    uint32_t translation_ = 0;
};

// -1 when a is lower, 1 when higher, 0 when the first three parts are equal
// (missing parts count as 0).
int CompareVersionText(const char16_t* a, const char16_t* b);
// The running program's version packed as major << 24 | minor << 16 | build.
uint32_t PackedProgramVersion();
