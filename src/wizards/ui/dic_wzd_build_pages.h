// The build path of the dictionary wizard (ids 16 to 23): the package file
// (16), the group (17), the distribution key and version (18), the notes
// (19), the fonts to carry (20), the added files (21), how each dictionary
// travels (22) and the package written with its result (23).
//
// Ownership: the pages are the dialog's. Threads: GUI thread.
#pragma once

#include "wizards/ui/dic_wzd_install_pages.h"

class QButtonGroup;
class QGroupBox;
class TDicSelectGroupFrame;

// Registers pages 16 to 23 with the dialog.
void AddBuildPages(TWzdBaseDialog* dialog);

class TDicWzdDistQNIFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistQNIFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    QComboBox* cbFileName_;
};

class TDicWzdDistSelGroupFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistSelGroupFrame(QWidget* parent);
    void PageShown() override;

private:
    TDicSelectGroupFrame* group_;
};

class TDicWzdDistSaveFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistSaveFrame(QWidget* parent);
    void PageShown() override;

private:
    QLineEdit* edVupKey_;
    QLineEdit* edVersion_;
    QPushButton* btnGenerateKey_;
};

class TDicWzdDistOptionFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistOptionFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    QLineEdit* edCopyright_;
    QComboBox* cbReadMeFile_;
    QComboBox* cbDicUrl_;
    QPushButton* lbUrlTest_;
};

class TDicWzdDistFontFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistFontFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    void RowChanged(int row);
    QComboBox* boxes_[5];
    QLabel* names_[5];
    QLabel* sizes_[5];
};

class TDicWzdDistLangProcFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistLangProcFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    QListWidget* lbFileList_;
    QPushButton* btnRemove_;
};

class TDicWzdDistConfirmFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistConfirmFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    void StoreChoice();
    void DicClicked();
    int shown_ = -1;
    QListWidget* lbDicList_;
    QGroupBox* rgCreateBox_;
    QButtonGroup* rgCreate_;
};

class TDicWzdDistFinishFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdDistFinishFrame(QWidget* parent);
    void PageShown() override;
    void SetResultText(const QString& text) override;
    void SetResultDetail(const QString& text) override;

private:
    QLabel* lbMessage_;
    QLabel* lbFileName_;
    QLabel* lbSuccessMessage_;
};
