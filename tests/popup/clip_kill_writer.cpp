// The writer of the clipboard history's kill test: records a text and saves
// in a loop over a private profile with MaxCount 5, so that almost every
// save compacts the file, and tells its parent "S <n>" on stdout after the
// save of text n has returned. The parent kills it at random moments.
//
// Usage: clip_kill_writer FOLDER FIRST_INDEX
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "foundation/folders.h"
#include "foundation/strings.h"
#include "platform/registry.h"
#include "popup/clip_history.h"
#include "settings/qn_profile.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string folder = argv[1];
    const int first = std::atoi(argv[2]);
    SetProgramPath(Utf8ToU16(folder + "/qarnu").c_str());
    RegistryStore store(folder + "/registry");
    AppProfile().SetRegistryStore(&store);
    AppProfile().SetIniMode(0, nullptr);
    AppProfile().SetWorkingPath(Utf8ToU16(folder + "/work/").c_str());
    AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
    AppProfile().WriteInteger(u"ClipHistory", u"MaxCount", 5);
    TClipHistory history;
    if (::write(1, "R\n", 2) < 0) return 3;
    for (int i = first;; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "t%06d line\r\n.\r\nend", i);
        history.Record(Utf8ToU16(text));
        if (history.Save()) {
            const std::string line = "S " + std::to_string(i) + "\n";
            if (::write(1, line.data(), line.size()) < 0) return 3;
        }
    }
}
