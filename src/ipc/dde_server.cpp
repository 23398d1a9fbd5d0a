// DDE and DDEServer: see dde_server.h.
#include "ipc/dde_server.h"

#include <vector>

#include "foundation/codepage.h"
#include "foundation/debug_monitor.h"

namespace {

DDE* g_dde = nullptr;

constexpr const char16_t* kSystem = u"System";

std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<uint8_t> out;
    out.reserve(2 * text.size() + 2);
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Replaces each "%s" of the template in turn.
std::u16string FillTemplate(const char16_t* format, std::initializer_list<const char16_t*> args) {
    std::u16string out;
    auto arg = args.begin();
    for (const char16_t* p = format; *p; ++p) {
        if (p[0] == u'%' && p[1] == u's' && arg != args.end()) {
            out += *arg++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

DDE* TheDde() { return g_dde; }

DDE::DDE(uint32_t init_flags) : init_flags_(init_flags) { g_dde = this; }

DDE::~DDE() {
    if (instance_) Uninitialize();
    if (g_dde == this) g_dde = nullptr;
}

bool DDE::Initialize() {
    if (DdeInitialize(&instance_, &DDE::CallBack, init_flags_, 0) != DMLERR_NO_ERROR) return false;
    callback_ = &DDE::CallBack;
    Start();
    return true;
}

bool DDE::Uninitialize() {
    // A derived class's Stop runs while the object is whole; from the base
    // destructor this is the empty one.
    Stop();
    if (instance_) DdeUninitialize(instance_);
    instance_ = 0;
    if (g_dde == this) g_dde = nullptr;
    return true;
}

HDDEDATA DDE::CallBack(uint32_t type, uint32_t format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                       uintptr_t dw1, uintptr_t dw2) {
    DDE* self = g_dde;
    if (!self) return 0;
    self->transaction_ = DdeTransaction{type, format, conv, hsz1, hsz2, data, dw1, dw2, nullptr};
    if (type == XTYP_ERROR) {
        self->OnError(static_cast<uint32_t>(dw1));
        return 0;
    }
    return self->OnTransaction();
}

void DDE::OnError(uint32_t code) { DdeAbandonTransaction(instance_, 0, 0); }

DDEServer::DDEServer(const char16_t* service, uint32_t init_flags, DdeTopicRow* table)
    : DDE(init_flags), service_(service ? service : u""), table_(table) {}

DDEServer::~DDEServer() {
    if (instance_) Uninitialize();
}

void DDEServer::Register() {
    for (DdeTopicRow* t = table_; t && t->items; ++t) {
        t->hsz = DdeCreateStringHandle(instance_, t->name, CP_WINUNICODE);
        for (DdeItemRow* i = t->items; i->name; ++i) i->hsz = DdeCreateStringHandle(instance_, i->name, CP_WINUNICODE);
    }
    service_hsz_ = DdeCreateStringHandle(instance_, service_.c_str(), CP_WINUNICODE);
    DdeNameService(instance_, service_hsz_, 0, DNS_REGISTER);
    FillContext(&context_);
}

void DDEServer::Unregister() {
    if (!instance_) return;
    DdeNameService(instance_, 0, 0, DNS_UNREGISTER);
    for (DdeTopicRow* t = table_; t && t->items; ++t) {
        DdeFreeStringHandle(instance_, t->hsz);
        t->hsz = 0;
        for (DdeItemRow* i = t->items; i->name; ++i) {
            DdeFreeStringHandle(instance_, i->hsz);
            i->hsz = 0;
        }
    }
    DdeFreeStringHandle(instance_, service_hsz_);
    service_hsz_ = 0;
}

void DDEServer::FillContext(CONVCONTEXT* context) {
    *context = CONVCONTEXT{};
    context->cb = kConvContextSize;
    context->iCodePage = CP_WINUNICODE;
}

bool DDEServer::AcceptConnect(const CONVCONTEXT* client) const {
    if (!client) return context_.dwSecurity == 0 && context_.iCodePage == CP_WINUNICODE;
    return client->wFlags == context_.wFlags && client->dwSecurity == context_.dwSecurity &&
           (client->iCodePage == context_.iCodePage || client->iCodePage == CP_WINANSI);
}

HDDEDATA DDEServer::OnTransaction() {
    DdeTransaction& t = transaction_;
    switch (t.type) {
        case XTYP_CONNECT: return AcceptConnect(reinterpret_cast<const CONVCONTEXT*>(t.dwData1)) ? 1 : 0;
        case XTYP_WILDCONNECT:
            return OnWildConnect(t.hsz1, t.hsz2, reinterpret_cast<const CONVCONTEXT*>(t.dwData1));
        case XTYP_REQUEST:
        case XTYP_ADVREQ: return OnRequest();
        case XTYP_POKE:
        case XTYP_EXECUTE:
        case XTYP_ADVSTART:
        case XTYP_ADVDATA: return CallItem();
        default: return 0;
    }
}

HDDEDATA DDEServer::OnWildConnect(HSZ topic, HSZ service, const CONVCONTEXT* client) {
    if (service && service != service_hsz_) return 0;
    if (!AcceptConnect(client)) return 0;
    return BuildTopicPairs(transaction_.format, topic);
}

HDDEDATA DDEServer::BuildTopicPairs(uint32_t format, HSZ topic) {
    HDDEDATA h = DdeCreateDataHandle(instance_, nullptr, 8, 0, 0, format, 0);
    if (!h) return 0;
    size_t at = 0;
    auto add = [&](HSZ svc, HSZ top) {
        uint8_t pair[8];
        for (int i = 0; i < 4; ++i) {
            pair[i] = static_cast<uint8_t>(svc >> (8 * i));
            pair[4 + i] = static_cast<uint8_t>(top >> (8 * i));
        }
        bool ok = DdeAddData(h, pair, 8, at) != 0;
        at += 8;
        return ok;
    };
    for (const DdeTopicRow* t = table_; t && t->items; ++t) {
        if (topic && t->hsz != topic) continue;
        if (!add(service_hsz_, t->hsz)) {
            DdeFreeDataHandle(h);
            return 0;
        }
    }
    if (!add(0, 0)) {
        DdeFreeDataHandle(h);
        return 0;
    }
    return h;
}

HDDEDATA DDEServer::OnRequest() {
    HSZ system = DdeCreateStringHandle(instance_, kSystem, CP_WINUNICODE);
    HSZ topics = DdeCreateStringHandle(instance_, u"Topics", CP_WINUNICODE);
    if (transaction_.hsz1 == system && transaction_.hsz2 == topics) transaction_.excluded_topic = kSystem;
    DdeFreeStringHandle(instance_, system);
    DdeFreeStringHandle(instance_, topics);
    return CallItem();
}

HDDEDATA DDEServer::CallItem() {
    const HSZ topic = transaction_.hsz1, item = transaction_.hsz2;
    // Taken now: a nested loop inside the handler may overwrite the record.
    const uint32_t cls = transaction_.type & XCLASS_MASK;
    for (const DdeTopicRow* t = table_; t && t->items; ++t) {
        if (t->hsz != topic) continue;
        for (const DdeItemRow* i = t->items; i->name; ++i) {
            if (i->hsz != item || !item) continue;
            const uintptr_t r = i->handler(this, &transaction_);
            switch (cls) {
                case XCLASS_BOOL: return r ? 1 : 0;
                case XCLASS_DATA: return r;
                case XCLASS_FLAGS: return r ? DDE_FACK : 0;
                default:
                    if (r >= kDdeDataHandleBase) DdeFreeDataHandle(r);
                    return 0;
            }
        }
    }
    return 0;
}

HDDEDATA DDEServer::DispatchItem(HCONV conv, uint32_t type, const char16_t* topic, const char16_t* item,
                                 const char16_t* text, uint32_t format) {
    if (type != XTYP_REQUEST && type != XTYP_POKE) {
        ShowAssertionFailure(u"Assertion failed: %s, file %s, line %d", u"DDEServer::DispatchItem", u"dde\\ddesvr", 50);
        return 0;
    }
    HSZ t = DdeCreateStringHandle(instance_, topic, CP_WINUNICODE);
    HSZ i = DdeCreateStringHandle(instance_, item, CP_WINUNICODE);
    const std::vector<uint8_t> bytes = Utf16Bytes(text ? text : u"");
    HDDEDATA data = DdeCreateDataHandle(instance_, bytes.data(), bytes.size(), 0, i, format, 0);
    transaction_ = DdeTransaction{type, format, conv, t, i, data, 0, 0, nullptr};
    HDDEDATA answer = 0;
    if (type == XTYP_REQUEST) {
        answer = OnRequest();
    } else {
        const HDDEDATA r = CallItem();
        (void)r;
    }
    DdeFreeDataHandle(data);
    DdeFreeStringHandle(instance_, t);
    DdeFreeStringHandle(instance_, i);
    return answer;
}

HDDEDATA DDEServer::CreateAnswer(const void* bytes, size_t count) {
    return DdeCreateDataHandle(instance_, bytes, count, 0, transaction_.hsz2, transaction_.format, 0);
}

HDDEDATA DDEServer::AnswerUnicode(const std::u16string& text) {
    const std::vector<uint8_t> bytes = Utf16Bytes(text);
    return CreateAnswer(bytes.data(), bytes.size());
}

HDDEDATA DDEServer::AnswerAnsi(const std::u16string& text) {
    std::string bytes;
    if (!text.empty()) {
        const int n = WideToMultiByte(kCpAnsi, text.data(), static_cast<int>(text.size()), nullptr, 0);
        bytes.resize(n > 0 ? n : 0);
        if (n > 0) WideToMultiByte(kCpAnsi, text.data(), static_cast<int>(text.size()), bytes.data(), n);
    }
    bytes.push_back('\0');
    return CreateAnswer(bytes.data(), bytes.size());
}

HDDEDATA DDEServer::NameList(const DdeTopicRow* topic_only, const char16_t* excluded) {
    std::u16string list;
    if (topic_only) {
        for (const DdeItemRow* i = topic_only->items; i->name; ++i) (list += i->name) += u'\t';
    } else {
        for (const DdeTopicRow* t = table_; t && t->items; ++t) {
            if (excluded && std::u16string_view(t->name) == excluded) continue;
            (list += t->name) += u'\t';
        }
    }
    if (!list.empty()) list.pop_back();
    return AnswerUnicode(list);
}

uintptr_t DDEServer::SysTopics(DDEServer* s, DdeTransaction* t) {
    if (t->type != XTYP_REQUEST) return 0;
    return s->NameList(nullptr, t->excluded_topic);
}

uintptr_t DDEServer::SysItems(DDEServer* s, DdeTransaction* t) {
    if (t->type != XTYP_REQUEST) return 0;
    for (const DdeTopicRow* row = s->table_; row && row->items; ++row)
        if (row->hsz == t->hsz1) return s->NameList(row, nullptr);
    return 0;
}

uintptr_t DDEServer::SysReturnMessage(DDEServer* s, DdeTransaction* t) {
    return t->type == XTYP_REQUEST ? s->AnswerUnicode(u"") : 0;
}

uintptr_t DDEServer::SysStatus(DDEServer* s, DdeTransaction* t) {
    return t->type == XTYP_REQUEST ? s->AnswerUnicode(u"Ready") : 0;
}

uintptr_t DDEServer::SysFormats(DDEServer* s, DdeTransaction* t) {
    return t->type == XTYP_REQUEST ? s->AnswerUnicode(u"13") : 0;
}

uintptr_t DDEServer::SysHelp(DDEServer* s, DdeTransaction* t) {
    if (t->type != XTYP_REQUEST) return 0;
    static constexpr const char16_t* kHelp =
        u"The supported topics are:\r\n%s: Generic DDE server services.\r\n\nThe supported %s items are:\r\n"
        u"%s: Get a topic list.\r\n%s: Get an item list for this topic.\r\n%s: Get info about the last "
        u"WM_DDE_ACK sent.\r\n%s: Get server status.\r\n%s: Get a format list.\r\n%s: Get help info (print "
        u"this message).\r\n\n%s: Get an item list for this topic.\r\n";
    std::u16string text = FillTemplate(kHelp, {u"System", u"System", u"Topics", u"SysItems", u"ReturnMessage",
                                               u"Status", u"Formats", u"Help", u"TopicItemList"});
    if (text.size() > 1023) text.resize(1023);
    return s->AnswerUnicode(text);
}
