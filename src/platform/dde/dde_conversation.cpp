// Instances, services and conversations of the DDE layer (dde.h). A
// service is a window endpoint whose handler decodes each transaction
// frame and calls the instance's callback on the endpoint's thread; a
// client sends frames with SendWindowMessage. No lock is held while a
// callback runs, so callbacks may re-enter the layer (nested loops,
// transactions of their own).
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/strings.h"
#include "platform/dde/dde.h"
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_internal.h"
#include "platform/winmsg_endpoint.h"

namespace {

// Bound on a connect's answer; transactions bring their own.
constexpr int kConnectTimeoutMs = 3000;
// Conversations one service keeps at once; more connects are refused.
constexpr size_t kMaxServerConversations = 4096;
constexpr const char* kClassPrefix = "QarnDde.";

struct ServerConv {
    uint32_t pid = 0;
    HSZ topic = 0;
    HSZ service = 0;
};

struct Service {
    HSZ hsz = 0;
    std::unique_ptr<WindowEndpoint> endpoint;
};

struct ClientConv {
    uint32_t inst = 0;
    WindowHandle server = 0;
    uint32_t remote = 0;
};

struct Instance {
    uint32_t id = 0;
    PFNCALLBACK callback = nullptr;
    uint32_t flags = 0;
    uint32_t error = 0;
    std::vector<Service> services;
    std::map<HCONV, ServerConv> server_convs;
};

struct Registry {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<Instance>> instances;
    std::map<HCONV, ClientConv> client_convs;
    uint32_t next_instance = 1;
    HCONV next_conv = 1;
};

Registry& Reg() {
    static Registry r;
    return r;
}

std::shared_ptr<Instance> FindInstance(uint32_t inst) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.instances.find(inst);
    return it == r.instances.end() ? nullptr : it->second;
}

HCONV NewConvId(Registry& r) {
    HCONV c = r.next_conv++;
    if (r.next_conv == 0) r.next_conv = 1;
    return c;
}

// Ends a server conversation: forgets it, then tells the callback.
void EndServerConv(const std::shared_ptr<Instance>& in, HCONV conv) {
    ServerConv sc;
    PFNCALLBACK cb;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        auto it = in->server_convs.find(conv);
        if (it == in->server_convs.end()) return;
        sc = it->second;
        in->server_convs.erase(it);
        cb = in->callback;
    }
    if (cb) cb(XTYP_DISCONNECT, 0, conv, 0, 0, 0, 0, 0);
    DdeFreeStringHandle(in->id, sc.topic);
}

// The conversation when it exists and belongs to `pid`.
bool LookUpServerConv(const std::shared_ptr<Instance>& in, HCONV conv, uint32_t pid, ServerConv* out) {
    std::lock_guard<std::mutex> g(Reg().lock);
    auto it = in->server_convs.find(conv);
    if (it == in->server_convs.end() || it->second.pid != pid) return false;
    *out = it->second;
    return true;
}

int64_t ServeConnect(const std::shared_ptr<Instance>& in, HSZ service, const DdeFrame& f, uint32_t pid) {
    if (f.item.empty() || DdeUpperKey(f.item) != DdeUpperKey(DdeQueryString(in->id, service))) return 0;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        if (in->server_convs.size() >= kMaxServerConversations) return 0;
    }
    HSZ topic = DdeStringFor(f.topic);
    if (!topic) return 0;
    const uintptr_t context = f.context ? reinterpret_cast<uintptr_t>(&*f.context) : 0;
    if (!in->callback(XTYP_CONNECT, 0, 0, topic, service, 0, context, 0)) {
        DdeFreeStringHandle(in->id, topic);
        return 0;
    }
    HCONV conv;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        conv = NewConvId(Reg());
        in->server_convs[conv] = ServerConv{pid, topic, service};
    }
    if (!(in->flags & CBF_SKIP_CONNECT_CONFIRMS)) in->callback(XTYP_CONNECT_CONFIRM, 0, conv, topic, service, 0, 0, 0);
    return conv;
}

