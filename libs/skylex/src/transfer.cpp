/*
 * Runs one HTTP request to its end on the calling thread and condenses the outcome into a result
 * code, status, length and content type. RunTransfer sets up an easy handle, drives it through a
 * multi handle and looks at the block's cancel flag between rounds. libcurl calls OnWrite and
 * OnRead from inside curl_multi_perform, and both work on the one Exchange on RunTransfer's stack.
 * OnWrite passes each chunk to the sink, whose refusal ends the transfer. What the outcome needs
 * is read from the easy handle before it is cleaned up.
 */
#include "transfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "skylex_encode.h"

namespace skylex {
namespace {

constexpr long kDefaultConnectTimeoutMs = 15000;
constexpr long kDefaultLowSpeedTime = 30;
constexpr long kMaxRedirects = 5;
constexpr int kPollMs = 100;
// Larger reads than libcurl's 16 KiB: a download is written chunk by chunk,
// and fewer, larger writes keep a big file as fast as the command-line tool.
constexpr long kReceiveBuffer = 256 * 1024;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's codes in the numbering of skylex.h.
int MapCurlCode(CURLcode code) {
    switch (code) {
    case CURLE_OK: return SKX_OK;
    case CURLE_UNSUPPORTED_PROTOCOL: return SKX_E_PROTOCOL;
    case CURLE_URL_MALFORMAT: return SKX_E_URL;
    case CURLE_COULDNT_RESOLVE_PROXY: return SKX_E_PROXY;
    case CURLE_COULDNT_RESOLVE_HOST: return SKX_E_RESOLVE;
    case CURLE_COULDNT_CONNECT: return SKX_E_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return SKX_E_TIMEOUT;
    case CURLE_PARTIAL_FILE: return SKX_E_ABORTED;
    case CURLE_RECV_ERROR: return SKX_E_ABORTED;
    case CURLE_SEND_ERROR: return SKX_E_RESET;
    case CURLE_PEER_FAILED_VERIFICATION: return SKX_E_CERT_UNTRUSTED;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
        return SKX_E_TLS;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return SKX_E_RESPONSE;
    // A refused chunk ends in CURLE_WRITE_ERROR, so a sink's stop and a cancelled request share
    // one code; callers that need the difference read stopped_by_sink.
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
        return SKX_E_CANCELLED;
    default:
        return SKX_E_INTERNAL;
    }
}

struct Exchange {
    BodySink* sink = nullptr;
    CURL* easy = nullptr;
    bool stopped = false;
    bool header_read = false;
    int status = 0;
    int64_t announced = 0;
    FILE* upload = nullptr;
};

size_t OnWrite(char* data, size_t one, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    size_t size = one * count;
    // By the first body chunk the headers are in, so status and length are read once and reused.
    // libcurl gives -1 for an unknown length, which becomes 0.
    if (!x->header_read) {
        long code = 0;
        curl_easy_getinfo(x->easy, CURLINFO_RESPONSE_CODE, &code);
        curl_off_t length = -1;
        curl_easy_getinfo(x->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        x->status = static_cast<int>(code);
        x->announced = length > 0 ? static_cast<int64_t>(length) : 0;
        x->header_read = true;
    }
    if (!x->sink->Chunk(x->status, data, size, x->announced)) {
        x->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return size;
}

size_t OnRead(char* buffer, size_t one, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    size_t n = std::fread(buffer, one, count, x->upload);
    // A count of 0 means end of file to libcurl, so a read error must be told apart or the body
    // would look finished.
    if (n == 0 && std::ferror(x->upload)) return CURL_READFUNC_ABORT;
    return n;
}

bool Cancelled(const SkxBlockHeader* header) {
    return header && __atomic_load_n(&header->cancel, __ATOMIC_ACQUIRE) != 0;
}

}  // namespace

// The query is appended as it stands, so it must already be encoded: /p?a=1 with b=2 gives
// /p?a=1&b=2.
std::string JoinUrl(const char* address, const char* query) {
    std::string url = address ? address : "";
    if (query && *query) {
        url.push_back(url.find('?') == std::string::npos ? '?' : '&');
        url += query;
    }
    return url;
}

TransferOutcome RunTransfer(const TransferRequest& request, BodySink& sink) {
    TransferOutcome out;
    if (!IsHttpAddress(request.url)) {
        out.result = SKX_E_PROTOCOL;
        return out;
    }
    if (Cancelled(request.header)) {
        out.result = SKX_E_CANCELLED;
        return out;
    }
    GlobalInit();

    Exchange x;
    x.sink = &sink;
    if (request.upload_file) {
        // Opened before the handles exist, so a missing file returns with nothing to clean up.
        x.upload = std::fopen(request.upload_file, "rb");
        if (!x.upload) {
            out.result = SKX_E_FILE;
            return out;
        }
    }
    CURL* easy = curl_easy_init();
    CURLM* multi = easy ? curl_multi_init() : nullptr;
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (x.upload) std::fclose(x.upload);
        out.result = SKX_E_INTERNAL;
        return out;
    }
    x.easy = easy;

    long connect_ms = request.header && request.header->connect_timeout_ms > 0 ? request.header->connect_timeout_ms
                                                                         : kDefaultConnectTimeoutMs;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so their targets need the same limit; a Location with another scheme
    // fails instead of being fetched.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
    // No limit is set on the total time: a transfer times out after staying below 1 byte per
    // second for the whole low-speed time, 30 seconds by default.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     request.low_speed_time > 0 ? static_cast<long>(request.low_speed_time) : kDefaultLowSpeedTime);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "QARN-skylex/1.0");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &x);
    if (request.proxy_host && *request.proxy_host) {
        curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy_host);
        if (request.proxy_port > 0) curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(request.proxy_port));
    }

