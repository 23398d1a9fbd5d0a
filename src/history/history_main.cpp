#include "history/history_main.h"

#include "dictionary/japa.h"
#include "dictionary/jlink_file.h"
#include "foundation/seams.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"

namespace {

THistoryUIMain* g_main = nullptr;
THistoryServices* g_services = nullptr;

}  // namespace

THistoryUIMain* GetHistoryUIMain() { return g_main; }

THistoryUIMain* SetHistoryUIMain(THistoryUIMain* main) {
    THistoryUIMain* old = g_main;
    g_main = main;
    return old;
}

MultiQarn* GetUIMainActiveGroup() { return g_main ? g_main->GetActiveGroup() : nullptr; }

THistoryServices& HistoryServices() {
    static THistoryServices defaults;
    return g_services ? *g_services : defaults;
}

QARN_SEAM("SetHistoryServices", [] { return seams::InnermostIsDefault(g_services); });
QARN_SEAM("SetHistoryUIMain", [] { return g_main == nullptr; });

THistoryServices* SetHistoryServices(THistoryServices* services) {
    THistoryServices* old = g_services;
    g_services = services;
    return old;
}

JLink* FindSoundLink(Japa& entry) {
    for (int i = 0; i < entry.objects.Count(); ++i) {
        auto* file = dynamic_cast<JLFileCommon*>(entry.objects.Get(i));
        if (file && file->IsSoundFile()) return file;
    }
    return nullptr;
}

bool FindWordEntry(MultiQarn* group, const char16_t* word, Japa* entry) {
    if (!group || !word || !*word) return false;
    TLangProc* lp = group->GetLangProc();
    __tnstrW key = lp ? lp->MakeKey(word) : __tnstrW(word);
    if (group->FindExact(key.c_str(), entry, DicSet::All()) > 0) return true;
    // A headword kept without its display part is the key part alone.
    const size_t tab = key.view().find(u'\t');
    if (tab == std::u16string_view::npos || std::u16string_view(word).find(u'\t') != std::u16string_view::npos) return false;
    const __tnstrW bare(key.view().substr(0, tab));
    return group->FindExact(bare.c_str(), entry, DicSet::All()) > 0;
}

bool GroupHoldsWord(MultiQarn* group, const char16_t* word) {
    if (!group || !word || !*word) return false;
    if (group->Exists(word, nullptr, DicSet::All()) == 1) return true;
    Japa entry;
    return FindWordEntry(group, word, &entry);
}
