/*
 * Turns the keys pressed in a pop-up result window into actions on that window, the page or the
 * installed services. Actions that must wait for the pop-ups to close are split in two:
 * SquareKeyCommand stores the word in page->cmdWord and posts a character message, and
 * SquareCharCommand later closes any pop-ups of the page and uses the stored word. The services,
 * windows, backup and callback are process-wide pointers set from outside and not owned here. The
 * rest opens dictionaries into a group, ties those with an automatic name to the change callback,
 * and looks up linked files.
 */
#include "wordlist/squ_key_command.h"

#include <QGuiApplication>

#include <map>

#include "conversion/dic_backup.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/linked_file_path.h"
#include "foundation/file_location.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "groups/bookmark_marks.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"
#include "wordlist/squre.h"

namespace {

constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
// Not handled as an action: this code asks for the mark state of the headword, which comes back as
// the result.
constexpr int kKeyMarkState = 0x1F;
constexpr int kKeySpace = 32;
constexpr int kKeyF1 = 112;
constexpr int kKeyF2 = 113;
constexpr int kKeyF3 = 114;
constexpr int kKeyF4 = 115;
constexpr int kKeyF8 = 119;
constexpr int kKeyF11 = 122;
constexpr int kHelpPopupKeys = 1312;
constexpr uint8_t kMarkBit = 0x20;

// Used while g_services is null, so callers of SquKeyServices never have to test for a missing
// object.
TSquKeyServices g_defaultServices;
TSquKeyServices* g_services = nullptr;
QObject* g_frameWindow = nullptr;
QObject* g_mainWindow = nullptr;
TDicBackup* g_backup = nullptr;
SquDicCallback g_dicCallback = nullptr;
// Dictionaries with an automatic name and their index in their group.
std::map<const Qarn*, int>& AutoNamed() {
    // Keyed by the address of the dictionary. An entry outlives the opening that made it, until
    // the same address is opened again without an automatic name.
    static std::map<const Qarn*, int> map;
    return map;
}

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// An explicit key word settles the modifiers by itself: 0x80000143 is Ctrl+C with Alt up, whatever
// is held on the keyboard. Without bit 31, 0x43 is Ctrl+C only if Ctrl is down at the moment of
// handling.
Modifiers ModifiersOf(uint32_t key) {
    Modifiers m;
    if (key & kKeyExplicitModifiers) {
        m.ctrl = (key & kKeyCtrl) != 0;
        m.shift = (key & kKeyShift) != 0;
        return m;
    }
    const int held = SquKeyServices().KeyboardModifiers();
    m.ctrl = (held & 1) != 0;
    m.shift = (held & 2) != 0;
    m.alt = (held & 4) != 0;
    return m;
}

// Null when there is neither a frame window nor a view.
QObject* CommandTarget(Squre* page) {
    if (g_frameWindow) return g_frameWindow;
    return page->view ? page->view->Window() : nullptr;
}

__tnstrW DisplayForm(const __tnstrW& word) { return __tnstrW(GetDisplayWord(word.c_str())); }

// Cut at the first character below 0x20.
__tnstrW FirstLine(const __tnstrW& text) {
    // "abc\r\ndef" gives "abc". A tab ends the text too, and a text that begins with a control
    // character gives an empty one.
    std::u16string_view v = text.view();
    size_t n = 0;
    while (n < v.size() && v[n] >= 0x20) ++n;
    return __tnstrW(v.substr(0, n));
}

// Without a group or a language processor the word itself serves as the key.
__tnstrW KeyOf(Squre* page, const __tnstrW& word) {
    TLangProc* proc = page->group ? page->group->GetLangProc() : nullptr;
    return proc ? proc->MakeKey(word.c_str()) : word;
}

}  // namespace

int TSquKeyServices::KeyboardModifiers() {
    // queryKeyboardModifiers asks the platform for the keys held now, while keyboardModifiers
    // would give the state as of the last event Qt delivered.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return (held & Qt::ControlModifier ? 1 : 0) | (held & Qt::ShiftModifier ? 2 : 0) |
           (held & Qt::AltModifier ? 4 : 0);
}

