// A client of the QN interface that both access libraries export, written
// as another program would write it: the library is loaded with dlopen and
// every call bound by name. The text unit is a template parameter (char16_t
// for the Unicode library, char for the legacy one); handles, objects and
// strings are opaque pointers, and the records are laid out as the
// interface documents them.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

namespace qnclient {


// The names a shared library exports (its defined dynamic symbols).
inline std::set<std::string> ExportedNames(const std::string& library) {
    std::set<std::string> names;
    FILE* nm = popen(("nm -D --defined-only " + library).c_str(), "r");
    if (!nm) return names;
    char line[512];
    while (fgets(line, sizeof line, nm)) {
        char kind = 0;
        char name[400];
        if (sscanf(line, "%*s %c %399s", &kind, name) == 2 && (kind == 'T' || kind == 'D' || kind == 'B'))
            names.insert(name);
    }
    pclose(nm);
    return names;
}

template <typename Ch>
struct EntryRecord {
    const Ch* word = nullptr;
    const Ch* translation = nullptr;
    const Ch* example = nullptr;
    const Ch* pronunciation = nullptr;
    uint8_t reserved[16] = {};
    uint8_t attribute = 0;
    uint8_t unused[3] = {};
    int32_t objectCount = 0;
    void* objects[16] = {};
};

struct QueryBlock {
    int32_t mode = 0;
    int32_t unused4 = 0;
    int32_t unused8 = 0;
    int32_t mergeFlags = 0;
    int32_t unused16 = 0;
    int32_t existing = 0;
    int32_t added = 0;
    int32_t tooLong = 0;
};

template <typename Ch>
struct Calls {
    using Record = EntryRecord<Ch>;

    void* lib = nullptr;
    int32_t (*GetVersion)();
    void* (*CreateHandle)();
    void (*DeleteHandle)(void*);
    int32_t (*Open)(void*, const Ch*, int32_t);
    int32_t (*Create)(void*, const Ch*, const int32_t*);
    int32_t (*Close)(void*);
    void (*SetFastMode)(void*, int32_t);
    int32_t (*GetErrorCode)(void*);
    int32_t (*GetWordNum)(void*);
    int32_t (*GetExtHeaderInt)(void*, const char*, int32_t);
    int32_t (*SetExtHeaderInt)(void*, const char*, int32_t);
    int32_t (*GetExtHeaderStr)(void*, const char*, void*);
    int32_t (*SetExtHeaderStr)(void*, const char*, const Ch*);
    int32_t (*InitSearch)(void*, const Ch*, int32_t);
    int32_t (*InitIncSearch)(void*, const Ch*);
    int32_t (*InitScan)(void*);
    int32_t (*GetNextSearch)(void*, Record*);
    int32_t (*GetPrevSearch)(void*, Record*);
    int32_t (*JumpAS)(void*, const Ch*, int32_t, int32_t);
    int32_t (*BSearch)(void*, const Ch*, Record*);
    int32_t (*Find)(void*, const Ch*, Record*);
    int32_t (*DirectJump)(void*, int32_t);
    int32_t (*GetPercent)(void*);
    int32_t (*RecordEntry)(void*, const Record*);
    int32_t (*Update)(void*, const Record*);
    int32_t (*Erase)(void*, const Ch*);
    int32_t (*SetAttr)(void*, const Ch*, int32_t);
    int32_t (*ChangeLevel)(void*, const Ch*, int32_t);
    int32_t (*AddLevel)(void*, const Ch*, int32_t, int32_t, int32_t);
    int32_t (*QueryRecord)(void*, const Record*, QueryBlock*);
    void* (*CreateObject)(void*, int32_t);
    int32_t (*DeleteObject)(void*);
    int32_t (*GetObjectType)(void*);
    int32_t (*GetObjectId)(void*);
    int32_t (*GetObjTitle)(void*, Ch*);
    int32_t (*SetObjTitle)(void*, const Ch*);
    int32_t (*GetDataFileLink)(void*, Ch*);
    int32_t (*SetDataFileLink)(void*, const Ch*);
    int32_t (*SetDataPCMLINK)(void*, const Ch*, int32_t, int32_t);
    int32_t (*GetLengthBinary)(void*);
    const void* (*GetDataBinary)(void*);
    int32_t (*GetExtraData)(void*);
    int32_t (*SetDataBinary)(void*, const void*, int32_t, int32_t);
    void* (*CreateString)(const Ch*, int32_t);
    void* (*DeleteString)(void*);
    const Ch* (*SetString)(void*, const Ch*, int32_t);
    const Ch* (*GetString)(void*);
    int32_t (*GetStringLength)(void*);

