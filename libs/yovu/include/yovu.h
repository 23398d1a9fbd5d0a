/* The book driver's C interface: the records that cross between a host and
 * libyovu.so (or libyovw.so, its four-argument build for the legacy access
 * library), and the signatures of the entry points that Init writes into
 * the host's record.
 *
 * A host dlopen()s the driver, looks up "Init" and calls it with the
 * driver's own handle; from then on it calls the driver only through the
 * pointers of EPWingDriverIF. Records are native structs: a host zero-fills
 * them by sizeof before use. Every text that crosses the interface is a
 * NUL-terminated UTF-16 string in a malloc() block; where an entry point
 * takes a `char16_t**`, the caller passes a block or null, the driver
 * frees that block and stores a new one, and the caller frees the last.
 *
 * Threads: the driver runs on its caller's thread and takes no locks; a
 * host calls it from one thread (its GUI thread).
 */
#ifndef QARN_YOVU_H
#define QARN_YOVU_H

#include <stdint.h>
#include <uchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version word the driver writes: 1.44, major * 256 + minor. */
#define YOVU_VERSION_WORD 300

/* A search hit list or a list of book positions. The host allocates the
 * two arrays with `capacity` slots; the driver appends while count is
 * below capacity. texts[i] is a driver-made text block (or null). */
typedef struct EBData {
    int32_t capacity;
    int32_t count;
    char16_t** texts;
    int32_t* positions;
    int32_t kind;
} EBData;

/* One level of an index walk. */
typedef struct EBSearchLevel {
    int32_t page;
    int32_t count;        /* entries of the page */
    int32_t next;         /* next entry to look at */
    int32_t resume;       /* byte offset in the page where the next entry starts */
    uint8_t pageId;       /* 255: page not read yet; 254: start from the top index */
    uint8_t unused1[3];
    uint8_t keyLength;
    uint8_t unused2[2];
    uint8_t leafKeyLength;
} EBSearchLevel;

#define EB_SEARCH_LEVELS 8
#define EB_SEARCH_GROUP_HITS 300

/* The state of an incremental or whole-index walk; zero-filled before its
 * first use. The three key strings belong to the state: the driver frees
 * them when a new walk starts on it and when a walk ends. */
typedef struct EBSearchInfo {
    int32_t kind;
    char* compareKey;
    char* convertedKey;
    char* searchText;
    int32_t level;
    EBSearchLevel levels[EB_SEARCH_LEVELS];
    int32_t groupHitCount;
    int32_t groupHits[EB_SEARCH_GROUP_HITS];
    int32_t previousProgress;
    int32_t currentProgress;
} EBSearchInfo;

/* A font description of the gaiji table editor (the fields of a LOGFONTW). */
typedef struct EPLogFont {
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char16_t faceName[32];
} EPLogFont;

typedef struct GaijiEditParam {
    int32_t width;
    int32_t height;
    int32_t extendedFormat;  /* low byte used */
    EPLogFont codeFont;
    int32_t document;        /* -1: none */
} GaijiEditParam;

/* A rectangle of the host's drawing (pixels). */
typedef struct EPRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} EPRect;

/* What Draw draws with: a QPainter open on a QImage, the line advance, the
 * link colour and the font (0x00BBGGRR colours; a null face is the
 * application font's). */
typedef struct Draw4Context {
    void* dc;                 /* QPainter*, its device a QImage */
    int32_t lineHeight;       /* 0: 16 */
    uint32_t linkColor;
    uint32_t textColor;
    int32_t fontHeight;       /* pixel height of the characters; 0: line height - 2 */
    const char16_t* faceName;
} Draw4Context;

/* Where a reference was drawn: one line from (x, top) to endOffset, or
 * several lines between left and right, the first from startOffset and
 * the last to endOffset (offsets from left). */
typedef struct EPEnphRect {
    int32_t x;
    int32_t top;
    int32_t left;
    int32_t right;
    int32_t startOffset;
    int32_t endOffset;
    int32_t lineHeight;
    int32_t lines;
} EPEnphRect;

/* An emphasis record: the stretch of `length` UTF-16 units that begins at
 * token `token` of the entry. A record with a rectangle marks a reference,
 * whose place the driver writes back; one without is drawn emphasised. */
