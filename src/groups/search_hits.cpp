/*
 * Refills the batch that a round serves from, and splits a walk that fails midway into two
 * answers: first the hits already gathered, then, on the next call, the error.
 */
#include "groups/search_hits.h"

#include "groups/multi_qarn.h"

int TSearchHits::Fetch(MultiQarn& group, TMultiAllSearchParam* state, const DicSet& set, bool backward) {
    batch_.Clear();
    next_ = 0;
    if (error_) {
        // The hits fetched before the error were served: now the error.
        error_ = false;
        return -1;
    }
    const int r = backward ? group.PrevSearchHits(&batch_, kBatch, set, state)
                           : group.NextSearchHits(&batch_, kBatch, set, state);
    if (r == -1 && !batch_.Empty()) {
        error_ = true;
        return batch_.Count();
    }
    return r > 0 ? batch_.Count() : r;
}