QARN_SEAM("SetSquKeyServices", [] { return seams::InnermostIsDefault(g_services); });
QARN_SEAM("SetSquDicBackup", [] { return g_backup == nullptr; });

TSquKeyServices& SquKeyServices() { return g_services ? *g_services : g_defaultServices; }
TSquKeyServices* SetSquKeyServices(TSquKeyServices* services) { return std::exchange(g_services, services); }

QObject* SquareFrameWindow() { return g_frameWindow; }
void SetSquareFrameWindow(QObject* window) { g_frameWindow = window; }
QObject* SquareMainWindow() { return g_mainWindow; }
void SetSquareMainWindow(QObject* window) { g_mainWindow = window; }

// Does nothing for a null or empty text or a page without a main part; the result is 0 in every
// case.
int SquareLookupWord(Squre* page, const char16_t* text) {
    if (text && *text && page->uiMain) {
        page->uiMain->BringToFront();
        page->uiMain->SetWordText(text, true);
    }
    return 0;
}

// The group is asked by key but the bookmarks by display form, so both forms of the word are
// needed. A temporary entry carries the attribute through MarkBookmarkedEntry; without a group it
// starts at 0.
uint8_t SquareMarkState(Squre* page, const char16_t* key, const char16_t* display) {
    Japa entry;
    entry.attribute = page->group ? page->group->GetAttr(key) : 0;
    MarkBookmarkedEntry(display, entry);
    return entry.attribute;
}

