// DDE frames: see dde_frame.h and docs/dde-messages.md.
#include "platform/dde/dde_frame.h"

#include "platform/winmsg_frame.h"

namespace {

void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void AppendLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void AppendUnits(std::vector<uint8_t>& out, const std::u16string& s) {
    for (char16_t c : s) PutLE16(out, c);
}
uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
std::u16string ReadUnits(const uint8_t* p, size_t units) {
    std::u16string s(units, u'\0');
    for (size_t i = 0; i < units; ++i) s[i] = GetLE16(p + 2 * i);
    return s;
}

}  // namespace

std::vector<uint8_t> EncodeDdeFrame(const DdeFrame& f) {
    std::vector<uint8_t> out;
    out.reserve(kDdeFrameHeaderSize + 2 * (f.topic.size() + f.item.size()) + kConvContextSize + f.data.size());
    AppendLE32(out, f.type);
    AppendLE32(out, f.format);
    AppendLE32(out, f.conversation);
    PutLE16(out, static_cast<uint16_t>(f.topic.size()));
    PutLE16(out, static_cast<uint16_t>(f.item.size()));
    AppendLE32(out, f.context ? kConvContextSize : 0);
    AppendLE32(out, static_cast<uint32_t>(f.data.size()));
    AppendUnits(out, f.topic);
    AppendUnits(out, f.item);
    if (f.context) {
        const CONVCONTEXT& c = *f.context;
        AppendLE32(out, kConvContextSize);
        AppendLE32(out, c.wFlags);
        AppendLE32(out, c.wCountryID);
        AppendLE32(out, static_cast<uint32_t>(c.iCodePage));
        AppendLE32(out, c.dwLangID);
        AppendLE32(out, c.dwSecurity);
        AppendLE32(out, c.qos.Length);
        AppendLE32(out, c.qos.ImpersonationLevel);
        out.push_back(c.qos.ContextTrackingMode);
        out.push_back(c.qos.EffectiveOnly);
        out.push_back(0);
        out.push_back(0);
    }
    out.insert(out.end(), f.data.begin(), f.data.end());
    return out;
}

bool DecodeDdeFrame(const uint8_t* p, size_t size, DdeFrame* f) {
    if (size < kDdeFrameHeaderSize) return false;
    f->type = GetLE32(p);
    f->format = GetLE32(p + 4);
    f->conversation = GetLE32(p + 8);
    const size_t topic = GetLE16(p + 12), item = GetLE16(p + 14);
    const uint32_t context = GetLE32(p + 16), data = GetLE32(p + 20);
    if (topic > kDdeMaxName || item > kDdeMaxName) return false;
    if (context != 0 && context != kConvContextSize) return false;
    // Each part is bounded by what remains, so the sum cannot wrap.
    size_t at = kDdeFrameHeaderSize;
    if (size - at < 2 * topic) return false;
    f->topic = ReadUnits(p + at, topic);
    at += 2 * topic;
    if (size - at < 2 * item) return false;
    f->item = ReadUnits(p + at, item);
    at += 2 * item;
    f->context.reset();
    if (context) {
        if (size - at < kConvContextSize) return false;
        const uint8_t* c = p + at;
        if (GetLE32(c) != kConvContextSize) return false;
        CONVCONTEXT cc;
        cc.wFlags = GetLE32(c + 4);
        cc.wCountryID = GetLE32(c + 8);
        cc.iCodePage = static_cast<int32_t>(GetLE32(c + 12));
        cc.dwLangID = GetLE32(c + 16);
        cc.dwSecurity = GetLE32(c + 20);
        cc.qos.Length = GetLE32(c + 24);
        cc.qos.ImpersonationLevel = GetLE32(c + 28);
        cc.qos.ContextTrackingMode = c[32];
        cc.qos.EffectiveOnly = c[33];
        f->context = cc;
        at += kConvContextSize;
    }
    if (size - at != data) return false;
    f->data.assign(p + at, p + size);
    return true;
}

uint32_t PeekDdeConversation(const uint8_t* bytes, size_t size) {
    return size >= 12 ? GetLE32(bytes + 8) : 0;
}

std::vector<uint8_t> EncodeDdeData(uint32_t format, const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(4 + size);
    AppendLE32(out, format);
    if (size) out.insert(out.end(), bytes, bytes + size);
    return out;
}

bool DecodeDdeData(const std::vector<uint8_t>& reply, uint32_t* format, std::vector<uint8_t>* bytes) {
    if (reply.size() < 4) return false;
    *format = GetLE32(reply.data());
    bytes->assign(reply.begin() + 4, reply.end());
    return true;
}

std::vector<uint8_t> EncodeDdePairs(const std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
    std::vector<uint8_t> out;
    for (const auto& [service, topic] : pairs) {
        PutLE16(out, static_cast<uint16_t>(service.size()));
        AppendUnits(out, service);
        PutLE16(out, static_cast<uint16_t>(topic.size()));
        AppendUnits(out, topic);
    }
    return out;
}

bool DecodeDdePairs(const std::vector<uint8_t>& reply,
                    std::vector<std::pair<std::u16string, std::u16string>>* pairs) {
    pairs->clear();
    size_t at = 0;
    const size_t size = reply.size();
    auto name = [&](std::u16string* s) {
        if (size - at < 2) return false;
        const size_t units = GetLE16(reply.data() + at);
        at += 2;
        if (units > kDdeMaxName || size - at < 2 * units) return false;
        *s = ReadUnits(reply.data() + at, units);
        at += 2 * units;
        return true;
    };
    while (at < size) {
        std::pair<std::u16string, std::u16string> pair;
        if (!name(&pair.first) || !name(&pair.second)) return false;
        pairs->push_back(std::move(pair));
    }
    return true;
}
