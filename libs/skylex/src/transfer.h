// One HTTP exchange over libcurl, as every entry point of the library runs
// it: the checks and limits of skylex.h (schemes, redirects, TLS
// verification, time-outs, proxy) in one place, the body handed to a sink
// chunk by chunk, and cancellation seen within 100 ms (the transfer runs on
// a multi handle polled in 100 ms steps, so a stalled server cannot hold a
// cancelled request).
//
// Threads: RunTransfer may run on any number of threads at once; each call
// has its own handles. libcurl's global set-up runs once, on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "skylex.h"

namespace skylex {

class BodySink {
public:
    virtual ~BodySink() = default;
    // One chunk of the body; false stops the transfer.
    virtual bool Chunk(int status, const void* data, size_t size, int64_t announced) = 0;
};

struct TransferRequest {
    const SkxBlockHeader* header = nullptr;  // cancel flag and connect time-out
    std::string url;
    const char* proxy_host = nullptr;
    int proxy_port = 0;
    int low_speed_time = 0;
    const char* headers = nullptr;
    bool post = false;
    const char* content_type = nullptr;
    const char* upload_file = nullptr;
    const void* post_data = nullptr;
    size_t post_size = 0;
};

struct TransferOutcome {
    int result = SKX_OK;          // SKX_OK when an answer came in whole
    int status = 0;               // HTTP status of the final answer
    int64_t announced = 0;        // its Content-Length, 0 when none
    bool stopped_by_sink = false; // the sink answered false
    std::string content_type;
};

TransferOutcome RunTransfer(const TransferRequest& request, BodySink& sink);

// address, then "?" (or "&" when it has one) and query when not empty.
std::string JoinUrl(const char* address, const char* query);

}  // namespace skylex
