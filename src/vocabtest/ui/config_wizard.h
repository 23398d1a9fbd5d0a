// The settings wizard of the group vocabulary test: a small wizard frame of
// its own (TWTestWzdBaseDialog with pages TWTestWzdBaseFrame) and its two
// pages, the test form and the number and range of the questions. The
// pages only show; the test that follows runs with the stored settings.
//
// Ownership: the dialog owns its pages. Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;
class TWTestWzdBaseDialog;

class TWTestWzdBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TWTestWzdBaseFrame(QWidget* parent = nullptr);
    virtual void Enter() {}
    virtual void Leave() {}

    TWTestWzdBaseDialog* dialog = nullptr;
    int value = 0;
};

class TWTestWzdBaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit TWTestWzdBaseDialog(QWidget* owner);

    void AddPage(TWTestWzdBaseFrame* page);
    void SelectPage(int index);
    int current() const { return current_; }
    int count() const { return static_cast<int>(pages_.size()); }
    TWTestWzdBaseFrame* page(int i) const { return pages_[static_cast<size_t>(i)]; }

private:
    std::vector<TWTestWzdBaseFrame*> pages_;  // children of pnlBody
    int current_ = -1;
    QWidget* pnlBody_;
    QVBoxLayout* body_;
};

class TWTestCfgWzdDialog : public TWTestWzdBaseDialog {
    Q_OBJECT
public:
    explicit TWTestCfgWzdDialog(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool made_ = false;
};
