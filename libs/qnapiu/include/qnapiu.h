/* The QN interface of libqnapiu.so: plain C functions through which a
 * program creates, opens, searches, reads and writes dictionaries of format
 * generation 5 (docs/dictionary-format-gen5.md), with their attached
 * objects, checks and re-packs them, and keeps the local copies of shared
 * internet dictionaries. Every text is UTF-16, NUL-terminated.
 *
 * Calls answer 1 for success and 0 for failure unless said otherwise; the
 * error number of a failure is read with QNGetErrorCode. Search steps
 * answer 1 for a hit, 0 for no hit in this step (step again), -1 for an
 * error and -2 when no record is left. A handle belongs to one thread at a
 * time; the library takes no locks, and its process-wide state (message
 * texts, the driver bridge, the live objects) is unguarded, so callers on
 * several threads serialise their calls.
 *
 * Ownership: the header, file-name and message pointers the library hands
 * out stay its own (valid until QNClose, or through three more message
 * calls). Records are the caller's; the texts and objects a filled entry
 * record points to belong to the handle and stay valid until the next
 * search, look-up or record call on it. Objects and strings are made and
 * freed only through the library; the packed bitmap of QNBitmapToDIB is
 * malloc'ed and freed by the caller with free. */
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
/* An attached object and a string object: opaque. */
typedef struct QNObject QNObject;
typedef struct _QNString _QNString;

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

/* The header of a dictionary file, as QNGetHeaderInfo copies it: 332
 * bytes, every byte not listed zero. The two text areas are left zero. */
typedef struct QNHeaderInfo {
    uint8_t text1[200];
    uint8_t text2[80];
    uint16_t headerSize;     /* 280, header offset 150 */
    uint16_t version;        /* 282, 140 */
    uint16_t maxHeadword;    /* 284, 142 */
    uint16_t value144;       /* 286, 144 */
    uint32_t indexBytes;     /* 288, index units x unit size */
    uint32_t indexEntries;   /* 292, 192 */
    uint32_t indexUnits;     /* 296, 148 */
    uint32_t unitSize;       /* 300, 146 */
    uint32_t dataUnits;      /* 304, 196 */
    uint32_t firstFree;      /* 308, 188 */
    uint32_t words;          /* 312, 160 */
    uint8_t byte164;         /* 316 */
    uint8_t type;            /* 317, 165 */
    uint8_t byte166;         /* 318 */
    uint8_t wideIndex;       /* 319, 182: 1 for 32-bit block numbers */
    uint32_t objectCounter;  /* 320, 168 */
    uint8_t zero324[4];
    uint8_t byte167;         /* 328 */
    uint8_t zero329[3];
} QNHeaderInfo;

/* The entry record. The library fills at most QN_RECORD_OBJECTS object
 * pointers, the count saying how many; a record handed to the library
 * carries as many pointers as its count says. */
#define QN_RECORD_OBJECTS 16
typedef struct QNEntryRec {
    const QNWCHAR* word;
    const QNWCHAR* translation;    /* or null */
    const QNWCHAR* example;        /* or null */
    const QNWCHAR* pronunciation;  /* or null */
    uint8_t reserved[16];          /* neither read nor written */
    uint8_t attribute;             /* level in bits 0-3, marks in 4-7 */
    uint8_t unused[3];
    int32_t objectCount;
    QNObject* objects[QN_RECORD_OBJECTS];
} QNEntryRec;

/* Import modes of QNQueryRecord for a word the dictionary holds. */
#define QN_QUERY_MERGE 1          /* word lists merged */
#define QN_QUERY_KEEP_LONGER 2    /* the longer translation stays */
#define QN_QUERY_SKIP 3
#define QN_QUERY_OVERWRITE 4
#define QN_QUERY_APPEND_COMMA 5   /* appended with "," */
#define QN_QUERY_APPEND_LINE 6    /* appended with CR LF */

/* The control block of QNQueryRecord (32 bytes); the library only adds to
 * the three counters, which the caller clears before a run. */
