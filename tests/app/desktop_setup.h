// DesktopSetup: a private desktop for the opener tests: MIME globs, desktop
// files and default applications in the test home's XDG folders, whose
// programs are small scripts that write their arguments, one a line, to
// "<script>.out". Registered once per test program (it needs TempHome).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/temp_home.h"

class DesktopSetup : public TempHome {
public:
    void SetUp() override {
        TempHome::SetUp();
        std::string data = Root() + "/share", sys = Root() + "/sysshare", bin = Root() + "/apps";
        for (const std::string& d : {data + "/mime", data + "/applications", sys, bin})
            std::filesystem::create_directories(d);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", sys.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (Root() + "/sysconfig").c_str(), 1);
        for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"})
            ::unsetenv(v);
        std::ofstream(data + "/mime/globs2") << "50:text/plain:*.txt\n50:text/html:*.htm\n50:text/html:*.html\n";
        std::string apps;
        for (const char* name : {"texted", "webtool", "mailtool"}) {
            std::string script = bin + "/" + name;
            std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.out\"\n";
            ::chmod(script.c_str(), 0755);
            std::ofstream(data + "/applications/" + name + ".desktop")
                << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << script
                << (std::string(name) == "webtool" ? " --new-window \"%u\"\n" : " %U\n");
        }
        std::ofstream(Root() + "/config/mimeapps.list")
            << "[Default Applications]\ntext/plain=texted.desktop\ntext/html=webtool.desktop\n"
               "x-scheme-handler/https=webtool.desktop\nx-scheme-handler/http=webtool.desktop\n"
               "x-scheme-handler/mailto=mailtool.desktop\n";
        ::setenv("BROWSER", (bin + "/webtool").c_str(), 1);
    }
    static std::string App(const char* name) { return Root() + "/apps/" + name; }
    // The lines a program wrote, once it has written `lines` of them (at
    // most 10 s).
    static std::string WaitForOutput(const char* name, size_t lines) {
        std::string path = App(name) + ".out";
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string text;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(path);
            std::stringstream all;
            all << in.rdbuf();
            text = all.str();
            if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }
};
