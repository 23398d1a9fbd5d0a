/*
 * Keeps a tree of keys and typed values in memory, backed by one binary file that several
 * processes may share. A change becomes an Op, which ApplyLocked applies to the tree and queues in
 * pending_; CommitLocked then takes the lock file, re-reads the data file, replays the queue on
 * the fresh tree and swaps in the new image by a rename. Reads start with RefreshLocked, which
 * skips the parsing while the file's identity is unchanged. The methods ending in Locked, and
 * Find, expect the caller to hold mutex_. DeferCommits holds back the writing so that many changes
 * share one image.
 */
#include "platform/registry.h"

#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

// Layout constants; see docs/registry-format.md.
namespace {

constexpr uint8_t kMagic[8] = {'V', 'R', 'E', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint16_t kFormatVersion = 1;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kMaxFileSize = 256u * 1024 * 1024;
// The smallest record has an empty name and nothing in it: 2 bytes of name length and two 4-byte
// fields, 10 in all. ParseKey divides by these sizes to bound the counts it reads.
constexpr size_t kMinKeyRecord = 2 + 4 + 4;
constexpr size_t kMinValueRecord = 2 + 4 + 4;

uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Splits "a\b\c" into components; an empty component (a doubled or trailing
// separator inside the path) makes the path invalid. Leading and trailing
// separators are tolerated, as the registry does for sub-key names.
bool SplitPath(const std::u16string& path, std::vector<std::u16string>* parts) {
    parts->clear();
    size_t begin = 0;
    size_t end = path.size();
    while (begin < end && path[begin] == u'\\') ++begin;
    while (end > begin && path[end - 1] == u'\\') --end;
    if (begin == end) return true;
    size_t start = begin;
    for (size_t i = begin; i <= end; ++i) {
        if (i == end || path[i] == u'\\') {
            if (i == start) return false;
            if (i - start > kRegMaxKeyNameUnits) return false;
            parts->emplace_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    // The same depth limit as in ParseKey, so a tree built through paths never grows deeper than
    // one that loads.
    return static_cast<int>(parts->size()) <= kRegMaxDepth;
}

bool SameIdentity(const FileStatInfo& a, const FileStatInfo& b) {
    return a.inode == b.inode && a.device == b.device && a.size == b.size &&
           a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec;
}

}  // namespace

std::u16string RegFoldName(const std::u16string& name) {
    std::u16string out(name);
    for (char16_t& c : out) {
        // Folding works unit by unit and leaves surrogates alone, so a name keeps its length,
        // which the size comparison in Node::Value relies on. Characters outside the BMP match
        // only exactly.
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(u_toupper(c));
    }
    return out;
}

struct RegistryStore::Node {
    std::u16string name;
    std::u16string folded;
    std::vector<RegValueInfo> values;            // creation order
    std::vector<std::unique_ptr<Node>> children; // sorted by folded name

    // Expects a name already passed through RegFoldName; the binary search relies on children
    // staying sorted by folded.
    Node* Child(const std::u16string& folded_name) {
        auto it = std::lower_bound(children.begin(), children.end(), folded_name,
                                   [](const std::unique_ptr<Node>& n, const std::u16string& f) { return n->folded < f; });
        return (it != children.end() && (*it)->folded == folded_name) ? it->get() : nullptr;
    }
    // Does not look for a duplicate: Walk and ParseKey call Child first. The returned pointer
    // stays good when later inserts shift the vector, since the vector holds owning pointers and
    // not the nodes.
    Node* AddChild(const std::u16string& child_name) {
        auto node = std::make_unique<Node>();
        node->name = child_name;
        node->folded = RegFoldName(child_name);
        auto it = std::lower_bound(children.begin(), children.end(), node->folded,
                                   [](const std::unique_ptr<Node>& n, const std::u16string& f) { return n->folded < f; });
        Node* raw = node.get();
        children.insert(it, std::move(node));
        return raw;
    }
    bool RemoveChild(const std::u16string& folded_name) {
        auto it = std::lower_bound(children.begin(), children.end(), folded_name,
                                   [](const std::unique_ptr<Node>& n, const std::u16string& f) { return n->folded < f; });
        if (it == children.end() || (*it)->folded != folded_name) return false;
        children.erase(it);
        return true;
    }
    RegValueInfo* Value(const std::u16string& value_name) {
        std::u16string f = RegFoldName(value_name);
        for (RegValueInfo& v : values) {
            if (v.name.size() == value_name.size() && RegFoldName(v.name) == f) return &v;
        }
        return nullptr;
    }
};

// One change, kept until it is written, so that it can be replayed on a tree
// that another process changed in the meantime.
struct RegistryStore::Op {
    enum Kind { kCreate, kDeleteKey, kSet, kDeleteValue } kind;
    // Components and not node pointers: RefreshLocked replaces the whole tree, and the replay has
    // to find the key again by name.
    std::vector<std::u16string> path;
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

namespace {

using Node = RegistryStore::Node;

// Reads one key record (and everything below it) at *pos.
bool ParseKey(const uint8_t* base, size_t size, size_t* pos, int depth, Node* node, uint32_t* keys_left) {
    if (depth > kRegMaxDepth || *keys_left == 0) return false;
    --*keys_left;
    size_t p = *pos;
    if (size - p < kMinKeyRecord) return false;
    uint16_t name_units = Rd16(base + p);
    p += 2;
    if (name_units > kRegMaxKeyNameUnits || (depth == 0) != (name_units == 0)) return false;
    if (size - p < static_cast<size_t>(name_units) * 2 + 8) return false;
    node->name.resize(name_units);
    for (uint16_t i = 0; i < name_units; ++i) {
        char16_t c = static_cast<char16_t>(Rd16(base + p + 2 * i));
        if (c == 0 || c == u'\\') return false;
        node->name[i] = c;
    }
    p += static_cast<size_t>(name_units) * 2;
    node->folded = RegFoldName(node->name);
    uint32_t value_count = Rd32(base + p);
    uint32_t key_count = Rd32(base + p + 4);
    p += 8;
    // Tested before reserve, so a false count cannot ask for huge memory: with 100 bytes left, at
    // most 10 values are possible.
    if (value_count > (size - p) / kMinValueRecord) return false;
    node->values.reserve(value_count);
    for (uint32_t v = 0; v < value_count; ++v) {
        if (size - p < kMinValueRecord) return false;
        uint16_t units = Rd16(base + p);
        p += 2;
        if (size - p < static_cast<size_t>(units) * 2 + 8) return false;
        RegValueInfo value;
        value.name.resize(units);
        for (uint16_t i = 0; i < units; ++i) value.name[i] = static_cast<char16_t>(Rd16(base + p + 2 * i));
        p += static_cast<size_t>(units) * 2;
        value.type = Rd32(base + p);
        uint32_t bytes = Rd32(base + p + 4);
        p += 8;
        if (bytes > kRegMaxValueBytes || bytes > size - p) return false;
        value.data.assign(base + p, base + p + bytes);
        p += bytes;
        // Value folds case, so Run and RUN count as duplicates.
        if (node->Value(value.name)) return false;  // duplicate name
        node->values.push_back(std::move(value));
    }
    if (key_count > (size - p) / kMinKeyRecord) return false;
    for (uint32_t k = 0; k < key_count; ++k) {
        auto child = std::make_unique<Node>();
        if (!ParseKey(base, size, &p, depth + 1, child.get(), keys_left)) return false;
        if (node->Child(child->folded)) return false;
        // The child is parsed first because its name decides its place. AddChild makes an empty
        // node there and the move fills it; folded is equal in both, so the sort order holds.
        Node* slot = node->AddChild(child->name);
        *slot = std::move(*child);
    }
    *pos = p;
    return true;
}

bool ParseImage(const std::vector<uint8_t>& bytes, Node* root) {
    const size_t size = bytes.size();
    if (size < kHeaderSize || size > kMaxFileSize) return false;
    const uint8_t* b = bytes.data();
    if (!std::equal(kMagic, kMagic + 8, b)) return false;
    if (Rd16(b + 8) != kFormatVersion || Rd16(b + 10) != kHeaderSize) return false;
    if (Rd32(b + 12) != size) return false;
    uint32_t key_count = Rd32(b + 16);
    uint32_t crc = static_cast<uint32_t>(crc32(0L, b + kHeaderSize, static_cast<uInt>(size - kHeaderSize)));
    if (Rd32(b + 20) != crc) return false;
    size_t pos = kHeaderSize;
    uint32_t keys_left = key_count;
    if (!ParseKey(b, size, &pos, 0, root, &keys_left)) return false;
    // The header's key count includes the root, and both sums must come out even: bytes after the
    // last record, or a count that is too high, refuse the image.
    return pos == size && keys_left == 0;
}

// Writes a key, its values and then its children depth first, the order in which ParseKey reads;
// both must change together.
void WriteKey(const Node& node, std::vector<uint8_t>& out, uint32_t* keys) {
    ++*keys;
    Put16(out, static_cast<uint16_t>(node.name.size()));
    for (char16_t c : node.name) Put16(out, c);
    Put32(out, static_cast<uint32_t>(node.values.size()));
    Put32(out, static_cast<uint32_t>(node.children.size()));
    for (const RegValueInfo& v : node.values) {
        Put16(out, static_cast<uint16_t>(v.name.size()));
        for (char16_t c : v.name) Put16(out, c);
        Put32(out, v.type);
        Put32(out, static_cast<uint32_t>(v.data.size()));
        out.insert(out.end(), v.data.begin(), v.data.end());
    }
    for (const auto& child : node.children) WriteKey(*child, out, keys);
}

std::vector<uint8_t> SerializeImage(const Node& root) {
    std::vector<uint8_t> out(kMagic, kMagic + 8);
    Put16(out, kFormatVersion);
    Put16(out, static_cast<uint16_t>(kHeaderSize));
    // Bytes 12 to 31 start as zero. Length, key count and checksum are known only after the body
    // is written, so they are patched in afterwards. An empty store gives 32 + 10 = 42 bytes with
    // a key count of 1.
    out.resize(kHeaderSize, 0);
    uint32_t keys = 0;
    WriteKey(root, out, &keys);
    Set32(out, 12, static_cast<uint32_t>(out.size()));
    Set32(out, 16, keys);
    uint32_t crc = static_cast<uint32_t>(crc32(0L, out.data() + kHeaderSize, static_cast<uInt>(out.size() - kHeaderSize)));
    Set32(out, 20, crc);
    return out;
}

// Reads a whole file through the I/O seam. 1 read, 0 missing, -1 error.
int ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, FileStatInfo* info) {
    int fd = Fio().Open(path, kFioRead);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    int result = -1;
    if (Fio().Stat(fd, info) == 0 && info->size >= 0 && info->size <= kMaxFileSize) {
        bytes->resize(static_cast<size_t>(info->size));
        // An empty file counts as read, not as missing; ParseImage then refuses it for being
        // shorter than the header.
        if (bytes->empty() || PReadFull(fd, bytes->data(), bytes->size(), 0) == 0) result = 1;
    } else if (info->size > kMaxFileSize) {
        errno = EFBIG;
    }
    Fio().Close(fd);
    return result;
}

// With create, adds each missing part on the way, so a deep path needs one call; created tells
// whether at least one was added. An empty list of parts returns the root.
Node* Walk(Node* root, const std::vector<std::u16string>& parts, bool create, bool* created) {
    Node* node = root;
    if (created) *created = false;
    for (const std::u16string& part : parts) {
        Node* next = node->Child(RegFoldName(part));
        if (!next) {
            if (!create) return nullptr;
            next = node->AddChild(part);
            if (created) *created = true;
        }
        node = next;
    }
    return node;
}

// Applies one change to a tree. Replays skip what no longer fits (a value
// whose key another process deleted), exactly as a write through a handle to
// a deleted key would fail.
int ApplyOp(Node* root, const RegistryStore::Op& op, bool* created) {
    switch (op.kind) {
    case RegistryStore::Op::kCreate:
        Walk(root, op.path, true, created);
        return kRegOk;
    case RegistryStore::Op::kDeleteKey: {
        if (op.path.empty()) return kRegAccessDenied;
        std::vector<std::u16string> parent_path(op.path.begin(), op.path.end() - 1);
        Node* parent = Walk(root, parent_path, false, nullptr);
        Node* node = parent ? parent->Child(RegFoldName(op.path.back())) : nullptr;
        if (!node) return kRegNotFound;
        // A key with sub-keys stays. On replay this also spares a key to which another process has
        // added a sub-key meanwhile.
        if (!node->children.empty()) return kRegAccessDenied;
        parent->RemoveChild(node->folded);
        return kRegOk;
    }
    case RegistryStore::Op::kSet: {
        Node* node = Walk(root, op.path, false, nullptr);
        if (!node) return kRegNotFound;
        // An existing value keeps its place and the spelling it was first stored with, so the
        // order seen by EnumValue does not change.
        if (RegValueInfo* v = node->Value(op.name)) {
            v->type = op.type;
            v->data = op.data;
        } else {
            node->values.push_back(RegValueInfo{op.name, op.type, op.data});
        }
        return kRegOk;
    }
    case RegistryStore::Op::kDeleteValue: {
        Node* node = Walk(root, op.path, false, nullptr);
        if (!node) return kRegNotFound;
        std::u16string f = RegFoldName(op.name);
        for (auto it = node->values.begin(); it != node->values.end(); ++it) {
            if (it->name.size() == op.name.size() && RegFoldName(it->name) == f) {
                node->values.erase(it);
                return kRegOk;
            }
        }
        return kRegNotFound;
    }
    }
    return kRegInvalidParameter;
}

// mkdir -p with mode 0700 for the folders we create.
void MakeFolders(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    std::string dir = file.substr(0, slash);
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            std::string part = dir.substr(0, i);
            ::mkdir(part.c_str(), 0700);  // existing folders answer EEXIST
        }
    }
}

}  // namespace

RegistryStore::RegistryStore(std::string file)
    : file_(std::move(file)), lock_file_(file_ + ".lock"), root_(std::make_unique<Node>()) {}

RegistryStore::~RegistryStore() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!pending_.empty()) CommitLocked();
}

