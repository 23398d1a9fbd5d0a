// TSearchHits: the hits of a group's search as a search front end takes
// them: fetched from the group in batches (MultiQarn::NextSearchHits or
// PrevSearchHits, words only) and handed to the front end one at a time,
// through the one loop, Run, that the word list's fills and the full-text
// benchmark both call. The front end reads the entry of a hit only when it
// shows it; a hit it cannot take yet (a full window) stays here for the
// next round.
//
// A batch fetched belongs to the walk that gave it: every restart of the
// state's walk (InitSearch, JumpSearch: TMultiAllSearchParam::Restart)
// drops what is left of it, so that a hit is never served twice or after
// the walk moved elsewhere.
//
// Ownership: owned by the search state whose hits it holds.
// Threads: the thread that steps the state (the GUI thread for the list).
// Invariant: next_ <= batch_.Count(); a walk error met after some hits is
// kept in error_ until those hits were served.
#pragma once

#include <cstddef>

#include "dictionary/hit_batch.h"
#include "groups/dic_set.h"

class MultiQarn;
class TMultiAllSearchParam;

class TSearchHits {
public:
    // Hits asked for a fetch: a few screens of the list, and a fetch's cost
    // spread over many hits.
    static constexpr int kBatch = 64;

    // What the front end did with the hit it was handed.
    enum Taken {
        kNext,  // taken (or passed over for good); hand on the next one
        kDone,  // taken; the round ends here
        kKeep,  // not taken: served again first in the next round
    };

    // Drops the hits not served yet.
    void Reset() {
        batch_.Clear();
        next_ = 0;
        error_ = false;
    }
    bool Pending() const { return next_ < batch_.Count() || error_; }

    // One round: hands take(word, length, dictionary) the walk's hits in
    // order (the word NUL-terminated, valid during the call; the dictionary
    // that gave it, the first of those holding it for a merged walk) until
    // it answers kDone or kKeep, `most` hits were handed, or the walk has
    // no hit at hand. Answers how many hits take answered kNext or kDone
    // to, or, when there was none: 0 no hit yet (call again), -1 an error
    // (the group's lastIndex and GetError name it), -2 the end. `backward`
    // must be the direction of the walk's last restart.
    template <typename Take>
    int Run(MultiQarn& group, TMultiAllSearchParam* state, const DicSet& set, bool backward, int most, Take&& take) {
        int handed = 0;
        while (handed < most) {
            if (next_ == batch_.Count()) {
                const int r = Fetch(group, state, set, backward);
                if (r <= 0) return handed > 0 && r != -1 ? handed : r;
            }
            const int i = next_;
            const Taken answer = take(batch_.Word(i), batch_.Length(i), batch_.Dictionary(i));
            if (answer == kKeep) break;
            ++next_;
            ++handed;
            if (answer == kDone) break;
        }
        return handed;
    }

private:
    // Refills the batch: the number of hits in it, or 0, -1, -2 as Run.
    int Fetch(MultiQarn& group, TMultiAllSearchParam* state, const DicSet& set, bool backward);

    HitBatch batch_;
    int next_ = 0;
    bool error_ = false;
};