typedef struct QNQueryBlock {
    int32_t mode;
    int32_t unused4;
    int32_t unused8;
    int32_t mergeFlags;   /* for modes 1, 5 and 6 */
    int32_t unused16;
    int32_t existing;     /* held words written, or refused as over-long */
    int32_t added;        /* new words added */
    int32_t tooLong;      /* records refused as over-long */
} QNQueryBlock;

/* The callback of the check and the optimisation: (event, control record). */
typedef int32_t (*QNCheckCallback)(int32_t event, void* record);

/* The control record of QNDicCheck. Events: 1 a finding (message and
 * location; answer -1 stops, 0 goes on, other values ask for the repair
 * where one exists, 2 also for the later ones of the kind), 2 progress
 * (unit, percent), 3 a status message, 5 progress (records, percent), 7
 * "stop now?" (nonzero stops), 8 a unit could not be read, 9 the link check
 * failed inside. This library has no message texts: a message is empty,
 * or holds only the finding's unit numbers in brackets. */
typedef struct QNCheckControl {
    QNCheckCallback callback;
    int32_t unit;
    int32_t records;
    int32_t percent;
    int32_t unused;
    const QNWCHAR* message;
    const QNWCHAR* location;   /* or null */
} QNCheckControl;

/* The control record of QNOptimize. Events: 6 percent changed, 7 "stop
 * now?", 11 packed, 12 stopped, 13 a fault (kind: 0 images left over, 1
 * the free units disagree, 2 a write failed), 3 and 4 messages. */
typedef struct QNOptimizeControl {
    QNCheckCallback callback;
    int32_t unused4;
    int32_t unused8;
    int32_t percent;
    int32_t unused16;
    const QNWCHAR* message;
    int32_t unused24;
    int32_t unused28;
    int32_t fault;
} QNOptimizeControl;

/* Object types. */
#define QN_OBJECT_BINARY 0
#define QN_OBJECT_OLE 1
#define QN_OBJECT_FILE 2
#define QN_OBJECT_SOUND 3

/* The OLE parameter record (64 bytes; the bytes below 36 are neither
 * written nor read by the library). */
typedef struct QNOleParam {
    uint8_t reserved[36];
    int32_t rect[4];      /* 36: 0, 0, width, height */
    int32_t kind;         /* 52: 1, 2 or 5 */
    int16_t scale;        /* 56: display scale in percent */
    int16_t ratio;        /* 58: height ratio in percent */
    int32_t dataSize;     /* 60: size of the data image */
} QNOleParam;

/* A bitmap for QNBitmapToDIB: `height` rows of `stride` bytes from the
 * top, pixels of 1, 2, 4 or 8 bits (indices into the palette), 16 (RGB
 * 5-6-5, little-endian), 24 (B, G, R) or 32 bits (B, G, R, unused). */
typedef struct QNBitmap {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t stride;
    const void* pixels;
    const uint32_t* palette;   /* 0x00RRGGBB entries, or null */
    int32_t paletteCount;
} QNBitmap;
/* A logical palette (0x00RRGGBB entries). */
typedef struct QNPalette {
    int32_t count;
    const uint32_t* entries;
} QNPalette;

/* --- handle and frame --- */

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
 * (error 16) opens read-only; one in use elsewhere (17) does not open.
 * A change that a writer killed part-way left unfinished ("<file>-journal"
 * beside the file) is rolled back first, by a read-only open too, when
 * this process may write the file; otherwise the open fails with error 26
 * (QN_ERROR_UNFINISHED_CHANGE) and nothing of the half-written file is
 * read: a later open by a writer rolls the change back. */
#define QN_ERROR_UNFINISHED_CHANGE 26
int32_t QNAPI QNOpen(_QNC* handle, const QNWCHAR* path, int32_t read_only);
/* QNOpen with options; with QN_OPEN_INTERNET the local copy of an internet
 * dictionary, its server and user kept in the ".nd" file beside it and its
 * password stored protected. Outside local mode this build cannot reach a
 * server: the dictionary opens on its local copy and the error number says
 * 20. */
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

/* --- header and extended header --- */

