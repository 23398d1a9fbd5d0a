// The road of the hot key that pops up the copied text: 200 presses of
// Ctrl+Alt+Q (XTest) with ShortCut\PARAMS "11=81 6", each through the hook
// library, the main window's WM_USER+33 command 11 and CaptureOnce's read
// of the CLIPBOARD to the text handed to the pop-up launcher; beside it, in
// the same run, `xclip -o` reading the same clipboard 200 times. Prints
// the p50, p99 and maximum of both in microseconds (bench/capture_once_bench.sh).
//
// Usage: bench_capture_once FOLDER (a private folder for the profile)
#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/shell/qarn_main.h"
#include "foundation/folders.h"
#include "latency_figures.h"
#include "platform/registry.h"
#include "platform/spawn.h"
#include "platform/ui/winmsg_pump.h"
#include "popup/short_cut.h"
#include "popup/ui/capture/text_capture.h"
#include "program/ui/main_services.h"
#include "settings/qn_profile.h"

// Xlib last: its macros clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

double Micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void Print(const char* name, const std::vector<double>& v) {
    const Figures f = Percentiles(v);
    std::printf("%s p50 %.0f p99 %.0f max %.0f\n", name, f.p50, f.p99, f.max);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string folder = argv[1];
    QApplication app(argc, argv);
    SetProgramPath(Utf8ToU16(folder + "/qarnu").c_str());
    RegistryStore store(folder + "/registry");
    AppProfile().SetRegistryStore(&store);
    AppProfile().SetIniMode(0, nullptr);
    AppProfile().SetWorkingPath(Utf8ToU16(folder + "/").c_str());
    InstallWindowMessagePump();
    WriteHotKeyParams(u"11=81 6");
    ShortCut().SetLibraryFile(Utf8ToU16(std::string(QARN_BIN_DIR) + "/libqntrapu.so"));

    int launched = 0;
    MainWindowServices services;
    services.can_popup_search = [](const std::u16string& text) { return !text.empty(); };
    services.launch_popup = [&launched](int, const PopupRequest&, intptr_t) { ++launched; };
    SetMainWindowServices(services);
    auto form = std::make_unique<TQarnMain>(nullptr, Utf8ToU16(folder + "/backup/").c_str());
    form->FormCreate();
    InstallTextCapture(*form);

    std::string out;
    RunAndCapture({"sh", "-c", "printf 'captured words' | xclip -selection clipboard -i"}, &out);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 3;
    const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L), alt = XKeysymToKeycode(display, XK_Alt_L),
                  q = XKeysymToKeycode(display, XK_q);
    auto press = [&] {
        for (KeyCode k : {ctrl, alt, q}) XTestFakeKeyEvent(display, k, True, 0);
        for (KeyCode k : {q, alt, ctrl}) XTestFakeKeyEvent(display, k, False, 0);
        XFlush(display);
    };
    // Let the grabs settle and warm the road once.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) app.processEvents(QEventLoop::AllEvents, 10);
    press();
    for (QElapsedTimer t; !t.isValid() || (launched == 0 && t.elapsed() < 2000);) {
        if (!t.isValid()) t.start();
        app.processEvents(QEventLoop::AllEvents, 1);
    }

    std::vector<double> hotkey, xclip;
    for (int i = 0; i < 200; ++i) {
        const int before = launched;
        const auto start = std::chrono::steady_clock::now();
        press();
        while (launched == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            app.processEvents(QEventLoop::AllEvents, 1);
        if (launched == before) {
            std::fprintf(stderr, "press %d: no pop-up\n", i);
            return 4;
        }
        hotkey.push_back(Micros(std::chrono::steady_clock::now() - start));
    }
    for (int i = 0; i < 200; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunAndCapture({"xclip", "-selection", "clipboard", "-o"}, &out) || out != "captured words") return 5;
        xclip.push_back(Micros(std::chrono::steady_clock::now() - start));
    }
    Print("hotkey", hotkey);
    Print("xclip", xclip);
    XCloseDisplay(display);
    UninstallTextCapture();
    form->ShutdownForm();
    form.reset();
    return 0;
}
