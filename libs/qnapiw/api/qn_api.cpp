// The exported QN calls of this library's handle frame that the
// generation-5 one answers otherwise: open (each open or created
// dictionary holds one use of the driver bridge), the word set in memory,
// fast mode, the file name, the error channel with the
// library's message texts, the header record and the link lists. The
// calls both libraries answer alike are in libs/qnapi/api. No exception
// leaves an export (Guarded).
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>

#include "api/qn_internal.h"
#include "api/qn_messages.h"
#include "dictionary/dic_bytes.h"
#include "engine/memory_dic.h"
#include "engine/yovw_bridge.h"

using namespace qnapiw_api;
using qnapiw::Qarn;

namespace {

static_assert(sizeof(QNHeaderInfo) == 192 && offsetof(QNHeaderInfo, headerSize) == 140 &&
                  offsetof(QNHeaderInfo, indexBytes) == 148 && offsetof(QNHeaderInfo, blockSize) == 160 &&
                  offsetof(QNHeaderInfo, words) == 172 && offsetof(QNHeaderInfo, byte164) == 176 &&
                  offsetof(QNHeaderInfo, objectCounter) == 180 && offsetof(QNHeaderInfo, byte167) == 188,
              "QNHeaderInfo keeps its 192 bytes and offsets");
static_assert(offsetof(THyperLink, flags) == 4 && offsetof(THyperLink, target) == 16 &&
                  offsetof(THyperLink, text) == 24 && sizeof(THyperLink) == 64,
              "the link record begins with the driver's own");

// The message ring: four slots of 256 bytes, the index of the next one.
struct MessageRing {
    char slots[4][256] = {};
    int next = 0;
} g_messages;

int32_t OpenWith(_QNC* h, const char* path, bool read_only) {
    CloseDictionary(h);
    auto dic = std::make_unique<Qarn>();
    const int r = read_only ? dic->OpenReadOnly(path ? path : "") : dic->Open(path ? path : "");
    if (r < 0) {
        h->lastError = dic->ErrorCode();
        return 0;
    }
    KeepOpened(h, std::move(dic));
    return 1;
}

}  // namespace

namespace qnapiw_api {

void KeepOpened(_QNC* h, std::unique_ptr<Qarn> dic) {
    // Long fields stay compressible; 32-bit field lengths stay as they are.
    const uint32_t options = dic->record_options();
    if (options) dic->set_record_options(17 | (options & 0x100));
    h->dictionary = std::move(dic);
    h->lastError = 0;
    // A driver that cannot be had fails nothing.
    h->bridgeUse = qnapiw::YOVWIF::Get().AddRef();
}

}  // namespace qnapiw_api

QN_EXPORT int32_t QNOpen(_QNC* h, const char* path, int32_t read_only) {
    return Guarded<int32_t>(0, [&]() -> int32_t { return h ? OpenWith(h, path, read_only != 0) : 0; });
}

QN_EXPORT int32_t QNCreateMem(_QNC* slot, int32_t /*unused1*/, int32_t /*unused2*/) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!slot) return 0;
        // What the handle held is closed first, never left open behind the
        // new word set.
        CloseDictionary(slot);
        slot->dictionary = std::make_unique<qnapiw::TMemoryDic>();
        slot->lastError = 0;
        return 1;
    });
}

QN_EXPORT void QNSetFastMode(_QNC* h, int32_t flag) {
    Guarded<int>(0, [&] {
        if (auto* d = Open(h)) d->SetFastMode(flag != 0);
        return 0;
    });
}

QN_EXPORT const char* QNGetFileName(_QNC* h) {
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        Qarn* q = Engine(h);
        if (!q) return nullptr;
        h->fileName = q->FileName();
        return h->fileName.c_str();
    });
}

QN_EXPORT int32_t QNGetErrorCode(_QNC* h) {
    if (!h) return 0;
    return h->dictionary && h->dictionary->ErrorCode() ? h->dictionary->ErrorCode() : h->lastError;
}

QN_EXPORT const char* QNGetErrorMessage(int32_t error) {
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        const std::string& text = qnapiw_api::MessageText(error);
        if (text.empty()) return nullptr;
        char* slot = g_messages.slots[g_messages.next];
        g_messages.next = (g_messages.next + 1) % 4;
        const size_t n = std::min(text.size(), sizeof g_messages.slots[0] - 1);
        std::memcpy(slot, text.data(), n);
        slot[n] = '\0';
        return slot;
    });
}

QN_EXPORT int32_t QNGetHeaderInfo(const char* path, QNHeaderInfo* info) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!path || !info) return 0;
        uint8_t hd[qnapiw::kHeaderSize];
        Qarn probe;
        if (!probe.ReadHeaderOnly(path, hd)) return 0;
        auto u16 = [&](size_t at) { return static_cast<uint32_t>(ReadLE16(hd + at)); };
        auto u32 = [&](size_t at) { return ReadLE32(hd + at); };
        const uint32_t v = u16(qnapiw::kVersionField);
        const bool v4 = v >= 0x400;
        QNHeaderInfo r{};
        r.headerSize = static_cast<uint16_t>(u16(150));
        r.version = static_cast<uint16_t>(v);
        r.maxHeadword = static_cast<uint16_t>(u16(142));
        r.value144 = static_cast<uint16_t>(u16(144));
        r.indexBytes = v4 ? u16(148) * u16(146) : u16(152);
        r.indexEntries = v4 ? u32(192) : u16(156);
        r.indexUnits = u16(148);
        r.blockSize = v >= 0x300 && v < 0x400 ? u16(146) * 16 : u16(146);
        r.dataUnits = v4 ? static_cast<int32_t>(u32(196)) : static_cast<int16_t>(u16(158));
        r.firstFree = u32(188);
        r.words = u32(160);
        r.byte164 = hd[164];
        r.type = hd[165];
        r.byte166 = hd[166];
        if (v4) r.wideIndex = hd[182];
        if (v >= 0x300) {
            r.objectCounter = u32(168);
            r.byte167 = hd[167];
        }
        *info = r;
        return 1;
    });
}

QN_EXPORT THyperLink* HyperLinkAdd(QNLinkList* list) {
    return Guarded<THyperLink*>(nullptr, [&]() -> THyperLink* {
        auto* link = static_cast<THyperLink*>(std::calloc(1, sizeof(THyperLink)));
        if (!link || !list) return link;
        if (list->count >= list->capacity) {
            const int32_t step = list->step > 0 ? list->step : 16;
            const int32_t capacity = list->capacity + step;
            void* grown = std::realloc(list->items, sizeof(THyperLink*) * static_cast<size_t>(capacity));
            // A list that cannot grow leaves the record outside it.
            if (!grown) return link;
            list->items = static_cast<THyperLink**>(grown);
            list->capacity = capacity;
        }
        list->items[list->count++] = link;
        return link;
    });
}