// Works in two stages. The first switch takes the special keys under any modifiers; cases that
// break go on to the second stage, where Space and the letters are handled. The function keys 112
// to 122 equal the lower-case codes 'p' to 'z', so the letter cases below must stay upper case.
intptr_t SquareKeyCommand(Squre* page, uint32_t key, intptr_t record) {
    TSquKeyServices& services = SquKeyServices();
    TSquPopupWindow* window = services.FindPopupWindow(record);
    // The record may have left the map by the time the message is handled; the key is then
    // dropped.
    if (!window) return 0;
    const Modifiers mod = ModifiersOf(key);
    const int code = static_cast<int>(key & 0xFF);
    QObject* target = CommandTarget(page);

    switch (code) {
        case kKeyTab:
            // Shift+Tab records the word, Ctrl+Tab navigates where the window has the flag, and
            // the remaining combinations toggle the mark. Ctrl+Tab in a window without the flag
            // therefore toggles the mark as well.
            if (mod.shift && !mod.ctrl) {
                services.RecordHistoryWord(DisplayForm(window->Headword()).c_str());
            } else if ((window->Flags() & TSquPopupWindow::kFlagNavigation) && mod.ctrl) {
                window->SetNavigationMode(mod.shift ? 2 : 1);
            } else {
                const __tnstrW word = window->Headword();
                if (!word.IsEmpty()) {
                    const __tnstrW k = KeyOf(page, word);
                    services.ToggleMark(page, k.c_str(), kMarkBit);
                    // The state is read back after the toggle, so the window shows the new mark
                    // together with the bookmark state.
                    window->ShowMarkState(SquareMarkState(page, k.c_str(), GetDisplayWord(word.c_str())));
                }
            }
            break;
        case kKeyEnter:
        case kKeyF8: {
            // text1 is the display form and text2 the form that a key is made from. In clipboard
            // mode both are the first line of the search text; without a search they stay empty
            // and the key is dropped with 0.
            __tnstrW text1;
            __tnstrW text2;
            if (services.ClipboardCapture() || (window->Flags() & TSquPopupWindow::kFlagClipboardText)) {
                if (window->HasSearch()) text1 = FirstLine(DisplayForm(window->SearchText()));
                text2 = text1;
            } else {
                text2 = window->Headword();
                text1 = DisplayForm(text2);
            }
            if (text1.IsEmpty()) return 0;
            // The code itself is posted here, and F8 is 119, the code of 'w'. It thus arrives at
            // the web-search branch of SquareCharCommand: F8 as 0x77 for site 0, Ctrl+F8 as 0x177
            // for site 1.
            if ((key & 0xF000) || code == kKeyF8) {
                page->cmdWord = text1;
                PostAppMessage(target, kMsgSquCharCommand, static_cast<uintptr_t>(code + (mod.ctrl ? 0x100 : 0)),
                               record);
            } else {
                // On this path the edit command receives the key of the word, not its display form
                // as in the branch above.
                page->cmdWord = KeyOf(page, text2);
                if (mod.ctrl) {
                    services.SetFocusReturn();
                    if (page->uiMain) {
                        page->uiMain->BringToFront();
                        page->uiMain->SetWordText(text2.c_str(), true);
                    }
                } else {
                    // Shift+Enter posts 13 + 0x100 = 0x10D. The low byte is still Enter, and bit 8
                    // becomes the last argument of EditWord.
                    PostAppMessage(target, kMsgSquCharCommand, mod.shift ? 13 + 0x100 : 13, record);
                }
            }
            return 1;
        }
        // Answered with 1 without any action here.
        case kKeyEsc:
            return 1;
        case kKeyMarkState: {
            const __tnstrW word = window->Headword();
            // An empty headword gives 0, the same as a word with no bits set.
            if (word.IsEmpty()) return 0;
            const __tnstrW k = KeyOf(page, word);
            return SquareMarkState(page, k.c_str(), GetDisplayWord(word.c_str()));
        }
        case kKeyF1:
            services.SetFocusReturn();
            services.ShowHelpTopic(kHelpPopupKeys);
            break;
        case kKeyF2:
        case kKeyF3:
            services.SetFocusReturn();
            page->cmdWord = DisplayForm(window->Headword());
            // The letters equal the codes of F2 and F3 (113 and 114) and choose search dialog 1 or
            // 2 when the posted command runs.
            PostAppMessage(target, kMsgSquCharCommand, code == kKeyF2 ? 'q' : 'r', record);
            return 1;
        case kKeyF4:
            if (mod.ctrl) {
                if (page->uiMain) page->uiMain->StopSubSearch();
            } else if (page->uiMain) {
                page->uiMain->SetWordText(nullptr, false);
                page->uiMain->SubSearch(DisplayForm(window->Headword()).c_str(), true);
            }
            break;
        case kKeyF11:
            if (window->HasSearch()) {
                const __tnstrW context = window->ContextText();
                std::u16string_view v = context.view();
                // Takes the leading run of characters above U+0020 as the inflected form: the
                // context "went home" under the headword "go" registers "went" as a form of "go".
                // An ideographic space does not end the run. A context that starts with a blank
                // registers nothing.
                size_t n = 0;
                while (n < v.size() && v[n] > u' ') ++n;
                TLangProc* proc = page->group ? page->group->GetLangProc() : nullptr;
                if (n > 0 && proc)
                    proc->AddWordForm(__tnstrW(v.substr(0, n)).c_str(), DisplayForm(window->Headword()).c_str());
            }
            break;
        default:
            break;
    }

    // With Ctrl alone the letter commands follow; any other combination leaves just Space to
    // handle. Alt+Space and Ctrl+Alt+Space then count as plain Space and step back, while
    // Shift+Space steps forward.
    const bool ctrlAlone = mod.ctrl && !mod.shift && !mod.alt;
    if (!ctrlAlone) {
        if (code == kKeySpace && window->HasSearch()) {
            if (mod.ctrl && mod.shift && !mod.alt) {
                // Without a translation key Ctrl+Shift+Space does nothing; it does not fall
                // through to the next candidate.
                if (!AppProfile().GetGoogleTransKey().IsEmpty()) {
                    // Text and position are read before the search window closes, because they are
                    // valid only while there is a search.
                    const __tnstrW text = DisplayForm(window->SearchText());
                    int x = 0;
                    int y = 0;
                    window->Position(&x, &y);
                    window->CloseSearchWindow();
                    services.TranslateToPopup(text.c_str(), x, y);
                }
            } else if (mod.shift) {
                window->NextCandidate();
            } else {
                window->PrevCandidate();
            }
        }
        return 0;
    }

    switch (code) {
        case kKeySpace:
            if (window->HasSearch()) {
                // Read before closing for the same reason; the menu window then runs on this copy.
                const __tnstrW text = DisplayForm(window->SearchText());
                window->CloseSearchWindow();
                window->RunMenuWindow(text.c_str());
            }
            return 0;
        case 'A': window->RebuildLinks(); return 0;
        // The masks add up the copy forms: 5 is 1 + 4, headword and translation, and 31 sets all
        // five bits, 1 to 16.
        case 'B': window->CopyForms(5); return 0;
        case 'C': window->CopyForms(31); return 0;
        case 'J': window->CopyForms(4); return 0;
        case 'W': window->CopyForms(1); return 0;
        case 'X': window->CopyForms(8); return 0;
        case 'D':
            // Removes the candidate word, which need not be the headword. The key is answered with
            // 1 even without a search.
            if (window->HasSearch()) services.RemoveWordFromHistory(DisplayForm(window->CandidateWord()).c_str());
            return 1;
        case 'F': window->FollowFirstLink(); return 0;
        // The whole key word is posted, not just the letter, so that the sender's mark in bit 12
        // reaches the settings dialog call.
        case 'G': PostAppMessage(target, kMsgSquCharCommand, key, record); return 1;
        case 'R': window->Speak(DisplayForm(window->Headword()).c_str()); return 0;
        case 'S':
            if (page->uiMain && window->HasSearch()) {
                services.SetFocusReturn();
                page->uiMain->OpenPopupSearchWindow();
                page->uiMain->SetPopupText(DisplayForm(window->SearchText()).c_str());
            }
            return 0;
        default:
            return 0;
    }
}

