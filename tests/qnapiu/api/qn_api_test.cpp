// libqnapiu.so loaded with dlopen and every call bound by name, as another
// program uses it: the exported names, the informational calls, open,
// create and close with the error channel, the read-only fallback and the
// sharing between two processes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "client/qn_client.h"
#include "engine/qarn.h"
#include "qnapiu.h"

namespace {

const std::string kLibrary = std::string(QARN_BIN_DIR) + "/libqnapiu.so";

// The test compares this list with the library's names as whole sets, so a call added to the
// library, removed or renamed needs the same change here.
const std::set<std::string> kExports = {
    "QNGetVersion", "QNIsQarn", "QNCreateHandle", "QNDeleteHandle", "QNOpen", "QNOpenEx", "QNCreate", "QNClose",
    "QNSetFastMode", "QNSetCodePage", "QNGetHeader", "QNGetFileName", "QNGetDicVersion", "QNGetWordNum",
    "QNGetIndexNum", "QNGetNumWord", "QNSetDivRatio", "QNGetErrorCode", "QNGetErrorMessage", "QNGetHeaderInfo",
    "QNGetExtHeaderInt", "QNSetExtHeaderInt", "QNGetExtHeaderStr", "QNSetExtHeaderStr", "QNInitSearch",
    "QNInitIncSearch", "QNSetAllSearch", "QNInitScan", "QNGetNextSearch", "QNGetPrevSearch", "QNJumpAS",
    "QNBSearch", "QNFind", "QNDirectJump", "QNGetPercent", "QNRecord", "QNUpdate", "QNErase", "QNRename",
    "QNChangeJapa", "QNChangeExp", "QNSetAttr", "QNChangeLevel", "QNAddLevel", "QNQueryRecord", "QNDicCheck",
    "QNOptimize", "QNCreateObject", "QNDeleteObject", "QNGetObjectType", "QNGetObjectId", "QNGetObjTitle",
    "QNSetObjTitle", "QNGetDataFileLink", "QNGetFileLinkName", "QNSetDataFileLink", "QNSetFileLinkName",
    "QNSetDataPCMLINK", "QNGetLengthBinary", "QNGetDataBinary", "QNGetExtraData", "QNSetDataBinary",
    "QNGetOleObjParam", "QNGetOleObjData", "QNSetOleObj", "QNCreateString", "QNDeleteString", "QNSetString",
    "QNGetString", "QNGetStringLength", "QNBitmapToDIB", "QNWaitNetUpdate"};

// The pointer types come from the declarations in qnapiu.h, so a changed signature reaches the
// tests at compile time. The pointers have no value until Load() has bound them; nothing may be
// called before that.
struct Api {
    void* lib = nullptr;
    decltype(&QNGetVersion) GetVersion;
    decltype(&QNIsQarn) IsQarn;
    decltype(&QNCreateHandle) CreateHandle;
    decltype(&QNDeleteHandle) DeleteHandle;
    decltype(&QNOpen) Open;
    decltype(&QNOpenEx) OpenEx;
    decltype(&QNCreate) Create;
    decltype(&QNClose) Close;
    decltype(&QNSetFastMode) SetFastMode;
    decltype(&QNSetCodePage) SetCodePage;
    decltype(&QNGetHeader) GetHeader;
    decltype(&QNGetFileName) GetFileName;
    decltype(&QNGetDicVersion) GetDicVersion;
    decltype(&QNGetWordNum) GetWordNum;
    decltype(&QNGetIndexNum) GetIndexNum;
    decltype(&QNGetNumWord) GetNumWord;
    decltype(&QNSetDivRatio) SetDivRatio;
    decltype(&QNGetErrorCode) GetErrorCode;
    decltype(&QNGetErrorMessage) GetErrorMessage;