std::string RegistryStore::CurrentUserPath() {
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over: with conf there and HOME set to /home/u, the
    // result is /home/u/.config/velmora/registry.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        base = "/tmp";
    }
    return base + "/velmora/registry";
}

RegistryStore& RegistryStore::CurrentUser() {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<RegistryStore>>* stores =
        new std::map<std::string, std::unique_ptr<RegistryStore>>();  // lives until exit
    std::string path = CurrentUserPath();
    std::lock_guard<std::mutex> guard(mutex);
    auto& slot = (*stores)[path];
    if (!slot) slot = std::make_unique<RegistryStore>(path);
    return *slot;
}

int RegistryStore::ValidateImage(const std::vector<uint8_t>& bytes) {
    Node root;
    return ParseImage(bytes, &root) ? kRegOk : kRegCorrupt;
}

// Brings root_ up to date with the file, keeping pending changes on top.
int RegistryStore::RefreshLocked() {
    FileStatInfo now{};
    bool exists = Fio().StatPath(file_, &now) == 0;
    if (!exists && errno != ENOENT) return kRegIoFailed;
    // Absent then and absent now also counts as unchanged, so a store without a file is not
    // rebuilt on each call.
    if (loaded_valid_ && exists == loaded_exists_ && (!exists || SameIdentity(now, loaded_))) return kRegOk;
    auto fresh = std::make_unique<Node>();
    FileStatInfo read_info{};
    if (exists) {
        std::vector<uint8_t> bytes;
        int r = ReadWholeFile(file_, &bytes, &read_info);
        if (r < 0) return kRegIoFailed;
        if (r == 0) {
            exists = false;
        } else if (!ParseImage(bytes, fresh.get())) {
            // root_ is left as it was, but each later call tries the file again. CommitLocked
            // refreshes before it writes, so an image found corrupt there is not overwritten.
            loaded_valid_ = false;
            return kRegCorrupt;
        }
    }
    for (const Op& op : pending_) ApplyOp(fresh.get(), op, nullptr);
    root_ = std::move(fresh);
    // Taken from the opened descriptor and not from the earlier StatPath, so it describes the very
    // file that was parsed, even if another replaced it in between.
    loaded_ = read_info;
    loaded_exists_ = exists;
    loaded_valid_ = true;
    return kRegOk;
}

