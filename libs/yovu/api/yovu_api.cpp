// The exports of libyovu.so (and, built with YOVU_LEGACY_INIT, of
// libyovw.so): Init binds a host, the record's 21 entry points forward to
// the engine (engine/), Uninit does nothing. No exception leaves an export:
// each one answers its failure value instead.
//
// Texts cross as malloc() blocks of NUL-terminated UTF-16 (yovu.h).
#include <dlfcn.h>
#include <QApplication>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/driver.h"
#include "engine/driver_globals.h"
#include "engine/ep_convert.h"
#include "engine/index_search.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "ui/ep_dialogs.h"
#include "yovu.h"

// C linkage keeps the names unmangled, because FillRecord asks dlsym() for plain names such as
// "Open". Default visibility keeps them in the dynamic symbol table even in a build that hides
// symbols.
#define YOVU_EXPORT extern "C" __attribute__((visibility("default")))

using namespace yovu;

namespace {


std::string g_settings_key;
// The dlopen() handle of the host bound last, null before the first success. It holds one
// reference, which BindHost gives back when a later host replaces it.
void* g_host = nullptr;

// The library's own file: its folder holds the code-page files, and its
// path with the extension "txr" is its text resource.
__attribute__((constructor)) void AttachLibrary() {
    Dl_info info;
    // The address of this very function leads dladdr() to the library that contains it. If that
    // fails, the folder, the texts and the conversion dialogs are all left unset.
    if (dladdr(reinterpret_cast<void*>(&AttachLibrary), &info) == 0 || info.dli_fname == nullptr) return;
    char resolved[PATH_MAX];
    // Links are resolved first, so the folder is the one where the real file lies. When realpath()
    // fails, the loader's own spelling of the name is used.
    std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    size_t slash = path.rfind('/');
    Globals().folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    size_t dot = path.rfind('.');
    // Only a dot behind the last slash starts an extension. In "/opt/v1.2/libyovu" the dot is at 7
    // and the slash at 9, so nothing is cut and the result is "/opt/v1.2/libyovu.txr".
    if (dot != std::string::npos && dot > slash) path = path.substr(0, dot);
    path += ".txr";
    DriverTexts().Open(PathFromNative(path.c_str()).c_str());
    InstallConversionUi();
}

// Replaces the caller's text. The slot must hold null or a malloc() block, since the old value
// goes to free().
bool SetText(char16_t** slot, const std::u16string& text) {
    if (slot == nullptr) return false;
    // One unit more than the text for the closing NUL: 3 units take 8 bytes.
    auto* block = static_cast<char16_t*>(malloc((text.size() + 1) * sizeof(char16_t)));
    if (block == nullptr) return false;
    memcpy(block, text.data(), text.size() * sizeof(char16_t));
    block[text.size()] = 0;
    // The old block is freed only after the new one is filled, so a failed allocation leaves the
    // caller's text as it was.
    free(*slot);
    *slot = block;
    return true;
}

bool AppendText(char16_t** slot, const std::u16string& text) {
    if (slot == nullptr) return false;
    // The old text is copied out before SetText frees its block. A null slot value counts as empty
    // text.
    std::u16string joined = *slot != nullptr ? std::u16string(*slot) : std::u16string();
    joined += text;
    return SetText(slot, joined);
}

// Handles arrive as void*, so the compiler cannot tell a book from a reader. Each export must use
// the cast that fits its parameter: Book for the multi-subbook object, Reader for a single EPWing.
EPWingMulti* Book(void* handle) { return static_cast<EPWingMulti*>(handle); }
EPWing* Reader(void* handle) { return static_cast<EPWing*>(handle); }

// A library host by its full path; an executable host (the running
// program, or no path at all) through the program's own symbols. A
// relative name is never looked for in the current folder or on the
// search path.
void BindHost(const std::string& path) {
    // Both callbacks are cleared before anything can fail, so a host that cannot be bound leaves
    // null pointers and not those of the previous host.
    Globals().hyperLinkAdd = nullptr;
    Globals().searchAutoLinkText = nullptr;
    void* handle = nullptr;
    char self[PATH_MAX], host[PATH_MAX];
    bool executable = path.empty();
    // Both paths are resolved before they are compared, so a link to the running program still
    // counts as the program. If either cannot be resolved, the path is treated as a library.
    if (!executable && realpath("/proc/self/exe", self) && realpath(path.c_str(), host))
        executable = strcmp(self, host) == 0;
    if (executable)
        handle = dlopen(nullptr, RTLD_NOW);
    else if (!path.empty() && path[0] == '/')
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A relative name ends here too, since neither branch opened anything.
    if (handle == nullptr) return;
    // The new handle is already open at this point. Binding the same library again therefore never
    // drops its last reference and unloads it in between.
    if (g_host != nullptr) dlclose(g_host);
    g_host = handle;
    // A host may lack either symbol; dlsym() then answers null and the pointer stays null.
    Globals().hyperLinkAdd = reinterpret_cast<HyperLinkAddFunc>(dlsym(handle, "HyperLinkAdd"));
    Globals().searchAutoLinkText = reinterpret_cast<SearchAutoLinkTextFunc>(dlsym(handle, "SearchAutoLinkText"));
}

// F is deduced from the record's field, so the cast follows the field's type. Nothing checks that
// type against the export, so a changed signature must be changed in the record as well.
template <typename F>
void Lookup(void* module, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(module, name));
}