typedef struct EPEnphText {
    int32_t length;
    int32_t token;
    EPEnphRect* rect;
} EPEnphText;

/* The host's emphasis list: records in token order; `next` is the first
 * record not yet taken (the driver advances it). */
typedef struct EPEnphList {
    int32_t count;
    int32_t next;
    EPEnphText* items;
} EPEnphList;

/* The link record that the host's HyperLinkAdd answers, already appended
 * to the host's list; the driver fills it. */
typedef struct EPHyperLink {
    uint8_t kind;      /* 16: book reference */
    uint8_t owner;     /* subbook number */
    int32_t flags;
    int32_t length;    /* byte length of the reference text */
    int32_t start;     /* token index of the reference in the entry */
    int32_t target;    /* book position of the referenced text */
} EPHyperLink;

typedef int32_t (*EPHelpFunc)(void* window, int32_t topic, intptr_t reserved);

/* The host's exports that Init binds. */
typedef EPHyperLink* (*HyperLinkAddFunc)(void* hostLinks);
typedef int32_t (*SearchAutoLinkTextFunc)(const char16_t* text, int32_t zero, void* hostLinks, int32_t zero2);

typedef uint8_t (*EPInitFunc)(void* driverModule, void* hostWindow, struct EPWingDriverIF* record,
                              intptr_t reserved, EPHelpFunc help);
typedef void* (*EPCreateEPObjectFunc)(void);
typedef void (*EPDeleteEPObjectFunc)(void* book);
typedef void* (*EPOpenFunc)(void* book, const char16_t* catalog, int32_t subbook, const char16_t* gaijiTable);
typedef int32_t (*EPCloseFunc)(void* book, int32_t subbook);
typedef int32_t (*EPIndexSearchFunc)(void* reader, const char* key, int32_t ignored, EBData* hits);
typedef int32_t (*EPDrawFunc)(void* book, Draw4Context* context, EPRect* rect, int32_t subbook, EBData* positions,
                              uint32_t flags, char16_t** text, EPEnphList* emphasis, intptr_t ignored);
typedef int32_t (*EPGetMaxRightFunc)(void);
typedef uint8_t (*EPGetTextFunc)(void* book, int32_t subbook, int32_t position, char16_t** text);
typedef uint8_t (*EPGetTextSFunc)(void* reader, int32_t position, char16_t** text);
typedef uint8_t (*EPIncSearchFunc)(void* reader, EBSearchInfo* state, const char* key, EBData* hits);
typedef uint8_t (*EPAllSearchFunc)(void* reader, EBSearchInfo* state, EBData* hits, uint8_t start);
typedef int32_t (*EPSearchAutoLinkFunc)(void* book, int32_t subbook, int32_t position, void* hostLinks);
typedef int32_t (*EPGetDocumentNumFunc)(void* book, const char16_t* catalog);
typedef uint8_t (*EPGetDocumentTitleFunc)(void* book, const char16_t* catalog, int32_t subbook, char16_t** title);
/* SelectDocument: selection is a DocumentSelection, testConversion an
 * EPTestConvertFunc, font a QFont* for the option dialog's lists (or null).
 * Answers the number of subbooks chosen, -1 when cancelled. */
typedef int32_t (*EPSelectDocumentFunc)(const char16_t* catalog, void* selection, intptr_t ignored, EPHelpFunc help,
                                        void* testConversion, GaijiEditParam* gaiji, void* font);
/* MakeEPWingIndex: filter an EPSubbookFilterFunc (or null), entry an
 * EPIndexEntryFunc; answers 1 when a subbook could be attempted, -1 when a
 * subbook's index broke off (a cut or damaged book; nothing more is
 * converted). */
typedef int32_t (*EPMakeEPWingIndexFunc)(uint8_t showCopyright, const char16_t* catalog, void* selection,
                                         void* filter, void* entry, intptr_t user);
