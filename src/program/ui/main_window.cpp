/*
 * Keeps the borrowed pointer to the installed main window, initially null.
 */
#include "program/ui/main_window.h"

namespace {

TUIMain* g_main = nullptr;

}  // namespace

TUIMain* UIMain() { return g_main; }

void SetUIMain(TUIMain* main) { g_main = main; }
