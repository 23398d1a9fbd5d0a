/* The QN interface of libqnapiu.so: plain C functions through which a
 * program creates, opens, reads and writes dictionaries of format
 * generation 5 (docs/dictionary-format-gen5.md). Every text is UTF-16,
 * NUL-terminated.
 *
 * Calls answer 1 for success and 0 for failure unless said otherwise; the
 * error number of a failure is read with QNGetErrorCode. A handle belongs to
 * one thread at a time; the library takes no locks, so callers on several
 * threads serialise QNGetErrorMessage themselves.
 *
 * Pointers handed out (QNGetHeader, QNGetFileName) belong to the open
 * dictionary and stay valid until QNClose. */
#ifndef QNAPIU_H
#define QNAPIU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t QNWCHAR;
#else
#include <uchar.h>
typedef char16_t QNWCHAR;
#endif

/* The calling convention of the exports: the platform's own. */
#define QNAPI

/* The handle: allocated by the library, owned by the caller from
 * QNCreateHandle to QNDeleteHandle, opaque to it. */
typedef struct _QNC _QNC;

/* Flags of QNOpenOptions. */
#define QN_OPEN_READONLY 0x1
#define QN_OPEN_INTERNET 0x2
#define QN_OPEN_LOCAL_MODE 0x4

/* The option record of QNOpenEx, in this field order. */
typedef struct QNOpenOptions {
    uint32_t flags;
    const QNWCHAR* url;
    const QNWCHAR* proxy;
    int32_t proxy_port;
    const QNWCHAR* user;
    const QNWCHAR* password;
} QNOpenOptions;

/* 4097, the interface version. */
int32_t QNAPI QNGetVersion(void);
/* 1 when the file opens as a generation-5 dictionary (read-only), else 0. */
int32_t QNAPI QNIsQarn(const QNWCHAR* path);

/* A new, empty handle; null when memory runs out. */
_QNC* QNAPI QNCreateHandle(void);
/* Closes what is open on the handle, then frees it; null is ignored. */
void QNAPI QNDeleteHandle(_QNC* handle);

/* Opens a dictionary on the handle (a dictionary still open on it is
 * closed first). Without the read-only flag a file that cannot be written
 * (error 16) opens read-only; one in use elsewhere (17) does not open. */
int32_t QNAPI QNOpen(_QNC* handle, const QNWCHAR* path, int32_t read_only);
int32_t QNAPI QNOpenEx(_QNC* handle, const QNWCHAR* path, const QNOpenOptions* options);
/* Creates an empty dictionary (type 9, or 137, a read-only dictionary,
 * when *option is nonzero) and leaves it open on the handle. */
int32_t QNAPI QNCreate(_QNC* handle, const QNWCHAR* path, const int32_t* option);
/* 1 when a dictionary was open and is closed now, else 0. */
int32_t QNAPI QNClose(_QNC* handle);

/* Nonzero: deferred writing until QNClose or QNSetFastMode(handle, 0). */
void QNAPI QNSetFastMode(_QNC* handle, int32_t flag);
/* Stores the four numbers; answers the fourth. */
int32_t QNAPI QNSetCodePage(_QNC* handle, int32_t a, int32_t b, int32_t c, int32_t d);
/* The open dictionary's 256-byte header, null when none is open. */
const uint8_t* QNAPI QNGetHeader(_QNC* handle);
/* The file name as it was given, null when none is open. */
const QNWCHAR* QNAPI QNGetFileName(_QNC* handle);
/* The header's format version, 0 when none is open. */
int32_t QNAPI QNGetDicVersion(_QNC* handle);
/* The number of words; all three agree; 0 when none is open. */
int32_t QNAPI QNGetWordNum(_QNC* handle);
int32_t QNAPI QNGetIndexNum(_QNC* handle);
int32_t QNAPI QNGetNumWord(_QNC* handle);
/* Accepted and ignored. */
void QNAPI QNSetDivRatio(_QNC* handle, int32_t ratio);
/* The open dictionary's error number, else that of the last failed open
 * or create on the handle. */
int32_t QNAPI QNGetErrorCode(_QNC* handle);
/* The message text of an error number, or null: this library carries no
 * message texts, so every number answers null. */
const QNWCHAR* QNAPI QNGetErrorMessage(int32_t error);

#ifdef __cplusplus
}
#endif

#endif /* QNAPIU_H */
