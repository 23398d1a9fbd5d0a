// One QGuiApplication (offscreen unless the run says otherwise) for the
// whole test program, made by a gtest Environment before the first test and
// deleted after the last.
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
    // The idle driver and the call relay go with the application.
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QGuiApplication* app_ = nullptr;
};

// One registration for the whole program (an inline variable is made once).
inline ::testing::Environment* const kQtAppEnvironment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
