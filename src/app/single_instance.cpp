#include "app/single_instance.h"

WindowHandle FindRunningInstance() { return 0; }

bool SendSelectGroup(WindowHandle window, const char16_t* group_name) { return false; }

void ActivateRunningInstance(WindowHandle window) {}