    // RTLD_NOW resolves every symbol the library needs at once, so a missing one fails here and
    // not at some later call. RTLD_LOCAL keeps its names out of the global scope, so the tests
    // reach them only through dlsym.
    bool Load() {
        // Mapped until the process ends, as in a program (see client/qn_client.h).
        lib = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!lib) return false;
        bool ok = true;
        // One missing name makes the result false for good, though the remaining names are still
        // bound. decltype(f) is a reference here, which the cast to a pointer type has to strip.
        auto bind = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
            ok = ok && f;
        };
        bind(GetVersion, "QNGetVersion");
        bind(IsQarn, "QNIsQarn");
        bind(CreateHandle, "QNCreateHandle");
        bind(DeleteHandle, "QNDeleteHandle");
        bind(Open, "QNOpen");
        bind(OpenEx, "QNOpenEx");
        bind(Create, "QNCreate");
        bind(Close, "QNClose");
        bind(SetFastMode, "QNSetFastMode");
        bind(SetCodePage, "QNSetCodePage");
        bind(GetHeader, "QNGetHeader");
        bind(GetFileName, "QNGetFileName");
        bind(GetDicVersion, "QNGetDicVersion");
        bind(GetWordNum, "QNGetWordNum");
        bind(GetIndexNum, "QNGetIndexNum");
        bind(GetNumWord, "QNGetNumWord");
        bind(SetDivRatio, "QNSetDivRatio");
        bind(GetErrorCode, "QNGetErrorCode");
        bind(GetErrorMessage, "QNGetErrorMessage");
        return ok;
    }
    ~Api() {
        // This gives back one reference only; because of RTLD_NODELETE the code and its global
        // state stay in the process for the next test.
        if (lib) dlclose(lib);
    }
};

class QnApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(api.Load()) << dlerror();
        std::string tmpl = (std::filesystem::temp_directory_path() / "qnapi-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // mkdtemp makes the folder accessible to its owner alone. The child of the fallback test
        // may switch to another user and must still be able to reach the file inside.
        chmod(dir.c_str(), 0755);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Byte by byte, without decoding: the folder's path and the name must be ASCII.
    std::u16string Path(const std::string& name) {
        std::string p = dir + "/" + name;
        return std::u16string(p.begin(), p.end());
    }
    // A dictionary with `words` records, written by the engine.
    std::u16string Filled(const std::string& name, int words) {
        std::u16string path = Path(name);
        qnapiu::Qarn q;
        // The engine's own calls return 0 for success, while the library's exported calls return
        // 1.
        EXPECT_EQ(q.Create(path.c_str(), u"", 9, 0), 0);
        q.SetFastMode(false, true);
        for (int i = 0; i < words; ++i) {
            qnapiu::Japa j;
            j.translation = u"t";
            // The words are w0, w1 and so on, all different, so the dictionary ends up with
            // exactly as many records as were asked for.
            std::string w = "w" + std::to_string(i);
            EXPECT_EQ(q.Record(std::u16string(w.begin(), w.end()).c_str(), &j, true), 0);
        }
        q.Close();
        return path;
    }
    Api api;
    std::string dir;
};

}  // namespace

TEST_F(QnApi, ExportsExactlyTheInterface) {
    const std::set<std::string> names = qnclient::ExportedNames(kLibrary);
    EXPECT_EQ(names, kExports);
}