int64_t ServeWildConnect(const std::shared_ptr<Instance>& in, HSZ service, const DdeFrame& f,
                         std::vector<uint8_t>& reply) {
    if (!f.item.empty() && DdeUpperKey(f.item) != DdeUpperKey(DdeQueryString(in->id, service))) return 0;
    HSZ topic = f.topic.empty() ? 0 : DdeStringFor(f.topic);
    if (!f.topic.empty() && !topic) return 0;
    const uintptr_t context = f.context ? reinterpret_cast<uintptr_t>(&*f.context) : 0;
    HDDEDATA h = in->callback(XTYP_WILDCONNECT, f.format, 0, topic, f.item.empty() ? 0 : service, 0, context, 0);
    if (topic) DdeFreeStringHandle(in->id, topic);
    uint32_t format = 0;
    std::vector<uint8_t> bytes;
    if (!h || !DdeTakeData(h, &format, &bytes)) return 0;
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        HSZPAIR p;
        std::memcpy(&p.hszSvc, bytes.data() + at, 4);
        std::memcpy(&p.hszTopic, bytes.data() + at + 4, 4);
        if (!p.hszSvc && !p.hszTopic) break;
        pairs.emplace_back(DdeQueryString(in->id, p.hszSvc), DdeQueryString(in->id, p.hszTopic));
    }
    reply = EncodeDdePairs(pairs);
    return static_cast<int64_t>(pairs.size());
}

int64_t ServeTransaction(const std::shared_ptr<Instance>& in, const DdeFrame& f, uint32_t pid,
                         std::vector<uint8_t>& reply) {
    ServerConv sc;
    if (!LookUpServerConv(in, f.conversation, pid, &sc)) return 0;
    if (f.type == XTYP_DISCONNECT) {
        EndServerConv(in, f.conversation);
        return 0;
    }
    const uint32_t type = f.type;
    const uint32_t cls = type & XCLASS_MASK;
    if (cls != XCLASS_BOOL && cls != XCLASS_DATA && cls != XCLASS_FLAGS) return 0;
    if (type == XTYP_CONNECT || type == XTYP_WILDCONNECT) return 0;
    HSZ item = f.item.empty() ? 0 : DdeStringFor(f.item);
    HDDEDATA data = 0;
    if (type == XTYP_POKE || type == XTYP_EXECUTE || type == XTYP_ADVDATA)
        data = DdeCreateDataHandle(in->id, f.data.data(), f.data.size(), 0, item, f.format, 0);
    HDDEDATA r = in->callback(type, f.format, f.conversation, sc.topic, item, data, 0, 0);
    if (data) DdeFreeDataHandle(data);
    if (item) DdeFreeStringHandle(in->id, item);
    switch (cls) {
        case XCLASS_DATA: {
            uint32_t format = 0;
            std::vector<uint8_t> bytes;
            if (!r || !DdeTakeData(r, &format, &bytes)) return 0;
            reply = EncodeDdeData(format, bytes.data(), bytes.size());
            return 1;
        }
        case XCLASS_FLAGS: return static_cast<int64_t>(static_cast<uint32_t>(r) & 0xFFFF);
        default: return r ? 1 : 0;
    }
}

int64_t Serve(uint32_t inst, HSZ service, const WindowMessage& m, std::vector<uint8_t>& reply) {
    std::shared_ptr<Instance> in = FindInstance(inst);
    if (!in || !in->callback || m.message != kWmDdeTransaction) return 0;
    DdeFrame f;
    if (!DecodeDdeFrame(m.data.data(), m.data.size(), &f)) {
        // Whatever the sender meant, its conversation (if it named one of
        // its own) cannot go on in step.
        HCONV conv = PeekDdeConversation(m.data.data(), m.data.size());
        ServerConv sc;
        if (conv && LookUpServerConv(in, conv, m.sender_pid, &sc)) EndServerConv(in, conv);
        return 0;
    }
    if (f.type == XTYP_CONNECT) return ServeConnect(in, service, f, m.sender_pid);
    if (f.type == XTYP_WILDCONNECT) return ServeWildConnect(in, service, f, reply);
    return ServeTransaction(in, f, m.sender_pid, reply);
}

bool RegisterService(const std::shared_ptr<Instance>& in, HSZ service) {
    const std::u16string name = DdeQueryString(in->id, service);
    if (name.empty()) return false;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        for (const Service& s : in->services)
            if (s.hsz == service) return true;
    }
    auto endpoint = std::make_unique<WindowEndpoint>();
    WindowEndpoint::Options options;
    options.class_name = DdeServiceClass(name);
    options.title = U16ToUtf8(DdeUpperKey(name));
    options.accepts = {kWmDdeTransaction};
    const uint32_t id = in->id;
    if (endpoint->Open(options, [id, service](const WindowMessage& m, std::vector<uint8_t>& reply) {
            return Serve(id, service, m, reply);
        }) != 0)
        return false;
    DdeKeepStringHandle(in->id, service);
    std::lock_guard<std::mutex> g(Reg().lock);
    in->services.push_back(Service{service, std::move(endpoint)});
    return true;
}

