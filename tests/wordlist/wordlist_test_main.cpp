// The word list's engine tests: a QGuiApplication for fonts (offscreen
// without a display), a private home for the settings and the program's
// message texts.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "wordlist/wordlist_test_env.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new WordListEnvironment);
    return RUN_ALL_TESTS();
}