    // Loads the library at `path` and binds every call; false (with the
    // name that failed in *missing) when one is absent. The named header
    // values and the string calls are the Unicode library's alone: they
    // stay null where the library has none.
    // The library stays mapped after dlclose (RTLD_NODELETE), as it does in
    // a program that loads it once: state it keeps for the whole process
    // (the settings tree's stores, the engine's codec state) is not taken
    // for a leak when the test lets the library go.
    bool Load(const std::string& path, std::string* missing) {
        lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!lib) {
            *missing = dlerror();
            return false;
        }
        bool ok = true;
        auto bind = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
            if (!f && ok) *missing = name, ok = false;
        };
        // Calls only the Unicode library has: null where they are absent.
        auto bind_unicode = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
        };
        bind(GetVersion, "QNGetVersion");
        bind(CreateHandle, "QNCreateHandle");
        bind(DeleteHandle, "QNDeleteHandle");
        bind(Open, "QNOpen");
        bind(Create, "QNCreate");
        bind(Close, "QNClose");
        bind(SetFastMode, "QNSetFastMode");
        bind(GetErrorCode, "QNGetErrorCode");
        bind(GetWordNum, "QNGetWordNum");
        bind_unicode(GetExtHeaderInt, "QNGetExtHeaderInt");
        bind_unicode(SetExtHeaderInt, "QNSetExtHeaderInt");
        bind_unicode(GetExtHeaderStr, "QNGetExtHeaderStr");
        bind_unicode(SetExtHeaderStr, "QNSetExtHeaderStr");
        bind(InitSearch, "QNInitSearch");
        bind(InitIncSearch, "QNInitIncSearch");
        bind(InitScan, "QNInitScan");
        bind(GetNextSearch, "QNGetNextSearch");
        bind(GetPrevSearch, "QNGetPrevSearch");
        bind(JumpAS, "QNJumpAS");
        bind(BSearch, "QNBSearch");
        bind(Find, "QNFind");
        bind(DirectJump, "QNDirectJump");
        bind(GetPercent, "QNGetPercent");
        bind(RecordEntry, "QNRecord");
        bind(Update, "QNUpdate");
        bind(Erase, "QNErase");
        bind(SetAttr, "QNSetAttr");
        bind(ChangeLevel, "QNChangeLevel");
        bind(AddLevel, "QNAddLevel");
        bind(QueryRecord, "QNQueryRecord");
        bind(CreateObject, "QNCreateObject");
        bind(DeleteObject, "QNDeleteObject");
        bind(GetObjectType, "QNGetObjectType");
        bind(GetObjectId, "QNGetObjectId");
        bind(GetObjTitle, "QNGetObjTitle");
        bind(SetObjTitle, "QNSetObjTitle");
        bind(GetDataFileLink, "QNGetDataFileLink");
        bind(SetDataFileLink, "QNSetDataFileLink");
        bind(SetDataPCMLINK, "QNSetDataPCMLINK");
        bind(GetLengthBinary, "QNGetLengthBinary");
        bind(GetDataBinary, "QNGetDataBinary");
        bind(GetExtraData, "QNGetExtraData");
        bind(SetDataBinary, "QNSetDataBinary");
        bind_unicode(CreateString, "QNCreateString");
        bind_unicode(DeleteString, "QNDeleteString");
        bind_unicode(SetString, "QNSetString");
        bind_unicode(GetString, "QNGetString");
        bind_unicode(GetStringLength, "QNGetStringLength");
        return ok;
    }
    ~Calls() {
        if (lib) dlclose(lib);
    }
};

}  // namespace qnclient
