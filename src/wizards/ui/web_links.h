// Addresses the wizards open that come from outside (a package's site, a
// dictionary's home page, the address in the text table): only web
// addresses (http and https) are opened, through the safe opener; anything
// else (file:, mailto:, javascript:, a bare path) is left alone.
//
// Threads: GUI thread.
#pragma once

class QWidget;

bool IsWebAddress(const char16_t* text);
// True when a program was started for it.
bool OpenWebAddress(QWidget* owner, const char16_t* text);
