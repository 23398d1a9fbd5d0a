/* skylex: the HTTP and XML library of the program, "libskylex.so".
 *
 * The program and the Unicode access library load it at run time (dlopen)
 * and bind its C functions by name; no caller links it. Each request is a
 * block whose first field is its size (sizeof of the block the caller was
 * built with): the library refuses a block it does not know, so callers and
 * library can grow apart safely. docs/skylex-interface.md gives the offsets.
 *
 * What every request does:
 *   - only "http://" and "https://" addresses, also for redirects (at most
 *     5 are followed); any other scheme is refused (SKX_E_PROTOCOL);
 *   - TLS peers are always verified against the system's certificate store
 *     (no flag or field turns it off);
 *   - a connection that does not open within the connect time-out, or a
 *     transfer slower than 1 byte a second for the low-speed time, fails;
 *   - a proxy named in the block is used; without one the environment's
 *     proxies (http_proxy, https_proxy, no_proxy...) apply;
 *   - the request ends early, with SKX_E_CANCELLED, when CancelConnect was
 *     called on its block (from any thread; seen within 100 ms) or when the
 *     body callback answers 0.
 *
 * Results: 0 success; 100-599 an HTTP status other than the one expected
 * (200, or any 2xx for uploads); 12000 and above a network error number
 * (the SKX_E_ values below); negative values are faults of the call.
 *
 * XML answers are parsed as they arrive into the block's element callbacks
 * (UTF-8). An answer above 8 MiB, elements nested deeper than 64, a DOCTYPE
 * that declares entities, and references to external entities end the parse
 * with SKX_E_RESPONSE; nothing is ever fetched for an entity.
 *
 * Ownership: blocks and their texts stay the caller's and must live until
 * the call returns. A response (SkxResponse) belongs to the library until
 * DeleteHttpRes; a text from MakeURI until FreeURI.
 * Threads: every function may be called from any thread; one block serves
 * one request at a time.
 */
#ifndef SKYLEX_H
#define SKYLEX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Network error numbers (the numbering the program's error texts keep). */
enum {
    SKX_OK = 0,
    SKX_E_BLOCK = -1,       /* unknown block size or missing address */
    SKX_E_FILE = -3,        /* the upload file cannot be opened */
    SKX_E_TIMEOUT = 12002,
    SKX_E_INTERNAL = 12004,
    SKX_E_URL = 12005,
    SKX_E_PROTOCOL = 12006, /* not http or https (also after a redirect) */
    SKX_E_RESOLVE = 12007,
    SKX_E_CANCELLED = 12017,
    SKX_E_CONNECT = 12029,
    SKX_E_ABORTED = 12030,  /* connection ended early, body shorter than announced */
    SKX_E_RESET = 12031,
    SKX_E_CERT_UNTRUSTED = 12045,
    SKX_E_RESPONSE = 12152, /* unreadable answer, too many redirects, bad XML */
    SKX_E_PROXY = 12156,
    SKX_E_TLS = 12157
};

/* Request flags. */
enum {
    SKX_POST = 0x01 /* POST (XML requests; HTTP requests post when a body is given) */
};

/* Body callback: one chunk of the answer's body as it arrives, with the
 * answer's status and the length the server announced (0 when none).
 * Answer nonzero to go on, 0 to stop (the request then ends with
 * SKX_E_CANCELLED). */
typedef int (*SkxBodyProc)(void* user, int status, const void* data, size_t size, int64_t announced);

/* XML callbacks. attributes: name, value, ..., NULL. Text comes in pieces
 * of `length` bytes (not NUL-terminated). */
typedef void (*SkxStartProc)(void* user, const char* name, const char** attributes);
typedef void (*SkxEndProc)(void* user, const char* name);
typedef void (*SkxTextProc)(void* user, const char* text, int length);

/* Both blocks begin with this header; CancelConnect sets `cancel`. */
typedef struct SkxBlockHeader {
    uint32_t size;
    uint32_t flags;
    volatile int32_t cancel;
    int32_t connect_timeout_ms; /* 0: 15000 */
} SkxBlockHeader;

typedef struct XMLRequestBlock {
    uint32_t size; /* sizeof(XMLRequestBlock) */
    uint32_t flags;
    volatile int32_t cancel;
    int32_t connect_timeout_ms;
    const char* address;     /* "http(s)://host[:port]/path", no query */
    const char* query;       /* without "?"; NULL or "" for none */
    const char* proxy_host;  /* NULL or "": the environment's proxies */
    int32_t proxy_port;      /* 0: the scheme's default */
    int32_t low_speed_time;  /* seconds; 0: 30 */
    SkxStartProc start;
    SkxEndProc end;
    SkxTextProc text;
    void* user;
    const void* post_data;   /* SKX_POST: the body, post_size bytes */
    size_t post_size;
    const char* content_type; /* SKX_POST: NULL gives "text/xml" */
    int32_t status;          /* out: the HTTP status, 0 when none came */
    int32_t error;           /* out: the result */
} XMLRequestBlock;

typedef struct HttpRequestBlock {
    uint32_t size; /* sizeof(HttpRequestBlock) */
    uint32_t flags;
    volatile int32_t cancel;
    int32_t connect_timeout_ms;
    const char* address;
    const char* query;
    const char* proxy_host;
    int32_t proxy_port;
    int32_t low_speed_time;
    const char* headers;      /* extra request header lines joined by "\r\n", or NULL */
    const char* content_type; /* of a posted body; NULL gives "application/octet-stream" */
    const char* upload_file;  /* POST the bytes of this file (UTF-8 path), streamed */
    const void* post_data;    /* else POST these bytes when not NULL */
    size_t post_size;
    SkxBodyProc body;         /* NULL: the body is kept in the response */
    void* user;
    int64_t max_body;         /* cap of a kept body in bytes; 0: 8 MiB */
} HttpRequestBlock;

typedef struct SkxResponse SkxResponse;

typedef struct SkxResponseInfo {
    uint32_t size;        /* sizeof(SkxResponseInfo), set by the caller */
    int32_t result;       /* as the Results paragraph above */
    int32_t status;       /* HTTP status, 0 when no answer came */
    int64_t announced;    /* Content-Length, 0 when none */
    const void* body;     /* the kept body (no body callback), owned by the response */
    size_t body_size;
    const char* content_type; /* of the answer, "" when none */
} SkxResponseInfo;

/* address + "?" + the pairs (key, value, ..., NULL), each value percent-
 * encoded (unreserved characters and "," stay); a key is written even when
 * its value is NULL or "". When the address already has a query the pairs
 * follow an "&". NULL for an address that is not http or https. */
char* MakeURI(const char* address, const char* const* pairs);
void FreeURI(char* uri);

/* XML requests: GET (or POST with SKX_POST), the answer must be 200 and is
 * parsed into the callbacks. Answer the result, also kept in block->error. */
int RequestXMLS(XMLRequestBlock* block);
int GetXML(XMLRequestBlock* block);  /* always GET */
int PostXML(XMLRequestBlock* block); /* always POST */

/* An HTTP request; NULL only for a block it refuses. The result and the
 * answer are read with GetHttpRes. */
SkxResponse* RequestHttpSX(HttpRequestBlock* block);
int GetHttpRes(const SkxResponse* response, SkxResponseInfo* info);
void DeleteHttpRes(SkxResponse* response);

/* Asks the request running on this block (or the next one) to end. */
void CancelConnect(void* block);

#ifdef __cplusplus
}
#endif

#endif
