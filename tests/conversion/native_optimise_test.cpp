// The optimisation of a native dictionary over the real engine after many
// erasures: every entry stays, the file shrinks, the checks pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "conversion/native_engine_qarn.h"
#include "dictionary/qarn.h"
#include "native_test_util.h"

namespace {

// Size in bytes as stat reports it, or -1 when the path cannot be examined.
int64_t SizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Binary mode keeps the bytes exact for the comparison of two images; a file that does not open
// reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NativeOptimise, KeepsEveryEntryAndShrinksAfterManyErasures) {
    // The engine is process-wide, so the one found here is put back at the end of the test.
    NativeDicEngine* previous = GetNativeDicEngine();
    InstallQarnNativeEngine();
    char pattern[] = "/tmp/qarn-opt-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string file = folder + "/o.dic";
    std::u16string path = Utf8ToU16(file);

    std::vector<std::pair<std::u16string, std::u16string>> left;
    {
        auto_Qarn q(new Qarn());
        ASSERT_EQ(q->Create(path.c_str(), u"", 0, 0x09, -1), 0);
        q->SetFastMode(false, true);
        // This header string is read back at the end, after two optimisations, to show that more
        // than the entries survives.
        ASSERT_TRUE(q->SetExtHeaderStr("Note", u"kept across the rewrite"));
        for (int i = 0; i < 6000; ++i) {
            char w[16];
            std::snprintf(w, sizeof w, "w%05d", i);
            Japa japa;
            japa.translation.AssignWideString(u"translation of entry " + Utf8ToU16(std::to_string(i)));
            ASSERT_EQ(q->Record(Utf8ToU16(w).c_str(), &japa, false), 0);
            // Every tenth entry is to stay: w00000, w00010 and so on, 600 of the 6000. The zero
            // padding makes string order equal number order, so `left` is already in the key order
            // that ReadAllNative returns.
            if (i % 10 == 0) left.emplace_back(Utf8ToU16(w), japa.translation.ToWideString());
        }
        for (int i = 0; i < 6000; ++i) {
            if (i % 10 == 0) continue;
            char w[16];
            std::snprintf(w, sizeof w, "w%05d", i);
            ASSERT_EQ(q->Erase(Utf8ToU16(w).c_str()), 0);
        }
        ASSERT_TRUE(q->Flush());
        q->Close();
    }
    int64_t before = SizeOf(file);

    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 3, 0, &error));
    ASSERT_TRUE(dic) << error;
    // The callback gets only the base record. Because the object passed to DicRepairBlocks is this
    // Log itself, the lambda can cast back to reach `codes` without capturing anything.
    struct Log : DicRepairRecord {
        std::vector<int> codes;
    } log;
    log.function = [](DicRepairRecord* r, int code) {
        static_cast<Log*>(r)->codes.push_back(code);
        return 0;
    };
    ASSERT_EQ(DicRepairBlocks(dic.get(), &log), 0);
    EXPECT_EQ(log.codes.back(), 11);
    // Both checks run on the handle that did the rewrite, before it is closed.
    DicCheckHooks quiet;
    EXPECT_EQ(DicCheckLinks(dic.get(), &quiet, false), 0);
    EXPECT_EQ(DicCheckBlocks(dic.get(), &quiet), 0);
    ASSERT_EQ(dic->Close(), 0);

    int64_t after = SizeOf(file);
    // A tenth of the entries remain, so the file must fall below half its size: 1,000,000 bytes
    // would have to become fewer than 500,000.
    EXPECT_LT(after * 2, before) << before << " -> " << after;
    // Optimising the result again gives the same file.
    std::string once = ReadFileBytes(file);
    dic.reset(OpenNativeDic(path.c_str(), 3, 0, &error));
    ASSERT_TRUE(dic) << error;
    ASSERT_EQ(DicRepairBlocks(dic.get(), &log), 0);
    ASSERT_EQ(dic->Close(), 0);
    EXPECT_TRUE(SameButUpdateCount(once, ReadFileBytes(file)));
    EXPECT_EQ(ReadAllNative(path), left);
    {
        auto_Qarn q(new Qarn());
        ASSERT_EQ(q->Open(path.c_str(), QarnBase::kReadOnly), 0);
        __tnstrW note;
        EXPECT_TRUE(q->GetExtHeaderStr("Note", note));
        EXPECT_EQ(note.ToWideString(), u"kept across the rewrite");
        q->Close();
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    SetNativeDicEngine(previous);
}

}  // namespace
