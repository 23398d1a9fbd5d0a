// dde: conversations between programs in the manner of the DDE management
// library, carried over window messages (platform/winmsg.h). The calls and
// constants keep the library's names and values, so that servers and
// clients written against them read as usual; only what this suite uses
// is here (no advise loops, no asynchronous transactions).
//
// Instances. DdeInitialize makes an instance for the calling thread; its
// callback runs on that thread, from the thread's window-message pump (the
// Qt pump in the application), and may be re-entered while a handler runs
// a nested loop. Each service registered with DdeNameService is one window
// endpoint of class "QarnDde." + the upper-cased service name, whose title
// is that name; it takes only the transaction message from other
// processes, and the window layer refuses peers of another uid, frames
// over its cap and frames not complete by their deadline. Frames:
// docs/dde-messages.md.
//
// String handles (HSZ) are process-wide atoms: one handle per text,
// compared without case (ASCII and simple Unicode upper-casing), reference
// counted by DdeCreateStringHandle / DdeKeepStringHandle /
// DdeFreeStringHandle. Handles are 32-bit numbers, so HSZPAIR records are
// 8 bytes. Data handles (HDDEDATA) are numbers too, from 0x10000 on; values
// below that are the flag answers of pokes (1, DDE_FACK) and never name
// data. A data handle belongs to its creator until it is returned from a
// callback (the layer then sends and frees it) or freed.
//
// Conversations: a server conversation is bound to the process that
// connected; a frame naming a conversation of another process is refused,
// and a malformed frame ends the conversation it names (the server sees
// XTYP_DISCONNECT), nothing else.
//
// Threads: instances, handles and conversations may be used from any
// thread; callbacks run on the instance's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using HSZ = uint32_t;
using HCONV = uint32_t;
using HDDEDATA = uintptr_t;

// Data handles are numbered from here; smaller values are flag answers.
inline constexpr HDDEDATA kDdeDataHandleBase = 0x10000;

// Transaction types and classes.
inline constexpr uint32_t XCLASS_BOOL = 0x1000;
inline constexpr uint32_t XCLASS_DATA = 0x2000;
inline constexpr uint32_t XCLASS_FLAGS = 0x4000;
inline constexpr uint32_t XCLASS_NOTIFICATION = 0x8000;
inline constexpr uint32_t XCLASS_MASK = 0xFC00;
inline constexpr uint32_t XTYP_ERROR = 0x8002;
inline constexpr uint32_t XTYP_ADVDATA = 0x4010;
inline constexpr uint32_t XTYP_ADVREQ = 0x2022;
inline constexpr uint32_t XTYP_ADVSTART = 0x1030;
inline constexpr uint32_t XTYP_ADVSTOP = 0x8040;
inline constexpr uint32_t XTYP_EXECUTE = 0x4050;
inline constexpr uint32_t XTYP_CONNECT = 0x1062;
inline constexpr uint32_t XTYP_CONNECT_CONFIRM = 0x8072;
inline constexpr uint32_t XTYP_POKE = 0x4090;
inline constexpr uint32_t XTYP_DISCONNECT = 0x80C2;
inline constexpr uint32_t XTYP_REQUEST = 0x20B0;
inline constexpr uint32_t XTYP_WILDCONNECT = 0x20E2;

inline constexpr uint32_t DDE_FACK = 0x8000;
inline constexpr uint32_t DDE_FBUSY = 0x4000;
inline constexpr uint32_t DDE_FNOTPROCESSED = 0;

inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_UNICODETEXT = 13;
inline constexpr int CP_WINANSI = 1004;
inline constexpr int CP_WINUNICODE = 1200;

inline constexpr uint32_t DNS_REGISTER = 0x0001;
inline constexpr uint32_t DNS_UNREGISTER = 0x0002;
inline constexpr uint32_t APPCMD_FILTERINITS = 0x00000020;
inline constexpr uint32_t CBF_FAIL_ADVISES = 0x00004000;
inline constexpr uint32_t CBF_SKIP_CONNECT_CONFIRMS = 0x00040000;

inline constexpr uint32_t DMLERR_NO_ERROR = 0;
inline constexpr uint32_t DMLERR_DATAACKTIMEOUT = 0x4002;
inline constexpr uint32_t DMLERR_DLL_USAGE = 0x4004;
inline constexpr uint32_t DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr uint32_t DMLERR_MEMORY_ERROR = 0x4008;
inline constexpr uint32_t DMLERR_NO_CONV_ESTABLISHED = 0x400A;
inline constexpr uint32_t DMLERR_NOTPROCESSED = 0x4009;
inline constexpr uint32_t DMLERR_SERVER_DIED = 0x400E;
inline constexpr uint32_t DMLERR_SYS_ERROR = 0x400F;
inline constexpr uint32_t DMLERR_UNFOUND_QUEUE_ID = 0x4011;

