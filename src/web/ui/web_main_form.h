// TWebMainForm: the web search window. The sites on the left (lbSites), the
// word (edWord, Enter searches) and the page view on the right: the
// renderer's embedded HTML view (IEBrowser, objectName "IEBrowser"). That
// view shows only local pages and never fetches from the network, so the
// window shows which site it asked, with the address as a link, and the
// page itself opens in the desktop's browser through the safe opener.
//
// One window for the program: Open makes it or brings it to the top; it is
// deleted when closed.
// Threads: GUI thread only.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

class IEBrowser;
class QLineEdit;
class QListWidget;

class TWebMainForm : public QWidget {
    Q_OBJECT
public:
    // Opens the window, or brings it to the top; answers it.
    static TWebMainForm* Open();
    // The window when it exists, else null.
    static TWebMainForm* Instance();
    static bool Visible();
    static void CloseWindow();

    ~TWebMainForm() override;
    // Searches `word` on the current site (the first when none is chosen);
    // false for an empty word or when there is no site.
    bool Search(const char16_t* word);
    // The address the last search opened.
    const std::u16string& LastUrl() const { return lastUrl_; }
    // Reads the sites again (they changed).
    void ReloadSites();

private:
    TWebMainForm();
    void SearchTyped();

    QListWidget* lbSites_;
    QLineEdit* edWord_;
    std::unique_ptr<IEBrowser> browser_;
    QWidget* page_;
    std::u16string lastUrl_;
};

// When the web search window exists and shows, searches the word there
// with its current site; answers whether it did.
bool WebSearchInWindowShown(const char16_t* word);
