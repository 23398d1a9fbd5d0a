// TSquOpenUI: the dialogs a page shows while it opens its group and repairs
// a dictionary that is missing or of an old format. The questions with Yes
// and No, the notices and the engine's error box go through the
// foundation's message-box seam (ShowMessageBox, ShowErrorMessage); what is
// left needs widgets or other parts of the program:
// - Choice: the three-button question about a missing file; answers 161
//   (browse), 162 (create) or anything else (stop).
// - BrowseFile: a file-open dialog starting at a path; false when cancelled.
// - ConvertDictionary: the code-conversion wizard on a file with its option
//   value (0 or 1); the converted file's name, empty when nothing was made.
// - CreateDictionary: the new-dictionary dialog for a path; true with the
//   chosen path when a dictionary file was made.
// The default answers "no result" to each: no choice, no file, nothing
// converted or created. The widget layer installs the real dialogs at
// start-up (wordlist/ui/squ_open_dialogs.h); the wizard and the
// new-dictionary dialog stay "no result" until their parts install them.
//
// Ownership: an installed object is not owned and outlives the pages.
// Threads: GUI thread only.
#pragma once

#include "foundation/strings.h"

class QObject;

class TSquOpenUI {
public:
    static constexpr int kChoiceBrowse = 161;
    static constexpr int kChoiceCreate = 162;

    virtual ~TSquOpenUI() = default;
    virtual int Choice(QObject* /*owner*/, const char16_t* /*caption*/, const char16_t* /*text*/,
                       const char16_t* /*first*/, const char16_t* /*second*/) {
        return 2;
    }
    virtual bool BrowseFile(QObject* /*owner*/, const char16_t* /*filter*/, const char16_t* /*start*/,
                            __tnstrW* /*chosen*/) {
        return false;
    }
    virtual __tnstrW ConvertDictionary(QObject* /*owner*/, const char16_t* /*path*/, int /*option*/) {
        return __tnstrW();
    }
    virtual bool CreateDictionary(QObject* /*owner*/, const char16_t* /*path*/, __tnstrW* /*chosen*/) {
        return false;
    }
    // The kind of a dictionary file (the converter's file types; 18 and 19
    // are the old formats the wizard converts).
    virtual int FileType(const char16_t* path);
};

TSquOpenUI& SquOpenUI();
// Null restores the default; answers the previous one (null for the default).
TSquOpenUI* SetSquOpenUI(TSquOpenUI* ui);
