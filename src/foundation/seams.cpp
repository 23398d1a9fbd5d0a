/*
 * Keeps one process-wide list of named probes and answers questions about it. Registrar objects
 * fill the list as they are constructed; AtDefault runs the probes anew at each call, while
 * Duplicates looks at the names alone. MemberTarget serves probes that compare one virtual member
 * of two objects.
 */
#include "foundation/seams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace seams {

namespace {

// Function-local, so registrars of any translation unit find it built
// whatever the order of static initialisation.
std::vector<Seam>& Registry() {
    static std::vector<Seam> registry;
    return registry;
}

}  // namespace

// Keeps the name pointer itself, so the text must outlive the registry, as a string literal does.
Registrar::Registrar(const char* name, AtDefaultProbe at_default) { Registry().push_back({name, at_default}); }

const std::vector<Seam>& All() { return Registry(); }

std::vector<std::string> AtDefault() {
    std::vector<std::string> names;
    for (const Seam& seam : Registry())
        if (seam.at_default()) names.emplace_back(seam.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> Duplicates() {
    std::vector<std::string> names;
    for (const Seam& seam : Registry()) names.emplace_back(seam.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> twice;
    // Sorting makes equal names neighbours; a, a, a reports a once, because the name reported last
    // is not added again.
    for (size_t i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1] && (twice.empty() || twice.back() != names[i])) twice.push_back(names[i]);
    return twice;
}

namespace detail {

const void* MemberTarget(const void* object, const void* member, size_t member_size) {
    // The ABI's pointer to member function: the function (or 1 + the
    // table offset) and the adjustment of `this`.
    static_assert(sizeof(uintptr_t) == sizeof(void*));
    if (member_size != sizeof(uintptr_t) + sizeof(ptrdiff_t)) return nullptr;
    uintptr_t function = 0;
    ptrdiff_t adjust = 0;
    std::memcpy(&function, member, sizeof function);
    std::memcpy(&adjust, static_cast<const char*>(member) + sizeof function, sizeof adjust);
    if ((function & 1) == 0) return reinterpret_cast<const void*>(function);
    const char* self = static_cast<const char*>(object) + adjust;
    const char* table = nullptr;
    std::memcpy(&table, self, sizeof table);
    const void* slot = nullptr;
    // An odd value is one plus a byte offset: 17 reads the slot 16 bytes into the table, the third
    // with 8-byte pointers.
    std::memcpy(&slot, table + (function - 1), sizeof slot);
    return slot;
}

}  // namespace detail

}  // namespace seams