// Longest topic, item or service name, in UTF-16 units (an atom's limit).
inline constexpr size_t kDdeMaxName = 255;

struct SECURITY_QUALITY_OF_SERVICE {
    uint32_t Length = 0;
    uint32_t ImpersonationLevel = 0;
    uint8_t ContextTrackingMode = 0;
    uint8_t EffectiveOnly = 0;
};

// 36 bytes on the wire (cb first), as the library's record.
struct CONVCONTEXT {
    uint32_t cb = 36;
    uint32_t wFlags = 0;
    uint32_t wCountryID = 0;
    int32_t iCodePage = CP_WINUNICODE;
    uint32_t dwLangID = 0;
    uint32_t dwSecurity = 0;
    SECURITY_QUALITY_OF_SERVICE qos;
};
inline constexpr uint32_t kConvContextSize = 36;

struct HSZPAIR {
    HSZ hszSvc = 0;
    HSZ hszTopic = 0;
};

// For XTYP_CONNECT and XTYP_WILDCONNECT, dwData1 points at the client's
// CONVCONTEXT (0 when it gave none) for the duration of the call.
using PFNCALLBACK = HDDEDATA (*)(uint32_t type, uint32_t format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA data, uintptr_t dwData1, uintptr_t dwData2);

// Instance. 0 on success (the id in *inst), else a DMLERR value.
uint32_t DdeInitialize(uint32_t* inst, PFNCALLBACK callback, uint32_t flags, uint32_t reserved);
// Unregisters the instance's services, ends its conversations and frees
// its data handles.
bool DdeUninitialize(uint32_t inst);
uint32_t DdeGetLastError(uint32_t inst);
// Nothing is asynchronous here: answers true for a known instance.
bool DdeAbandonTransaction(uint32_t inst, HCONV conv, uint32_t transaction);

// String handles. The code page must be CP_WINUNICODE; names over
// kDdeMaxName units answer 0.
HSZ DdeCreateStringHandle(uint32_t inst, const char16_t* text, int code_page);
bool DdeFreeStringHandle(uint32_t inst, HSZ hsz);
bool DdeKeepStringHandle(uint32_t inst, HSZ hsz);
// 0 equal, -1 / 1 by the upper-cased texts (0 sorts first).
int DdeCmpStringHandles(HSZ a, HSZ b);
// The text as first created; empty for 0 or an unknown handle.
std::u16string DdeQueryString(uint32_t inst, HSZ hsz);

// Data handles. DdeCreateDataHandle copies `bytes` bytes of src (zeros when
// src is null) at `offset`; DdeAddData writes at offset, growing the data.
HDDEDATA DdeCreateDataHandle(uint32_t inst, const void* src, size_t bytes, size_t offset, HSZ item,
                             uint32_t format, uint32_t flags);
HDDEDATA DdeAddData(HDDEDATA data, const void* src, size_t bytes, size_t offset);
// Copies at most `capacity` bytes from offset; dst null answers the size.
size_t DdeGetData(HDDEDATA data, void* dst, size_t capacity, size_t offset);
// The bytes in place (valid until DdeUnaccessData or the free); null for a
// bad handle.
uint8_t* DdeAccessData(HDDEDATA data, size_t* size);
bool DdeUnaccessData(HDDEDATA data);
bool DdeFreeDataHandle(HDDEDATA data);
uint32_t DdeDataFormat(HDDEDATA data);

// The window class of a service's endpoint: "QarnDde." and the upper-cased
// name (UTF-8).
std::string DdeServiceClass(std::u16string_view service);

// Server: registers or unregisters a service (hsz 0 with DNS_UNREGISTER:
// every service of the instance). Answers non-zero on success.
uintptr_t DdeNameService(uint32_t inst, HSZ service, HSZ reserved, uint32_t command);

// Client. DdeConnect finds the newest server of the service (another
// process's or this one's) and asks it for the topic; context null sends
// none. 0 when nobody accepted (DdeGetLastError tells why).
HCONV DdeConnect(uint32_t inst, HSZ service, HSZ topic, const CONVCONTEXT* context);
bool DdeDisconnect(HCONV conv);
// Every (service, topic) pair that the servers of `service` (0: every
// service) offer for `topic` (0: every topic); the handles are new
// references of the caller's.
std::vector<HSZPAIR> DdeWildConnect(uint32_t inst, HSZ service, HSZ topic, const CONVCONTEXT* context);
// XTYP_REQUEST answers a new data handle of the caller (0: no data);
// XTYP_POKE and XTYP_EXECUTE answer 1 when the server acknowledged, with
// the server's flags in *result. timeout_ms bounds the wait.
HDDEDATA DdeClientTransaction(const void* data, size_t bytes, HCONV conv, HSZ item, uint32_t format,
                              uint32_t type, int timeout_ms, uint32_t* result);
