// Qarn2: another legacy dictionary as an auxiliary file, read in key order
// and written by merging each entry into it.
#include "engine/aux_files.h"
#include "engine/index_data.h"
#include "engine/jlink.h"
#include "engine/qarn.h"
#include "engine/word_merge.h"

namespace qnapiw {

namespace {

constexpr int kErrOpen = 16;
constexpr int kErrCreate = 14;
constexpr int kErrNoMemory = 11;
constexpr uint32_t kMergeEverything = 0x7FFF0000;

}  // namespace

Qarn2::Qarn2() = default;
Qarn2::~Qarn2() { Close(); }

int Qarn2::Open(const std::string& name, int flags) {
    Close();
    error_ = 0;
    const int mode = flags & 3;
    // A dictionary is read (1) or merged into (3); it is never made here
    // (2), and mode 0 names neither.
    if (mode == 2) return Fail(kErrCreate);
    if (mode == 0) return Fail(kErrOpen);
    auto engine = std::make_unique<Qarn>();
    if ((mode == 1 ? engine->OpenReadOnly(name) : engine->Open(name)) < 0) return Fail(engine->ErrorCode());
    if (mode == 3) engine->ClearV2Limits();
    // Objects the flags name are kept as their stored bytes.
    engine->load_filter = 1u + 2u * ((static_cast<uint32_t>(flags) >> 4) & 3u);
    engine->StartSearch("", kModeAll, nullptr);
    engine_ = std::move(engine);
    return 0;
}

void Qarn2::Close() {
    if (!engine_) return;
    engine_->Close();
    DetachLinks(engine_.get());
    engine_.reset();
}

int Qarn2::ReadEntry(std::string* word, Japa* body) {
    if (!engine_) return Fail(kErrOpen);
    for (;;) {
        const int r = engine_->NextHit(word, body);
        if (r == 1) return 0;
        if (r == 0) continue;
        // The end of the index is the end of the input.
        return Fail(r == -2 ? 0 : engine_->ErrorCode());
    }
}

int Qarn2::WriteEntry(std::string_view word, const Japa& incoming) {
    if (!engine_) return Fail(kErrOpen);
    error_ = 0;
    Japa stored;
    const int found = engine_->Find(word, &stored);
    if (found < 0) return Fail(engine_->ErrorCode());
    if (found == 0) {
        Japa fresh = incoming;
        if (fresh.translation.empty()) fresh.translation = "?";
        // Over the limits the entry is not taken, and the caller hears so.
        if (fresh.TooLong()) return Fail(kErrTooLong);
        for (JLink& l : fresh.links) {
            auto object = ToObject(l, engine_.get());
            object->SetId(engine_->NextObjectId());
            ToStored(*object, &l);
        }
        if (engine_->Record(word, &fresh) < 0) {
            // A headword longer than a key can be is not taken, no error.
            if (engine_->ErrorCode() == kErrKeyTooLong) {
                engine_->set_error(0);
                return 0;
            }
            return Fail(engine_->ErrorCode());
        }
        return 0;
    }
    if (stored.SameTexts(incoming)) return 0;
    Japa merged = stored;
    const int r = Merge(merged, incoming, nullptr, 0, kMergeEverything, LegacyMergeLists());
    if (r < 0) return Fail(kErrNoMemory);
    // A merge that did not fit, or grew past the limits, leaves the stored
    // entry as it was; the write answers failure so the caller knows the
    // entry was not taken.
    if (r == 1 || merged.TooLong()) return Fail(kErrTooLong);
    if (engine_->Update(word, &merged) < 0) return Fail(engine_->ErrorCode());
    return 0;
}

}  // namespace qnapiw