void FillRecord(void* module, EPWingDriverIF* rec) {
    rec->autoLink = 0;
    rec->version = YOVU_VERSION_WORD;
    // Without a module handle the library looks itself up. RTLD_NOLOAD only answers a handle to
    // what is already loaded, so no second copy with its own globals can appear. If this fails
    // too, the entry points keep their former values, though autoLink and version are set.
    if (module == nullptr) {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&AttachLibrary), &info) != 0 && info.dli_fname != nullptr)
            module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        if (module == nullptr) return;
    }
    // Names are matched at run time only: a misspelt or renamed export compiles and leaves a null
    // slot.
    Lookup(module, rec->Init, "Init");
    Lookup(module, rec->CreateEPObject, "CreateEPObject");
    Lookup(module, rec->DeleteEPObject, "DeleteEPObject");
    Lookup(module, rec->Open, "Open");
    Lookup(module, rec->Close, "Close");
    Lookup(module, rec->IndexSearch, "IndexSearch");
    Lookup(module, rec->Draw, "Draw");
    Lookup(module, rec->GetMaxRight, "GetMaxRight");
    Lookup(module, rec->GetText, "GetText");
    Lookup(module, rec->GetTextS, "GetTextS");
    Lookup(module, rec->IncSearch, "IncSearch");
    Lookup(module, rec->AllSearch, "AllSearch");
    Lookup(module, rec->SearchAutoLink, "SearchAutoLink");
    Lookup(module, rec->GetDocumentNum, "GetDocumentNum");
    Lookup(module, rec->GetDocumentTitle, "GetDocumentTitle");
    Lookup(module, rec->SelectDocument, "SelectDocument");
    Lookup(module, rec->MakeEPWingIndex, "MakeEPWingIndex");
    Lookup(module, rec->CopyClipboard, "CopyClipboard");
    Lookup(module, rec->CopyClipboardAppend, "CopyClipboardAppend");
    Lookup(module, rec->AddVerbMenu, "AddVerbMenu");
    Lookup(module, rec->GaijiEdit, "GaijiEdit");
}

// Shared by GetText and CopyClipboardAppend. False means that the subbook has no reader; an entry
// without text still answers true.
bool PlainText(void* book, int32_t subbook, int32_t position, std::u16string& text) {
    EPWing* reader = Book(book)->GetBook(subbook);
    if (reader == nullptr) return false;
    EntryText(*reader, position, text);
    return true;
}

}  // namespace

#ifdef YOVU_LEGACY_INIT
// The try encloses the whole function body, so a throw from any step ends in the handler below and
// answers 0.
YOVU_EXPORT uint8_t Init(void* module, EPWingDriverIF* record, const char* settings_key, EPHelpFunc help) try {
    if (record == nullptr) return 0;
    // The host's record is kept by address, not copied, so it has to outlive the library's use of
    // it.
    Globals().record = record;
    Globals().help = help;
    FillRecord(module, record);
    g_settings_key = settings_key ? settings_key : "";
    // In this build hostModulePath is a byte string; the other Init reads the same field as
    // UTF-16. A null path becomes an empty one, which makes BindHost choose the running program.
    BindHost(record->hostModulePath ? static_cast<const char*>(record->hostModulePath) : "");
    return 1;
} catch (...) {
    return 0;
}

