// The guard of the access libraries' exports: an exception never leaves
// the library; it becomes the call's failure answer.
#pragma once

namespace qnapi {

template <typename T, typename F>
T Guarded(T failure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace qnapi
