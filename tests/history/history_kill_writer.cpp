// The writer of the kill test: records, flushes, deletes, shrinks, imports
// and saves bookmarks in a loop over a private profile, telling its parent
// on stdout after each change has returned ("F 12" flushed w000012, "D 10"
// deleted w000010, "I 13" imported m000013, "S w000004" shrunk up to that
// word, "B 12" saved b000012), and before each change that may be cut
// short ("d 10", "s"). The parent kills it at random moments.
//
// Usage: history_kill_writer FOLDER FIRST_INDEX
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "foundation/folders.h"
#include "foundation/strings.h"
#include "history/bookmark_man.h"
#include "history/que_history.h"
#include "platform/registry.h"
#include "settings/qn_profile.h"

namespace {

void Tell(const std::string& text) {
    std::string line = text + "\n";
    if (::write(1, line.data(), line.size()) < 0) ::_exit(3);
}

std::string Name(char kind, int i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%06d", kind, i);
    return buffer;
}

__tnstrW W(const std::string& s) { return __tnstrW(s.c_str(), true); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::string folder = argv[1];
    int first = std::atoi(argv[2]);
    SetProgramPath(W(folder + "/qarnu").c_str());
    RegistryStore store(folder + "/registry");
    AppProfile().SetRegistryStore(&store);
    AppProfile().SetIniMode(0, nullptr);
    AppProfile().SetWorkingPath(W(folder + "/work/").c_str());
    AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
    AppProfile().WriteInteger(u"Common", u"TextFileBOM", 0);
    SetHistoryLimit(100000000);
    TBookmarkMan marks;
    marks.SetFileName(u"Bookmark.txt");
    Tell("R");  // set up: the kill clock starts here
    for (int i = first;; ++i) {
        RecordWordHistory(W(Name('w', i)).c_str(), nullptr);
        if (FlushHistory()) Tell("F " + std::to_string(i));
        if (i % 5 == 0 && i - 2 >= first) {
            Tell("d " + std::to_string(i - 2));
            if (RemoveWordFromHistory(W(Name('w', i - 2)).c_str(), true, false)) Tell("D " + std::to_string(i - 2));
        }
        if (i % 13 == 0) {
            std::string source = folder + "/import.txt";
            std::ofstream(source, std::ios::binary) << Name('m', i) << "\t202401020304\r\n";
            if (ImportHistoryFile(W(source).c_str(), false)) Tell("I " + std::to_string(i));
        }
        if (i % 17 == 0) {
            Tell("s");
            SetHistoryLimit(1000);
            bool ok = QarnHistory().Shrink();
            SetHistoryLimit(100000000);
            tnstrW_vec lines;
            if (ok && QarnHistory().Load(lines, 0, false, nullptr))
                Tell("S " + (lines.Count() ? GetHistoryWord(lines.Text(0)).ToUtf8() : std::string("-")));
        }
        marks.Add(W(Name('b', i)).c_str(), i % 2 == 0);
        if (marks.SaveIfModified() == 1) Tell("B " + std::to_string(i));
    }
}