// The OLE service's exports, in the order of the host's table; none is
// built yet, so their slots stay null.
YOVU_EXPORT uint8_t SetFuncAddress(void* module, void** table) try {
    // The position is the contract: table[i] receives the export named at i, so entries may not be
    // reordered. The caller's table needs room for 29 pointers.
    static const char* const kOleExports[29] = {
        "OLEGetVersion", "OLESetAppName", "OLECreateObject", "OLECreateObjectFromDataObject", "OLEDestroyObject",
        "OLEInsertDialog", "OLEDraw", "OLEGetRect", "OLEDoVerb", "OLESetFocus", "OLESetCallback", "OLEMouse",
        "OLECopy", "OLEPaste", "OLEPasteSpecial", "OLECanPaste", "OLEPropertyDialog", "OLEChangeIconDialog",
        "OLEAddVerbMenu", "OLESetData", "OLEGetData", "OLEIsOpened", "OLEClose", "OLEGetClassName",
        "OLEGetObjectType", "OLECanDragDrop", "OLEDoDragDrop", "RegistTarget", "UnregistTarget"};
    if (table == nullptr) return 0;
    for (int i = 0; i < 29; ++i) table[i] = module != nullptr ? dlsym(module, kOleExports[i]) : nullptr;
    return 1;
} catch (...) {
    return 0;
}
#else
YOVU_EXPORT uint8_t Init(void* module, void* window, EPWingDriverIF* record, intptr_t, EPHelpFunc) try {
    if (record == nullptr) return 0;
    Globals().record = record;
    FillRecord(module, record);
    std::string host;
    // The path comes as UTF-16, while realpath() and dlopen() take bytes, so it is converted
    // first. With a null path, host stays empty and stands for the running program.
    if (record->hostModulePath != nullptr)
        host = PathToNative(static_cast<const char16_t*>(record->hostModulePath));
    BindHost(host);
    return 1;
} catch (...) {
    return 0;
}
#endif

YOVU_EXPORT void Uninit() {}

YOVU_EXPORT void* CreateEPObject() try {
    // The host owns the object from here on and gives it back through DeleteEPObject, which
    // accepts null as well.
    return new EPWingMulti;
} catch (...) {
    return nullptr;
}

YOVU_EXPORT void DeleteEPObject(void* book) { delete Book(book); }

YOVU_EXPORT void* Open(void* book, const char16_t* catalog, int32_t subbook, const char16_t* gaiji_table) try {
    // Only the book and the catalog are required here; gaiji_table goes on as it came, null
    // included.
    if (book == nullptr || catalog == nullptr) return nullptr;
    return Book(book)->Open(catalog, subbook, gaiji_table);
} catch (...) {
    return nullptr;
}