void UnregisterServices(const std::shared_ptr<Instance>& in, HSZ service) {
    std::vector<Service> gone;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        for (auto it = in->services.begin(); it != in->services.end();) {
            if (!service || it->hsz == service) {
                gone.push_back(std::move(*it));
                it = in->services.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Service& s : gone) {
        s.endpoint->Close();
        DdeFreeStringHandle(in->id, s.hsz);
    }
}

SendResult SendFrame(WindowHandle to, const DdeFrame& f, int timeout_ms) {
    std::vector<uint8_t> bytes = EncodeDdeFrame(f);
    return SendWindowMessage(to, kWmDdeTransaction, 0, 0, bytes.data(), bytes.size(), timeout_ms);
}

void FillContext(DdeFrame& f, const CONVCONTEXT* context) {
    if (context) f.context = *context;
}

}  // namespace

std::string DdeServiceClass(std::u16string_view service) {
    return kClassPrefix + U16ToUtf8(DdeUpperKey(service));
}

bool DdeInstanceKnown(uint32_t inst) { return FindInstance(inst) != nullptr; }

void DdeSetError(uint32_t inst, uint32_t error) {
    if (auto in = FindInstance(inst)) {
        std::lock_guard<std::mutex> g(Reg().lock);
        in->error = error;
    }
}

uint32_t DdeInitialize(uint32_t* inst, PFNCALLBACK callback, uint32_t flags, uint32_t reserved) {
    if (!inst) return DMLERR_INVALIDPARAMETER;
    if (*inst) return DMLERR_DLL_USAGE;  // re-initialisation is not supported
    auto in = std::make_shared<Instance>();
    in->callback = callback;
    in->flags = flags;
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    in->id = r.next_instance++;
    r.instances[in->id] = in;
    *inst = in->id;
    return DMLERR_NO_ERROR;
}

bool DdeUninitialize(uint32_t inst) {
    std::shared_ptr<Instance> in = FindInstance(inst);
    if (!in) return false;
    UnregisterServices(in, 0);
    std::vector<HCONV> clients, servers;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        for (const auto& [conv, c] : Reg().client_convs)
            if (c.inst == inst) clients.push_back(conv);
        for (const auto& [conv, s] : in->server_convs) servers.push_back(conv);
    }
    for (HCONV c : clients) DdeDisconnect(c);
    for (HCONV c : servers) {
        std::lock_guard<std::mutex> g(Reg().lock);
        auto it = in->server_convs.find(c);
        if (it == in->server_convs.end()) continue;
        DdeFreeStringHandle(inst, it->second.topic);
        in->server_convs.erase(it);
    }
    DdeFreeInstanceData(inst);
    std::lock_guard<std::mutex> g(Reg().lock);
    Reg().instances.erase(inst);
    return true;
}

uint32_t DdeGetLastError(uint32_t inst) {
    std::shared_ptr<Instance> in = FindInstance(inst);
    if (!in) return DMLERR_INVALIDPARAMETER;
    std::lock_guard<std::mutex> g(Reg().lock);
    uint32_t e = in->error;
    in->error = DMLERR_NO_ERROR;
    return e;
}

bool DdeAbandonTransaction(uint32_t inst, HCONV conv, uint32_t transaction) { return DdeInstanceKnown(inst); }

uintptr_t DdeNameService(uint32_t inst, HSZ service, HSZ reserved, uint32_t command) {
    std::shared_ptr<Instance> in = FindInstance(inst);
    if (!in) return 0;
    if (command & DNS_REGISTER) {
        if (!service || !RegisterService(in, service)) {
            DdeSetError(inst, DMLERR_SYS_ERROR);
            return 0;
        }
        return 1;
    }
    if (command & DNS_UNREGISTER) {
        UnregisterServices(in, service);
        return 1;
    }
    DdeSetError(inst, DMLERR_INVALIDPARAMETER);
    return 0;
}

