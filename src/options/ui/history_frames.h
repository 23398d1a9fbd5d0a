// TConfigHistoryFrame: the search-word history (record TRConfigHistory from
// the slot; nothing is transferred with an empty slot): on or off, its
// file, the file's size limit and the word input's list length.
// TConfigJEditFrame: the entry-edit dialog's fields and keys and the
// automatic input-method switching of its translation and example fields.
//
// Threads: GUI thread only.
#pragma once

#include "options/setting_records.h"
#include "options/ui/config_dummy_frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TConfigHistoryFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigHistoryFrame(QWidget* parent);
    ~TConfigHistoryFrame() override;
    void Transfer(bool save) override;
    void SaveSettings() override;
    TUpDown* FirstOutOfRange() override;

    QCheckBox* cbUseHistory;
    QPushButton* btnHistoryFileName;
    QLabel* lbHistoryFilename;
    QPushButton* btnViewHistory;
    QLineEdit *edMaxFileSize, *edMaxWord;
    TUpDown *udMaxSize, *udMaxWord;

private:
    void btnHistoryFileNameClick();
    __tnstrW fileName_;
};

class TConfigJEditFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigJEditFrame(QWidget* parent);
    void Transfer(bool save) override;
    void SaveSettings() override;

    QCheckBox *cbIMEJapa, *cbIMEExp, *cbWantTabs, *cbWantReturns, *cbKeywordVisible, *cbPronVisible;

private:
    TRConfigJEdit record_;
};
