// The calls of libqnapiw.so beyond the client suite's, bound by name from a
// library loaded with dlopen (the prototypes of qnapiw.h give their types).
#pragma once

#include <dlfcn.h>

#include <string>

#include "qnapiw.h"

namespace legacy_api {

struct Extra {
#define QN_CALL(name) decltype(&::name) name = nullptr
    QN_CALL(QNCreateMem);
    QN_CALL(QNGetErrorMessage);
    QN_CALL(QNGetHeaderInfo);
    QN_CALL(QNGetHeader);
    QN_CALL(QNGetNextScan);
    QN_CALL(QNRename);
    QN_CALL(QNSetAllSearch);
    QN_CALL(QNOpenAux);
    QN_CALL(QNCloseAux);
    QN_CALL(QNReadAux);
    QN_CALL(QNWriteAux);
    QN_CALL(QNGetEPWingData);
    QN_CALL(QNSetEPWingData);
    QN_CALL(QNSetOleObj);
    QN_CALL(QNGetOleObjParam);
    QN_CALL(QNGetOleObjData);
    QN_CALL(HyperLinkAdd);
    QN_CALL(QNSetCodePage);
    QN_CALL(QNDicCheck);
    QN_CALL(QNOptimize);
#undef QN_CALL

    // Binds every call of `lib`; false with the first missing name.
    bool Bind(void* lib, std::string* missing) {
        bool ok = true;
        auto bind = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
            if (!f && ok) *missing = name, ok = false;
        };
#define QN_BIND(name) bind(name, #name)
        QN_BIND(QNCreateMem);
        QN_BIND(QNGetErrorMessage);
        QN_BIND(QNGetHeaderInfo);
        QN_BIND(QNGetHeader);
        QN_BIND(QNGetNextScan);
        QN_BIND(QNRename);
        QN_BIND(QNSetAllSearch);
        QN_BIND(QNOpenAux);
        QN_BIND(QNCloseAux);
        QN_BIND(QNReadAux);
        QN_BIND(QNWriteAux);
        QN_BIND(QNGetEPWingData);
        QN_BIND(QNSetEPWingData);
        QN_BIND(QNSetOleObj);
        QN_BIND(QNGetOleObjParam);
        QN_BIND(QNGetOleObjData);
        QN_BIND(HyperLinkAdd);
        QN_BIND(QNSetCodePage);
        QN_BIND(QNDicCheck);
        QN_BIND(QNOptimize);
#undef QN_BIND
        return ok;
    }
};

}  // namespace legacy_api