typedef int32_t (*EPCopyClipboardFunc)(void* book, void* owner, int32_t subbook, int32_t position);
typedef int32_t (*EPCopyClipboardAppendFunc)(void* book, int32_t subbook, int32_t position, char16_t** text);
typedef uint8_t (*EPAddVerbMenuFunc)(void* a, void* b, void* c, void* d);
typedef void (*EPGaijiEditFunc)(void* owner, const char16_t* catalog, const char16_t* gaijiTable, EPHelpFunc help,
                                GaijiEditParam* param);

/* The host's record of a book-to-dictionary conversion, shared by
 * SelectDocument (which writes the user's choice) and MakeEPWingIndex
 * (which converts it). The host zero-fills it and sets options to 0x47
 * before first use. */
#define EP_MAX_DOCUMENTS 256
typedef struct DocumentSelection {
    int16_t chosen[EP_MAX_DOCUMENTS];  /* subbook numbers, ascending, ended by -1 */
    int16_t count;                     /* subbooks listed in the dialog */
    uint8_t reserved[2];
    char16_t gaijiTable[256];          /* conversion table path, NUL-terminated; empty for none */
    int32_t options;                   /* EP_OPTION_* */
    void* converter;                   /* the subbook reader while it is converted (for GetTextS) */
} DocumentSelection;

/* Conversion options. The driver acts on EP_OPTION_LINK_SMALL only; the
 * others are the host's (its entry call-back and test conversion). */
#define EP_OPTION_ALWAYS 0x1
#define EP_OPTION_LINK_SMALL 0x1000
#define EP_OPTION_CONVERT_ALL 0x40000000

/* Subbook filter: true converts the subbook. */
typedef uint8_t (*EPSubbookFilterFunc)(const char16_t* title, int32_t subbook, intptr_t user);
/* Entry call-back: one index headword (8-bit, the ANSI code page) and the
 * text position of its entry; setting *abort stops the conversion. */
typedef int32_t (*EPIndexEntryFunc)(EBSearchInfo* state, const char* headword, int32_t position, uint8_t* abort,
                                    int32_t options, intptr_t user);
/* The test conversion of the option dialog: converts one headword as the
 * host's conversion would and hands each result to `output`. */
typedef uint8_t (*EPTestOutputFunc)(const char* text, intptr_t unused1, intptr_t unused2, intptr_t user);
typedef int32_t (*EPTestConvertFunc)(const char* headword, int32_t options, int32_t position, uint8_t* abort,
                                     EPTestOutputFunc output, intptr_t user);

/* The head of the host's bridge object. The host sets hostModulePath (the
 * full path of its own module: UTF-16 for libyovu.so, 8-bit for
 * libyovw.so) and version = -1, then calls Init. */
typedef struct EPWingDriverIF {
    const void* hostModulePath;
    int32_t version;
    EPInitFunc Init;
    EPCreateEPObjectFunc CreateEPObject;
    EPDeleteEPObjectFunc DeleteEPObject;
    EPOpenFunc Open;
    EPCloseFunc Close;
    EPIndexSearchFunc IndexSearch;
    EPDrawFunc Draw;
    EPGetMaxRightFunc GetMaxRight;
    EPGetTextFunc GetText;
    EPGetTextSFunc GetTextS;
    EPIncSearchFunc IncSearch;
    EPAllSearchFunc AllSearch;
    EPSearchAutoLinkFunc SearchAutoLink;
    EPGetDocumentNumFunc GetDocumentNum;
    EPGetDocumentTitleFunc GetDocumentTitle;
    EPSelectDocumentFunc SelectDocument;
    EPMakeEPWingIndexFunc MakeEPWingIndex;
    EPCopyClipboardFunc CopyClipboard;
    EPCopyClipboardAppendFunc CopyClipboardAppend;
    EPAddVerbMenuFunc AddVerbMenu;
    EPGaijiEditFunc GaijiEdit;
    uint8_t autoLink;
} EPWingDriverIF;

/* The four-argument Init of libyovw.so: the settings text names the
 * driver's settings key. */
typedef uint8_t (*EPInitWFunc)(void* driverModule, EPWingDriverIF* record, const char* settingsKey, EPHelpFunc help);
/* SetFuncAddress of libyovw.so: fills the host's OLE function table. */
typedef uint8_t (*EPSetFuncAddressFunc)(void* driverModule, void** oleTable);

#ifdef __cplusplus
}
#endif

#endif
