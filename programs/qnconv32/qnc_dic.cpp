#include "qnc_dic.h"

#include <chrono>
#include <memory>

#include "convert_cmd.h"

namespace {

int64_t TickMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Opens for a check or an optimisation, printing the reasons a file cannot
// be worked on: the engine's number and the text that names its cause.
std::unique_ptr<NativeDicFile> OpenChecked(const char16_t* path, int mode) {
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path, mode, 0, &error));
    if (!dic) {
        Out("Cannot open : %S : %d\n%S\n", path, error, ConsoleErrorText(error, path).c_str());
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
    else if (code == 14 && record->text) Out("%s\n", record->text);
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
    // A check reads the file as it is and writes nothing, not even the
    // roll-back of a change a crashed writer left unfinished.
    std::unique_ptr<NativeDicFile> dic = OpenChecked(path, kNativeInspect);
    if (!dic) return false;
    QncHooks hooks;
    int links = DicCheckLinks(dic.get(), &hooks, false);
    int blocks = DicCheckBlocks(dic.get(), &hooks);
    bool ok = links >= 0 && blocks >= 0;
    if (dic->Close() != 0) ok = false;
    return ok;
}

bool CheckOrOptimizeFile(const char16_t* path, bool pre_check) {
    // The rewrite replaces the file: it must be one this user may change.
    std::unique_ptr<NativeDicFile> dic = OpenChecked(path, kNativeUpdate);
    if (!dic) return false;
    QncHooks hooks;
    if (pre_check && DicCheckLinks(dic.get(), &hooks, false) < 0) return false;
    Out("\nOptimizing...\n");
    DicRepairRecord record;
    record.function = &OptimizeCallback;
    bool ok = DicRepairBlocks(dic.get(), &record) >= 0;
    int error = dic->ErrorCode();
    if (dic->Close() != 0 && ok) {
        ok = false;
        error = dic->ErrorCode();
    }
    if (!ok) {
        // The rewrite goes to a file of its own: a failure leaves the
        // dictionary as it was.
        Out("Optimization failed.\n%S\nThe dictionary was left as it was.\n",
            ConsoleErrorText(error ? error : 5, path).c_str());
        return false;
    }
    if (record.lost > 0 || record.kept < record.counted) {
        Out("Warning!! Not every record could be kept: %u kept, %u counted by the header, %u damaged.\n",
            record.kept, record.counted, record.lost);
        return false;
    }
    return true;
}
