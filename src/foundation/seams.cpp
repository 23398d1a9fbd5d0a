#include "foundation/seams.h"

#include <algorithm>

namespace seams {

namespace {

// Function-local, so registrars of any translation unit find it built
// whatever the order of static initialisation.
std::vector<Seam>& Registry() {
    static std::vector<Seam> registry;
    return registry;
}

}  // namespace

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
    for (size_t i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1] && (twice.empty() || twice.back() != names[i])) twice.push_back(names[i]);
    return twice;
}

}  // namespace seams
