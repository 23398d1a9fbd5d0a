// CompoundFile: a bounded reader of the compound files (structured
// storage, versions 3 and 4) that hold the OLE objects of dictionary
// entries. It checks the whole image when it is opened: the header, the
// allocation table and its index sectors, the directory chain, every
// directory entry, the storage tree and every stream's sector chain. A
// chain that leaves the image, loops or is too short for its stream's
// size, a directory tree with a loop or a bad index, or a size past the
// image refuses the image; nothing is read outside the given bytes.
//
// ObjectInfo: what the object service reads of an object's image: the
// class name (the "\1CompObj" stream), the natural size (a presentation
// stream "\2OlePres..."), the kind ("\1Ole"), the class identifier.
// The layouts are in docs/ole-objects.md.
//
// Ownership: the reader copies nothing; the bytes given to Open must
// outlive it. Threads: one thread at a time. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yovu {

struct CompoundEntry {
    std::u16string name;
    uint8_t type = 0;        // 1 storage, 2 stream, 5 root
    uint32_t left = 0, right = 0, child = 0;
    uint8_t clsid[16] = {};
    uint32_t start = 0;
    uint64_t size = 0;
};

class CompoundFile {
public:
    // True when the bytes are a well-formed compound file; otherwise false
    // with `error` saying why.
    bool Open(const uint8_t* data, size_t size);
    const std::vector<CompoundEntry>& entries() const { return entries_; }
    // The entries directly inside storage `parent` (0: the root), in tree order.
    std::vector<uint32_t> Children(uint32_t parent) const;
    // A child of `parent` by name (compared without case for ASCII), or -1.
    int Find(uint32_t parent, const std::u16string& name) const;
    // The whole content of stream `entry`.
    bool Read(uint32_t entry, std::vector<uint8_t>& out) const;

    std::string error;

private:
    bool Fail(const char* why) {
        error = why;
        return false;
    }
    bool Chain(const std::vector<uint32_t>& fat, uint32_t start, size_t limit, std::vector<uint32_t>& out,
               std::vector<uint8_t>* claimed = nullptr) const;
    bool LoadFat();
    bool LoadDirectory();
    bool CheckTree();
    bool LoadMini();
    bool CheckStreams();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint32_t shift_ = 9;
    uint32_t sector_ = 512;
    uint32_t mini_shift_ = 6;
    uint32_t cutoff_ = 4096;
    size_t sectors_ = 0;                 // whole sectors in the image
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> mini_fat_;
    std::vector<uint32_t> mini_chain_;   // sectors of the mini stream
    uint64_t mini_size_ = 0;
    std::vector<CompoundEntry> entries_;
    std::vector<int32_t> parent_;       // each entry's storage, -1 unreached
};

struct ObjectInfo {
    std::u16string className;   // the programmatic identifier; empty when unknown
    std::u16string typeName;    // the user type name
    bool hasSize = false;
    int32_t widthHimetric = 0;  // 0.01 mm
    int32_t heightHimetric = 0;
    int32_t kind = 2;           // 2 embedded, 5 link with a source, 1 link without
    uint8_t clsid[16] = {};
};

// Reads an object's image; false (with *why) when it is not a compound file.
bool ReadObjectImage(const uint8_t* data, size_t size, int32_t aspect, ObjectInfo& info, std::string* why = nullptr);

}  // namespace yovu
