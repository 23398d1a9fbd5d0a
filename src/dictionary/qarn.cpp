/*
 * Keeps dictionary objects findable by path and takes each through opening, sharing and closing.
 * For a native or text file, CreateQarn gets a referenced object from FindOrNewQarn and opens it;
 * the first open enters it in the registry, nested ones only raise a count. The last Close turns
 * workers away, waits for those inside, leaves the registry and then shuts the layers. A text file
 * goes round CreateQarn's loop a second time under its mirror's name.
 */
#include "dictionary/qarn.h"

#include "dictionary/qn_epwing.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/md5.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "foundation/text_utils.h"

namespace {

std::mutex g_registry_lock;
std::map<std::u16string, Qarn*>& Registry() {
    static std::map<std::u16string, Qarn*> registry;
    return registry;
}

constexpr int kBusyRetries = 30;

}  // namespace

__tnstrW MakeDicNameKey(const char16_t* name) {
    if (!name || !*name) return __tnstrW();
    std::error_code ec;
    std::filesystem::path p(U16ToUtf8(name));
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    if (ec || full.empty()) return __tnstrW(name);
    return __tnstrW(Utf8ToU16(full.string()));
}

Qarn* FindQarn(const char16_t* name) {
    if (!name) return nullptr;
    __tnstrW key = MakeDicNameKey(name);
    std::lock_guard<std::mutex> hold(g_registry_lock);
    auto it = Registry().find(key.ToWideString());
    if (it == Registry().end()) return nullptr;
    // The reference is taken under the lock, which Unregister needs too, so the entry cannot leave
    // between the look-up and the count.
    return it->second->AddRef();
}

Qarn* FindOrNewQarn(const char16_t* name) {
    if (Qarn* q = FindQarn(name)) return q;
    return new (std::nothrow) Qarn;
}

Qarn::~Qarn() {
    hl_dic_.reset();
    if (!registered_key_.IsEmpty()) Unregister();
    QarnBase::Close();
}

namespace {

HighlightDicMaker g_hl_maker;

// The MD5 of a name key's UTF-16LE units.
void NameKeyDigest(const __tnstrW& key, uint8_t out[16]) {
    std::vector<uint8_t> bytes;
    for (char16_t c : key.view()) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, bytes.data(), bytes.size());
    MD5Final(&ctx);
    std::copy(ctx.digest, ctx.digest + 16, out);
}

}  // namespace

QARN_SEAM("SetHighlightDicMaker", [] { return g_hl_maker.load == nullptr; });

void SetHighlightDicMaker(const HighlightDicMaker& maker) { g_hl_maker = maker; }
const HighlightDicMaker& GetHighlightDicMaker() { return g_hl_maker; }

// The first attached set stays: later calls answer true without calling make. A null from make
// leaves nothing attached, so a later call tries again.
bool Qarn::AttachHLDic(HighlightDic* (*make)(const char16_t*, const char16_t*)) {
    if (hl_dic_) return true;
    if (!make || !header()) return false;
    const __tnstrW& source = mirror_source();
    const char16_t* name = source.IsEmpty() ? GetFileName() : source.c_str();
    if (!name || !*name) return false;
    // A mirror's header is made anew with each temporary copy: a text
    // dictionary is known by its path instead.
    __tnstrW id;
    if (source.IsEmpty()) {
        id = BytesToHex(header()->Identifier(), 8);
    } else {
        uint8_t digest[16];
        NameKeyDigest(MakeDicNameKey(name), digest);
        id = BytesToHex(digest, 8);
    }
    hl_dic_.reset(make(name, id.c_str()));
    return hl_dic_ != nullptr;
}

bool Qarn::LoadHLDic() { return AttachHLDic(g_hl_maker.load); }
bool Qarn::CreateHLDic() { return AttachHLDic(g_hl_maker.create); }

// From 2 the result is 1 and the object stays; from 1 it is 0 and the object goes, the destructor
// shutting layers still open.
void Qarn::Release() {
    if (ref_count_.fetch_sub(1) - 1 < 1) delete this;
}

