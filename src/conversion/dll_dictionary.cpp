/*
 * Walks an older dictionary from its first record to its last by calling an access library bound
 * at run time, and turns each record into a headword and a Japa entry. Open loads the library when
 * needed, creates a handle, opens the file and starts a search over everything; ReadNext then
 * takes one record per call until the library reports the end. The code is written once as a
 * template over the text unit, and the overloads of Wide and PathArg and the LibraryName
 * specialisations hold what differs between 8-bit and UTF-16. The folder and the on/off flag are
 * shared by the whole process and must be set before a library is first loaded.
 */
#include "conversion/dll_dictionary.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "dictionary/jlink_ole.h"
#include "foundation/codepage.h"
#include "foundation/dll_loader.h"
#include "foundation/file_io.h"
#include "langproc/cconv_table_man.h"

namespace {

// Tested by OpensThroughAccessLibrary; Open itself does not look at it.
std::atomic<bool> g_enabled{false};
// Set at start-up, before any conversion runs.
std::string g_folder;

constexpr int kErrNoLibrary = 16;
constexpr int kErrReadWrite = 5;
// The size of the record's object array, and so the bound for every index into it, whatever count
// the library reports.
constexpr int kRecordObjects = 16;
constexpr int kCp932 = 932;
constexpr uint32_t kSearchAll = 4;

// The entry record of the QN interface (native pointers).
template <typename Ch>
struct EntryRecord {
    // The library writes this record through a pointer, so the order and width of the fields are a
    // binary contract. Translation and example come before pronunciation here, unlike the order in
    // which ReadNext numbers its raw texts.
    const Ch* word;
    const Ch* translation;
    const Ch* example;
    const Ch* pronunciation;
    uint8_t reserved[16];
    uint8_t attribute;
    uint8_t unused[3];
    int32_t objectCount;
    void* objects[kRecordObjects];
};

// The OLE parameter record of both libraries: 64 bytes, the fields from 36
// on (rectangle, object kind, zoom x and y, image size) as the UTF-16
// parameter block of an older dictionary's object has them.
struct OleParam {
    uint8_t reserved[36];
    int32_t rect[4];
    int32_t kind;
    int16_t scale;
    int16_t ratio;
    int32_t dataSize;
};
// 36 + 16 + 4 + 2 + 2 + 4 = 64. ReadNext hands the record to JLOle as plain bytes, so a changed
// size or offset would be misread there without a compile error.
static_assert(sizeof(OleParam) == 64, "the OLE parameter record has 64 bytes");

// Lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
void PutLE32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// One buffer of n units is enough, because a CP932 character never takes more UTF-16 units than it
// has bytes. Null, empty and unconvertible texts all give an empty string.
__tnstrW Wide(const char* text) {
    if (!text || !*text) return __tnstrW();
    const int n = static_cast<int>(std::strlen(text));
    std::u16string out(static_cast<size_t>(n), u'\0');
    const int got = MultiByteToWide(kCp932, text, n, out.data(), n);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return __tnstrW(out);
}
__tnstrW Wide(const char16_t* text) { return __tnstrW(text ? text : u""); }

// An 8-bit text through the item's table when one is set, else the
// library's code page; `raw` keeps the bytes.
__tnstrW Wide(const char* text, const TCCTable* table, std::string* raw) {
    // The bytes are kept before decoding, so LastByteTexts gives what the library delivered even
    // when the table or the code page cannot express it. A null text is kept as an empty one.
    raw->assign(text ? text : "");
    return table ? DecodeBytes(raw->c_str(), *table) : Wide(text);
}
// UTF-16 texts need no table and have no raw bytes; the unused parameters let ReadNext make the
// same call for both libraries.
__tnstrW Wide(const char16_t* text, const TCCTable*, std::string*) { return Wide(text); }

// The path as the library takes it: the system's bytes for the 8-bit one.
std::string PathArg(const char16_t* path, char) { return __tnstrW(path).ToUtf8(); }
// The second parameter only selects the overload: Open passes Ch(), so the path gets the same unit
// type as the library's calls.
std::u16string PathArg(const char16_t* path, char16_t) { return path; }

template <typename Ch>
__tnstrW LibraryName();
template <>
__tnstrW LibraryName<char>() {
    // Without a folder the bare name leaves the place to the loader; with one, "/tmp/x" gives
    // "/tmp/x/libqnapiw.so".
    return g_folder.empty() ? __tnstrW(u"QNAPIW.DLL") : __tnstrW(Utf8ToU16(g_folder + "/libqnapiw.so"));
}
template <>
__tnstrW LibraryName<char16_t>() {
    return g_folder.empty() ? __tnstrW(u"QNAPIU.DLL") : __tnstrW(Utf8ToU16(g_folder + "/libqnapiu.so"));
}

}  // namespace

