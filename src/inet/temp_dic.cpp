#include "inet/temp_dic.h"

#include "dictionary/qarn.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"

namespace {

constexpr const char* kInetUrl = "qarn-inet-url";
constexpr const char* kInetAnonymous = "qarn-inet-anonymous";
constexpr uint8_t kTempDicType = 9;

bool IsTempDicName(const char16_t* path) {
    const char16_t* ext = GetFileExtPtr(path);
    return ext && SameTextNoCase(ext, u"nd");
}

bool CreateEmpty(Qarn* q, const char16_t* path, const char16_t* address) {
    if (q->Create(path, u"", 0, kTempDicType, -1) != 0) return false;
    if (address && *address) WriteInetUrlProperty(q, address);
    return true;
}

}  // namespace

Qarn* OpenTempDic(const char16_t* path, const char16_t* address) {
    if (!path || !*path) return nullptr;
    Qarn* q = FindOrNewQarn(path);
    if (!q) return nullptr;
    bool ok;
    if (!FileExists(path)) {
        ok = CreateEmpty(q, path, address);
    } else {
        ok = q->Open(path, QarnBase::kReadWrite) == 0;
        if (!ok && IsTempDicName(path) && Fio().Remove(PathToNative(path)) == 0) ok = CreateEmpty(q, path, address);
    }
    if (!ok) {
        q->Release();
        return nullptr;
    }
    return q;
}

void CloseTempDic(Qarn* dic) {
    if (!dic) return;
    dic->Close();
    dic->Release();
}

bool ReadInetUrlProperty(QarnBase* dic, __tnstrW& out) {
    out.Clear();
    return dic && dic->GetExtHeaderStr(kInetUrl, out);
}

bool WriteInetUrlProperty(QarnBase* dic, const char16_t* address) {
    return dic && dic->SetExtHeaderStr(kInetUrl, address ? address : u"");
}

bool WriteInetAnonymousProperty(QarnBase* dic, bool anonymous) {
    return dic && dic->SetExtHeaderInt(kInetAnonymous, anonymous ? 1 : 0);
}
