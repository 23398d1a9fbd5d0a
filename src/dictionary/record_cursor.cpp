#include "dictionary/record_cursor.h"

#include <new>

#include "dictionary/all_search_thread.h"
#include "dictionary/data_buf.h"
#include "dictionary/kstr.h"

namespace {
constexpr uint32_t kModePrefix = 0x1000;
constexpr uint32_t kModeRegExp = 0x2000;
constexpr uint32_t kSelectorMask = 0x20007FF;
}  // namespace

AllSearchParam::AllSearchParam() : key(keyBuf + 2) {
    keyBuf[0] = 13;
    keyBuf[1] = 10;
    keyBuf[2] = 0;
}

AllSearchParam::~AllSearchParam() { Release(); }

bool AllSearchParam::Init(const char16_t* search_text, uint32_t search_mode, const void* expression,
                          const CodeContext* context) {
    StopThread(true);
    mode = search_mode;
    selector = search_mode & kSelectorMask;
    codeContext = context;
    regexp = expression;
    text.tnstrAssign(search_text ? search_text : u"");
    textLen = static_cast<uint32_t>(text.Length());
    prefixMode = (search_mode & kModePrefix) != 0;
    prefixKey.Clear();
    prefixLen = 0;
    if (prefixMode) {
        kstr k(text.c_str(), context);
        const uint8_t* bytes = k.GetKey();
        if (bytes) {
            prefixKey.tnstrAssign(reinterpret_cast<const char*>(bytes));
            prefixLen = static_cast<uint32_t>(prefixKey.Length());
        }
    }
    keyBuf[0] = 13;
    keyBuf[1] = 10;
    key[0] = 0;
    entryIndex = -1;
    recordOffset = -1;
    return !((search_mode & kModeRegExp) && !expression);
}

void AllSearchParam::SetDataBuf(TDataBuf* buffer, bool owned) {
    if (dataBuf && ownsDataBuf && dataBuf != buffer) delete dataBuf;
    dataBuf = buffer;
    ownsDataBuf = owned;
}

int AllSearchParam::PrevRecord(HQarnData* data) {
    if (recordOffset <= 2 || !dataBuf) return 0;
    return data->PrevRecord(dataBuf, &recordOffset, key);
}

int32_t AllSearchParam::LastRecord(HQarnData* data) { return dataBuf ? data->LastRecord(dataBuf, key) : 0; }

bool AllSearchParam::EnsureWorker(IndexData* dic, bool forward) {
    if (!worker) {
        worker.reset(new (std::nothrow) AllSearchThread(this, dic));
        if (!worker) return false;
    }
    return worker->Start(forward);
}

void AllSearchParam::StopThread(bool wait) {
    if (worker) worker->Stop(wait);
}

void AllSearchParam::Release() {
    // The worker reads through the buffer: it goes first.
    worker.reset();
    if (dataBuf && ownsDataBuf) {
        delete dataBuf;
        dataBuf = nullptr;
        ownsDataBuf = false;
    }
}
