// The pop-up search through the services the composition root installs: the
// word list's searches take the pop-up options' inflections.

#include <QComboBox>

#include "app/ui/shell/main_messages.h"
#include "popup/popup_options.h"
#include "qarnu/program_fixture.h"

namespace {

// The word list's longest-match search of a simulated input ("apples"
// typed over another program's text) finds the headword only when the
// pop-up options consider English inflections.
struct InflectionCase {
    bool suffix;
    const char* shown;
};
class PopupOptionsReachTheWordList : public ProgramTest, public ::testing::WithParamInterface<InflectionCase> {};

TEST_P(PopupOptionsReachTheWordList, SimulatedInputFindsTheInflectedHeadwordAsTheOptionsSay) {
    Start();
    PopupOptions().Suffix = GetParam().suffix;
    form_->Messages()->SimulateInputWord(u"apples", 0, true);
    EXPECT_EQ(form_->WordBox()->currentText().toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Suffix, PopupOptionsReachTheWordList,
                         ::testing::Values(InflectionCase{true, "apple"}, InflectionCase{false, "apples"}),
                         [](const auto& info) { return std::string(info.param.suffix ? "On" : "Off"); });

}  // namespace
