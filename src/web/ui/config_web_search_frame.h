// TConfigWebSearchFrame: the options dialog's page of the user's web-search
// sites (section "WebSearch", web/web_sites.h). The user adds, removes,
// renames and reorders sites, puts the built-in sites back and imports
// sites from a TAB-separated file (TWebSrchImportSelectDialog).
//
// The names are the items of lbSiteList; the URLs are an owning array kept
// parallel to it (entry i belongs to item i) through every insert, delete
// and exchange. The current index is the site the edits show (-1: none).
// Leaving a site commits it: a duplicate name, or a URL without a name,
// keeps the user on it; a site with neither name nor URL is dropped.
// At most kMaxWebSites sites.
//
// Ownership: a page of the options dialog (TConfigDummyFrame). Saving tells
// the web-search code that its sites changed.
// Threads: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "options/ui/config_dummy_frame.h"
#include "web/web_sites.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TConfigWebSearchFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    static constexpr int kPage = 10;
    static constexpr int kHelpContext = 388;

    struct TSiteInfo {
        std::u16string url;
    };

    explicit TConfigWebSearchFrame(QWidget* parent);
    ~TConfigWebSearchFrame() override;

    void Transfer(bool save) override;
    void Activate() override;
    // The site being edited is committed: a duplicate name, or a URL
    // without a name, is refused.
    bool Check() override { return CommitSite(); }
    void SaveSettings() override;
    bool IsValid() override { return CommitSite(); }

    // The file the import asks for; the open-file dialog unless a test set
    // its own. False when cancelled.
    using ImportPathAsker = std::function<bool(QWidget* owner, __tnstrW& path)>;
    static void SetImportPathAsker(ImportPathAsker asker);

    int SiteCount() const;
    std::u16string SiteName(int i) const;
    std::u16string SiteUrl(int i) const;
    int CurrentIndex() const { return current_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CommitSite();
    void ShowSite();
    void InsertSite(int at, const std::u16string& name, const std::u16string& url);
    void RemoveSite(int at);
    void ExchangeSites(int a, int b);
    int FindName(const QString& name, int except) const;
    void SelectRow(int row);
    void Message(uint32_t id);

    void lbSiteListClick();
    void edSiteNameChange();
    void edURLChange();
    void btnUpClick();
    void btnDownClick();
    void btnAddClick();
    void btnRemoveClick();
    void btnResetClick();
    void btnImportClick();

    QListWidget* lbSiteList_;
    QPushButton* btnUp_;
    QPushButton* btnDown_;
    QPushButton* btnAdd_;
    QPushButton* btnRemove_;
    QLineEdit* edSiteName_;
    QLineEdit* edURL_;
    QPushButton* btnImport_;
    QPushButton* btnReset_;
    std::vector<std::unique_ptr<TSiteInfo>> urls_;
    std::vector<TWebSite> applied_;  // the sites Apply took, for SaveSettings
    int current_ = -1;
    bool showing_ = false;
};
