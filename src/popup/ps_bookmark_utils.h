// TPSBookmarkUtils: the portable form of the paths of text files. A file
// inside the user's Dropbox folder is named "dbx:" followed by the rest of
// its path after that folder (dbx:/notes/a.txt), so that stored bookmarks
// and positions do not depend on where the folder lies on a machine; any
// other file keeps its full path. Paths are compared exactly (case counts).
//
// The Dropbox folder is looked up once, when the instance is made: the
// "path" of the "personal", else the "business", account in the client's
// information file ".dropbox/info.json" of the home folder, else the
// environment variable "DropboxPath"; else there is none and no path takes
// the "dbx:" form.
//
// Ownership: Instance() makes the process-wide object on first use and it
// lives until the program ends. Threads: GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class TPSBookmarkUtils {
public:
    explicit TPSBookmarkUtils(std::u16string dropbox_folder) : dropbox_(std::move(dropbox_folder)) {}

    static TPSBookmarkUtils& Instance();
    // The next Instance() looks the folder up again (a changed home or
    // environment; tests).
    static void ResetInstance();

    std::u16string ToDbxPath(std::u16string_view path) const;
    std::u16string ToFullPath(std::u16string_view path) const;
    const std::u16string& DropboxFolder() const { return dropbox_; }

private:
    std::u16string dropbox_;
};

// The lookup above.
std::u16string FindDropboxFolder();
// The folder that "<folder>/.dropbox/info.json" names, or empty (an empty
// "path" counts as none). Failures trace "Open error: %s" or "Error: %s".
std::u16string ReadDropboxInfo(const std::u16string& folder);
// The account folder in the text of an information file, or empty.
std::u16string ParseDropboxInfo(const std::string& json, std::string* error = nullptr);