TEST_F(QnApi, InformationalCallsAndTheErrorChannel) {
    EXPECT_EQ(api.GetVersion(), 4097);
    // Asks for the numbers 1, 8, 15, 22 and 29. No text comes back for them, so a program has to
    // work from the error number.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(api.GetErrorMessage(i * 7 + 1), nullptr);
    _QNC* h = api.CreateHandle();
    ASSERT_TRUE(h);
    // Closing answers 0 when there was nothing to close; the second close in a row further down
    // gives the same.
    EXPECT_EQ(api.Close(h), 0) << "nothing is open";
    EXPECT_EQ(api.Open(h, Path("missing.dic").c_str(), 0), 0);
    EXPECT_EQ(api.GetErrorCode(h), 1);
    EXPECT_EQ(api.GetHeader(h), nullptr);
    EXPECT_EQ(api.GetWordNum(h), 0);
    const int32_t plain = 0, read_only = 1;
    ASSERT_EQ(api.Create(h, Path("new.dic").c_str(), &plain), 1);
    // The successful call has cleared the 1 left by the failed open above.
    EXPECT_EQ(api.GetErrorCode(h), 0);
    // Byte 165 of the header is the dictionary's type. The read-only type below is this one with
    // the top bit set: 9 + 128 = 137.
    EXPECT_EQ(api.GetHeader(h)[165], 9);
    // The high byte is the generation of the file format, here 5.
    EXPECT_EQ(api.GetDicVersion(h), 0x0500);
    EXPECT_EQ(std::u16string(api.GetFileName(h)), Path("new.dic"));
    EXPECT_EQ(api.SetCodePage(h, 1, 2, 3, 4), 4);
    api.SetDivRatio(h, 3);
    EXPECT_EQ(api.Close(h), 1);
    EXPECT_EQ(api.Close(h), 0);
    // An empty dictionary is its 256-byte header and nothing more.
    EXPECT_EQ(std::filesystem::file_size(dir + "/new.dic"), 256u);
    EXPECT_EQ(api.IsQarn(Path("new.dic").c_str()), 1);
    EXPECT_EQ(api.IsQarn(Path("missing.dic").c_str()), 0);
    // A read-only dictionary (type 137) opens only for reading.
    ASSERT_EQ(api.Create(h, Path("ro.dic").c_str(), &read_only), 1);
    EXPECT_EQ(api.GetHeader(h)[165], 137);
    api.Close(h);
    // The type in the header refuses a read-write open with error 28. This differs from a file
    // without write permission, which the next test expects to open read-only on the same request.
    EXPECT_EQ(api.Open(h, Path("ro.dic").c_str(), 0), 0);
    EXPECT_EQ(api.GetErrorCode(h), 28);
    EXPECT_EQ(api.Open(h, Path("ro.dic").c_str(), 1), 1);
    // Opening again on the same handle closes what was open first.
    std::u16string filled = Filled("filled.dic", 700);
    ASSERT_EQ(api.Open(h, filled.c_str(), 0), 1);
    EXPECT_EQ(api.GetWordNum(h), 700);
    EXPECT_EQ(api.GetIndexNum(h), 700);
    EXPECT_EQ(api.GetNumWord(h), 700);
    api.SetFastMode(h, 1);
    api.SetFastMode(h, 0);
    // Only the flags are set. The address, user and password stay null, which the read-only open
    // accepts.
    QNOpenOptions internet{};
    internet.flags = QN_OPEN_INTERNET | QN_OPEN_READONLY;
    EXPECT_EQ(api.OpenEx(h, filled.c_str(), &internet), 1) << "read-only: a plain local dictionary";
    EXPECT_EQ(api.GetErrorCode(h), 0);
    api.DeleteHandle(h);
    api.DeleteHandle(nullptr);
    EXPECT_EQ(api.IsQarn(filled.c_str()), 1);
}

TEST_F(QnApi, ReadOnlyFallbackAndSharingBetweenProcesses) {
    std::u16string path = Filled("shared.dic", 20);
    const std::string file = dir + "/shared.dic";
    // A file that cannot be written opens read-only (as a user without
    // write access; root may write anything).
    chmod(file.c_str(), 0444);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root ignores the file's permissions, so the child gives them up first; 9 reports that it
        // could not. The child leaves by _exit in every case: returning from the test body would
        // run TearDown and delete the folder under the parent.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(9);
        _QNC* h = api.CreateHandle();
        // A failed open is reported as 10 plus the error number, so error 1 gives status 11 and
        // cannot be taken for the 0, 1 or 9 used otherwise.
        if (api.Open(h, path.c_str(), 0) != 1) _exit(10 + api.GetErrorCode(h));
        _exit(api.GetWordNum(h) == 20 && api.GetHeader(h) ? 0 : 1);
    }
    int status = 0;
    // The child must have finished before the permissions are restored, or it might find the file
    // writable and never need the fallback.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no read-only fallback: " << status;
    chmod(file.c_str(), 0644);
    // Held read-write here: another process gets error 17 either way; held
    // read-only: it may read, not write.
    for (int mine : {0, 1}) {
        // mine is the read-only argument: the first round holds the file for writing, the second
        // only for reading.
        _QNC* h = api.CreateHandle();
        ASSERT_EQ(api.Open(h, path.c_str(), mine), 1);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            _QNC* other = api.CreateHandle();
            int rw = api.Open(other, path.c_str(), 0) ? 0 : api.GetErrorCode(other);
            int ro = api.Open(other, path.c_str(), 1) ? 0 : api.GetErrorCode(other);
            // Both results share the eight bits of an exit status. The read-write error is
            // multiplied by 8 and the lowest bit tells whether the read-only open failed: 17 * 8 +
            // 1 = 137 when both did, 136 when only writing was refused. Error numbers up to 31
            // fit.
            _exit(rw * 8 + (ro ? 1 : 0));
        }
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (mine == 0)
            EXPECT_EQ(WEXITSTATUS(status), 17 * 8 + 1) << "both opens refused with 17";
        else
            EXPECT_EQ(WEXITSTATUS(status), 17 * 8) << "a reader shares with readers";
        // Ends this round's hold on the file before the next round opens it in the other mode.
        api.DeleteHandle(h);
    }
}