void EnableAccessLibraries(bool on, const std::string& folder) {
    // The folder is stored before the flag, so a thread that sees the flag on also sees the
    // folder. The string itself has no guard and must not change while a conversion may load a
    // library.
    g_folder = folder;
    g_enabled = on;
}
bool AccessLibrariesEnabled() { return g_enabled; }

// The bound entry points of one library. Every DllDictionaryT has its own Library, and the
// pointers may be called only while it is loaded.
template <typename Ch>
struct DllDictionaryT<Ch>::Library : TDllLoader {
    using Record = EntryRecord<Ch>;
    void* (*CreateHandle)() = nullptr;
    void (*DeleteHandle)(void*) = nullptr;
    int32_t (*Open)(void*, const Ch*, int32_t) = nullptr;
    int32_t (*CloseDic)(void*) = nullptr;
    int32_t (*IsQarn)(const Ch*) = nullptr;
    int32_t (*InitSearch)(void*, const Ch*, int32_t) = nullptr;
    int32_t (*GetNextSearch)(void*, Record*) = nullptr;
    int32_t (*GetErrorCode)(void*) = nullptr;
    int32_t (*GetPercent)(void*) = nullptr;
    int32_t (*GetObjectType)(void*) = nullptr;
    int32_t (*GetObjectId)(void*) = nullptr;
    int32_t (*GetObjTitle)(void*, Ch*) = nullptr;
    int32_t (*GetFileLinkName)(void*, Ch*) = nullptr;
    int32_t (*GetLengthBinary)(void*) = nullptr;
    const void* (*GetDataBinary)(void*) = nullptr;
    int32_t (*GetExtraData)(void*) = nullptr;
    int32_t (*GetOleObjParam)(void*, OleParam*) = nullptr;
    int32_t (*GetOleObjData)(void*, void*, int32_t*) = nullptr;
    // The legacy library's alone; null in the other.
    int32_t (*GetEPWingData)(void*, int32_t*, uint32_t*) = nullptr;

    Library() { SetReleaseWaitSteps(0); }
    ~Library() override {
        if (IsLoaded()) TDllLoader::Unload();
    }
    bool BindFunctions() override {
        // The result is ignored on purpose: this function exists in the legacy library only, and
        // ReadNext tests the pointer before using it. Any of the others missing makes the whole
        // binding fail.
        Bind(GetEPWingData, "QNGetEPWingData");
        return Bind(CreateHandle, "QNCreateHandle") && Bind(DeleteHandle, "QNDeleteHandle") &&
               Bind(Open, "QNOpen") && Bind(CloseDic, "QNClose") && Bind(IsQarn, "QNIsQarn") &&
               Bind(InitSearch, "QNInitSearch") && Bind(GetNextSearch, "QNGetNextSearch") &&
               Bind(GetErrorCode, "QNGetErrorCode") && Bind(GetPercent, "QNGetPercent") &&
               Bind(GetObjectType, "QNGetObjectType") && Bind(GetObjectId, "QNGetObjectId") &&
               Bind(GetObjTitle, "QNGetObjTitle") && Bind(GetFileLinkName, "QNGetFileLinkName") &&
               Bind(GetLengthBinary, "QNGetLengthBinary") && Bind(GetDataBinary, "QNGetDataBinary") &&
               Bind(GetExtraData, "QNGetExtraData") && Bind(GetOleObjParam, "QNGetOleObjParam") &&
               Bind(GetOleObjData, "QNGetOleObjData");
    }
    // A text of the library (title, file name) through the two-call form.
    template <class F>
    __tnstrW TextOf(F get, void* object) {
        // The first call, with a null buffer, asks for the length and the second fills the buffer.
        // The buffer has one unit more than the length, and its last unit is set to zero again
        // afterwards, so the text ends inside it even if the library wrote no terminator.
        const int32_t n = get(object, nullptr);
        if (n <= 0) return __tnstrW();
        std::vector<Ch> buffer(static_cast<size_t>(n) + 1, Ch(0));
        get(object, buffer.data());
        buffer.back() = Ch(0);
        return Wide(buffer.data());
    }
};

template <typename Ch>
DllDictionaryT<Ch>::DllDictionaryT(int format) : Dictionary(format), lib_(std::make_unique<Library>()) {}

template <typename Ch>
DllDictionaryT<Ch>::~DllDictionaryT() {
    // The handle has to be closed while the library is still loaded, since Close calls into it.
    DllDictionaryT::Close();
    if (lib_->IsLoaded()) lib_->Unload();
}