/* The header of a file, read without opening it for use (also while
 * another program writes it); 0 when it is no generation-5 dictionary
 * (the record is then untouched). */
int32_t QNAPI QNGetHeaderInfo(const QNWCHAR* path, QNHeaderInfo* info);
/* Named values of the extended header (8-bit names). An integer missing or
 * empty answers the default; a missing text leaves the string as it was.
 * The text call answers the string's length. */
int32_t QNAPI QNGetExtHeaderInt(_QNC* handle, const char* name, int32_t value_default);
int32_t QNAPI QNSetExtHeaderInt(_QNC* handle, const char* name, int32_t value);
int32_t QNAPI QNGetExtHeaderStr(_QNC* handle, const char* name, _QNString* string);
int32_t QNAPI QNSetExtHeaderStr(_QNC* handle, const char* name, const QNWCHAR* text);

/* --- searches --- */

/* Starts a search for the word with the engine's mode word (bits 0-10 the
 * mode, 0x800 ignore case, 0x1000 at the start). */
int32_t QNAPI QNInitSearch(_QNC* handle, const QNWCHAR* word, int32_t mode);
/* The incremental search: the words that begin with `word`, then -2. */
int32_t QNAPI QNInitIncSearch(_QNC* handle, const QNWCHAR* word);
/* A search of the mode over every word (the word is not looked at). */
int32_t QNAPI QNSetAllSearch(_QNC* handle, const QNWCHAR* word, int32_t mode);
/* Every word in key order. */
int32_t QNAPI QNInitScan(_QNC* handle);
int32_t QNAPI QNGetNextSearch(_QNC* handle, QNEntryRec* record);
int32_t QNAPI QNGetPrevSearch(_QNC* handle, QNEntryRec* record);
/* Places the running search at the word: with `after` the next step gives
 * the word after it; without, the located word itself (with `before`, or
 * when the word is not held exactly). An empty word: the end with `after`,
 * else the start. 0, or -1. */
int32_t QNAPI QNJumpAS(_QNC* handle, const QNWCHAR* word, int32_t after, int32_t before);
/* The first word not before `word` (1), 0 when there is none. */
int32_t QNAPI QNBSearch(_QNC* handle, const QNWCHAR* word, QNEntryRec* record);
/* 1 when the dictionary holds exactly the word. */
int32_t QNAPI QNFind(_QNC* handle, const QNWCHAR* word, QNEntryRec* record);
/* The next step starts at index entry n; 0 when n is not below the count. */
int32_t QNAPI QNDirectJump(_QNC* handle, int32_t entry);
/* The search position in percent. */
int32_t QNAPI QNGetPercent(_QNC* handle);

/* --- records --- */

/* Adds the entry, or replaces the one the word has. */
int32_t QNAPI QNRecord(_QNC* handle, const QNEntryRec* record);
/* Replaces the entry of a word the dictionary holds; 0 when it has none. */
int32_t QNAPI QNUpdate(_QNC* handle, const QNEntryRec* record);
/* 1 also when the word was not there. */
int32_t QNAPI QNErase(_QNC* handle, const QNWCHAR* word);
int32_t QNAPI QNRename(_QNC* handle, const QNWCHAR* old_word, const QNWCHAR* new_word);
int32_t QNAPI QNChangeJapa(_QNC* handle, const QNWCHAR* word, const QNWCHAR* translation);
int32_t QNAPI QNChangeExp(_QNC* handle, const QNWCHAR* word, const QNWCHAR* example);
/* The attribute byte (the body's field bit stays as stored), the level
 * (0-15) and a bounded level step; 1 when the word exists. */
int32_t QNAPI QNSetAttr(_QNC* handle, const QNWCHAR* word, int32_t value);
int32_t QNAPI QNChangeLevel(_QNC* handle, const QNWCHAR* word, int32_t level);
int32_t QNAPI QNAddLevel(_QNC* handle, const QNWCHAR* word, int32_t delta, int32_t minimum, int32_t maximum);
/* Imports one record under the block's mode; 0, or -1 when a write failed
 * (the error number stays in the dictionary). */
