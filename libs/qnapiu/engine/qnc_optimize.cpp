// The optimisation of a generation-5 dictionary: the blocks move, in index
// order, to the front of the data area, with at most 64 images of blocks
// that stand in the way held in memory. Every write of the run goes through
// the dictionary's rollback journal and is committed only at the end (or at
// a stop), so that a killed or failed run leaves the file as it was.
#include <memory>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/temp_buff.h"
#include "engine/qnc_dic.h"

namespace qnapiu {

namespace {

using Run = qnapi::OptimizeRun<QNOptimizeControl>;

uint32_t SpanOf(int32_t word) { return word > 0 && (word & 0x7FFF) ? static_cast<uint32_t>(word & 0x7FFF) : 1; }

}  // namespace

int QncDic::FlushTempBuff(::TempBuff& buffer, int32_t limit, std::vector<int>& owner) {
    EmptyList* list = data_->FreeList();
    if (!list) return -1;
    while (buffer.Count() > 0) {
        int32_t entry = -1;
        uint32_t length = 0;
        std::unique_ptr<uint8_t[]> image(buffer.TakeFirst(&entry, &length));
        if (!image) {
            error_ = kDicErrNoMemory;
            return -1;
        }
        const uint32_t span = SpanOf(ReadLE16(image.get()));
        int32_t unit = list->HasRuns() ? list->Allocate(static_cast<int32_t>(span), nullptr, limit) : -1;
        if (unit < 0) unit = data_->AppendBlocks(span);
        if (unit < 0 || !data_->WriteBlocks(unit, image.get(), span)) return -1;
        index_->SetBlock(entry, static_cast<uint32_t>(unit));
        if (owner.size() < data_->data_blocks()) owner.resize(data_->data_blocks(), -1);
        owner[static_cast<size_t>(unit)] = entry;
    }
    return 0;
}

int QncDic::Optimize(QNOptimizeControl* control) {
    Run run{control};
    const int entries = index_->Count();
    if (open_mode() != kReadWrite || !data_->buffer()->Flush()) {
        control->fault = kFaultWrite;
        run.Send(kEventFault);
        return -1;
    }
    // The run reads and writes blocks itself: the layer's buffer holds none.
    data_->buffer()->set_current_block(-1);
    EndSearch();
    weights_stale_ = true;
    ::TempBuff buffer;
    EmptyList* list = data_->FreeList();
    bool write_failed = list == nullptr;
    if (list) TrimFile();
    uint32_t t = 0;
    std::vector<uint8_t> image;
    // The entry whose block starts at each unit. Kept here rather than
    // asked of the index: an entry whose block waits in the buffer still
    // names the unit it came from.
    std::vector<int> owner(data_->data_blocks(), -1);
    for (int i = 0; i < entries; ++i) {
        const uint32_t u = index_->Block(i);
        if (u < owner.size() && owner[u] < 0) owner[u] = i;
    }
    auto owner_of = [&](uint32_t unit) { return unit < owner.size() ? owner[unit] : -1; };
    auto fault = [&](int32_t kind) {
        control->fault = kind;
        run.Send(kEventFault);
    };

    for (int i = 0; i < entries && !write_failed;) {
        run.Percent(static_cast<int>(int64_t{i} * 100 / entries));
        if (run.Send(kEventQuestion)) {
            // No image may be lost: the buffer goes back into the file, and
            // the run, packed as far as it got, is committed.
            if (FlushTempBuff(buffer, -1, owner) < 0 || Flush() < 0) {
                write_failed = true;
                break;
            }
            run.Send(kEventStopped);
            return 1;
        }
        const uint32_t u = index_->Block(i);
        if (u == t) {
            const uint32_t s = SpanOf(BlockWord(u));
            for (uint32_t k = 0; k < s; ++k) list->TakeBlock(static_cast<int32_t>(t + k));
            t += s;
            ++i;
            continue;
        }
        const uint32_t held = buffer.BlockUnits(i);
        const uint32_t s = held ? held : SpanOf(BlockWord(u));
        // Clear the room t .. t + s - 1: blocks of later entries standing
        // there go into the buffer.
        bool restart = false;
        for (uint32_t p = t; p < t + s && !write_failed;) {
            const int j = owner_of(p);
            if (j < i) {
                ++p;
                continue;
            }
            if (buffer.Count() >= ::TempBuff::kMaxBlocks) {
                // Full: the images go to free runs beyond what is cleared.
                write_failed = FlushTempBuff(buffer, static_cast<int32_t>(p), owner) < 0;
                restart = true;
                break;
            }
            const uint32_t s2 = SpanOf(BlockWord(p));
            if (!data_->ReadBlocks(static_cast<int32_t>(p), s2, &image) ||
                !buffer.Add(image.data(), j, static_cast<uint32_t>(image.size()))) {
                write_failed = true;
                break;
            }
            list->Register(static_cast<int32_t>(p), static_cast<int32_t>(s2));
            owner[p] = -1;
            p += s2;
        }
        if (write_failed) break;
        if (restart) continue;
        uint32_t length = 0;
        std::unique_ptr<uint8_t[]> from_buffer(buffer.Take(i, &length));
        const uint8_t* block = from_buffer.get();
        if (!block) {
            if (!data_->ReadBlocks(static_cast<int32_t>(u), s, &image)) {
                write_failed = true;
                break;
            }
            block = image.data();
            list->Register(static_cast<int32_t>(u), static_cast<int32_t>(s));
            if (owner_of(u) == i) owner[u] = -1;
        }
        if (t + s > data_->data_blocks() && data_->AppendBlocks(t + s - data_->data_blocks()) < 0) {
            write_failed = true;
            break;
        }
        if (!data_->WriteBlocks(static_cast<int32_t>(t), block, s)) {
            write_failed = true;
            break;
        }
        index_->SetBlock(i, t);
        if (owner.size() < data_->data_blocks()) owner.resize(data_->data_blocks(), -1);
        owner[t] = i;
        list->TakeBlocks(static_cast<int32_t>(t), static_cast<int32_t>(s));
        t += s;
        ++i;
    }

    bool failed = false;
    if (write_failed) {
        fault(kFaultWrite);
        failed = true;
    } else {
        if (buffer.Count() > 0) {
            fault(kFaultBuffer);
            failed = true;
        }
        list->Normalize();
        if (list->HasRuns() && list->FirstStart() < static_cast<int32_t>(t)) {
            fault(kFaultFreeList);
            failed = true;
        }
    }
    if (failed) {
        // Nothing of a failed run stays: the file goes back to its state
        // before it.
        AbandonChange();
        return -1;
    }
    list->Clear();
    data_->CutAt(static_cast<int32_t>(t));
    if (data_->TruncateToEnd() != 0 || Flush() < 0) {
        fault(kFaultWrite);
        AbandonChange();
        return -1;
    }
    run.last_percent = -1;
    run.Percent(100);
    run.Send(kEventOptimized);
    return 0;
}

}  // namespace qnapiu
