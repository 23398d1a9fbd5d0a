// The start-up call of the inter-process interfaces: once the main window
// exists, InstallInterProcessServices makes the main window's pop-up state
// a QarnDdeDicMan (the WM_COPYDATA commands 256-263 and 272), starts the
// DDE service (and with it the request files and the browser relay's
// registration), and ends the service when the window goes or the
// application quits.
//
// Threads: GUI thread, once.
#pragma once

class QWidget;

void InstallInterProcessServices(QWidget* main_form);
// Ends the service now (also done by the window's going).
void StopInterProcessServices();
