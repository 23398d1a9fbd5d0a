// The maintenance calls: QNDicCheck and QNOptimize open a dictionary file
// of their own (read-write, or read-only when it cannot be written), run
// the check or the optimisation of QncDic on it and close it again.
#include "api/qn_internal.h"
#include "engine/qnc_dic.h"

using qnapi::Guarded;
using qnapiu::QncDic;

namespace {

// The caller's callback while QNOptimize runs (callers serialise).
QNCheckCallback g_optimize_callback = nullptr;

// Passes every event on and adds the messages of three of them (none of
// which has a text in this library: event 4 is then not sent, and the
// events 3 carry a null text).
int32_t OptimizeEvents(int32_t event, void* record) {
    auto* control = static_cast<QNOptimizeControl*>(record);
    const int32_t answer = g_optimize_callback ? g_optimize_callback(event, record) : 0;
    if (!g_optimize_callback) return answer;
    if (event == qnapiu::kEventFault) {
        static constexpr int32_t kFaultMessages[] = {qnapiu::kMsgFaultBuffer, qnapiu::kMsgFaultFreeList,
                                                     qnapiu::kMsgFaultPacked};
        const int32_t fault = control->fault;
        const char16_t* text = fault >= 0 && fault < 3 ? qnapiu::LibraryMessage(kFaultMessages[fault]) : nullptr;
        if (text) {
            control->message = text;
            g_optimize_callback(qnapiu::kEventMessage, record);
        }
    } else if (event == qnapiu::kEventStopped || event == qnapiu::kEventOptimized) {
        control->message = qnapiu::LibraryMessage(event == qnapiu::kEventStopped ? qnapiu::kMsgOptimizeStopped
                                                                                 : qnapiu::kMsgOptimized);
        g_optimize_callback(qnapiu::kEventStatus, record);
    }
    return answer;
}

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
        g_optimize_callback = control->callback;
        control->callback = &OptimizeEvents;
        struct Restore {
            QNOptimizeControl* control;
            ~Restore() {
                control->callback = g_optimize_callback;
                g_optimize_callback = nullptr;
            }
        } restore{control};
        dic.Optimize(control);
        dic.Close();
        return 1;
    });
}