// The caller holds mutex_. The queue is emptied whether or not the write succeeds, so a failed
// change is not tried again by a later commit.
int RegistryStore::CommitLocked() {
    if (pending_.empty()) return kRegOk;
    MakeFolders(file_);
    // A separate lock file is needed because the rename puts a new inode under file_; a lock on
    // the old one would no longer keep others out.
    int lock_fd = Fio().Open(lock_file_, kFioRead | kFioWrite | kFioCreate, 0600);
    if (lock_fd < 0) {
        pending_.clear();
        // root_ already holds the dropped changes; this makes the next call reload the file.
        loaded_valid_ = false;
        return kRegIoFailed;
    }
    int result = kRegIoFailed;
    if (Fio().Lock(lock_fd, true, true) == 0) {
        // Under the lock, always re-read: an inode number can be reused and a
        // timestamp can repeat, and a missed change here would be lost.
        loaded_valid_ = false;
        result = RefreshLocked();
        if (result == kRegOk) {
            std::vector<uint8_t> image = SerializeImage(*root_);
            // Beside the target, so the rename stays in one file system and replaces the file in
            // one step: readers see the old image or the new one.
            std::string temp = file_ + ".tmp." + std::to_string(::getpid());
            int fd = Fio().Open(temp, kFioWrite | kFioCreate | kFioTruncate, 0600);
            bool ok = fd >= 0;
            if (ok) {
                // Flushed before the rename, or a power loss could leave the name pointing at
                // content not yet on disk.
                ok = WriteFull(fd, image.data(), image.size()) == 0 && Fio().Flush(fd) == 0;
                FileStatInfo info{};
                ok = ok && Fio().Stat(fd, &info) == 0;
                ok = (Fio().Close(fd) == 0) && ok;
                ok = ok && Fio().Rename(temp, file_) == 0;
                if (ok) {
                    Fio().FlushFolderOf(file_);
                    // Taken before the rename, which keeps inode, size and modification time; the
                    // next RefreshLocked then sees this commit as unchanged and need not parse it.
                    loaded_ = info;
                    loaded_exists_ = true;
                } else {
                    Fio().Remove(temp);
                }
            }
            result = ok ? kRegOk : kRegIoFailed;
        }
        Fio().Unlock(lock_fd);
    }
    Fio().Close(lock_fd);
    pending_.clear();
    // After a failure the memory may hold what the file does not: re-read.
    if (result != kRegOk) loaded_valid_ = false;
    return result;
}

