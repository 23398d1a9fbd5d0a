// TMsgAcceptDialog: a message in a read-only text browser whose web
// addresses are links (found by the one URL scanner) that open through the
// safe opener, with an optional check box "以降表示しない(&N)" (do not show
// again). Esc closes; OK closes with result 1. Run answers the check box.
//
// Widgets: reMessage, cbNoMore, btOK.
// Threads: the GUI thread.
#pragma once

#include <QDialog>

class QCheckBox;
class QTextBrowser;

class TMsgAcceptDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMsgAcceptDialog(QWidget* owner = nullptr);
    void SetMessage(const char16_t* text, const char16_t* caption);
    bool Run(const char16_t* text, const char16_t* caption, bool show_check_box);

    // The message as HTML: escaped text, line breaks kept, addresses linked.
    static QString MessageHtml(const QString& text);

private:
    QTextBrowser* browser_;
    QCheckBox* no_more_;
};
