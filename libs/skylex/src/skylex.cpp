// The exported C functions of libskylex.so: block checks, the kept or
// streamed body of HTTP requests, the XML requests and MakeURI. Nothing
// here throws past the interface: every entry point catches and answers
// SKX_E_INTERNAL.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "skylex.h"
#include "skylex_encode.h"
#include "transfer.h"
#include "xml_reader.h"

#define SKX_EXPORT extern "C" __attribute__((visibility("default")))

// The handle behind RequestHttpSX. GetHttpRes lends out pointers into body and content_type, which
// hold until DeleteHttpRes frees it.
struct SkxResponse {
    int result = SKX_OK;
    int status = 0;
    int64_t announced = 0;
    std::string body;
    std::string content_type;
};

namespace skylex {
namespace {

constexpr int64_t kDefaultMaxBody = 8 << 20;

// Copies only the joined URL. The other strings stay pointers into the caller's block, which must
// keep them alive until RunTransfer returns.
TransferRequest RequestOf(const SkxBlockHeader* header, const char* address, const char* query, const char* proxy_host,
                    int proxy_port, int low_speed_time) {
    TransferRequest request;
    request.header = header;
    request.url = JoinUrl(address, query);
    request.proxy_host = proxy_host;
    request.proxy_port = proxy_port;
    request.low_speed_time = low_speed_time;
    return request;
}

// Keeps the body in the response, or hands it to the caller's callback.
class ResponseSink : public BodySink {
public:
    ResponseSink(const HttpRequestBlock& block, SkxResponse& response) : block_(block), response_(response) {
        max_ = block.max_body > 0 ? block.max_body : kDefaultMaxBody;
    }
    bool Chunk(int status, const void* data, size_t size, int64_t announced) override {
        // With a callback nothing is kept and max_body is not applied; an answer of 0 stops the
        // transfer.
        if (block_.body) return block_.body(block_.user, status, data, size, announced) != 0;
        // Checked before appending, so the kept body never passes the limit. With a limit of 10
        // and 8 bytes held, a chunk of 2 fits, while a chunk of 3 is refused and the 8 bytes stay.
        if (static_cast<int64_t>(response_.body.size() + size) > max_) {
            too_large_ = true;
            return false;
        }
        response_.body.append(static_cast<const char*>(data), size);
        return true;
    }
    bool TooLarge() const { return too_large_; }

private:
    const HttpRequestBlock& block_;
    SkxResponse& response_;
    int64_t max_;
    bool too_large_ = false;
};

int RunXml(XMLRequestBlock* block, bool post) {
    // The size is compared before any other field is read, because a block of another size may
    // have another layout.
    if (!block || block->size != sizeof(XMLRequestBlock) || !block->address) return SKX_E_BLOCK;
    block->status = 0;
    TransferRequest request = RequestOf(reinterpret_cast<const SkxBlockHeader*>(block), block->address, block->query,
                               block->proxy_host, block->proxy_port, block->low_speed_time);
    if (post) {
        request.post = true;
        request.post_data = block->post_data;
        request.post_size = block->post_size;
        request.content_type = block->content_type ? block->content_type : "text/xml";
    }
    XmlReader reader(*block);
    TransferOutcome out = RunTransfer(request, reader);
    block->status = out.status;
    int result = out.result;
    // The order matters. A refused chunk makes RunTransfer report SKX_E_CANCELLED, so the reader's
    // own reason has to replace it: a 404 with a body returns 404. An answer without a body never
    // reaches the reader, so a 204 is caught by the second test. Failed counts only after a whole
    // answer or the sink's own stop, which keeps a real cancellation or network error. Finish
    // needs a whole 200 answer, so it comes last.
    if (reader.WrongStatus()) {
        result = out.status;
    } else if (result == SKX_OK && out.status != 200) {
        result = out.status ? out.status : SKX_E_RESPONSE;
    } else if (reader.Failed() && (result == SKX_OK || out.stopped_by_sink)) {
        result = SKX_E_RESPONSE;
    } else if (result == SKX_OK && !reader.Finish()) {
        result = SKX_E_RESPONSE;
    }
    block->error = result;
    return result;
}

}  // namespace
}  // namespace skylex

