/*
 * Turns a help command into the path of an existing HTML page and hands that path to the safe
 * opener. ShowHelpTopic, ShowHelpContents, ShowHelpIndex and HelpCommand supply the default help
 * path and meet in WinHelpToHtmlHelp, where HelpPageFor picks the page. The installed callback and
 * the current topic are the shared state, and neither affects which page HelpPageFor picks.
 */
#include "desktop/help.h"

#include <atomic>
#include <string>

#include "desktop/safe_open.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"

namespace {

HelpFunction g_callback;
std::atomic<int> g_topic{0};

__tnstrW HelpFolder() { return ProgramFolder() + u"help/"; }

}  // namespace

__tnstrW GetHelpFilePath() { return HelpFolder() + u"index.html"; }

__tnstrW HelpPageFor(const char16_t* file, int command, intptr_t data) {
    // Page names are appended directly, so the folder text has to end with its separator. A null
    // or empty file selects the default help folder.
    __tnstrW folder = file && *file ? GetFolderPart(file) : HelpFolder();
    __tnstrW contents = folder + u"index.html";
    __tnstrW page;
    switch (command) {
        case kHelpContext:
            page = folder + static_cast<int>(data);
            page.tnstrAppend(u".html");
            // Topic 4097 gives "4097.html" in that folder. A zero or negative topic, a missing
            // page or a directory of that name falls through to the contents page.
            if (data > 0 && FileExists(page) && !IsDirectory(page)) return page;
            break;
        case kHelpContents:
        case kHelpKey: break;
        default: return __tnstrW();
    }
    return FileExists(contents) && !IsDirectory(contents) ? contents : __tnstrW();
}

bool WinHelpToHtmlHelp(void* window, const char16_t* file, int command, intptr_t data) {
    __tnstrW page = HelpPageFor(file, command, data);
    return !page.IsEmpty() && SafeOpenFile(window, page);
}

bool ShowHelp(const char16_t* file, int command, intptr_t data) { return WinHelpToHtmlHelp(nullptr, file, command, data); }

bool ShowHelpTopic(void* owner, int topic) { return ShowHelp(GetHelpFilePath(), kHelpContext, topic); }

bool ShowHelpContents() { return ShowHelp(GetHelpFilePath(), kHelpContents, 0); }

bool ShowHelpIndex() { return ShowHelp(GetHelpFilePath(), kHelpKey, 0); }

bool HelpCommand(void* owner, int command, intptr_t data) { return ShowHelp(GetHelpFilePath(), command, data); }

bool HelpCallback(void* window, int command, intptr_t data) { return HelpCommand(window, command, data); }

void SetHelpCallback(HelpFunction callback) { g_callback = std::move(callback); }

bool HelpByCallback(void* owner, const char16_t* file, int command, intptr_t data) {
    // Calling an empty std::function would throw, so without an installed callback the built-in
    // HelpCallback answers.
    return g_callback ? g_callback(nullptr, command, data) : HelpCallback(nullptr, command, data);
}

bool HelpByCallbackDefault(void* owner, int command, intptr_t data) {
    return HelpByCallback(owner, GetHelpFilePath(), command, data);
}

int CurrentHelpTopic() { return g_topic.load(); }
void SetCurrentHelpTopic(int topic) { g_topic.store(topic); }

void HelpStart() {}
void HelpEnd() {}
