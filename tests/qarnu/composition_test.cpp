// The program's composition root, run as main() runs it over a private
// profile: no seam keeps its inert default unless the root's own list says
// why, and no seam is registered twice.
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "dictionary/mirror_notice.h"
#include "foundation/seams.h"
#include "qarnu/program_fixture.h"
#include "platform/event_wait.h"

namespace {

using Composition = ProgramTest;

TEST_F(Composition, NoSeamKeepsItsDefaultOutsideTheInertList) {
    EXPECT_FALSE(seams::All().empty());
    Compose();
    std::string unfilled;
    for (const std::string& name : UnfilledSeams()) unfilled += "\n  " + name;
    EXPECT_TRUE(unfilled.empty()) << "seams the program leaves at their default:" << unfilled;
    EXPECT_EQ(seams::Duplicates(), std::vector<std::string>{});
}

// An entry whose seam the root now fills is stale: the list names only
// what stays at its default.
TEST_F(Composition, EveryEntryOfTheInertListIsARegisteredSeamAtItsDefaultWithAReason) {
    Compose();
    const std::vector<std::string> atDefault = seams::AtDefault();
    for (const InertSeam& inert : InertOnPurpose()) {
        bool registered = false;
        for (const seams::Seam& seam : seams::All()) registered = registered || inert.name == std::string(seam.name);
        EXPECT_TRUE(registered) << inert.name;
        EXPECT_TRUE(std::find(atDefault.begin(), atDefault.end(), inert.name) != atDefault.end())
            << inert.name << " is filled now: take it off the list";
        EXPECT_TRUE(inert.reason && *inert.reason) << inert.name;
    }
}

// The engine's word that a text dictionary falls behind its copy reaches
// the user as the root wires it: a box of its own over the main window,
// naming the dictionary and the cause, that does not hold up the program.
TEST_F(Composition, AMirrorThatCannotBeWrittenBackIsShownWithItsCause) {
    Compose();
    MirrorTrouble trouble;
    trouble.cause = MirrorTrouble::kNotWritten;
    trouble.text_file = u"/home/user/texts/words.txt";
    trouble.error = 9;
    TellMirrorTrouble(trouble);
    QMessageBox* box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = form_->findChild<QMessageBox*>(QStringLiteral("MirrorTroubleBox"))) != nullptr, kEventWaitMs);
    EXPECT_FALSE(box->isModal());
    const QString text = box->text();
    EXPECT_TRUE(text.contains(QStringLiteral("「words.txt」"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("書き戻せません"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("読み取り専用"))) << text.toStdString();
    box->close();
}

}  // namespace
