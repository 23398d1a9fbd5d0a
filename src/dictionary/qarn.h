// Qarn: the shared dictionary object. One Qarn per dictionary file in the
// process, found again by the file's canonical path (case kept), counted
// by references (AddRef/Release) and by nested opens (Open/Close), and kept
// open while worker threads use it (ThreadUp/ThreadDown).
//
// CreateQarn is the factory every user goes through: it finds or makes the
// object, opens it (read-only when read-write is refused), and turns a text
// dictionary into a native mirror when the caller allows it and a converter
// is installed. auto_Qarn gives a reference back on scope exit.
//
// Ownership: each successful CreateQarn / FindOrNewQarn hands the caller one
// reference; the registry holds none. Threads: the registry has its own
// lock; the reference and open counts are atomic; the worker count has its
// own lock and condition. The last close asks workers to stop
// (StopRequested), and never frees the layers while one is still inside:
// it logs "ThreadCnt timeout!!" after 2 s and goes on waiting.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <memory>

#include "dictionary/highlight_dic.h"
#include "dictionary/qarn_base.h"

class Qarn : public QarnBase {
public:
    Qarn() = default;
    ~Qarn() override;

    Qarn* AddRef() {
        ref_count_.fetch_add(1);
        return this;
    }
    void Release();
    int ref_count() const { return ref_count_.load(); }
    int open_count() const { return open_count_.load(); }

    int Open(const char16_t* name, int mode) override { return Open(name, mode, false); }
    int Open(const char16_t* name, int mode, bool load_highlight);
    // Opens; a read-write request refused with 9 (read-only dictionary or
    // file), 23 (read-only file system) or 8 (already open read-only) is
    // opened read-only instead.
    int OpenWithReadOnlyFallback(const char16_t* name, int mode, bool load_highlight);
    void Close() override;
    void Register(const char16_t* name) override;
    void Unregister() override;

    bool ThreadUp();
    void ThreadDown();
    int thread_count();
    // Set while the last close waits: workers end their walk and call
    // ThreadDown.
    bool StopRequested() const { return stop_requested_.load(); }

    // The highlight words: LoadHLDic attaches those of an existing
    // highlight file (of the mirror source when there is one), CreateHLDic
    // creates the file when it is missing; both true when attached after.
    HighlightDic* GetHLDic() const { return hl_dic_.get(); }
    bool LoadHLDic() override;
    bool CreateHLDic();
    int JumpKey(const uint8_t* key, bool backward, bool include, AllSearchParam* cursor = nullptr);
    // As JumpKey, at the key a typed text searches with here (TypedKeyBytes
    // with this dictionary's processor and key coding), so that each
    // dictionary of a group finds the form it stores; 0 or -1.
    int JumpTyped(const char16_t* text, bool backward, bool include, AllSearchParam* cursor = nullptr);

private:
    std::atomic<int> ref_count_{1};
    std::atomic<int> open_count_{0};
    std::mutex thread_lock_;
    std::condition_variable thread_gone_;
    int thread_count_ = 0;
    std::atomic<bool> stop_requested_{false};
    __tnstrW registered_key_;
    std::unique_ptr<HighlightDic> hl_dic_;

    bool AttachHLDic(HighlightDic* (*make)(const char16_t*, const char16_t*));
};

class auto_Qarn {
public:
    explicit auto_Qarn(Qarn* q = nullptr) : q_(q) {}
    ~auto_Qarn() {
        if (q_) q_->Release();
    }
    auto_Qarn(const auto_Qarn&) = delete;
    auto_Qarn& operator=(const auto_Qarn&) = delete;
    Qarn* get() const { return q_; }
    Qarn* operator->() const { return q_; }
    Qarn* release() {
        Qarn* q = q_;
        q_ = nullptr;
        return q;
    }

private:
    Qarn* q_;
};

// CreateQarn flags.
inline constexpr uint32_t kQarnReadOnly = 0x01;
inline constexpr uint32_t kQarnShared = 0x02;
inline constexpr uint32_t kQarnMirrorText = 0x10;
inline constexpr uint32_t kQarnLoadHighlight = 0x20;

// The registry key of a file: its canonical full path, case kept (when the
// file does not exist, the absolute path with "." and ".." resolved).
__tnstrW MakeDicNameKey(const char16_t* name);
Qarn* FindQarn(const char16_t* name);
Qarn* FindOrNewQarn(const char16_t* name);
Qarn* CreateQarn(const char16_t* name, const char16_t* book, const char16_t* book_param, const char16_t* link_folders,
                 uint32_t flags, const char16_t* shared_id, int* out_error, int type, int32_t lang_id);
// The temporary native mirror's name of a file: the temporary folder, 8 hex
// digits of the name key's MD5, "_", the file-name part and ".dic".
__tnstrW MakeConvertedDicName(const char16_t* name);
// Mirrored text types (4, 5, 20).
bool IsMirroredTextType(int type);
