// The wizards' window: TWzdBaseDialog shows one page frame at a time in
// pnlBody with the buttons Help, Back, Next / Finish, Skip and Cancel, and
// forwards every press to its model (TWzdBaseModel), which decides. Every
// way of closing but Finish (Cancel, Escape, the title bar) passes the close
// question unless the model is in finish mode. Escape and F1 are seen before
// the controls through an event filter.
//
// TWzdBaseFrame: a page; its hooks run when it is shown, hidden, when the
// buttons change, when a result line is shown and when Escape is pressed.
//
// Ownership: the dialog owns its model and, as Qt children, its frames.
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QWidget>
#include <map>
#include <memory>

#include "wizards/wzd_base_model.h"

class QPushButton;
class QStackedWidget;
class TWzdBaseDialog;

class TWzdBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TWzdBaseFrame(QWidget* parent = nullptr);

    virtual void PageShown() {}
    virtual void PageHidden() {}
    virtual void ButtonsChanged(uint32_t) {}
    virtual void SetResultText(const QString&) {}
    virtual void SetResultDetail(const QString&) {}
    // kind 0 key down, 1 character; true claims the key.
    virtual bool EscapeKey(int) { return false; }

    void UpdateButtons();
    void GoNext();
    void EnableNext(bool on);
    void Inform(const char16_t* text);

    int PageId = -1;
    TWzdBaseModel* Model = nullptr;
    TWzdBaseDialog* Dialog = nullptr;
};

class TWzdBaseDialog : public QDialog, public WzdHost {
    Q_OBJECT
public:
    // Takes the model (made by the derived dialog with this as its host).
    TWzdBaseDialog(QWidget* owner, std::unique_ptr<TWzdBaseModel> model);
    ~TWzdBaseDialog() override;

    void AddPage(TWzdBaseFrame* frame, int page);
    TWzdBaseFrame* CurrentFrame() const;
    TWzdBaseFrame* Frame(int page) const;
    TWzdBaseModel* GetModel() const { return model_.get(); }
    QWidget* Body() const;

    // WzdHost
    void ShowPage(int old_page, int new_page) override;
    void ApplyButtons(uint32_t state) override;
    bool HasCurrentFrame() const override { return CurrentFrame() != nullptr; }
    void SetResultText(const char16_t* text) override;
    void SetResultDetail(const char16_t* text) override;
    void* WindowHandle() override { return this; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The close question; true when the dialog may close.
    bool MayClose();
    std::unique_ptr<TWzdBaseModel> model_;
    std::map<int, TWzdBaseFrame*> pages_;
    QStackedWidget* body_;
    QPushButton *btnHelp_, *btnBack_, *btnNext_, *btnFinish_, *btnSkip_, *btnCancel_;
    bool shownOnce_ = false;
    bool finishing_ = false;
};
