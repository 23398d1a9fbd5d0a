// The install pages of the dictionary wizard (ids 4 to 9): the
// configuration file with its name history (4), the package's readme (5),
// the target group's name (6), the install folder with the space needed
// (7), the dictionaries to be installed (8) and the installation with its
// result line (9). The pages show and edit the model's values and the
// loaded installer's; the checks and the installation are the model's.
//
// Ownership: the pages are the dialog's (Qt children of its body).
// Threads: GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/strings.h"
#include "wizards/dic_wzd_model.h"
#include "wizards/ui/wzd_base_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class QWidget;
class TRichEditHelper;

// The space a package needs, "whole.tenths MB", both rounded down.
__tnstrW DiskUsageText(int64_t bytes);

// The name histories of the wizard's combo boxes: at most five names under
// the profile key "DicWzd". Loading fills the list newest first and shows
// the newest; saving makes the box's text the newest name.
void LoadComboHistory(QComboBox* combo, const char16_t* value);
void SaveComboHistory(QComboBox* combo, const char16_t* value);

// A label-like button drawn as a link (blue, underlined).
QPushButton* NewLinkButton(QWidget* parent, const char* name, const char* caption);

// Registers pages 4 to 9 with the dialog.
void AddInstallPages(TWzdBaseDialog* dialog);

class TDicWzdInstallFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    using TWzdBaseFrame::TWzdBaseFrame;

protected:
    TDicWzdModel* Wzd() const { return static_cast<TDicWzdModel*>(Model); }
};

class TDicWzdAutoFileFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoFileFrame(QWidget* parent);
    void PageShown() override;
    void PageHidden() override;

private:
    QComboBox* cbFileName_;
    QPushButton* btnNetDownload_;
};

class TDicWzdAutoReadMeFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoReadMeFrame(QWidget* parent);
    ~TDicWzdAutoReadMeFrame() override;
    void PageShown() override;

private:
    QTextEdit* edReadMe_;
    std::unique_ptr<TRichEditHelper> helper_;
};

class TDicWzdAutoNameFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoNameFrame(QWidget* parent);
    void PageShown() override;

private:
    QLineEdit* edGroupName_;
};

class TDicWzdAutoPathFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoPathFrame(QWidget* parent);
    void PageShown() override;

private:
    QWidget* pnlNewInstall_;
    QLineEdit* edDicPath_;
    QLabel* lbDiskUsage_;
};

class TDicWzdAutoConfirmFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoConfirmFrame(QWidget* parent);
    void PageShown() override;

private:
    QListWidget* lbDicList_;
};

class TDicWzdAutoFinishFrame : public TDicWzdInstallFrame {
    Q_OBJECT
public:
    explicit TDicWzdAutoFinishFrame(QWidget* parent);
    void PageShown() override;
    void SetResultText(const QString& text) override;

private:
    QLabel* lbMessage_;
};