int RegistryStore::ApplyLocked(Op op) {
    int r = RefreshLocked();
    if (r != kRegOk) return r;
    bool created = false;
    // Tried on the current tree first: a change that is refused leaves the tree as it was and
    // never enters the queue. CommitLocked later rebuilds the tree and applies the op a second
    // time, to the file's latest state.
    r = ApplyOp(root_.get(), op, &created);
    if (r != kRegOk) return r;
    pending_.push_back(std::move(op));
    return defer_depth_ > 0 ? kRegOk : CommitLocked();
}

// The caller must hold mutex_ and have refreshed. The node belongs to root_, so the pointer ends
// with the next reload. A malformed path gives null, like a missing key.
RegistryStore::Node* RegistryStore::Find(const std::u16string& path) {
    std::vector<std::u16string> parts;
    if (!SplitPath(path, &parts)) return nullptr;
    return Walk(root_.get(), parts, false, nullptr);
}

int RegistryStore::CreateKey(const std::u16string& path, bool* created) {
    std::lock_guard<std::mutex> guard(mutex_);
    Op op{Op::kCreate, {}, {}, 0, {}};
    if (!SplitPath(path, &op.path)) return kRegInvalidParameter;
    int r = RefreshLocked();
    if (r != kRegOk) return r;
    // Without this test, opening an existing key would rewrite the whole file.
    bool is_new = Walk(root_.get(), op.path, false, nullptr) == nullptr;
    if (created) *created = is_new;
    if (!is_new) return kRegOk;
    return ApplyLocked(std::move(op));
}

