// The maintenance calls of both access libraries, one source built into
// each over its binding (api/qn_binding.h): QNDicCheck and QNOptimize open
// the dictionary file for the run, run the check or the optimisation of
// the library's QncDic on it and close it again; the optimisation's
// closing events carry the library's texts where it has them
// (qnapi/maintenance.h).
#include "api/qn_binding.h"
#include "qnapi/maintenance.h"

using qnapi::Guarded;
using qnapi_bind::Ch;

QN_EXPORT int32_t QNDicCheck(_QNC* h, const Ch* path, QNCheckControl* control) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapi_bind::Maintenance dic;
        if (!control || !dic.Open(h, path, false)) return 0;
        dic.Check(control);
        dic.Close();
        return 1;
    });
}

QN_EXPORT int32_t QNOptimize(_QNC* h, const Ch* path, QNOptimizeControl* control) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapi_bind::Maintenance dic;
        if (!control || !dic.Open(h, path, true)) return 0;
        qnapi::OptimizeWrapper<QNOptimizeControl, const Ch*, &qnapi_bind::Maintenance::Message> wrapper(control);
        dic.Optimize(control);
        dic.Close();
        return 1;
    });
}
