// Start-up of the web search: the web-dictionary service of the language
// processors (over the profile's web-dictionary folder), the sites in the
// pop-up, history and word-list menus, the group settings' item of a
// web-dictionary site's settings, the options dialog's web-search page and
// the built-in sites written when the profile has none. The main
// window's commands reach the web search window and the sites through the
// functions below.
//
// Threads: GUI thread, once, after the profile is open and before the main
// window shows.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class TLangProcGroup;
class TWebDicStore;

void InstallWebSearch();

// The dictionaries of a group (a MultiQarn) as the web-dictionary service
// sees them; each store holds a reference to its dictionary. Caller's
// thread.
std::vector<std::shared_ptr<TWebDicStore>> GroupWebDicStores(TLangProcGroup* group);

// For the main window's command services.
std::vector<QString> WebSearchSiteNames();
void RunWebSearchFromMain(int site, const char16_t* word);
// The details of a message a web search left in the main window's notice:
// its text from the message texts, in a message box over `owner`.
void ShowWebSearchMessage(QWidget* owner, uint32_t id);
