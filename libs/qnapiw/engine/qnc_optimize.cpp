// The optimisation of a legacy dictionary: the blocks in index order from
// unit 0, the free units gone, the index values rewritten; the packed file
// is written beside the dictionary and renamed over it when complete.
#include <cstring>

#include "dictionary/dic_bytes.h"
#include "engine/legacy_layout.h"
#include "engine/qnc_dic.h"
#include "foundation/file_io.h"

namespace qnapiw {

namespace {

using Run = qnapi::OptimizeRun<QNOptimizeControl>;

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = Fio().Open(path, kFioWrite | kFioCreate | kFioTruncate);
    if (fd < 0) return false;
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = Fio().Write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    const bool ok = at == bytes.size() && Fio().Flush(fd) == 0;
    return Fio().Close(fd) == 0 && ok;
}

}  // namespace

int QncDic::Optimize(QNOptimizeControl* control) {
    Run run{control};
    // Every unit is a block's or free: a count that disagrees is a free
    // list the run cannot trust.
    uint64_t used = 0;
    std::vector<bool> taken(units_, false);
    for (const Entry& e : entries_) {
        if (!UnitInFile(e.unit, e.span)) return run.Fault(kFaultFreeList);
        for (uint32_t u = e.unit; u < e.unit + e.span; ++u) {
            if (taken[u]) return run.Fault(kFaultFreeList);
            taken[u] = true;
        }
        used += e.span;
    }
    if (generation_ < 4 && used > 0x0FFF) return run.Fault(kFaultFreeList);
    std::vector<uint8_t> packed(file_.begin(), file_.begin() + static_cast<long>(data_at_));
    packed.reserve(static_cast<size_t>(data_at_ + used * unit_));
    uint32_t target = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        run.Percent(static_cast<int>(i * 100 / entries_.size()));
        if (run.Send(kEventQuestion) != 0) {
            run.Send(kEventStopped);
            return 1;
        }
        Entry& e = entries_[i];
        const uint8_t* block = file_.data() + UnitOffset(e.unit);
        packed.insert(packed.end(), block, block + uint64_t{e.span} * unit_);
        // The new value: below generation 4 the unit with the unchanged
        // span in the high four bits.
        const uint32_t value = generation_ < 4 ? target | ((e.span - 1) << 12) : target;
        if (generation_ >= 4 && wide_)
            WriteLE32(packed.data() + e.at, value);
        else
            WriteLE16(packed.data() + e.at, static_cast<uint16_t>(value));
        e.value = value;
        e.unit = target;
        target += e.span;
    }
    run.Percent(100);
    // No free units; the data area ends after the last block.
    uint8_t working[kHeaderSize];
    std::memcpy(working, header_, kHeaderSize);
    if (generation_ >= 4) {
        WriteLE32(working + kFreeHead, 0xFFFFFFFFu);
        WriteLE32(working + kDataUnits, target);
        PackHeader4(working, packed.data());
    } else {
        WriteLE16(working + kFreeHead16, 0xFFFF);
        WriteLE16(working + kDataUnits16, static_cast<uint16_t>(target));
        std::memcpy(packed.data(), working, kHeaderSize);
    }
    const std::string temporary = path_ + ".packing";
    if (!WriteWhole(temporary, packed) || Fio().Rename(temporary, path_) != 0) {
        Fio().Remove(temporary);
        return run.Fault(kFaultWrite);
    }
    Fio().FlushFolderOf(path_);
    file_ = std::move(packed);
    units_ = target;
    run.Send(kEventOptimized);
    return 0;
}

}  // namespace qnapiw
