// String and data handles of the DDE layer (dde.h): process-wide tables
// under one lock each. Strings are atoms keyed by their upper-cased text;
// data handles are numbered from 0x10000 so that no flag answer names one.
#include <unicode/uchar.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/dde/dde.h"
#include "platform/dde/dde_internal.h"

namespace {

struct Atom {
    std::u16string text;
    std::u16string key;
    uint32_t refs = 0;
};

struct AtomTable {
    std::mutex lock;
    std::unordered_map<HSZ, Atom> by_handle;
    std::map<std::u16string, HSZ> by_key;
    HSZ next = 0xC000;  // where the library's atoms start
};

AtomTable& Atoms() {
    static AtomTable table;
    return table;
}

struct DataObject {
    uint32_t inst = 0;
    uint32_t format = 0;
    HSZ item = 0;
    std::vector<uint8_t> bytes;
};

struct DataTable {
    std::mutex lock;
    std::unordered_map<HDDEDATA, std::unique_ptr<DataObject>> items;
    HDDEDATA next = kDdeDataHandleBase;
};

DataTable& Datas() {
    static DataTable table;
    return table;
}

}  // namespace

std::u16string DdeUpperKey(std::u16string_view text) {
    std::u16string key(text);
    for (char16_t& c : key) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        c = static_cast<char16_t>(u_toupper(c));
    }
    return key;
}

HSZ DdeStringFor(std::u16string_view text) {
    if (text.size() > kDdeMaxName) return 0;
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> g(t.lock);
    std::u16string key = DdeUpperKey(text);
    auto it = t.by_key.find(key);
    if (it != t.by_key.end()) {
        ++t.by_handle[it->second].refs;
        return it->second;
    }
    HSZ h = t.next++;
    if (t.next == 0) t.next = 0xC000;
    Atom& a = t.by_handle[h];
    a.text.assign(text);
    a.key = key;
    a.refs = 1;
    t.by_key.emplace(std::move(key), h);
    return h;
}

HSZ DdeCreateStringHandle(uint32_t inst, const char16_t* text, int code_page) {
    if (!DdeInstanceKnown(inst) || !text || code_page != CP_WINUNICODE) {
        DdeSetError(inst, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    HSZ h = DdeStringFor(text);
    if (!h) DdeSetError(inst, DMLERR_INVALIDPARAMETER);
    return h;
}

bool DdeFreeStringHandle(uint32_t inst, HSZ hsz) {
    if (!hsz) return false;
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.by_handle.find(hsz);
    if (it == t.by_handle.end()) return false;
    if (--it->second.refs == 0) {
        t.by_key.erase(it->second.key);
        t.by_handle.erase(it);
    }
    return true;
}

bool DdeKeepStringHandle(uint32_t inst, HSZ hsz) {
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.by_handle.find(hsz);
    if (it == t.by_handle.end()) return false;
    ++it->second.refs;
    return true;
}

int DdeCmpStringHandles(HSZ a, HSZ b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> g(t.lock);
    auto ia = t.by_handle.find(a), ib = t.by_handle.find(b);
    if (ia == t.by_handle.end() || ib == t.by_handle.end()) return a < b ? -1 : 1;
    return ia->second.key < ib->second.key ? -1 : 1;
}

std::u16string DdeQueryString(uint32_t inst, HSZ hsz) {
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.by_handle.find(hsz);
    return it == t.by_handle.end() ? std::u16string() : it->second.text;
}

HDDEDATA DdeCreateDataHandle(uint32_t inst, const void* src, size_t bytes, size_t offset, HSZ item,
                             uint32_t format, uint32_t flags) {
    if (!DdeInstanceKnown(inst) || offset > kDdeMaxData || bytes > kDdeMaxData - offset) {
        DdeSetError(inst, DMLERR_MEMORY_ERROR);
        return 0;
    }
    auto object = std::make_unique<DataObject>();
    object->inst = inst;
    object->format = format;
    object->item = item;
    object->bytes.assign(offset + bytes, 0);
    if (src && bytes) std::memcpy(object->bytes.data() + offset, src, bytes);
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    HDDEDATA h = t.next++;
    t.items.emplace(h, std::move(object));
    return h;
}

HDDEDATA DdeAddData(HDDEDATA data, const void* src, size_t bytes, size_t offset) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.items.find(data);
    if (it == t.items.end() || offset > kDdeMaxData || bytes > kDdeMaxData - offset) return 0;
    std::vector<uint8_t>& b = it->second->bytes;
    if (b.size() < offset + bytes) b.resize(offset + bytes, 0);
    if (src && bytes) std::memcpy(b.data() + offset, src, bytes);
    return data;
}

size_t DdeGetData(HDDEDATA data, void* dst, size_t capacity, size_t offset) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.items.find(data);
    if (it == t.items.end()) return 0;
    const std::vector<uint8_t>& b = it->second->bytes;
    if (offset >= b.size()) return 0;
    const size_t n = b.size() - offset;
    if (!dst) return n;
    const size_t copied = n < capacity ? n : capacity;
    std::memcpy(dst, b.data() + offset, copied);
    return copied;
}

uint8_t* DdeAccessData(HDDEDATA data, size_t* size) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.items.find(data);
    if (it == t.items.end()) return nullptr;
    if (size) *size = it->second->bytes.size();
    // Never null for an empty but valid handle.
    static uint8_t empty = 0;
    return it->second->bytes.empty() ? &empty : it->second->bytes.data();
}

bool DdeUnaccessData(HDDEDATA data) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    return t.items.count(data) != 0;
}

bool DdeFreeDataHandle(HDDEDATA data) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    return t.items.erase(data) != 0;
}

uint32_t DdeDataFormat(HDDEDATA data) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.items.find(data);
    return it == t.items.end() ? 0 : it->second->format;
}

bool DdeTakeData(HDDEDATA data, uint32_t* format, std::vector<uint8_t>* bytes) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.items.find(data);
    if (it == t.items.end()) return false;
    *format = it->second->format;
    *bytes = std::move(it->second->bytes);
    t.items.erase(it);
    return true;
}

void DdeFreeInstanceData(uint32_t inst) {
    DataTable& t = Datas();
    std::lock_guard<std::mutex> g(t.lock);
    for (auto it = t.items.begin(); it != t.items.end();) {
        if (it->second->inst == inst) it = t.items.erase(it);
        else ++it;
    }
}
