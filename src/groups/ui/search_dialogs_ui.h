// TQarnSearchDialogs: the dialogs and output targets of the main window's
// search commands (TSearchDialogs of groups/main_search.h) as the program
// shows them: the full-text dialogs, the dictionary selection, the
// word-level and history-word dialogs, and the sinks of the output
// settings.
//
// `activeGroup` answers the group of the main window's active page (null
// when none); it is also the group that template previews read.
//
// Ownership: the main window owns the object and lends it to TMainSearch.
// Threads: GUI thread.
#pragma once

#include "groups/main_search.h"
#include "groups/ui/search_output.h"

class TQarnSearchDialogs : public TSearchDialogs {
public:
    explicit TQarnSearchDialogs(ActiveGroupSource activeGroup);
    ~TQarnSearchDialogs() override;

    int ShowExtended(QWidget* owner, SearchPatternSlot* slotArray, SearchWordSettings& settings, int initialPart) override;
    int ShowSimple(QWidget* owner, SearchWordSettings& settings, Regs& chain) override;
    int GroupDicCount() override;
    int ShowDicSelection(QWidget* owner, SearchWordSettings& settings) override;
    int ShowLevel(QWidget* owner, TLevelChoice& choice) override;
    int ShowHistorySearch(QWidget* owner, bool bookmarks, SrchOut** output) override;
    SrchOut* NewOutput(const SearchWordSettings& settings) override;
    void DeleteOutput(SrchOut* output) override;

private:
    ActiveGroupSource activeGroup_;
};