    curl_slist* headers = nullptr;
    if (request.headers) {
        std::string all(request.headers);
        size_t start = 0;
        // Splits at CRLF and skips empty lines. With "A: 1", CRLF, "B: 2" (10 characters) the
        // first line ends at 4, the next starts at 6 and ends at 10, and start becomes 12, which
        // ends the loop. The list copies each string, so the temporary may go.
        while (start < all.size()) {
            size_t end = all.find("\r\n", start);
            if (end == std::string::npos) end = all.size();
            if (end > start) headers = curl_slist_append(headers, all.substr(start, end - start).c_str());
            start = end + 2;
        }
    }
    if (request.post) {
        std::string type = "Content-Type: ";
        type += request.content_type && *request.content_type ? request.content_type : "application/octet-stream";
        headers = curl_slist_append(headers, type.c_str());
        // Bodies go at once: no "100 Continue" round trip.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        if (x.upload) {
            struct stat st;
            curl_off_t size = fstat(fileno(x.upload), &st) == 0 ? static_cast<curl_off_t>(st.st_size) : -1;
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, OnRead);
            curl_easy_setopt(easy, CURLOPT_READDATA, &x);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
        } else {
            // libcurl keeps this pointer without copying, so post_data must live until the
            // transfer ends. The empty string stands for no data, because a null would make
            // libcurl ask a read callback. The explicit size lets the body hold zero bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.post_data ? request.post_data : "");
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.post_data ? request.post_size : 0));
        }
    }
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_multi_add_handle(multi, easy);
    CURLcode code = CURLE_OK;
    bool cancelled = false;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        // Tested before the flag, so an answer that has just finished is not reported as
        // cancelled.
        if (!running) break;
        if (Cancelled(request.header)) {
            cancelled = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    int queued = 0;
    // The transfer's own result comes through this queue. After a cancellation there need be no
    // done message and code stays CURLE_OK, hence the separate flag.
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) code = msg->data.result;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the easy handle, so it is copied before the clean-up.
    if (type) out.content_type = type;
    // No chunk arrived, as with an empty body, so OnWrite never read the length.
    if (!x.header_read) {
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        x.announced = length > 0 ? static_cast<int64_t>(length) : 0;
    }
    // The easy handle leaves the multi handle before either is cleaned up. The header list and the
    // file go last, because the easy handle refers to them.
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    if (x.upload) std::fclose(x.upload);

    out.status = static_cast<int>(status);
    out.announced = x.announced;
    out.stopped_by_sink = x.stopped;
    out.result = cancelled || x.stopped ? SKX_E_CANCELLED : MapCurlCode(code);
    return out;
}

}  // namespace skylex
