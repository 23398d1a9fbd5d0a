// The word list's own pop-up search (SquPopupSearchIF, wordlist/squ_popup.h)
// over TPopupSearch: a page's search is made on the heap for each offered
// word or link, filled by the page's pre-search or by the link's target,
// and shown without a pop-up loop of its own (the page keeps it until it
// renews or deletes it).
//
// Threads: GUI thread only.
#pragma once

// Installs it for every page; once, at start-up.
void InstallPagePopupSearch();
