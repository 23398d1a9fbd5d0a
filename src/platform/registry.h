// RegistryStore: the per-user settings tree that stands in for the
// HKEY_CURRENT_USER branch of a registry. Keys hold named, typed values and
// sub-keys; names compare ignoring case and keep the case they were created
// with. The tree lives in one file ($XDG_CONFIG_HOME/velmora/registry, see
// docs/registry-format.md), written whole and atomically (temporary file,
// flush, rename) under an exclusive flock of "<file>.lock", mode 0600.
//
// Several processes may use one file. Every call first checks the file's
// identity (inode, size, modification time) and re-reads it when another
// process replaced it. Changes are kept as a list of pending operations and
// replayed on the freshest tree while the lock is held, so two processes
// that write distinct values never lose each other's update. A change is
// committed (written) at once unless a DeferCommits scope is active; the
// outermost scope's end commits everything in one write.
//
// Key paths are relative to the root, components separated by '\'; the empty
// path is the root. Results are Windows error numbers (kRegOk = 0).
//
// Ownership: CurrentUser() stores live until the process ends; a store made
// by a test owns nothing beyond its file names.
// Threads: every public call takes the store's mutex; safe from any thread.
// Invariants: children of a key are unique by folded name and kept sorted by
// it (enumeration order); values keep their order of creation.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/file_io.h"

enum RegValueType : uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
    kRegQword = 11,
};

enum RegResult : int {
    kRegOk = 0,
    kRegNotFound = 2,        // ERROR_FILE_NOT_FOUND: no such key or value
    kRegAccessDenied = 5,    // deleting a key that has sub-keys, or the root
    kRegInvalidParameter = 87,
    kRegMoreData = 234,
    kRegNoMoreItems = 259,
    kRegCorrupt = 1015,      // ERROR_REGISTRY_CORRUPT: the file did not parse
    kRegIoFailed = 1016,     // ERROR_REGISTRY_IO_FAILED
};

// Limits of names, as the registry has them.
constexpr size_t kRegMaxKeyNameUnits = 255;
constexpr size_t kRegMaxValueNameUnits = 16383;
constexpr uint32_t kRegMaxValueBytes = 16u * 1024 * 1024;
constexpr int kRegMaxDepth = 512;

struct RegValueInfo {
    std::u16string name;
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
};

class RegistryStore {
public:
    // `file` is the tree's file; its lock is `file` + ".lock".
    explicit RegistryStore(std::string file);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The store of the current user: $XDG_CONFIG_HOME/velmora/registry, else
    // $HOME/.config/velmora/registry. One store per distinct path, made on
    // first use (so a test that points XDG_CONFIG_HOME elsewhere gets a
    // fresh tree).
    static RegistryStore& CurrentUser();
    static std::string CurrentUserPath();

    const std::string& FilePath() const { return file_; }

    // Creates every missing key along the path; *created tells whether the
    // last one was new.
    int CreateKey(const std::u16string& path, bool* created = nullptr);
    int KeyExists(const std::u16string& path);
    // Deletes a key without sub-keys (its values go with it).
    int DeleteKey(const std::u16string& path);

    int SetValue(const std::u16string& path, const std::u16string& name, uint32_t type,
                 const uint8_t* data, size_t size);
    // type and data may be null to test for presence only.
    int QueryValue(const std::u16string& path, const std::u16string& name, uint32_t* type,
                   std::vector<uint8_t>* data);
    int DeleteValue(const std::u16string& path, const std::u16string& name);

    // By index from 0; kRegNoMoreItems past the end.
    int EnumKey(const std::u16string& path, uint32_t index, std::u16string* name);
    int EnumValue(const std::u16string& path, uint32_t index, RegValueInfo* value);
    int CountKeys(const std::u16string& path, uint32_t* keys, uint32_t* values);

    // Writes pending changes now.
    int Flush();

    // While one exists, changes are collected and written once at the end of
    // the outermost scope (from any thread).
    class DeferCommits {
    public:
        explicit DeferCommits(RegistryStore& store);
        ~DeferCommits();
        DeferCommits(const DeferCommits&) = delete;
        DeferCommits& operator=(const DeferCommits&) = delete;

    private:
        RegistryStore& store_;
    };

    // Parses the bytes of a tree file; kRegOk or kRegCorrupt. Exposed for
    // tests of damaged files.
    static int ValidateImage(const std::vector<uint8_t>& bytes);

    struct Node;
    struct Op;

private:
    int RefreshLocked();
    int CommitLocked();
    int ApplyLocked(Op op);
    Node* Find(const std::u16string& path);

    std::string file_;
    std::string lock_file_;
    std::mutex mutex_;
    std::unique_ptr<Node> root_;
    std::vector<Op> pending_;
    FileStatInfo loaded_{};
    bool loaded_exists_ = false;
    bool loaded_valid_ = false;  // root_ mirrors the file as `loaded_` names it
    int defer_depth_ = 0;
};

// Names fold to upper case unit by unit (surrogates unchanged).
std::u16string RegFoldName(const std::u16string& name);