template <typename Ch>
int DllDictionaryT<Ch>::Open(const char16_t* path, int mode) {
    // An object can be opened again: the earlier handle goes first, while the loaded library is
    // kept and reused. The error and the count of skipped objects start anew for each file.
    Close();
    error_ = 0;
    skipped_ = 0;
    if (!path || !path[0]) return Fail(kDicErrNotFound);
    path_ = path;
    // Only the two low bits decide, so mode 17 passes like mode 1 (17 & 3 = 1).
    if ((mode & 3) != kDicModeRead) return Fail(kDicErrUnsupported);
    if (!lib_->IsLoaded() && !lib_->Load(LibraryName<Ch>().c_str())) return Fail(kErrNoLibrary);
    handle_ = lib_->CreateHandle();
    if (!handle_) return Fail(kDicErrNoMemory);
    const auto arg = PathArg(path, Ch());
    // The library answers 0 for failure here, the reverse of this class's own Open.
    if (lib_->Open(handle_, arg.c_str(), 1) == 0) {
        // The error number belongs to the handle, so it is fetched before Close deletes that
        // handle.
        const int e = lib_->GetErrorCode(handle_);
        Close();
        return Fail(e ? e : kDicErrNotFound);
    }
    // An empty search text with the search-all kind makes the following GetNextSearch calls
    // deliver every record.
    const Ch none[1] = {Ch(0)};
    lib_->InitSearch(handle_, none, static_cast<int32_t>(kSearchAll));
    return 0;
}

template <typename Ch>
int DllDictionaryT<Ch>::Close() {
    // Clearing the handle makes a second Close do nothing, which the destructor and a failed Open
    // rely on.
    if (handle_) {
        lib_->CloseDic(handle_);
        lib_->DeleteHandle(handle_);
        handle_ = nullptr;
    }
    return 0;
}

template <typename Ch>
int DllDictionaryT<Ch>::GetProgress() {
    return handle_ ? lib_->GetPercent(handle_) : 0;
}

