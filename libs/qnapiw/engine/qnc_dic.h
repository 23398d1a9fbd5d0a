// QncDic: the check and the optimisation of one legacy dictionary file
// (generations 2 to 4), over the file's own bytes rather than through the
// engine, so that damage the engine refuses to open is still described. It
// reports every finding, progress step and question to the caller through
// the control record's callback (QNCheckControl, QNOptimizeControl of
// include/qnapiw.h) with the numbered events of the interface, and the
// library's CP932 texts (message numbers below, texts in the API's table).
//
// The check: the index-size test (below generation 4: an index area smaller
// than its entries ends the check with status 658), the link check (the
// free-unit chain, which unit each block and free unit takes, the units the
// index names) and the data-block check (each block against its index
// entry, each record's lengths, keys and body). A finding's location line
// (657) shows the block's unit and span, the entry, the position in the
// block and the byte's offset in the file.
//
// The optimisation packs the blocks in index order from unit 0, without
// gaps and free units, rewriting each index value (below generation 4 with
// the block's unchanged span); the packed file is written beside the old one
// and takes its place only when complete, so that a stopped, failed or
// killed run leaves the file as it was.
//
// Ownership: the interface makes one object per call. Threads: one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qnapi/maintenance.h"
#include "qnapiw.h"

namespace qnapiw {

// The message numbers and events of the check and the optimisation.
using enum qnapi::QncMessage;
using enum qnapi::QncEvent;

// The library's CP932 text of a message number, empty for one without.
using MessageLookup = const std::string& (*)(int number);

class QncDic {
public:
    using enum qnapi::QncFault;

    explicit QncDic(MessageLookup texts) : texts_(texts) {}
    ~QncDic();
    QncDic(const QncDic&) = delete;
    QncDic& operator=(const QncDic&) = delete;

    // Reads the file (the optimisation needs it writable, and holds it
    // locked against other writers until the object goes); 0, or -1 with
    // error(): 1 missing, 5 unreadable, 19 no legacy dictionary, 6 a newer
    // generation, 23 not writable, 17 in use elsewhere.
    int Open(const std::string& path, bool for_writing);
    int error() const { return error_; }

    // 0, or -1 after status 658.
    int CheckIndexSize(QNCheckControl* control);
    // 0 no findings, -1 findings, -3 stopped or a broken chain.
    int CheckLinks(QNCheckControl* control);
    // 0 no findings, -1 findings, -3 stopped.
    int CheckDataBlocks(QNCheckControl* control);
    // 0 packed, 1 stopped, -1 fault (event 13 sent).
    int Optimize(QNOptimizeControl* control);

    int32_t last_message() const { return last_message_; }
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

private:
    struct Entry {
        uint32_t value;   // as stored
        uint32_t unit;    // first unit
        uint32_t span;    // in units
        std::string key;
        size_t at;        // offset of the entry in the file
    };

    int Send(QNCheckControl* c, int32_t event);
    int Status(QNCheckControl* c, int32_t message);
    int Finding(QNCheckControl* c, int entry, uint32_t position, int32_t message, const std::string& text);
    std::string Text(int32_t message, int a = 0, int b = 0);
    std::string DifferText(int unit, int entry, const std::string& index_key, const std::string& block_key);
    uint32_t U16(size_t at) const { return file_[at] | file_[at + 1] << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
    uint64_t UnitOffset(uint32_t unit) const { return data_at_ + uint64_t{unit} * unit_; }
    bool UnitInFile(uint32_t unit, uint32_t span) const {
        return unit < units_ && span <= units_ - unit && UnitOffset(unit + span) <= file_.size();
    }
    int32_t BlockWord(uint32_t unit) const;

    MessageLookup texts_;
    std::string path_;
    int lock_fd_ = -1;
    std::vector<uint8_t> file_;
    uint8_t header_[256] = {};
    int error_ = 0;
    int generation_ = 2;
    uint16_t version_ = 0;
    uint32_t unit_ = 0;
    uint64_t index_at_ = 0;
    uint32_t index_size_ = 0;
    uint64_t data_at_ = 0;
    uint32_t units_ = 0;
    bool wide_ = false;
    std::vector<Entry> entries_;
    int errors_ = 0;
    int warnings_ = 0;
    int32_t last_message_ = 0;
    std::string message_;
    std::string location_;
};

}  // namespace qnapiw
