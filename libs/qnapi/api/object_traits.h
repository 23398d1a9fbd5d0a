// The object types of the library being built, as the shared accessors of
// qnapi/object_calls.h take them (a traits type), and those accessors over
// them: qnapi_bind::ObjectCalls.
//
// Threads: as the calls (callers serialise).
#pragma once

#include "api/qn_binding.h"
#include "qnapi/object_calls.h"

namespace qnapi_bind {

struct Objects {
    using Ch = qnapi_bind::Ch;
    using Link = qnapi_bind::Link;
    using UFO = engine::JLUFO;
    using File = engine::JLFile;
    using Voice = engine::JLVoice;
    using Ole = engine::JLOle;
    using OleParams = engine::OleParams;
    static bool IsLive(const void* p) { return engine::IsLiveLink(p); }
};
using ObjectCalls = qnapi::ObjectCalls<Objects>;

}  // namespace qnapi_bind
