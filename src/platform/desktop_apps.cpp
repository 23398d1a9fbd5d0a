/*
 * Turns an extension or a MIME type into something that can be run. MimeTypeForExtension stands on
 * its own; its answer can be passed to DefaultCommandFor, which chains the rest: default
 * application id, desktop file, Exec arguments, full program path. Each step answers empty when it
 * finds nothing, and the next takes empty input as nothing found, so a failure anywhere comes out
 * as an empty result.
 */
#include "platform/desktop_apps.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/spawn.h"

namespace {

std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    // Set but empty counts as unset, here and for XDG_DATA_DIRS. The user's folder is pushed first
    // because the callers search in this order.
    if (home && *home) {
        folders.push_back(home);
    } else if (const char* h = std::getenv("HOME")) {
        folders.push_back(std::string(h) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ':'))
        if (!item.empty()) folders.push_back(item);
    return folders;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits an Exec value: blanks separate, double quotes group, and inside
// quotes a backslash escapes '"', '`', '$' and '\'.
std::vector<std::string> SplitExec(const std::string& line) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false, field_only = true, any = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            char c = line[i];
            if (c == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            if (quoted && c == '\\' && i + 1 < line.size()) {
                arg += line[i + 1];
                i += 2;
                field_only = false;
                any = true;
                continue;
            }
            if (c == '%' && i + 1 < line.size()) {
                if (line[i + 1] == '%') {
                    arg += '%';
                    field_only = false;
                    any = true;
                }
                i += 2;  // a field code: dropped
                continue;
            }
            arg += c;
            field_only = false;
            any = true;
            ++i;
        }
        // A word made only of field codes is left out altogether: view --at=%u %F gives "view" and
        // "--at=".
        if (any && !field_only) args.push_back(arg);
    }
    return args;
}

}  // namespace

std::string MimeTypeForExtension(const std::string& extension) {
    if (extension.empty()) return {};
    std::string want = "*." + Lower(extension);
    std::string best;
    int best_weight = -1;
    for (const std::string& folder : DataFolders()) {
        std::ifstream in(folder + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // With "50:text/plain:*.txt", a is 2 and b is 13, so the weight is 50, the type
            // text/plain and the glob *.txt. A fourth field, if there is one, is cut off at c.
            size_t a = line.find(':');
            // Without a first colon b becomes npos too, so the one test below covers both.
            size_t b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b == std::string::npos) continue;
            size_t c = line.find(':', b + 1);
            std::string glob = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
            if (Lower(glob) != want) continue;
            int weight = std::atoi(line.substr(0, a).c_str());
            // Strictly greater, so of equal weights the line read first stays.
            if (weight > best_weight) {
                best_weight = weight;
                best = line.substr(a + 1, b - a - 1);
            }
        }
        // The user's own folder comes first and wins over the system's.
        if (!best.empty()) break;
    }
    return best;
}

std::string DefaultApplicationFor(const std::string& mime_type) {
    if (mime_type.empty()) return {};
    std::string out;
    if (!RunAndCapture({"xdg-mime", "query", "default", mime_type}, &out)) return {};
    // Trimmed first, as a newline at the end of the output would look like a second line below.
    std::string id = Trim(out);
    // One id on one line; anything else is not an answer.
    if (id.find('\n') != std::string::npos || id.find('/') != std::string::npos) return {};
    return id;
}

std::string FindDesktopFile(const std::string& desktop_id) {
    // An id is a bare file name. An empty one would name the applications folder itself, and a
    // slash could lead out of it.
    if (desktop_id.empty() || desktop_id.find('/') != std::string::npos) return {};
    for (const std::string& folder : DataFolders()) {
        std::string path = folder + "/applications/" + desktop_id;
        std::ifstream probe(path);
        if (probe) return path;
    }
    return {};
}

std::vector<std::string> DesktopExecArguments(const std::string& desktop_path) {
    std::ifstream in(desktop_path);
    std::string line;
    bool in_entry = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Each group header sets this anew, so Exec lines of other groups in the same file are
            // passed over.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry || line.compare(0, 4, "Exec") != 0) continue;
        size_t eq = line.find('=');
        // The prefix test above also lets through longer keys such as ExecX; here the exact key is
        // compared, with blanks before '=' allowed.
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != "Exec") continue;
        return SplitExec(Trim(line.substr(eq + 1)));
    }
    return {};
}

std::vector<std::string> DefaultCommandFor(const std::string& mime_type) {
    std::string path = FindDesktopFile(DefaultApplicationFor(mime_type));
    if (path.empty()) return {};
    std::vector<std::string> args = DesktopExecArguments(path);
    if (args.empty()) return {};
    std::string program = FindProgramInPath(args[0]);
    if (program.empty()) return {};
    args[0] = program;
    return args;
}