HCONV DdeConnect(uint32_t inst, HSZ service, HSZ topic, const CONVCONTEXT* context) {
    if (!DdeInstanceKnown(inst) || !service || !topic) {
        DdeSetError(inst, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    const std::u16string name = DdeQueryString(inst, service);
    DdeFrame f;
    f.type = XTYP_CONNECT;
    f.topic = DdeQueryString(inst, topic);
    f.item = name;
    FillContext(f, context);
    for (const WindowInfo& w : EnumWindowsOfClass(DdeServiceClass(name))) {
        SendResult r = SendFrame(w.handle, f, kConnectTimeoutMs);
        if (r.status != SendStatus::kAnswered || r.result <= 0 || r.result > UINT32_MAX) continue;
        Registry& reg = Reg();
        std::lock_guard<std::mutex> g(reg.lock);
        HCONV conv = NewConvId(reg);
        reg.client_convs[conv] = ClientConv{inst, w.handle, static_cast<uint32_t>(r.result)};
        return conv;
    }
    DdeSetError(inst, DMLERR_NO_CONV_ESTABLISHED);
    return 0;
}

bool DdeDisconnect(HCONV conv) {
    ClientConv c;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        auto it = Reg().client_convs.find(conv);
        if (it == Reg().client_convs.end()) return false;
        c = it->second;
        Reg().client_convs.erase(it);
    }
    DdeFrame f;
    f.type = XTYP_DISCONNECT;
    f.conversation = c.remote;
    std::vector<uint8_t> bytes = EncodeDdeFrame(f);
    PostWindowMessage(c.server, kWmDdeTransaction, 0, 0, bytes.data(), bytes.size());
    return true;
}

std::vector<HSZPAIR> DdeWildConnect(uint32_t inst, HSZ service, HSZ topic, const CONVCONTEXT* context) {
    std::vector<HSZPAIR> out;
    if (!DdeInstanceKnown(inst)) return out;
    DdeFrame f;
    f.type = XTYP_WILDCONNECT;
    f.format = CF_TEXT;
    f.topic = topic ? DdeQueryString(inst, topic) : u"";
    f.item = service ? DdeQueryString(inst, service) : u"";
    FillContext(f, context);
    std::vector<WindowInfo> windows;
    if (service) {
        windows = EnumWindowsOfClass(DdeServiceClass(f.item));
    } else {
        FindOptions options;
        options.with_titles = true;
        for (WindowInfo& w : EnumWindowsOfClass("", options))
            if (w.class_name.rfind(kClassPrefix, 0) == 0) windows.push_back(std::move(w));
    }
    for (const WindowInfo& w : windows) {
        SendResult r = SendFrame(w.handle, f, kConnectTimeoutMs);
        std::vector<std::pair<std::u16string, std::u16string>> pairs;
        if (r.status != SendStatus::kAnswered || r.result <= 0 || !DecodeDdePairs(r.data, &pairs)) continue;
        for (const auto& [s, t] : pairs) out.push_back(HSZPAIR{DdeStringFor(s), DdeStringFor(t)});
    }
    return out;
}

HDDEDATA DdeClientTransaction(const void* data, size_t bytes, HCONV conv, HSZ item, uint32_t format,
                              uint32_t type, int timeout_ms, uint32_t* result) {
    if (result) *result = 0;
    ClientConv c;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        auto it = Reg().client_convs.find(conv);
        if (it == Reg().client_convs.end()) return 0;
        c = it->second;
    }
    if (bytes > kDdeMaxData) {
        DdeSetError(c.inst, DMLERR_MEMORY_ERROR);
        return 0;
    }
    DdeFrame f;
    f.type = type;
    f.format = format;
    f.conversation = c.remote;
    f.item = DdeQueryString(c.inst, item);
    if (data && bytes) f.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    SendResult r = SendFrame(c.server, f, timeout_ms);
    if (r.status == SendStatus::kTimedOut) {
        DdeSetError(c.inst, DMLERR_DATAACKTIMEOUT);
        return 0;
    }
    if (r.status != SendStatus::kAnswered) {
        DdeSetError(c.inst, r.status == SendStatus::kNoWindow ? DMLERR_SERVER_DIED : DMLERR_SYS_ERROR);
        return 0;
    }
    if ((type & XCLASS_MASK) == XCLASS_DATA) {
        uint32_t fmt = 0;
        std::vector<uint8_t> answer;
        if (r.result != 1 || !DecodeDdeData(r.data, &fmt, &answer)) {
            DdeSetError(c.inst, DMLERR_NOTPROCESSED);
            return 0;
        }
        if (result) *result = 1;
        return DdeCreateDataHandle(c.inst, answer.data(), answer.size(), 0, item, fmt, 0);
    }
    const uint32_t flags = static_cast<uint32_t>(r.result);
    if (result) *result = flags;
    if ((type & XCLASS_MASK) == XCLASS_FLAGS) {
        if (flags & DDE_FACK) return 1;
        DdeSetError(c.inst, DMLERR_NOTPROCESSED);
        return 0;
    }
    return r.result ? 1 : 0;
}
