// The entry menu of a line: what it offers follows the line's entry, the
// point, the selection, the clipboard, the group and the services that
// are installed. The link text under the point is remembered for 114.
//
// Threads: GUI thread only.
#include "render/draw4_params.h"
#include "settings/qn_profile.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squre.h"

EntryMenuState Squre::MenuStateAt(int line, int x, int y) {
    EntryMenuState state;
    SquEntryServices& services = EntryServices();
    const bool onEntry = IsPoolLine(line);
    if (const Japa* entry = onEntry ? EntryOf(top + line) : nullptr) state.attr = entry->attribute;
    state.onLevelArea = onEntry && HitTestLevel(line, x, y);
    bool writable = false;
    for (int i = 0; group && i < group->Count(); ++i) writable = writable || !group->IsReadOnly(i);
    state.groupTakesObjects = writable;
    state.canPasteObject = services.CanPaste(false);
    state.canPasteOleLink = services.CanPaste(true);
    state.speechAvailable = services.SpeechAvailable();
    state.groupTakesHighlights = HasDic();
    state.canHighlight = CanAddHighlight();
    state.highlightPresent = CanRemoveHighlight();
    state.hasBoxLink = onEntry && HasBoxLink(line);
    state.boxesAlwaysOpen = GetDraw4Params().boxOpenAlways != 0;
    menuLinkText = onEntry ? GetLinkTextAt(line, x, y) : __tnstrW();
    state.hasLink = !menuLinkText.IsEmpty();
    state.hasSelection = capture && capture->HasTextSelection();
    state.hasTranslationKey = services.TranslationAvailable() && !AppProfile().GetGoogleTransKey().IsEmpty();
    return state;
}

void Squre::ShowContextMenu(int line, int x, int y) {
    menuLine = line;
    if (!view) return;
    view->ShowPopupMenu(BuildEntryMenu(MenuStateAt(line, x, y)), x, y);
}
