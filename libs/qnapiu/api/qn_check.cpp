// The maintenance calls: QNDicCheck and QNOptimize open a dictionary file
// of their own (read-write, or read-only when it cannot be written), run
// the check or the optimisation of QncDic on it and close it again.
#include "api/qn_internal.h"
#include "engine/qnc_dic.h"
#include "qnapi/maintenance.h"

using qnapi::Guarded;
using qnapiu::QncDic;

namespace {

// Opens the file for the run (read-write, or read-only when it cannot be
// written); a failure goes to the handle's error number.
bool OpenFor(_QNC* h, const QNWCHAR* path, QncDic& dic) {
    if (dic.Open(path) == 0) return true;
    if (h) h->lastError = dic.error();
    return false;
}

}  // namespace

QN_EXPORT int32_t QNDicCheck(_QNC* h, const QNWCHAR* path, QNCheckControl* control) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        QncDic dic;
        if (!control || !OpenFor(h, path, dic)) return 0;
        if (dic.CheckIndexSize(control) == 0) {
            int free_units = 0;
            if (dic.CheckLinks(control, 0, &free_units) >= -1) dic.CheckDataBlocks(control, free_units);
        }
        dic.Close();
        return 1;
    });
}

QN_EXPORT int32_t QNOptimize(_QNC* h, const QNWCHAR* path, QNOptimizeControl* control) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        QncDic dic;
        if (!control || !OpenFor(h, path, dic)) return 0;
        // This library's texts: none, so a fault sends no event 4.
        qnapi::OptimizeWrapper<QNOptimizeControl, const char16_t*, &qnapiu::LibraryMessage> wrapper(control);
        dic.Optimize(control);
        dic.Close();
        return 1;
    });
}
