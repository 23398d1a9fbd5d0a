// What the history and bookmarks reach of the rest of the program, made
// here because the history area does not link the parts behind it:
//
// TProgramHistoryServices (THistoryServices): "edit word" opens the word
// editor; a text-file source opens in the Popup Search Window at its line or
// with its range selected; a sound link plays through its own object (a
// file link plays through the program's audio player). Speech and the web
// sites are the web services', which wrap this object once they install.
//
// TProgramWordSource (TWordHistorySource): the words of the search history
// or of the bookmark tree with their counts, in the order the history
// search dialog chose: 0 alphabetical, 1 by frequency (the page sorts
// them), 2 newest first, 3 oldest first.
//
// Both live for the process. Threads: GUI thread.
#include "program_services.h"

#include <QTextCursor>
#include <QTextEdit>

#include "dictionary/jlink.h"
#include "editing/word_editor.h"
#include "history/bookmark_man.h"
#include "history/history_main.h"
#include "history/word_history.h"
#include "program/ui/main_commands.h"
#include "wordlist/squ_search_services.h"

namespace {

class TProgramHistoryServices : public THistoryServices {
public:
    bool EditWordDialog(void* owner, const char16_t* word, int dictionary, Japa* entry, bool choose,
                        int flag) override {
        return ::EditWordDialog(owner, word, dictionary, entry, choose, flag != 0) != 0;
    }
    bool OpenTextInPSWindow(const char16_t* path, int position, int length, int line) override {
        if (!OpenPopupSearchWindowAt(path, line, 0, line >= 0 ? -1 : position)) return false;
        if (line < 0 && position >= 0 && length > 0) {
            auto* editor = qobject_cast<QTextEdit*>(MainCommandServices().PopupSearchWindowEditor());
            if (editor) {
                QTextCursor cursor = editor->textCursor();
                cursor.setPosition(position);
                cursor.setPosition(position + length, QTextCursor::KeepAnchor);
                editor->setTextCursor(cursor);
            }
        }
        return true;
    }
    bool PlaySoundLink(void* owner, JLink* link) override { return link && link->DoCommand(owner, 0) > 0; }
};

class TProgramWordSource : public TWordHistorySource {
public:
    bool ReadWords(bool bookmarks, int order, std::vector<TWordFreq>* out) override {
        TWordHistory list;
        const bool alphabetical = order == 0 || order == 1;
        if (bookmarks) {
            // The tree's pre-order is the order the words were added in.
            BookmarkMan().CollectBookmarkWords(list, alphabetical, order == 2);
        } else {
            uint32_t flags = kReadSorted;
            if (order == 2) flags = kReadMoveToEnd | kReadReverse;
            if (order == 3) flags = 0;
            if (!list.ReadHistoryEx(flags, 0, nullptr)) return false;
        }
        out->clear();
        for (int i = 0; i < list.Count(); ++i) {
            const HISTFREQ* item = list[i];
            if (!item || item->text.IsEmpty()) continue;
            out->push_back(TWordFreq{item->text, item->count});
        }
        return true;
    }
};

}  // namespace

void InstallProgramHistoryServices() {
    static TProgramHistoryServices services;
    SetHistoryServices(&services);
    static TProgramWordSource words;
    SetWordHistorySource(&words);
}
