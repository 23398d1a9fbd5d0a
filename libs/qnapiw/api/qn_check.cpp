// The maintenance calls: QNDicCheck and QNOptimize read the dictionary
// file for the run (QncDic) and report through the caller's callback, with
// the library's texts added to the optimisation's closing events.
#include "api/qn_internal.h"
#include "api/qn_messages.h"
#include "engine/qnc_dic.h"

using namespace qnapiw_api;
using qnapiw::QncDic;

namespace {

// The caller's callback while QNOptimize runs (callers serialise).
QNCheckCallback g_optimize_callback = nullptr;

// Every event goes to the caller first; a fault then carries its message
// as event 4 when the message has a text (a free-list fault's has none),
// a stop and a finish their status as event 3.
int32_t OptimizeEvents(int32_t event, void* record) {
    auto* control = static_cast<QNOptimizeControl*>(record);
    const int32_t answer = g_optimize_callback ? g_optimize_callback(event, record) : 0;
    if (!g_optimize_callback) return answer;
    if (event == qnapiw::kEventFault) {
        static constexpr int32_t kFaultMessages[] = {qnapiw::kMsgFaultBuffer, qnapiw::kMsgFaultFreeList,
                                                     qnapiw::kMsgFaultPacked};
        const int32_t fault = control->fault;
        const std::string& text = fault >= 0 && fault < 3 ? MessageText(kFaultMessages[fault]) : MessageText(0);
        if (!text.empty()) {
            control->message = text.c_str();
            g_optimize_callback(qnapiw::kEventMessage, record);
        }
    } else if (event == qnapiw::kEventStopped || event == qnapiw::kEventOptimized) {
        control->message =
            MessageText(event == qnapiw::kEventStopped ? qnapiw::kMsgOptimizeStopped : qnapiw::kMsgOptimized).c_str();
        g_optimize_callback(qnapiw::kEventStatus, record);
    }
    return answer;
}

bool OpenFor(_QNC* h, const char* path, QncDic& dic, bool for_writing) {
    if (path && dic.Open(path, for_writing) == 0) return true;
    if (h) h->lastError = path ? dic.error() : 1;
    return false;
}

}  // namespace

QN_EXPORT int32_t QNDicCheck(_QNC* h, const char* path, QNCheckControl* control) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        QncDic dic(&MessageText);
        if (!control || !OpenFor(h, path, dic, false)) return 0;
        if (dic.CheckIndexSize(control) == 0 && dic.CheckLinks(control) > -3) dic.CheckDataBlocks(control);
        return 1;
    });
}

QN_EXPORT int32_t QNOptimize(_QNC* h, const char* path, QNOptimizeControl* control) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        QncDic dic(&MessageText);
        if (!control || !OpenFor(h, path, dic, true)) return 0;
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
        return 1;
    });
}
