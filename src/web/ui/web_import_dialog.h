// TWebSrchImportSelectDialog: chooses the web-search sites to import from a
// TAB-separated file of the converter (each record's headword a site name,
// its translation the URL). When first shown it reads the file and lists
// every record that has both, checked (lvSiteList: name and URL columns);
// after OK, Names() and Urls() hold the checked sites, parallel and in list
// order. A file that cannot be read leaves the list empty.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QTreeWidget;

class TWebSrchImportSelectDialog : public QDialog {
    Q_OBJECT
public:
    TWebSrchImportSelectDialog(QWidget* owner, const char16_t* path);

    // Reads the file into the list (what the first show does).
    void LoadSites();
    QTreeWidget* List() const { return lvSiteList_; }
    const std::vector<std::u16string>& Names() const { return names_; }
    const std::vector<std::u16string>& Urls() const { return urls_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::u16string path_;
    QTreeWidget* lvSiteList_;
    bool loaded_ = false;
    std::vector<std::u16string> names_;
    std::vector<std::u16string> urls_;
};
