// Other programs on the test display: an xterm with a title of its own,
// xclip setting the CLIPBOARD selection, and a selection owner that never
// answers. Kept apart from Qt headers, which clash with Xlib's macros.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts a program with its arguments (PATH searched); 0 when it failed.
pid_t StartProgram(const std::vector<std::string>& args);
void StopProgram(pid_t pid);
// Puts `text` on the CLIPBOARD through xclip (which keeps serving it in the
// background until another client takes the selection); false on failure.
bool XclipSet(const std::string& text);
// `xclip -o` of the CLIPBOARD; false when it failed.
bool XclipGet(std::string* text);

// A client that takes the CLIPBOARD and never answers a request.
class HungOwner {
public:
    HungOwner();
    ~HungOwner();
    bool Owns() const { return owns_; }

private:
    void* display_ = nullptr;
    bool owns_ = false;
};

// A client that grabs a key on the root window (keysym, X modifier state)
// for as long as it lives, as another program holding a hot key would.
class KeyHolder {
public:
    KeyHolder(unsigned long keysym, unsigned state);
    ~KeyHolder();

private:
    void* display_ = nullptr;
};
