// The edit-control files over a stand-in control. The real widgets are
// driven in tests/editing_ui; this stand-in exists for the one case that
// no widget produces, a selected text longer than its selection (which
// the rich-edit input cuts).
#include "foundation/edit_control_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LongerTextControl : public EditControlSeam {
public:
    bool Exists() const override { return true; }
    int SelectionLength() const override { return 5; }
    std::u16string SelectedText() const override { return u"ab\r\ncdEXTRA"; }
    void ReplaceSelection(std::u16string_view) override {}
    void Empty() override {}
};

std::u16string ReadAll(TIFile& file) {
    std::u16string all, line;
    while (file.ReadLine(line) >= 0) all += line + u"|";
    return all;
}

TEST(EditControlFiles, RichInputCutsAtTheSelectionLength) {
    LongerTextControl control;
    TRichEditIFile rich;
    ASSERT_EQ(rich.Open(&control), 0);
    EXPECT_EQ(ReadAll(rich), u"ab|c|");
    TEditIFile plain;
    ASSERT_EQ(plain.Open(&control), 0);
    EXPECT_EQ(ReadAll(plain), u"ab|cd|");  // its buffer holds the length and one more
    EXPECT_EQ(std::u16string(plain.FileName()), u"Edit Control");
    EXPECT_EQ(plain.Tell(), 0);
    EXPECT_EQ(plain.Open(u"/etc/hostname"), -1);
}

}  // namespace