int Qarn::Open(const char16_t* name, int mode, bool load_highlight) {
    // An open object only counts: name and load_highlight are not looked at. A refused read-write
    // request adds no count, so no Close is due for it.
    if (open_count_.load() > 0) {
        if (open_mode_ != kReadWrite && mode == kReadWrite) {
            set_error(kDicErrAlreadyOpen);
            return -1;
        }
        open_count_.fetch_add(1);
        return 0;
    }
    int attempt = 0;
    // Only a sharing error is tried again: 31 tries with 30 pauses of 100 ms, about 3 s, before
    // giving up.
    while (QarnBase::Open(name, mode) < 0) {
        if (error() != kDicErrSharing || ++attempt > kBusyRetries) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // An earlier last Close left this true, and ThreadUp would then refuse workers on the reopened
    // object.
    stop_requested_.store(false);
    Register(name);
    if (load_highlight) LoadHLDic();
    return 0;
}

int Qarn::OpenWithReadOnlyFallback(const char16_t* name, int mode, bool load_highlight) {
    int r = Open(name, mode, load_highlight);
    if (r < 0 && mode == kReadWrite &&
        (error() == kDicErrAccess || error() == kDicErrReadOnly || (error() == kDicErrAlreadyOpen && open_count_ > 0)))
        r = Open(name, kReadOnly, load_highlight);
    return r;
}

void Qarn::Register(const char16_t* name) {
    __tnstrW key = MakeDicNameKey(name);
    {
        std::lock_guard<std::mutex> hold(g_registry_lock);
        auto [it, inserted] = Registry().emplace(key.ToWideString(), this);
        if (!inserted && it->second != this)
            DebugLogPrintf("WARN:diff obj: namekey=%s %p", key.ToUtf8().c_str(), static_cast<void*>(it->second));
        // When another object holds the key, it keeps the entry; this one is still counted as open
        // but notes no key.
        if (inserted || it->second == this) registered_key_ = key;
    }
    open_count_.fetch_add(1);
}

void Qarn::Unregister() {
    std::lock_guard<std::mutex> hold(g_registry_lock);
    auto it = Registry().find(registered_key_.ToWideString());
    if (it == Registry().end()) {
        DebugLogPrintf("WARN:QarnMap.count(%s) not found", registered_key_.ToUtf8().c_str());
    } else if (it->second == this) {
        Registry().erase(it);
    }
    registered_key_.Clear();
}

void Qarn::Close() {
    // From 2 the count drops to 1 and the layers stay; from 1 it reaches 0 and the closing goes
    // on. A count of 0 is not lowered further.
    if (open_count_.load() > 0 && open_count_.fetch_sub(1) - 1 > 0) return;
    if (!IsOpen()) return;
    {
        std::unique_lock<std::mutex> hold(thread_lock_);
        // Set under the lock that ThreadUp takes, so a worker is either counted already or
        // refused. Unless no_thread_wait_ is set, a thread between ThreadUp and ThreadDown must
        // not make the last Close: it would wait for itself.
        stop_requested_.store(true);
        if (!no_thread_wait_ && thread_count_ > 0) {
            // Workers hold cursors into the layers: they are asked to stop
            // and the layers stay until the last one has left.
            if (!thread_gone_.wait_for(hold, std::chrono::seconds(2), [&] { return thread_count_ == 0; })) {
                DebugLogPrintf("ThreadCnt timeout!!");
                thread_gone_.wait(hold, [&] { return thread_count_ == 0; });
            }
        }
    }
    // Out of the registry first, so that FindQarn does not hand out the object while its layers
    // go.
    Unregister();
    QarnBase::Close();
}

bool Qarn::ThreadUp() {
    std::lock_guard<std::mutex> hold(thread_lock_);
    if (open_count_.load() == 0 || stop_requested_.load()) {
        DebugLogPrintf("ThreadUp failed");
        return false;
    }
    ++thread_count_;
    return true;
}

void Qarn::ThreadDown() {
    std::lock_guard<std::mutex> hold(thread_lock_);
    if (thread_count_ <= 0) {
        DebugLogPrintf("ThreadDown - ThreadCnt=%d!!", thread_count_);
        return;
    }
    // Notified with the lock held, so the closer, which needs it to wake, cannot go on and shut
    // the layers before notify_all has returned.
    if (--thread_count_ == 0) thread_gone_.notify_all();
}

int Qarn::thread_count() {
    std::lock_guard<std::mutex> hold(thread_lock_);
    return thread_count_;
}

int Qarn::JumpKey(const uint8_t* key, bool backward, bool include, AllSearchParam* cursor) {
    autolock<TReadWriteLockR> hold(lock());
    if (!EnsureOpenForRead()) return -1;
    return Jump(key, backward, include, cursor);
}

int Qarn::JumpTyped(const char16_t* text, bool backward, bool include, AllSearchParam* cursor) {
    autolock<TReadWriteLockR> hold(lock());
    if (!EnsureOpenForRead()) return -1;
    __tnstrA key;
    if (!TypedKeyBytes(text, lang_proc(), code_context(), &key)) {
        set_error(kDicErrNoMemory);
        return -1;
    }
    return Jump(reinterpret_cast<const uint8_t*>(key.c_str()), backward, include, cursor);
}

bool IsMirroredTextType(int type) { return type == 4 || type == 5 || type == 20; }

// The digest keeps files of one name in different folders apart and leads the same file back to
// the same mirror: words.txt with a digest starting 10 20 30 40 becomes 10203040_words.txt.dic.
__tnstrW MakeConvertedDicName(const char16_t* name) {
    __tnstrW key = MakeDicNameKey(name);
    std::u16string folder = GetTempFolder().ToWideString();
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    const char16_t* file_part = GetFileNamePtr(name ? name : u"");
    if (key.IsEmpty()) {
        DebugLogPrintf("Do not use this pattern!!");
        return __tnstrW((folder + file_part + u".dic").c_str());
    }
    uint8_t digest[16];
    NameKeyDigest(key, digest);
    std::u16string out = folder;
    out += BytesToHex(digest, 4).view();
    out += u'_';
    out += file_part;
    out += u".dic";
    return __tnstrW(out.c_str());
}

// Success hands over one reference and one open, to be given back by Release and Close. Judge it
// by the pointer: after a mirrored open, out_error still holds the error of the first round. The
// book branch opens without the read-only fallback and without highlight words.
Qarn* CreateQarn(const char16_t* name, const char16_t* book, const char16_t* book_param,
                 const char16_t* link_folders, uint32_t flags, const char16_t* /*shared_id*/, int* out_error, int type,
                 int32_t lang_id) {
    int scratch = 0;
    int* err = out_error ? out_error : &scratch;
    *err = 0;
    if (book && *book) {
        // A book dictionary: the native part with the driver's book object.
        Qarn* b = NewQNEPWing(name);
        if (!b) {
            *err = kDicErrNoMemory;
            return nullptr;
        }
        if (auto* q = dynamic_cast<QNEPWing*>(b); q && q->open_count() == 0) q->SetBook(book, book_param);
        int mode = (flags & kQarnReadOnly) ? QarnBase::kReadOnly : QarnBase::kReadWrite;
        if (b->Open(name, mode) == 0) return b;
        *err = b->error();
        b->Release();
        return nullptr;
    }
    Qarn* q = FindOrNewQarn(name);
    if (!q || !q->header()) {
        if (q) q->Release();
        *err = kDicErrNoMemory;
        return nullptr;
    }
    __tnstrW current_name(name);
    bool mirrored = false;
    // At most two rounds: the file itself, then its mirror. mirrored bars a third.
    for (;;) {
        if (link_folders) q->set_link_folders(link_folders);
        q->set_shared_mode((flags & kQarnShared) ? 2 : 0);
        int mode = (flags & kQarnReadOnly) ? QarnBase::kReadOnly : QarnBase::kReadWrite;
        if (q->OpenWithReadOnlyFallback(current_name.c_str(), mode, (flags & kQarnLoadHighlight) != 0) == 0) return q;
        *err = q->error();
        MirrorConverter* converter = GetMirrorConverter();
        if (!converter && type == 0 && *err == kDicErrNotDictionary) {
            q->Release();
            return nullptr;
        }
        int file_type = type ? type : (converter ? converter->GetDicFileType(current_name.c_str()) : 0);
        // A missing file is mirrored only when the caller names a type; an existing non-dictionary
        // also when the converter finds type 4, 5 or 20. With type 0 and found type 5,
        // kDicErrNotDictionary goes on and kDicErrNoFile1 ends in null.
        bool can_mirror = !mirrored && converter && (flags & kQarnMirrorText) &&
                          ((*err == kDicErrNoFile1 && type) ||
                           (*err == kDicErrNotDictionary && (type || IsMirroredTextType(file_type))));
        if (!can_mirror) {
            q->Release();
            return nullptr;
        }
        __tnstrW mirror_name = MakeConvertedDicName(current_name.c_str());
        Qarn* m = FindOrNewQarn(mirror_name.c_str());
        if (!m) {
            q->Release();
            *err = kDicErrNoMemory;
            return nullptr;
        }
        bool created = false;
        if (m->Open(mirror_name.c_str(), QarnBase::kReadWrite, (flags & kQarnLoadHighlight) != 0) < 0) {
            int open_error = m->error();
            if (open_error == kDicErrNoFile1 || open_error == kDicErrNotDictionary) {
                if (m->Create(mirror_name.c_str(), u"", 0, 0x09, lang_id) < 0) *err = open_error;
                else created = true;
            }
        }
        m->SetMirrorSource(current_name.c_str(), file_type, (flags & kQarnLoadHighlight) != 0);
        // A failed refresh ends the call only for a mirror just created; one that was there before
        // is still used.
        if (!m->RefreshMirror() && created) {
            m->Close();
            m->Release();
            q->Release();
            return nullptr;
        }
        DebugLogPrintf("%s:%d", "CreateQarn", 3275);
        // Undoes only the open. The reference passes to q, and the next round opens the mirror in
        // the mode the caller asked for.
        m->Close();
        if (q != m) q->Release();
        q = m;
        current_name = mirror_name;
        mirrored = true;
    }
}
