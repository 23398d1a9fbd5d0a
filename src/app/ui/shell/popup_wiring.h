// Connects the pop-up search to the main window at start-up: its active
// group and the group's settings key, whether the main window takes
// commands, the word registration, the search history and the notices; the
// word list's calls to load and save the pop-up settings; the pop-up's share
// of the key commands; the pages' own pop-up search; the audio player of
// sound files; the main window's
// launchers (the inter-process requests 256 to 258 and the deferred
// capture), each reporting to the page frame. Sites, translation and speech
// keep the pop-up's "nothing" until their services exist.
//
// Threads: GUI thread; once, after the history and before the main window
// is made (the answers reach the window through UIMain(), null while none
// exists).
#pragma once

void InstallPopupWiring();
