/* The QN interface of libqnapiw.so: plain C functions through which a
 * program creates, opens, searches, reads and writes dictionaries of the
 * format generations 2 to 4 (docs/dictionary-format-legacy.md), with their
 * attached objects and EPWING references, keeps word sets in memory,
 * imports and exports entries through auxiliary files, and checks and
 * re-packs dictionaries. Words and entry texts are CP932 bytes, stored as
 * given and ordered by plain byte comparison; paths are the system's bytes
 * (UTF-8). Every text is NUL-terminated.
 *
 * Calls answer 1 for success and 0 for failure unless said otherwise; the
 * error number of a failure is read with QNGetErrorCode, its text with
 * QNGetErrorMessage. Search steps answer 1 for a hit, 0 for no hit in this
 * step (step again), -1 for an error and -2 when no record is left. A
 * handle belongs to one thread at a time; the library takes no locks, and
 * its process-wide state (message texts, the driver bridge, the live
 * objects) is unguarded, so callers on several threads serialise.
 *
 * Ownership: header, file-name and message pointers stay the library's
 * (valid until QNClose, or through three more message calls). Records are
 * the caller's; the texts and objects a filled record points to belong to
 * the handle and stay valid until the next search, look-up, record or
 * auxiliary call on it. Link records of HyperLinkAdd and the list's
 * storage are malloc'ed; the list's owner frees both with free. */
#ifndef QNAPIW_H
#define QNAPIW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QNAPI

typedef struct _QNC _QNC;
typedef struct QNObject QNObject;

/* The header of a dictionary file, as QNGetHeaderInfo copies it: 192
 * bytes, every byte not listed zero; offsets in the comments are those of
 * the dictionary's header ("v" its format version). */
typedef struct QNHeaderInfo {
    uint8_t text1[100];
    uint8_t text2[40];
    uint16_t headerSize;     /* 140, header 150 */
    uint16_t version;        /* 142, header 140 */
    uint16_t maxHeadword;    /* 144, header 142 */
    uint16_t value144;       /* 146, header 144 */
    uint32_t indexBytes;     /* 148: 148 x 146 when v >= 0x400, else 152 */
    uint32_t indexEntries;   /* 152: 192 when v >= 0x400, else 156 */
    uint32_t indexUnits;     /* 156: 148 */
    uint32_t blockSize;      /* 160: 146, x 16 when 0x300 <= v < 0x400 */
    int32_t dataUnits;       /* 164: 196 when v >= 0x400, else 158 */
    uint32_t firstFree;      /* 168: 188 */
    uint32_t words;          /* 172: 160 */
    uint8_t byte164;         /* 176 */
    uint8_t type;            /* 177: 165 */
    uint8_t byte166;         /* 178 */
    uint8_t wideIndex;       /* 179: 182 when v >= 0x400 */
    uint32_t objectCounter;  /* 180: 168 when v >= 0x300 */
    uint8_t zero184[4];
    uint8_t byte167;         /* 188: when v >= 0x300 */
    uint8_t zero189[3];
} QNHeaderInfo;

/* The entry record; at most QN_RECORD_OBJECTS object pointers. */
#define QN_RECORD_OBJECTS 16
typedef struct QNEntryRec {
    const char* word;
    const char* translation;    /* or null */
    const char* example;        /* or null */
    const char* pronunciation;  /* or null */
    uint8_t reserved[16];
    uint8_t attribute;          /* level in bits 0-3, marks in 4-7 */
    uint8_t unused[3];
    int32_t objectCount;
    QNObject* objects[QN_RECORD_OBJECTS];
} QNEntryRec;

/* Import modes of QNQueryRecord for a word the dictionary holds. */
#define QN_QUERY_MERGE 1
#define QN_QUERY_KEEP_LONGER 2
#define QN_QUERY_SKIP 3
#define QN_QUERY_OVERWRITE 4
#define QN_QUERY_APPEND_COMMA 5
#define QN_QUERY_APPEND_LINE 6

typedef struct QNQueryBlock {
    int32_t mode;
    int32_t unused4;
    int32_t unused8;
    int32_t mergeFlags;
    int32_t unused16;
    int32_t existing;
    int32_t added;
    int32_t tooLong;
} QNQueryBlock;

/* The callback of the check and the optimisation: (event, control record). */
typedef int32_t (*QNCheckCallback)(int32_t event, void* record);

/* The control record of QNDicCheck. Events: 1 a finding (message and
 * location; answer -1 stops), 2 progress (block, percent), 3 a status
 * message, 7 "stop now?" (nonzero stops). Messages are the library's CP932
 * texts. */
typedef struct QNCheckControl {
    QNCheckCallback callback;
    int32_t unit;
    int32_t records;
    int32_t percent;
    int32_t unused;
    const char* message;
    const char* location;   /* or null */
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
    const char* message;
    int32_t unused24;
    int32_t unused28;
    int32_t fault;
} QNOptimizeControl;

