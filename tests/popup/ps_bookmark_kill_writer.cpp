// The writer of the bookmark kill test: adds the bookmarks 1, 2, 3... to one
// text file's section of the bookmark file, and after each add has returned
// tells its parent on stdout ("P 12"). The parent kills it at random moments.
//
// Usage: ps_bookmark_kill_writer FOLDER FIRST
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "foundation/folders.h"
#include "foundation/strings.h"
#include "platform/registry.h"
#include "popup/ps_bookmark.h"
#include "settings/qn_profile.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string folder = argv[1];
    SetProgramPath(Utf8ToU16(folder + "/qarnu").c_str());
    RegistryStore store(folder + "/registry");
    AppProfile().SetRegistryStore(&store);
    AppProfile().SetIniMode(0, nullptr);
    AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
    AppProfile().WriteInteger(u"Common", u"TextFileBOM", 1);
    OpenPSBookmark(Utf8ToU16(folder + "/PSBookmark.txt").c_str());
    if (::write(1, "R\n", 2) != 2) return 3;
    for (int i = std::atoi(argv[2]);; ++i) {
        TPSBMItem item;
        item.position = i;
        item.length = 3;
        item.text = u"word";
        item.comment = std::u16string(200, u'c');
        if (!PSBookmarkPutItem(u"/text.txt", item)) return 4;
        const std::string line = "P " + std::to_string(i) + "\n";
        if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 3;
    }
}