int SquareCharCommand(Squre* page, uint32_t character, intptr_t lparam) {
    TSquKeyServices& services = SquKeyServices();
    const int c = static_cast<int>(character & 0xFF);
    // Handled ahead of the pop-up check, so a web search runs while the pop-ups stay open.
    if (c == 'w') {
        const int high = static_cast<int>((character >> 8) & 0xFF);
        // 0x577 has the high byte 5 and means site 3. High bytes below 2 come from F8, where bit 8
        // alone chooses between sites 0 and 1.
        const int site = high >= 2 ? high - 2 : (character & 0x100) ? 1 : 0;
        services.RunWebSearch(site, page->cmdWord.c_str());
        return 0;
    }
    // The same message is posted again until no pop-up of the page shows. The word must stay in
    // page->cmdWord all that time, since the message does not carry it.
    if (services.PagePopupShowing(page)) {
        // Run once the pop-ups are gone; nothing is lost.
        services.CloseAllPopupSearches();
        PostAppMessage(CommandTarget(page), kMsgSquCharCommand, character, lparam);
        return 0;
    }
    switch (c) {
        case kKeyEnter:
            // Bit 8 is set by Shift+Enter, or by Ctrl+Enter when the key word had one of the bits
            // 0xF000.
            if (page->uiMain)
                page->uiMain->EditWord(false, -1, page->cmdWord.c_str(), nullptr, 0, (character & 0x100) ? 1 : 0);
            break;
        case 'G':
            services.ShowPopupConfigDialog((character & kKeySenderMark) != 0);
            break;
        case 'q':
        case 'r':
            if (page->uiMain) {
                page->uiMain->BringToFront();
                page->uiMain->OpenSearchDialog(c == 'q' ? 1 : 2, page->cmdWord.c_str());
            }
            break;
        default:
            break;
    }
    return 0;
}

// --- opening a dictionary ---------------------------------------------------

void SetSquDicBackup(TDicBackup* backup) { g_backup = backup; }
TDicBackup* SquDicBackup() { return g_backup; }
void SetDicCallback(SquDicCallback callback) { g_dicCallback = callback; }