int RegistryStore::KeyExists(const std::u16string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    int r = RefreshLocked();
    if (r != kRegOk) return r;
    std::vector<std::u16string> parts;
    if (!SplitPath(path, &parts)) return kRegInvalidParameter;
    return Find(path) ? kRegOk : kRegNotFound;
}

int RegistryStore::DeleteKey(const std::u16string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    Op op{Op::kDeleteKey, {}, {}, 0, {}};
    if (!SplitPath(path, &op.path)) return kRegInvalidParameter;
    return ApplyLocked(std::move(op));
}

int RegistryStore::SetValue(const std::u16string& path, const std::u16string& name, uint32_t type,
                            const uint8_t* data, size_t size) {
    // ParseKey refuses data above the same limit, so storing it would make the whole file
    // unreadable.
    if (name.size() > kRegMaxValueNameUnits || size > kRegMaxValueBytes) return kRegInvalidParameter;
    std::lock_guard<std::mutex> guard(mutex_);
    Op op{Op::kSet, {}, name, type, std::vector<uint8_t>(data, data + size)};
    if (!SplitPath(path, &op.path)) return kRegInvalidParameter;
    return ApplyLocked(std::move(op));
}

int RegistryStore::QueryValue(const std::u16string& path, const std::u16string& name, uint32_t* type,
                              std::vector<uint8_t>* data) {
    std::lock_guard<std::mutex> guard(mutex_);
    int r = RefreshLocked();
    if (r != kRegOk) return r;
    Node* node = Find(path);
    if (!node) return kRegNotFound;
    RegValueInfo* v = node->Value(name);
    if (!v) return kRegNotFound;
    if (type) *type = v->type;
    if (data) *data = v->data;
    return kRegOk;
}

