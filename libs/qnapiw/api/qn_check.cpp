// The maintenance calls: QNDicCheck and QNOptimize read the dictionary
// file for the run (QncDic) and report through the caller's callback, with
// the library's texts added to the optimisation's closing events
// (qnapi/maintenance.h).
#include "api/qn_internal.h"
#include "api/qn_messages.h"
#include "engine/qnc_dic.h"
#include "qnapi/maintenance.h"

using namespace qnapiw_api;
using qnapiw::QncDic;

namespace {

// The library's text of a message number, null without one.
const char* MessagePointer(int32_t number) {
    const std::string& text = MessageText(number);
    return text.empty() ? nullptr : text.c_str();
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
        qnapi::OptimizeWrapper<QNOptimizeControl, const char*, &MessagePointer> wrapper(control);
        dic.Optimize(control);
        return 1;
    });
}
