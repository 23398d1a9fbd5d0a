// The innermost of the word list's key services (what the keys of a pop-up
// window reach beyond the pop-up and the web parts, which wrap it): the
// search history, the memory mark of a word, and help.
#include "program_services.h"

#include "desktop/help.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "groups/bookmark_marks.h"
#include "groups/multi_qarn.h"
#include "history/que_history.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squre.h"

namespace {

class TProgramSquKeyServices : public TSquKeyServices {
public:
    void RecordHistoryWord(const char16_t* word) override {
        if (word && *word) RecordWordHistory(word, u"");
    }
    void RemoveWordFromHistory(const char16_t* word) override {
        if (word && *word) ::RemoveWordFromHistory(word, true, false);
    }
    // The mark as the page shows it (the bookmark's when the profile keeps
    // the memory mark there), flipped in the page's group.
    void ToggleMark(Squre* page, const char16_t* key, uint8_t bit) override {
        if (!page || !page->group || !key || !*key) return;
        Japa entry;
        entry.attribute = page->group->GetAttr(key);
        MarkBookmarkedEntry(GetDisplayWord(key), entry);
        page->ChangeMarks(key, entry.attribute, bit, (entry.attribute & bit) == 0);
    }
    void ShowHelpTopic(int topic) override { ::ShowHelpTopic(nullptr, topic); }
};

}  // namespace

void InstallProgramKeyServices() {
    static TProgramSquKeyServices services;
    // The innermost: the pop-up and web parts install theirs over it.
    SetSquKeyServices(&services);
}