int RegistryStore::DeleteValue(const std::u16string& path, const std::u16string& name) {
    std::lock_guard<std::mutex> guard(mutex_);
    Op op{Op::kDeleteValue, {}, name, 0, {}};
    if (!SplitPath(path, &op.path)) return kRegInvalidParameter;
    return ApplyLocked(std::move(op));
}

int RegistryStore::EnumKey(const std::u16string& path, uint32_t index, std::u16string* name) {
    std::lock_guard<std::mutex> guard(mutex_);
    int r = RefreshLocked();
    if (r != kRegOk) return r;
    Node* node = Find(path);
    if (!node) return kRegNotFound;
    // The index follows folded-name order, so adding or deleting a key shifts those after it: once
    // number 0 is deleted, the next key is number 0.
    if (index >= node->children.size()) return kRegNoMoreItems;
    *name = node->children[index]->name;
    return kRegOk;
}

int RegistryStore::EnumValue(const std::u16string& path, uint32_t index, RegValueInfo* value) {
    std::lock_guard<std::mutex> guard(mutex_);
    int r = RefreshLocked();
    if (r != kRegOk) return r;
    Node* node = Find(path);
    if (!node) return kRegNotFound;
    // Here the index follows creation order, unlike in EnumKey.
    if (index >= node->values.size()) return kRegNoMoreItems;
    *value = node->values[index];
    return kRegOk;
}

int RegistryStore::CountKeys(const std::u16string& path, uint32_t* keys, uint32_t* values) {
    std::lock_guard<std::mutex> guard(mutex_);
    int r = RefreshLocked();
    if (r != kRegOk) return r;
    Node* node = Find(path);
    if (!node) return kRegNotFound;
    if (keys) *keys = static_cast<uint32_t>(node->children.size());
    if (values) *values = static_cast<uint32_t>(node->values.size());
    return kRegOk;
}

int RegistryStore::Flush() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Writes at once even inside a deferral, which goes on afterwards.
    return CommitLocked();
}

// The depth belongs to the store, so changes from other threads are held back too. Reads still see
// queued changes, as these are already in root_. The store must outlive this object.
RegistryStore::DeferCommits::DeferCommits(RegistryStore& store) : store_(store) {
    std::lock_guard<std::mutex> guard(store_.mutex_);
    ++store_.defer_depth_;
}

RegistryStore::DeferCommits::~DeferCommits() {
    std::lock_guard<std::mutex> guard(store_.mutex_);
    // With two nested objects the depth goes 2, 1, 0, and only the last one commits, writing all
    // queued changes in one image.
    if (--store_.defer_depth_ == 0) store_.CommitLocked();
}
