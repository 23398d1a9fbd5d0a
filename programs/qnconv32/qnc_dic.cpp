#include "qnc_dic.h"

#include <chrono>
#include <memory>

namespace {

int64_t TickMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Opens for a check, printing the reasons a file cannot be checked.
std::unique_ptr<NativeDicFile> OpenChecked(const char16_t* path) {
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path, 0x10, 0, &error));
    if (!dic) {
        Out("Cannot open : %S : %d\n", path, error);
        return nullptr;
    }
    if (dic->HeaderVersion() < 0x400) {
        Out("No supported type : %S : %d : %d\n", path, static_cast<int>(dic->HeaderVersion()),
            static_cast<int>(dic->HeaderTypeFlags()));
        return nullptr;
    }
    return dic;
}

int OptimizeCallback(DicRepairRecord* record, int code) {
    if (code == 6) Out("%d%%\r", record->percent);
    else if (code == 11 || code == 12) Out("\n");
    return 0;
}

}  // namespace

bool QncHooks::CancelRequested() {
    int key = 0;
    return keys_.Poll(&key) && key == 27;
}

bool QncHooks::ProgressDue() {
    int64_t now = TickMs();
    if (now - last_tick_ < 501) return false;
    last_tick_ = now;
    return true;
}

void QncHooks::ProgressStart() { last_tick_ = TickMs(); }

bool CheckFile(const char16_t* path) {
    std::unique_ptr<NativeDicFile> dic = OpenChecked(path);
    if (!dic) return false;
    QncHooks hooks;
    int links = DicCheckLinks(dic.get(), &hooks, false);
    int blocks = DicCheckBlocks(dic.get(), &hooks);
    bool ok = links >= 0 && blocks >= 0;
    if (dic->Close() != 0) ok = false;
    return ok;
}

bool CheckOrOptimizeFile(const char16_t* path, bool pre_check) {
    std::unique_ptr<NativeDicFile> dic = OpenChecked(path);
    if (!dic) return false;
    QncHooks hooks;
    if (pre_check && DicCheckLinks(dic.get(), &hooks, false) < 0) return false;
    Out("\nOptimizing...\n");
    DicRepairRecord record;
    record.function = &OptimizeCallback;
    bool ok = DicRepairBlocks(dic.get(), &record) >= 0;
    if (dic->Close() != 0) ok = false;
    if (!ok) Out("Optimization failed.\nWarning!! Dictionary may be corrupted!!\n");
    return ok;
}
