// TSearchServer: the server search of a new shared internet dictionary.
// Once shown it fetches the list of the root server (server_list.h) and
// offers its servers; choosing one puts its address into the address field,
// where an address may also be typed. OK is enabled while the field holds
// text.
//
// Threads: GUI thread (the list request blocks it within the HTTP
// library's time-outs, under the wait cursor).
#pragma once

#include <QDialog>
#include <vector>

#include "foundation/strings.h"
#include "wizards/server_list.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TSearchServer : public QDialog {
    Q_OBJECT
public:
    TSearchServer(QWidget* owner, const char16_t* root_url);

    __tnstrW Address() const;
    // True when the user chose OK with an address.
    static bool Execute(QWidget* owner, const char16_t* root_url, __tnstrW& address);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FetchList();
    __tnstrW root_;
    bool fetched_ = false;
    std::vector<TServerListItem> servers_;
    QTreeWidget* lvServerList_;
    QLineEdit* edURL_;
    QPushButton* btnOK_;
};