/* Object types; 7 is a reference into an EPWING book. */
#define QN_OBJECT_BINARY 0
#define QN_OBJECT_OLE 1
#define QN_OBJECT_FILE 2
#define QN_OBJECT_SOUND 3
#define QN_OBJECT_EPWING 7

typedef struct QNOleParam {
    uint8_t reserved[36];
    int32_t rect[4];
    int32_t kind;
    int16_t scale;
    int16_t ratio;
    int32_t dataSize;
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
typedef struct QNPalette {
    int32_t count;
    const uint32_t* entries;
} QNPalette;

/* Auxiliary file types of QNOpenAux, and its modes (bits 0-1 of flags). */
#define QN_AUX_DICTIONARY 1  /* a dictionary of generation 2 to 4 */
#define QN_AUX_TWO_LINE 2
#define QN_AUX_ONE_LINE 3
#define QN_AUX_MARKED 4      /* read only */
#define QN_AUX_CSV 5
#define QN_AUX_READ 1
#define QN_AUX_CREATE 2
#define QN_AUX_APPEND 3

/* The link record of HyperLinkAdd: all zero when made; the EPWING driver
 * that asks for it fills its first fields (the driver's own link record,
 * libs/yovu/include/yovu.h); the text, the rectangle and the further
 * numbers are the host's. `text` is malloc'ed text or null. */
typedef struct THyperLink {
    uint8_t kind;
    uint8_t owner;
    uint8_t reserved[2];
    int32_t flags;
    int32_t length;
    int32_t start;
    int32_t target;
    char* text;
    int32_t rect[4];
    int32_t numbers[4];
} THyperLink;

/* The caller's object-pointer list HyperLinkAdd appends to: `count` of
 * `capacity` pointers in malloc'ed `items`, grown by `step` when full. */
typedef struct QNLinkList {
    THyperLink** items;
    int32_t count;
    int32_t capacity;
    int32_t step;
} QNLinkList;

/* --- handle and frame (as in the Unicode library, 8-bit texts) --- */
int32_t QNAPI QNGetVersion(void);
int32_t QNAPI QNIsQarn(const char* path);
_QNC* QNAPI QNCreateHandle(void);
/* Also closes the auxiliary file. */
void QNAPI QNDeleteHandle(_QNC* handle);
int32_t QNAPI QNOpen(_QNC* handle, const char* path, int32_t read_only);
/* Type 0, or 128 (read-only dictionary) when *option is nonzero. */
int32_t QNAPI QNCreate(_QNC* handle, const char* path, const int32_t* option);
/* Closes and destroys the dictionary (a word set in memory too); 1. */
int32_t QNAPI QNClose(_QNC* handle);
void QNAPI QNSetFastMode(_QNC* handle, int32_t flag);
/* Stores the four numbers; answers the handle. */
_QNC* QNAPI QNSetCodePage(_QNC* handle, int32_t a, int32_t b, int32_t c, int32_t d);
const uint8_t* QNAPI QNGetHeader(_QNC* handle);
const char* QNAPI QNGetFileName(_QNC* handle);
int32_t QNAPI QNGetDicVersion(_QNC* handle);
int32_t QNAPI QNGetWordNum(_QNC* handle);
int32_t QNAPI QNGetIndexNum(_QNC* handle);
int32_t QNAPI QNGetNumWord(_QNC* handle);
void QNAPI QNSetDivRatio(_QNC* handle, int32_t ratio);
int32_t QNAPI QNGetErrorCode(_QNC* handle);
/* The CP932 text of an error number ("%s" for the dictionary's name), or
 * null for a number without one; valid through three more calls. */
const char* QNAPI QNGetErrorMessage(int32_t error);
int32_t QNAPI QNGetHeaderInfo(const char* path, QNHeaderInfo* info);
/* A word set in memory in place of the handle's dictionary (which is
 * closed first); `slot` is the handle. */
int32_t QNAPI QNCreateMem(_QNC* slot, int32_t unused1, int32_t unused2);

/* --- searches --- */
int32_t QNAPI QNInitSearch(_QNC* handle, const char* word, int32_t mode);
int32_t QNAPI QNInitIncSearch(_QNC* handle, const char* word);
int32_t QNAPI QNSetAllSearch(_QNC* handle, const char* word, int32_t mode);
int32_t QNAPI QNInitScan(_QNC* handle);
/* The next record of the scan: 1, -2 at the end, -1. */
int32_t QNAPI QNGetNextScan(_QNC* handle, QNEntryRec* record);
int32_t QNAPI QNGetNextSearch(_QNC* handle, QNEntryRec* record);
int32_t QNAPI QNGetPrevSearch(_QNC* handle, QNEntryRec* record);
int32_t QNAPI QNJumpAS(_QNC* handle, const char* word, int32_t after, int32_t before);
int32_t QNAPI QNBSearch(_QNC* handle, const char* word, QNEntryRec* record);
int32_t QNAPI QNFind(_QNC* handle, const char* word, QNEntryRec* record);
int32_t QNAPI QNDirectJump(_QNC* handle, int32_t entry);
int32_t QNAPI QNGetPercent(_QNC* handle);

/* --- records --- */
int32_t QNAPI QNRecord(_QNC* handle, const QNEntryRec* record);
int32_t QNAPI QNUpdate(_QNC* handle, const QNEntryRec* record);
int32_t QNAPI QNErase(_QNC* handle, const char* word);
int32_t QNAPI QNRename(_QNC* handle, const char* old_word, const char* new_word);
int32_t QNAPI QNChangeJapa(_QNC* handle, const char* word, const char* translation);
int32_t QNAPI QNChangeExp(_QNC* handle, const char* word, const char* example);
int32_t QNAPI QNSetAttr(_QNC* handle, const char* word, int32_t value);
int32_t QNAPI QNChangeLevel(_QNC* handle, const char* word, int32_t level);
int32_t QNAPI QNAddLevel(_QNC* handle, const char* word, int32_t delta, int32_t minimum, int32_t maximum);
/* Limits in bytes: translation 3000, example 20000, pronunciation 1000. */
int32_t QNAPI QNQueryRecord(_QNC* handle, const QNEntryRec* record, QNQueryBlock* block);

/* Checks a dictionary file; 1 when it could be read (the findings go to
 * the callback), else 0 with the error in the handle. */
int32_t QNAPI QNDicCheck(_QNC* handle, const char* path, QNCheckControl* control);
/* Re-packs a dictionary file; 1 when it could be opened. A run that is
 * stopped, fails or is killed leaves the file as it was. */
int32_t QNAPI QNOptimize(_QNC* handle, const char* path, QNOptimizeControl* control);

/* --- auxiliary files --- */
/* Opens an auxiliary file of a type on the handle (one at a time). */
int32_t QNAPI QNOpenAux(_QNC* handle, const char* path, int32_t flags, int32_t type);
void QNAPI QNCloseAux(_QNC* handle);
/* 0 at the end of the input with error 0, or with the error number. */
int32_t QNAPI QNReadAux(_QNC* handle, QNEntryRec* record);
/* 0 with error 29 when a merged entry could not be taken. */
int32_t QNAPI QNWriteAux(_QNC* handle, const QNEntryRec* record);

/* --- attached objects --- */
QNObject* QNAPI QNCreateObject(_QNC* handle, int32_t type);
int32_t QNAPI QNDeleteObject(QNObject* object);
int32_t QNAPI QNGetObjectType(QNObject* object);
int32_t QNAPI QNGetObjectId(QNObject* object);
int32_t QNAPI QNGetObjTitle(QNObject* object, char* buffer);
int32_t QNAPI QNSetObjTitle(QNObject* object, const char* title);
int32_t QNAPI QNGetDataFileLink(QNObject* object, char* buffer);
int32_t QNAPI QNGetFileLinkName(QNObject* object, char* buffer);
int32_t QNAPI QNSetDataFileLink(QNObject* object, const char* path);
int32_t QNAPI QNSetFileLinkName(QNObject* object, const char* path);
int32_t QNAPI QNSetDataPCMLINK(QNObject* object, const char* path, int32_t a, int32_t b);
int32_t QNAPI QNGetLengthBinary(QNObject* object);
const void* QNAPI QNGetDataBinary(QNObject* object);
int32_t QNAPI QNGetExtraData(QNObject* object);
int32_t QNAPI QNSetDataBinary(QNObject* object, const void* data, int32_t length, int32_t extra);
int32_t QNAPI QNGetOleObjParam(QNObject* object, QNOleParam* param);
int32_t QNAPI QNGetOleObjData(QNObject* object, void* buffer, int32_t* aspect);
int32_t QNAPI QNSetOleObj(QNObject* object, const QNOleParam* param, const void* data, int32_t length,
                          int32_t aspect);
/* EPWING references (type 7): the book number (its low 16 bits, signed)
 * and the position; 0 for another type. */
int32_t QNAPI QNGetEPWingData(QNObject* object, int32_t* book, uint32_t* position);
int32_t QNAPI QNSetEPWingData(QNObject* object, int32_t book, uint32_t position);

/* A packed device-independent bitmap (40-byte header, colour table, rows
 * from the bottom) of 1, 4, 8 or 24 bits per pixel, malloc'ed; null for a
 * bitmap that cannot be read. */
void* QNAPI QNBitmapToDIB(const QNBitmap* bitmap, const QNPalette* palette);

/* --- the driver's link records --- */
THyperLink* QNAPI HyperLinkAdd(QNLinkList* list);

#ifdef __cplusplus
}
#endif

#endif /* QNAPIW_H */