bool ReportAutoNamedDic(const Qarn* dictionary) {
    auto it = AutoNamed().find(dictionary);
    if (it == AutoNamed().end() || !g_dicCallback) return false;
    // Passes the index that was stored when the dictionary was opened.
    g_dicCallback(it->second);
    return true;
}

int OpenDictionaryWithBackup(MultiQarn* group, const DICNAME& name) {
    __tnstrW full;
    name.GetFullPath(full);
    __tnstrW epw;
    name.GetEPWFile(epw);
    __tnstrW gaiji;
    name.GetGaijiTable(gaiji);
    // A read-only network dictionary gets 0x30 + 1 + 2 = 0x33.
    const uint32_t flags = 0x30 | (name.readOnly ? 1u : 0u) | (name.inet ? 2u : 0u);
    // Optional paths that are empty are passed as null. The pointers refer to strings that live
    // until Open returns.
    auto orNull = [](const __tnstrW& s) { return s.IsEmpty() ? nullptr : s.c_str(); };
    const int r = group->Open(-1, full.c_str(), orNull(epw), orNull(gaiji), orNull(name.fileLinkPath), flags, nullptr);
    if (r == 0) {
        // Position -1 appends, so the new dictionary is the last one.
        const int index = group->Count() - 1;
        Qarn* dic = group->Dic(index);
        if (g_backup && dic) g_backup->AddDictionary(dic);
        if (dic && !name.autoWaeiName.IsEmpty()) {
            // Every record, update and erase of the dictionary reports it,
            // so that its reverse dictionary follows the edit.
            AutoNamed()[dic] = index;
            // The dictionary is its own context pointer, so the callback gets back the address
            // under which the map holds it.
            dic->set_change_callback([](void* changed) { ReportAutoNamedDic(static_cast<const Qarn*>(changed)); }, dic);
        } else if (dic && AutoNamed().erase(dic) != 0) {
            // An entry left at this address by an earlier opening would report a dictionary that
            // has no automatic name, so entry and callback are both removed.
            dic->set_change_callback(nullptr, nullptr);
        }
    }
    // Done whether or not the dictionary opened.
    SquKeyServices().DiscardWebSiteCache();
    return r;
}

int ResolveFileLinkInGroup(MultiQarn* group, __tnstrW* name, const char16_t* text) {
    *name = text;
    // A null group skips the loop and gives -1. The first dictionary that finds the file wins.
    for (int i = 0; group && i < group->Count(); ++i) {
        Qarn* dictionary = group->Dic(i);
        __tnstrW full;
        if (!dictionary || !dictionary->FindLinkedFile(text, kLinkInBaseFolder, full)) continue;
        __tnstrW relative;
        // When no short name can be formed, the name stays the text given, though the index is
        // still returned.
        if (dictionary->ShortLinkName(full.c_str(), relative)) *name = relative;
        return i;
    }
    return -1;
}

// --- tables -------------------------------------------------------------------

int CodeBaseIndex(int n) {
    switch (n) {
        case 2: return 1;
        case 3: return 2;
        case 5: return 3;
        case 6: return 4;
        case 7: return 5;
        default: return 0;
    }
}

// The range check also keeps the shift defined for negative and large n.
int ItemBit(int n) { return n >= 0 && n <= 7 ? 1 << n : 0; }

int ItemCopyMask(int item) {
    // Entry 0 is a filler so that the item number is the index. Item 1 gives 0x204, which contains
    // the bit 4 of item 4.
    static constexpr int kMasks[] = {0, 0x204, 16, 8, 4, 1, 2, 256};
    return item >= 1 && item <= 7 ? kMasks[item] : 0;
}

// --- the page's own messages ----------------------------------------------------

intptr_t Squre::KeyCommand(uintptr_t wparam, intptr_t lparam) {
    // The key word fits in 32 bits, bit 31 included, so the narrowing loses nothing.
    return SquareKeyCommand(this, static_cast<uint32_t>(wparam), lparam);
}

intptr_t Squre::CharCommand(uintptr_t wparam, intptr_t lparam) {
    return SquareCharCommand(this, static_cast<uint32_t>(wparam), lparam);
}
