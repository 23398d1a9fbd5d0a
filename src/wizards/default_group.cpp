/*
 * Builds the first dictionary group out of a shipped dictionary and a user dictionary.
 * PrepareDefaultGroup makes sure the shipped one is in the dictionary folder and opens, and only
 * then touches the user dictionary and the group list, so a failure there leaves both as they
 * were. CopyFileWhole does the copying through a scratch file that replaces the target only on
 * Commit.
 */
#include "wizards/default_group.h"

#include <memory>

#include "conversion/file_replacement.h"
#include "dictionary/dic_header.h"
#include "dictionary/qarn.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "settings/initial_params.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kTextDefaultDictionary = 0x100000B2;
constexpr uint32_t kTextDefaultGroup = 0x100000B3;
constexpr uint32_t kTextUserDictionary = 0x100000B6;

bool CopyBytes(const std::string& from, const std::string& to) {
    FileIo& io = Fio();
    int in = io.Open(from, kFioRead);
    if (in < 0) return false;
    int out = io.Open(to, kFioWrite | kFioTruncate);
    bool ok = out >= 0;
    char buffer[1 << 16];
    while (ok) {
        ssize_t n = io.Read(in, buffer, sizeof buffer);
        // Zero is the end of the file and a success; a negative count is a read error.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // Write may take less than it was given: if 40000 of 65536 bytes go out, the next round
        // starts at byte 40000. A write of nothing counts as failure, otherwise the loop would not
        // end.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = io.Write(out, buffer + done, static_cast<size_t>(n - done));
            ok = w > 0;
            done += ok ? w : 0;
        }
    }
    io.Close(in);
    // An error in closing the output fails the copy too, since delayed write errors can show up
    // only then.
    if (out >= 0 && io.Close(out) != 0) ok = false;
    return ok;
}

// A new, empty native dictionary (the engine's default type, the language
// of the first registered processor).
bool CreateUserDictionary(const char16_t* path) {
    Qarn* q = new Qarn();
    bool ok = q->Create(path, u"", 0, DicHeader::kTypeEncoderOption | DicHeader::kTypeKeyCoding, -1) == 0;
    q->Close();
    q->Release();
    return ok;
}

// Opens read-only and closes again at once, so the test leaves no open engine behind for the
// group.
bool OpensAsDictionary(const char16_t* path) {
    int error = 0;
    Qarn* q = CreateQarn(path, nullptr, nullptr, nullptr, kQarnReadOnly, nullptr, &error, 0, -1);
    if (!q) {
        DebugLogPrintf("Default dictionary %ws: error %d", path, error);
        return false;
    }
    q->Close();
    q->Release();
    return true;
}

}  // namespace

bool CopyFileWhole(const char16_t* from, const char16_t* to) {
    FileReplacement replacement;
    if (replacement.Prepare(PathToNative(to), false) != 0) return false;
    if (!CopyBytes(PathToNative(from), replacement.write_path())) return false;  // the destructor removes the scratch
    return replacement.Commit() == 0;
}

uint32_t PrepareDefaultGroup() {
    QnProfile& profile = AppProfile();
    __tnstrW folder = profile.GetDictionaryPath(true);
    const char16_t* name = GetResText(kTextDefaultDictionary);
    __tnstrW path = CombinePath(folder.c_str(), name);
    // A dictionary already in the folder is not copied over. A missing shipped file or a failed
    // copy is not answered here, as the test below catches both.
    if (!FileExists(path.c_str())) {
        __tnstrW shipped = CombinePath(ProgramFolder().c_str(), name);
        if (FileExists(shipped.c_str()) && !CopyFileWhole(shipped.c_str(), path.c_str()))
            DebugLogPrintf("Default dictionary not copied to %ws", path.c_str());
    }
    if (!FileExists(path.c_str()) || !OpensAsDictionary(path.c_str())) return TInitialParams::kConfirmProblem;

    __tnstrW user = CombinePath(folder.c_str(), GetResText(kTextUserDictionary));
    // Not being able to make the user dictionary is no reason to stop: the group is then made with
    // the other dictionary alone.
    bool have_user = FileExists(user.c_str()) || CreateUserDictionary(user.c_str());
    tnstrW_vec files;
    // Added first, so the user dictionary stands ahead of the shipped one in the group.
    if (have_user) files.Add(user.c_str());
    files.Add(path.c_str());
    DicNames names;
    names.SetNames(files);
    SelGroupArray& groups = AppGroups();
    if (groups.Add(new DicGroup(GetResText(kTextDefaultGroup)), names) < 0) return TInitialParams::kConfirmProblem;
    groups.SetSel(0);
    return TInitialParams::kDefaultGroupCreated;
}
