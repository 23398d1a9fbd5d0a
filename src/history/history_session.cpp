#include "history/history_session.h"

#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "history/que_history.h"
#include "settings/qn_profile.h"

void StartHistory() {
    SetHistoryFileName(AppProfile().ReadPath(u"HistName", u"History.txt").c_str());
    EditHistory().Enable(true);
    WpmHistory().Enable(true);
}

void HistoryFirstIdle() { NameBookmarkFile(); }

bool HistoryIdleFlush() {
    bool ok = FlushHistory();
    ok = EditHistory().Flush() && ok;
    ok = WpmHistory().Flush() && ok;
    if (BookmarkMan().modified() && !BookmarkMan().GetFileName().IsEmpty())
        ok = BookmarkMan().SaveIfModified() == 1 && ok;
    return ok;
}

bool StopHistory() {
    bool ok = HistoryIdleFlush();
    CloseNoRecList();
    SetHistoryNotify(nullptr, 0);
    return ok;
}