YOVU_EXPORT int32_t Close(void* book, int32_t subbook) try {
    return book == nullptr ? 0 : Book(book)->Close(subbook);
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t IndexSearch(void* reader, const char* key, int32_t, EBData* hits) try {
    // The qualified name picks the engine's function over this export. The answer is 1 on every
    // path, even for a null reader, so a caller learns the outcome from hits alone.
    if (reader != nullptr && key != nullptr) yovu::IndexSearch(*Reader(reader), key, hits);
    return 1;
} catch (...) {
    return 1;
}

YOVU_EXPORT int32_t Draw(void* book, Draw4Context* context, EPRect* rect, int32_t subbook, EBData* positions,
                         uint32_t flags, char16_t** text, EPEnphList* emphasis, intptr_t) try {
    if (book == nullptr) return 0;
    std::u16string out;
    // With a null text the engine gets no string to fill. Otherwise the text is gathered in a
    // local first, so a throw while drawing leaves the caller's slot untouched.
    int height = DrawEntries(*Book(book), context, rect, subbook, positions, flags, text ? &out : nullptr, emphasis);
    if (text != nullptr) SetText(text, out);
    return height;
} catch (...) {
    return 0;
}

// Read from the library's globals and not through a handle, so there is one value for all books.
YOVU_EXPORT int32_t GetMaxRight() { return Globals().maxRight; }

YOVU_EXPORT uint8_t GetText(void* book, int32_t subbook, int32_t position, char16_t** text) try {
    std::u16string out;
    // Without a book or reader the answer is 0 and the slot keeps its old text.
    if (book == nullptr || !PlainText(book, subbook, position, out)) return 0;
    SetText(text, out);
    return 1;
} catch (...) {
    return 0;
}

YOVU_EXPORT uint8_t GetTextS(void* reader, int32_t position, char16_t** text) try {
    std::u16string out;
    // A null reader is no failure here: the slot receives an empty text and the answer is 1.
    if (reader != nullptr) EntryText(*Reader(reader), position, out);
    SetText(text, out);
    return 1;
} catch (...) {
    return 1;
}

YOVU_EXPORT uint8_t IncSearch(void* reader, EBSearchInfo* state, const char* key, EBData* hits) try {
    // The && binds tighter than the ?:, so a null reader answers 0 without being dereferenced.
    return reader != nullptr && yovu::IncSearch(*Reader(reader), state, key, hits) ? 1 : 0;
} catch (...) {
    return 0;
}

YOVU_EXPORT uint8_t AllSearch(void* reader, EBSearchInfo* state, EBData* hits, uint8_t start) try {
    // The host passes a byte as the flag; any value but 0 counts as start.
    return reader != nullptr && yovu::AllSearch(*Reader(reader), state, hits, start != 0) ? 1 : 0;
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t SearchAutoLink(void* book, int32_t subbook, int32_t position, void* links) try {
    // A null book and a subbook without a reader both end as a null reader, and so as 0.
    EPWing* reader = book != nullptr ? Book(book)->GetBook(subbook) : nullptr;
    return reader == nullptr ? 0 : yovu::SearchAutoLink(*reader, position, links);
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t GetDocumentNum(void* book, const char16_t* catalog) try {
    if (book == nullptr || catalog == nullptr) return 0;
    // The catalog is given by path, so the question goes to Scratch() and not to a subbook from
    // GetBook().
    return Book(book)->Scratch().CountDocuments(catalog);
} catch (...) {
    return 0;
}

YOVU_EXPORT uint8_t GetDocumentTitle(void* book, const char16_t* catalog, int32_t subbook, char16_t** title) try {
    if (book == nullptr || catalog == nullptr) return 0;
    std::u16string text;
    if (!Book(book)->Scratch().GetDocumentTitle(catalog, subbook, text)) return 0;
    // Success needs both a title and a slot that took it: a null slot or a failed allocation
    // answers 0.
    return SetText(title, text) ? 1 : 0;
} catch (...) {
    return 0;
}

// The dialogs need the host's QApplication (its GUI thread); without one
// there is nothing to show them on.
YOVU_EXPORT int32_t SelectDocument(const char16_t* catalog, void* selection, intptr_t, EPHelpFunc help, void* test,
                                   GaijiEditParam* gaiji, void* font) try {
    // The cast yields null both when no application object exists and when it is a plain
    // QCoreApplication, which cannot show widgets.
    if (catalog == nullptr || selection == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return -1;
    return yovu::SelectDocument(catalog, static_cast<DocumentSelection*>(selection), help,
                                reinterpret_cast<EPTestConvertFunc>(test), gaiji, font);
} catch (...) {
    return -1;
}

YOVU_EXPORT int32_t MakeEPWingIndex(uint8_t show_copyright, const char16_t* catalog, void* selection, void* filter,
                                    void* entry, intptr_t user) try {
    if (catalog == nullptr) return 0;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) show_copyright = 0;
    return yovu::MakeEPWingIndex(show_copyright != 0, catalog, static_cast<DocumentSelection*>(selection),
                                 reinterpret_cast<EPSubbookFilterFunc>(filter),
                                 reinterpret_cast<EPIndexEntryFunc>(entry), user);
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t CopyClipboard(void* book, void*, int32_t subbook, int32_t position) try {
    if (book == nullptr) return 0;
    EPWing* reader = Book(book)->GetBook(subbook);
    if (reader == nullptr) return 0;
    // The clipboard's lines end in CR LF; the reader's own separator comes
    // back even when decoding throws.
    struct Newline {
        EPWing* reader;
        // A copy, taken when restore is built and thus before the separator is overwritten. The
        // same reader serves GetText, which would otherwise go on producing CR LF.
        std::string saved;
        ~Newline() { reader->newline = saved; }
    } restore{reader, reader->newline};
    reader->newline = "\r\n";
    std::u16string text;
    EntryText(*reader, position, text);
    return PutOnClipboard(text) ? 1 : 0;
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t CopyClipboardAppend(void* book, int32_t subbook, int32_t position, char16_t** text) try {
    std::u16string out;
    if (book == nullptr || !PlainText(book, subbook, position, out)) return 0;
    // The text is added to the caller's slot and not to the clipboard. Nothing is put between the
    // parts: "ab" followed by "cd" gives "abcd".
    return AppendText(text, out) ? 1 : 0;
} catch (...) {
    return 0;
}

// FillRecord finds this by name, so the export must exist for the record's slot to be filled.
YOVU_EXPORT uint8_t AddVerbMenu(void*, void*, void*, void*) { return 1; }

YOVU_EXPORT void GaijiEdit(void*, const char16_t*, const char16_t*, EPHelpFunc, GaijiEditParam*) {}

// Runs when the library is unloaded or the process ends. The host may have called Uninit before,
// so whatever is put there must bear running twice.
__attribute__((destructor)) static void DetachLibrary() { Uninit(); }
