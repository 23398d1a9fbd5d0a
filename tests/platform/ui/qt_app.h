// One QGuiApplication (offscreen unless the run says otherwise) for the
// whole test program, made by a gtest Environment before the first test.
#pragma once

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tests_platform_ui";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    // The application lives to the end of the program: the idle driver and
    // the call relay are its children.

private:
    QGuiApplication* app_ = nullptr;
};
