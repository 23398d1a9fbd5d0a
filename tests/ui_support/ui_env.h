// UiEnvironment: the private home of a widget test program (TempHome), a
// program folder inside it with the help pages "help/index.html" and
// "help/77.html", and the program's real message texts.
//
// Helpers: ClickLater runs an action once the event loop is back (for the
// few tests that go through a real modal loop), ScreenshotPath names a file
// in the build's test output folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/folders.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "platform/temp_home.h"

class UiEnvironment : public TempHome {
public:
    void SetUp() override {
        TempHome::SetUp();
        std::string bin = Root() + "/bin";
        std::filesystem::create_directories(bin + "/help");
        std::ofstream(bin + "/help/index.html") << "<html>contents</html>";
        std::ofstream(bin + "/help/77.html") << "<html>topic 77</html>";
        SetProgramPath(Utf8ToU16(bin + "/qarnu").c_str());
        TextResClose();
        ASSERT_TRUE(TextResOpen(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0));
    }
    static std::string HelpPage(const char* name) { return Root() + "/bin/help/" + name; }
};

inline std::string ScreenshotPath(const std::string& name) {
    std::string dir = std::string(QARN_TEST_OUTPUT_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

inline QString QU(const char16_t* s) { return QString::fromUtf16(s); }
