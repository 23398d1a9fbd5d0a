// Character tables: a map of all 65536 UTF-16 code units read from a small
// 8-bit text file (".ctt", and the ".tbl"/".txt" tables of code conversion).
//
// File lines (read as raw bytes): leading bytes 1..32 are skipped; "#" or ";"
// makes the rest of the line a directive text ("Name:", "UndefAnsi:",
// "UndefUnicode:", first one found counts); otherwise the first two numbers
// of the line are source and target code. A number is "0x" + hex digits, or
// a run of 0-9 read as hexadecimal digits ("0041" is 0x41); other bytes are
// skipped. A source code of 0x10000 or more has no entry and is ignored.
//
// TCCTable owns its map and lead flags; TLPTable (the language processors'
// kind) adds a label. Invariant: the map always has 65536 entries; a failed
// Load leaves map, name and counters as they were.
// Threads: not synchronised. A loaded table is read-only and may then be read
// from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/strings.h"

class TCCTable {
public:
    explicit TCCTable(const char16_t* path);
    virtual ~TCCTable();
    TCCTable(const TCCTable&) = delete;
    TCCTable& operator=(const TCCTable&) = delete;

    // Identity default on: every code maps to itself; else every code maps
    // to `fill`. Lead flags, substitutes, line and mapping counts become 0;
    // the name stays.
    virtual void Clear(uint16_t fill);

    // Reads the file. False only when it cannot be opened (nothing changes
    // then). Probe mode reads at most 99 lines and stops at the first mapping
    // line, so that only the header (the name) is taken.
    bool Load(bool probe = false);

    uint16_t Map(char16_t c) const { return map_[c]; }
    const uint16_t* GetMap() const { return map_.get(); }
    bool IsLeadByte(uint8_t high) const { return lead_[high] != 0; }
    const __tnstrW& GetPath() const { return path_; }
    const __tnstrW& GetName() const { return name_; }
    uint16_t GetUndefAnsi() const { return undef_ansi_; }
    uint16_t GetUndefUnicode() const { return undef_unicode_; }
    int GetLineCount() const { return line_count_; }
    int GetMappingCount() const { return mapping_count_; }

private:
    // Scans one line; answers false when a probe must stop reading.
    bool ScanLine(const char* line, size_t n, bool probe);
    void ApplyDirective(const char* text, size_t n);

    __tnstrW path_;
    bool identity_default_ = true;
    int line_count_ = 0;
    __tnstrW name_;
    uint16_t undef_ansi_ = 0;
    uint16_t undef_unicode_ = 0;
    std::unique_ptr<uint16_t[]> map_;
    std::unique_ptr<uint8_t[]> lead_;
    int mapping_count_ = 0;
};

class TLPTable : public TCCTable {
public:
    explicit TLPTable(const char16_t* path) : TCCTable(path) {}
    ~TLPTable() override = default;

    // Empty in this system; kept with the table for GetTableName.
    const __tnstrW& GetLabel() const { return label_; }

private:
    __tnstrW label_;
};
