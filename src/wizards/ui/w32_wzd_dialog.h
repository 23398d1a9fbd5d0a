// The migration wizard from the older edition: TW32WzdDialog with its five
// pages over TW32WzdModel, and ExecW32Wizard, which shows it modally (in
// start-up mode every category is chosen and the notice names the menu
// command that runs it again).
//
// Ownership: the dialog owns its model and pages. Threads: GUI thread.
#pragma once

#include "wizards/ui/wzd_base_dialog.h"
#include "wizards/w32_wzd_model.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;

class TW32WzdMainFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TW32WzdMainFrame(QWidget* parent);
    // Every box set, the restart notice replaced by the menu notice.
    void SetStartupMode();

private:
    TW32WzdModel* Wzd() const { return static_cast<TW32WzdModel*>(Model); }
    QCheckBox* boxes_[4];
    QLabel* lbNotice_;
    QLabel* lbNotice2_;
};

class TW32WzdDicGroupFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TW32WzdDicGroupFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    TW32WzdModel* Wzd() const { return static_cast<TW32WzdModel*>(Model); }
    QListWidget* list_;
};

class TW32WzdUserTempFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TW32WzdUserTempFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    TW32WzdModel* Wzd() const { return static_cast<TW32WzdModel*>(Model); }
    void btnShowClick();
    QListWidget* list_;
};

class TW32WzdConfirmFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TW32WzdConfirmFrame(QWidget* parent);
    void PageShown() override;
    void SetResultText(const QString& text) override;

private:
    QLabel* lbMessage_;
    QPlainTextEdit* edDesc_;
};

class TW32WzdFinishFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TW32WzdFinishFrame(QWidget* parent);
    void PageShown() override;
    void SetResultText(const QString& text) override;

private:
    QPlainTextEdit* edMessage_;
};

class TW32WzdDialog : public TWzdBaseDialog {
    Q_OBJECT
public:
    // store null: the current user's settings tree.
    explicit TW32WzdDialog(QWidget* owner, RegistryStore* store = nullptr);
    TW32WzdModel* Wzd() const { return static_cast<TW32WzdModel*>(GetModel()); }
};

// True when at least one category was migrated.
bool ExecW32Wizard(QWidget* owner, bool startup, RegistryStore* store = nullptr);