template <typename Ch>
int DllDictionaryT<Ch>::ReadNext(__tnstrW& word, Japa& japa) {
    if (!handle_) return Fail(22);
    // Zeroed, so a text pointer the library leaves alone is null and becomes an empty text.
    typename Library::Record r{};
    int rc;
    // An answer of 0 brings neither a record nor an end, so the call is repeated. 1 is a record,
    // -2 the end of the dictionary, and anything else a failure.
    while ((rc = lib_->GetNextSearch(handle_, &r)) == 0) {
    }
    if (rc == -2) return Fail(0);
    if (rc != 1) {
        // A failure of the library is not the end of the dictionary.
        const int e = lib_->GetErrorCode(handle_);
        return Fail(e ? e : kErrReadWrite);
    }
    // The index is the item number shared by the code tables and the raw texts: 0 headword, 1
    // pronunciation, 2 translation, 3 example.
    word = Wide(r.word, tables_.item[0].get(), &raw_[0]);
    japa.pronunciation = Wide(r.pronunciation, tables_.item[1].get(), &raw_[1]);
    japa.translation = Wide(r.translation, tables_.item[2].get(), &raw_[2]);
    japa.example = Wide(r.example, tables_.item[3].get(), &raw_[3]);
    japa.attribute = r.attribute;
    japa.objects.Clear();
    // A count of 20 is cut to 16, and a negative one makes the loop do nothing. A failure inside
    // the loop leaves the word and the objects added so far in the caller's variables, so they
    // count only when the answer is 0.
    const int count = r.objectCount < kRecordObjects ? r.objectCount : kRecordObjects;
    for (int i = 0; i < count; ++i) {
        void* o = r.objects[i];
        if (!o) continue;
        const int32_t kind = lib_->GetObjectType(o);
        const uint32_t id = static_cast<uint32_t>(lib_->GetObjectId(o));
        std::unique_ptr<JLink> link;
        if (kind == 0) {
            const int32_t n = lib_->GetLengthBinary(o);
            // An empty binary object carries nothing.
            if (n <= 0) continue;
            const auto* data = static_cast<const uint8_t*>(lib_->GetDataBinary(o));
            if (!data) return Fail(kErrReadWrite);
            // Rebuilds the stored form that JLUFO reads: four bytes of identifier, four of extra
            // data, then the data itself. Five data bytes make a form of 13.
            std::vector<uint8_t> form(8 + static_cast<size_t>(n));
            PutLE32(form.data(), id);
            PutLE32(form.data() + 4, static_cast<uint32_t>(lib_->GetExtraData(o)));
            std::memcpy(form.data() + 8, data, static_cast<size_t>(n));
            auto ufo = std::make_unique<JLUFO>(0, nullptr, id);
            if (!ufo->ReadStored(form.data(), static_cast<uint32_t>(form.size()))) return Fail(kDicErrNoMemory);
            ufo->title() = lib_->TextOf(lib_->GetObjTitle, o);
            link = std::move(ufo);
        } else if (kind == 1) {
            OleParam param{};
            int32_t aspect = 0;
            if (lib_->GetOleObjParam(o, &param) == 0) return Fail(kErrReadWrite);
            const int32_t n = lib_->GetOleObjData(o, nullptr, &aspect);
            if (n <= 0) return Fail(kErrReadWrite);
            std::vector<uint8_t> image(static_cast<size_t>(n));
            // The second call must deliver exactly the size the first announced; a shorter image
            // would leave zeros at its end.
            if (lib_->GetOleObjData(o, image.data(), &aspect) != n) return Fail(kErrReadWrite);
            auto ole = std::make_unique<JLOle>(nullptr, nullptr);
            ole->title() = lib_->TextOf(lib_->GetObjTitle, o);
            if (!ole->CreateFromData(reinterpret_cast<const uint8_t*>(&param), image.data(),
                                     static_cast<uint32_t>(n), static_cast<uint32_t>(aspect),
                                     static_cast<int32_t>(id)))
                return Fail(kErrReadWrite);
            // The object as the engine would read it back from its stored
            // form.
            const uint32_t size = ole->GetStoredSize();
            // The object is written out and read into a fresh one, which gets no title or other
            // field set here: all it has comes from the stored bytes. The length passed on is the
            // one WriteStored really used, which may be less than the size reserved.
            std::vector<uint8_t> stored(size);
            uint8_t* end = size ? ole->WriteStored(stored.data(), size) : nullptr;
            if (!end) return Fail(kErrReadWrite);
            auto loaded = std::make_unique<JLOle>(nullptr, nullptr);
            loaded->LoadStored(stored.data(), static_cast<uint32_t>(end - stored.data()));
            link = std::move(loaded);
        } else if (kind == 2) {
            const __tnstrW name = lib_->TextOf(lib_->GetFileLinkName, o);
            auto file = std::make_unique<JLFile>(nullptr, name.c_str(), id);
            file->title() = lib_->TextOf(lib_->GetObjTitle, o);
            // Only the link's name and title are taken over; the file it names is not opened here.
            link = std::move(file);
        } else if (kind == 7 && lib_->GetEPWingData) {
            int32_t book = 0;
            uint32_t position = 0;
            if (lib_->GetEPWingData(o, &book, &position) == 0) return Fail(kErrReadWrite);
            link = std::make_unique<JLEPWing>(nullptr, id, static_cast<uint16_t>(book), position);
        } else {
            // A sound, or a kind the QN calls cannot read: never dropped
            // without a word.
            ++skipped_;
            const std::u16string line = u"The object " + Utf8ToU16(std::to_string(id)) + u" (kind " +
                                        Utf8ToU16(std::to_string(kind)) + u") of \"" + std::u16string(word.view()) +
                                        u"\" cannot be read through the access library";
            (log_owner_ ? log_owner_ : this)->LogLine(line.c_str());
            continue;
        }
        // Ownership passes to the entry's list. Until this point the unique_ptr frees the object
        // on any early return.
        japa.objects.Add(link.release());
    }
    return 0;
}

// The member definitions and the nested Library are visible in this source only, so both variants
// have to be instantiated here for other sources to link.
template class DllDictionaryT<char>;
template class DllDictionaryT<char16_t>;

bool HasOlderHeader(const char16_t* path) {
    int fd = Fio().Open(__tnstrW(path).ToUtf8(), kFioRead);
    if (fd < 0) return false;
    uint8_t h[152] = {0};
    // A file shorter than 152 bytes cannot fill the buffer and is answered with false. The size
    // field is little-endian, so 256 appears as the bytes 00 01.
    const bool whole = Fio().PRead(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
    Fio().Close(fd);
    return whole && (h[150] | h[151] << 8) == 256 && h[141] >= 2 && h[141] <= 5;
}

bool OpensThroughAccessLibrary(const char16_t* path, int format) {
    if (!AccessLibrariesEnabled() || !path) return false;
    if (format == kFormatQarnAnsi) {
        // A real open, not a look at the header: it also proves that the library can be loaded.
        // The probe closes its handle and unloads its library when it goes out of scope.
        QarnAnsi probe;
        return probe.Open(path, kDicModeRead) == 0;
    }
    if (format == kFormatQarnUni) {
        QarnUni probe;
        return probe.Open(path, kDicModeRead) == 0;
    }
    return false;
}
