// What writers that replace a file beside itself leave in a folder: their
// scratch files (".<name>.<hex>.tmp") and the journals of those. A writer
// that ended, however it ended, leaves none.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> ScratchFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const bool scratch = name.size() > 5 && name[0] == '.' &&
                             (name.ends_with(".tmp") || name.ends_with(".tmp-journal"));
        if (scratch) found.push_back(name);
    }
    return found;
}