// The list runs key, value, key, value and is closed by a null key: /p with a, 1, b, 2 gives
// /p?a=1&b=2 after its host. The caller releases the string with FreeURI; null means a refused
// address or a failure.
SKX_EXPORT char* MakeURI(const char* address, const char* const* pairs) {
    try {
        if (!address || !skylex::IsHttpAddress(address)) return nullptr;
        std::string uri(address);
        char joint = uri.find('?') == std::string::npos ? '?' : '&';
        for (const char* const* p = pairs; p && p[0]; p += 2) {
            uri.push_back(joint);
            joint = '&';
            skylex::AppendEncoded(uri, p[0]);
            uri.push_back('=');
            if (p[1]) skylex::AppendEncoded(uri, p[1]);
            // Stepping on by two from here would pass the closing null and read beyond the list.
            if (!p[1]) break;  // a key without a value ends the list
        }
        char* out = static_cast<char*>(std::malloc(uri.size() + 1));
        if (out) std::memcpy(out, uri.c_str(), uri.size() + 1);
        return out;
    } catch (...) {
        return nullptr;
    }
}

SKX_EXPORT void FreeURI(char* uri) { std::free(uri); }

SKX_EXPORT int RequestXMLS(XMLRequestBlock* block) {
    try {
        return skylex::RunXml(block, block && (block->flags & SKX_POST));
    } catch (...) {
        return SKX_E_INTERNAL;
    }
}

SKX_EXPORT int GetXML(XMLRequestBlock* block) {
    try {
        return skylex::RunXml(block, false);
    } catch (...) {
        return SKX_E_INTERNAL;
    }
}

SKX_EXPORT int PostXML(XMLRequestBlock* block) {
    try {
        return skylex::RunXml(block, true);
    } catch (...) {
        return SKX_E_INTERNAL;
    }
}

// Null comes back only for a bad block or when the handle cannot be allocated. Later failures are
// stored in its result, so the caller must read that and still call DeleteHttpRes.
SKX_EXPORT SkxResponse* RequestHttpSX(HttpRequestBlock* block) {
    if (!block || block->size != sizeof(HttpRequestBlock) || !block->address) return nullptr;
    SkxResponse* response = new (std::nothrow) SkxResponse;
    if (!response) return nullptr;
    try {
        skylex::TransferRequest request =
            skylex::RequestOf(reinterpret_cast<const SkxBlockHeader*>(block), block->address, block->query,
                           block->proxy_host, block->proxy_port, block->low_speed_time);
        request.headers = block->headers;
        // An upload file wins over post_data in RunTransfer; the flag alone sends an empty POST.
        if (block->upload_file || block->post_data || (block->flags & SKX_POST)) {
            request.post = true;
            request.content_type = block->content_type;
            request.upload_file = block->upload_file;
            request.post_data = block->post_data;
            request.post_size = block->post_size;
        }
        skylex::ResponseSink sink(*block, *response);
        skylex::TransferOutcome out = skylex::RunTransfer(request, sink);
        // RunTransfer sees an oversized body only as a stopped sink, SKX_E_CANCELLED, so the sink
        // is asked first.
        response->result = sink.TooLarge() ? SKX_E_RESPONSE : out.result;
        response->status = out.status;
        response->announced = out.announced;
        response->content_type = std::move(out.content_type);
    } catch (...) {
        response->result = SKX_E_INTERNAL;
    }
    return response;
}

SKX_EXPORT int GetHttpRes(const SkxResponse* response, SkxResponseInfo* info) {
    if (!response || !info || info->size != sizeof(SkxResponseInfo)) return SKX_E_BLOCK;
    info->result = response->result;
    info->status = response->status;
    info->announced = response->announced;
    info->body = response->body.data();
    info->body_size = response->body.size();
    info->content_type = response->content_type.c_str();
    return SKX_OK;
}

SKX_EXPORT void DeleteHttpRes(SkxResponse* response) { delete response; }

SKX_EXPORT void CancelConnect(void* block) {
    if (!block) return;
    auto* header = static_cast<SkxBlockHeader*>(block);
    // Pairs with the acquire load in Cancelled, so another thread may call this while RunTransfer
    // polls. RunTransfer does not reset the flag: a block still holding 1 is refused before it
    // connects.
    __atomic_store_n(&header->cancel, 1, __ATOMIC_RELEASE);
}
