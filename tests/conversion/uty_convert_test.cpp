/*
 * Runs TUtyConvertBase::Convert through a small front end that supplies its hooks and records what
 * was called. Convert is expected to refuse a target that is the source itself; otherwise
 * PrepareFiles opens both sides and CreateDriver wraps them in a driver whose Run copies the
 * entries and whose Finish closes the target. The tests set the front's source and target before
 * calling Convert, because PrepareFiles opens those fields and ignores the arguments it is given.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "conversion/text_dictionary.h"
#include "conversion/uty_convert.h"
#include "conversion_test_util.h"

namespace {

// A front end that converts one-line text files and records its hooks.
class RecordingFront : public TUtyConvertBase {
public:
    void CommitSettings() override {}
    IQnconv* CreateDriver(void*, Dictionary* source, Dictionary* target) override {
        struct Driver : IQnconv {
            // Borrowed from the caller; the driver does not delete them.
            Dictionary *s, *t;
            void Begin(const char16_t*) override {}
            bool Run(bool, const char16_t*, const char16_t*) override {
                TUtyConvert copy;
                return copy.Run(nullptr, nullptr, ConvertParam(), s, t, false);
            }
            // Closing the target here completes the output file, which the test reads as soon as
            // Convert returns.
            void Finish() override { t->Close(); }
            bool Progress() override { return true; }
            void End() override {}
        };
        auto* d = new Driver();
        d->s = source;
        d->t = target;
        return d;
    }
    bool PrepareFiles(DicPair& pair, bool, int, int, ConvertParam&) override {
        // Set before either file is opened, so it tells that the hook was reached even when an
        // Open fails.
        prepared = true;
        pair.side[0] = std::make_unique<ExtQarnText>();
        pair.side[1] = std::make_unique<ExtQarnText>();
        return pair.side[0]->Open(source.c_str(), kDicModeRead) == 0 &&
               pair.side[1]->Open(target.c_str(), kDicModeCreate) == 0;
    }
    void ShowMessage(const char16_t*, const char16_t*, int) override {}
    void ShowError(int64_t code, const char16_t*) override { errors.push_back(code); }

    std::u16string source, target;
    bool prepared = false;
    std::vector<int64_t> errors;
};

TEST(TUtyConvertBase, ConvertsThroughTheHooks) {
    TempFolder folder;
    WriteBytes(folder.File("a.txt"), "a /// b\nc /// d\n");
    RecordingFront front;
    front.source = folder.File16("a.txt");
    front.target = folder.File16("b.txt");
    bool converted = false;
    EXPECT_TRUE(front.Convert(front.source.c_str(), false, kFormatExtText, front.target.c_str(), kFormatExtText,
                              &converted));
    EXPECT_TRUE(converted);
    EXPECT_EQ(ReadBytes(folder.File("b.txt")), "a /// b\nc /// d\n");
}

TEST(TUtyConvertBase, RefusesToConvertAFileOntoItself) {
    TempFolder folder;
    WriteBytes(folder.File("a.txt"), "a /// b\n");
    // A hard link has a different name but is the same file, so comparing paths, even normalised
    // ones, would miss it.
    ASSERT_EQ(link(folder.File("a.txt").c_str(), folder.File("hard.txt").c_str()), 0);
    for (const char* target : {"a.txt", "./a.txt", "hard.txt"}) {
        RecordingFront front;
        front.source = folder.File16("a.txt");
        front.target = Utf8ToU16(folder.Path() + "/" + target);
        EXPECT_FALSE(front.Convert(front.source.c_str(), false, kFormatExtText, front.target.c_str(), kFormatExtText));
        // PrepareFiles opens the target for creating, which could destroy the source, so the
        // refusal has to come before it.
        EXPECT_FALSE(front.prepared) << target;
        ASSERT_EQ(front.errors.size(), 1u);
        EXPECT_EQ(front.errors[0], 0x1000021C);
    }
    EXPECT_EQ(ReadBytes(folder.File("a.txt")), "a /// b\n");
}

}  // namespace
