// The maker of the searching dialog that a long search of a page shows
// (TUIMain::CreateSearchingDialog hands out what it makes). The search
// dialogs' part of the program installs it at start-up; until then there
// is none and a search runs without the dialog.
//
// Threads: GUI thread only; installed once at start-up (tests: around a
// test).
#pragma once

#include <memory>

#include "wordlist/squ_ui_main.h"

// Makes the dialog with `owner`, shows it modelessly and answers it; null
// when it cannot be made. With `restart_mode` the hide button is the
// restart button.
using SearchingDialogFactory = std::unique_ptr<ISearchingDlg> (*)(QObject* owner, bool restart_mode);

inline SearchingDialogFactory& SearchingDialogFactorySlot() {
    static SearchingDialogFactory factory = nullptr;
    return factory;
}

// Answers the previous factory.
inline SearchingDialogFactory SetSearchingDialogFactory(SearchingDialogFactory factory) {
    SearchingDialogFactory old = SearchingDialogFactorySlot();
    SearchingDialogFactorySlot() = factory;
    return old;
}

inline std::unique_ptr<ISearchingDlg> MakeSearchingDialog(QObject* owner, bool restart_mode) {
    SearchingDialogFactory factory = SearchingDialogFactorySlot();
    return factory ? factory(owner, restart_mode) : nullptr;
}
