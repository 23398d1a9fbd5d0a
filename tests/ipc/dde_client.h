// DdeTestClient: one client instance of the DDE layer for the tests, with
// text helpers for requests and pokes.
#pragma once

#include <string>
#include <vector>

#include "platform/dde/dde.h"

// Holds one DDE instance from construction to destruction and runs synchronous transactions on it.
// Connect yields the conversation handle that the request and poke calls take. The text helpers
// convert between UTF-16 strings and byte vectors and pass those to RequestBytes and PokeBytes,
// which work with any clipboard format.
class DdeTestClient {
public:
    DdeTestClient() { DdeInitialize(&inst_, nullptr, 0, 0); }
    ~DdeTestClient() { DdeUninitialize(inst_); }
    DdeTestClient(const DdeTestClient&) = delete;
    DdeTestClient& operator=(const DdeTestClient&) = delete;

    uint32_t Inst() const { return inst_; }
    HSZ Str(const std::u16string& s) {
        HSZ h = DdeCreateStringHandle(inst_, s.c_str(), CP_WINUNICODE);
        held_.push_back(h);
        return h;
    }
    HCONV Connect(const std::u16string& service, const std::u16string& topic, const CONVCONTEXT* cc = nullptr) {
        return DdeConnect(inst_, Str(service), Str(topic), cc);
    }

    // The request's bytes; `ok` false when no data came.
    std::vector<uint8_t> RequestBytes(HCONV conv, const std::u16string& item, uint32_t format, bool* ok = nullptr,
                                      int timeout_ms = 5000) {
        HDDEDATA h = DdeClientTransaction(nullptr, 0, conv, Str(item), format, XTYP_REQUEST, timeout_ms, nullptr);
        // Tells an empty answer from none at all, since both return an empty vector.
        if (ok) *ok = h != 0;
        std::vector<uint8_t> out;
        if (!h) return out;
        // With a null buffer the call returns the size; the second call copies. The handle is
        // freed once the bytes are in out.
        out.resize(DdeGetData(h, nullptr, 0, 0));
        DdeGetData(h, out.data(), out.size(), 0);
        DdeFreeDataHandle(h);
        return out;
    }
    // A UTF-16 answer up to its NUL; "<none>" when no data came.
    std::u16string Request(HCONV conv, const std::u16string& item, uint32_t format = CF_UNICODETEXT) {
        bool ok = false;
        std::vector<uint8_t> b = RequestBytes(conv, item, format, &ok);
        if (!ok) return u"<none>";
        std::u16string s;
        // Low byte first: 42 30 becomes U+3042. An odd byte at the end is ignored.
        for (size_t i = 0; i + 1 < b.size(); i += 2) {
            char16_t c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
            if (!c) break;
            s += c;
        }
        return s;
    }
    // True when the server acknowledged the poke.
    bool Poke(HCONV conv, const std::u16string& item, const std::u16string& text) {
        std::vector<uint8_t> b;
        for (char16_t c : text) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        // Two zero bytes form the UTF-16 terminator, so even an empty text sends data.
        b.push_back(0);
        b.push_back(0);
        return PokeBytes(conv, item, b, CF_UNICODETEXT);
    }
    bool PokeBytes(HCONV conv, const std::u16string& item, const std::vector<uint8_t>& bytes, uint32_t format) {
        uint32_t flags = 0;
        HDDEDATA r = DdeClientTransaction(bytes.data(), bytes.size(), conv, Str(item), format, XTYP_POKE, 5000, &flags);
        // A completed transaction is not enough; the server's answer must also carry the
        // acknowledge bit.
        return r != 0 && (flags & DDE_FACK);
    }

private:
    uint32_t inst_ = 0;
    std::vector<HSZ> held_;
};