int32_t QNAPI QNQueryRecord(_QNC* handle, const QNEntryRec* record, QNQueryBlock* block);
/* Checks a dictionary file; 1 when it could be opened (the findings go to
 * the callback), else 0 with the error in the handle. */
int32_t QNAPI QNDicCheck(_QNC* handle, const QNWCHAR* path, QNCheckControl* control);
/* Re-packs a dictionary file; 1 when it could be opened. A run that fails
 * or is killed leaves the file as it was. */
int32_t QNAPI QNOptimize(_QNC* handle, const QNWCHAR* path, QNOptimizeControl* control);

/* --- attached objects --- */

/* A new object of a type for the open dictionary; null for another type. */
QNObject* QNAPI QNCreateObject(_QNC* handle, int32_t type);
int32_t QNAPI QNDeleteObject(QNObject* object);
int32_t QNAPI QNGetObjectType(QNObject* object);
int32_t QNAPI QNGetObjectId(QNObject* object);
/* Copies the title into the buffer (room for its length + 1) when given;
 * answers its length. */
int32_t QNAPI QNGetObjTitle(QNObject* object, QNWCHAR* buffer);
int32_t QNAPI QNSetObjTitle(QNObject* object, const QNWCHAR* title);
/* File links (type 2). */
int32_t QNAPI QNGetDataFileLink(QNObject* object, QNWCHAR* buffer);
int32_t QNAPI QNGetFileLinkName(QNObject* object, QNWCHAR* buffer);
int32_t QNAPI QNSetDataFileLink(QNObject* object, const QNWCHAR* path);
int32_t QNAPI QNSetFileLinkName(QNObject* object, const QNWCHAR* path);
/* A linked sound (type 3): the file, and two words of its format block. */
int32_t QNAPI QNSetDataPCMLINK(QNObject* object, const QNWCHAR* path, int32_t a, int32_t b);
/* Binary data (type 0). QNSetDataBinary does not copy the bytes: they stay
 * the caller's, valid while the object uses them, never freed by it. */
int32_t QNAPI QNGetLengthBinary(QNObject* object);
const void* QNAPI QNGetDataBinary(QNObject* object);
int32_t QNAPI QNGetExtraData(QNObject* object);
int32_t QNAPI QNSetDataBinary(QNObject* object, const void* data, int32_t length, int32_t extra);
/* OLE objects (type 1), kept through the EPWING driver's OLE service. */
int32_t QNAPI QNGetOleObjParam(QNObject* object, QNOleParam* param);
int32_t QNAPI QNGetOleObjData(QNObject* object, void* buffer, int32_t* aspect);
int32_t QNAPI QNSetOleObj(QNObject* object, const QNOleParam* param, const void* data, int32_t length,
                          int32_t aspect);

/* --- strings and bitmaps --- */

/* A new string of exactly `length` characters of the text (empty when the
 * text is null); null for a negative length or without memory. */
_QNString* QNAPI QNCreateString(const QNWCHAR* text, int32_t length);
/* Frees the string; answers null. */
_QNString* QNAPI QNDeleteString(_QNString* string);
/* Replaces the text; answers the source just past what was copied, null
 * when the source or the string is null or memory ran out (the old text
 * stays). */
const QNWCHAR* QNAPI QNSetString(_QNString* string, const QNWCHAR* text, int32_t length);
const QNWCHAR* QNAPI QNGetString(_QNString* string);
int32_t QNAPI QNGetStringLength(_QNString* string);
/* A packed device-independent bitmap (40-byte header, colour table, rows
 * from the bottom) of 1, 4, 8 or 24 bits per pixel; null for a bitmap
 * that cannot be read. The palette, when given, is the colour table of
 * indexed pixels (else the bitmap's own, else black to white). */
void* QNAPI QNBitmapToDIB(const QNBitmap* bitmap, const QNPalette* palette);

/* --- internet dictionaries --- */

/* 1 as soon as the client has nothing left to send, 0 when the time ran
 * out first. */
int32_t QNAPI QNWaitNetUpdate(uint32_t milliseconds);

#ifdef __cplusplus
}
#endif

#endif /* QNAPIU_H */
