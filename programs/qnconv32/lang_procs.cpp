/*
 * Fills a processor manager from a fixed table: the rows pair an id and a name with a factory
 * function, and registration walks them in order, stopping at the first one refused.
 */
#include "lang_procs.h"

#include "foundation/debug_monitor.h"
#include "langproc/langproc_man.h"
#include "langproc/langproc_simple.h"
#include "langproc/langproc_slavic.h"
#include "langproc/langproc_std.h"
#include "langproc/lp_app.h"

namespace {

// The standard processor as the tool needs it: its character tables (key
// forming) without the running-text search, which the tool never runs.
class TLangProcStdTool : public TLangProcStdSub {
public:
    const char16_t* GetLocaleName() override { return u"en-US"; }
};

// Turns a processor class into a plain function pointer for the table; each call returns a new
// object.
template <typename T>
TLangProc* Make() {
    return new T;
}

struct Registration {
    uint32_t id;
    uint32_t name_id;  // 0: the literal name
    const char16_t* name;
    TLangProc* (*factory)();
};

// Row order matters where ids share their low 8 bits. 0x00010000 and 0x00020000 both end in 00, so
// an unlisted id such as 0x00050000 falls to the later row, simple.
const Registration kRegistrations[] = {
    {0x00010000, 0x10000006, u"English", &Make<TLangProcStdTool>},
    {0x00100011, 0x1000000A, u"Czech", &Make<TLangProcCzech>},
    {0x80100010, 0x10000009, u"Czech (old)", &Make<TLangProcCzech>},
    {0x00200021, 0x1000000B, u"Russian", &Make<TLangProcRussian>},
    {0x00300030, 0x1000000C, u"Ukrainian", &Make<TLangProcUkrainian>},
    {0x00020000, 0, u"simple", &Make<TLangProcSimple>},
    {0x80200020, 0x1000000B, u"Russian", &Make<TLangProcRussian>},
};

}  // namespace

bool RegisterToolLangProcs(TLangProcMan& man) {
    for (const Registration& r : kRegistrations) {
        TLangProcInfo info;
        info.id = r.id;
        info.name = r.name_id ? LangProcResText(r.name_id, r.name) : __tnstrW(r.name);
        info.factory = r.factory;
        if (!man.Register(info)) {
            ShowAssertionFailure(u"%hs:%hs:%d", "qnout", "InitLangProc", __LINE__);
            return false;
        }
    }
    return true;
}
