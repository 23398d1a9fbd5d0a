/*
 * Starts and stops helper programs and plays the other X clients of the tests: xclip for setting
 * and reading the clipboard, an owner that does not answer, and a client that holds a key. The
 * last two open a display connection of their own, and closing it ends the ownership or the grab.
 */
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "x11_clients.h"

extern char** environ;

pid_t StartProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The 0 for a failed start is a value StopProgram ignores.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

void StopProgram(pid_t pid) {
    // For kill, 0 and negative ids mean whole process groups, so they must not get through.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

bool XclipSet(const std::string& text) {
    // xclip forks a child that serves the selection; the parent ends once
    // the child owns it.
    FILE* pipe = ::popen("xclip -selection clipboard -i", "w");
    if (!pipe) return false;
    ::fwrite(text.data(), 1, text.size(), pipe);
    return ::pclose(pipe) == 0;
}

bool XclipGet(std::string* text) {
    FILE* pipe = ::popen("xclip -selection clipboard -o 2>/dev/null", "r");
    if (!pipe) return false;
    text->clear();
    char buffer[4096];
    for (size_t n; (n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text->append(buffer, n);
    return ::pclose(pipe) == 0;
}

HungOwner::HungOwner() {
    Display* d = XOpenDisplay(nullptr);
    display_ = d;
    if (!d) return;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    // Asks the server who owns the selection, as setting the owner reports no result.
    owns_ = XGetSelectionOwner(d, clipboard) == w;
    XSync(d, False);
    // Its events are never read: every request to it goes unanswered.
}

HungOwner::~HungOwner() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

KeyHolder::KeyHolder(unsigned long keysym, unsigned state) {
    Display* d = XOpenDisplay(nullptr);
    display_ = d;
    if (!d) return;
    XGrabKey(d, XKeysymToKeycode(d, keysym), state, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    // Makes sure the server has handled the grab before the constructor returns, so a later grab
    // of the same key finds it taken.
    XSync(d, False);
}

KeyHolder::~KeyHolder() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}
