// TAboutDialog: product name, version and copyright of the running
// program; the version line is "Ver.<version>", then "  portable" when the
// settings live in an INI file and "/3" for storage mode 3. When the
// program's version check knows a newer version, lbLatestVersion shows it
// and runs the check's action when clicked. lbSupport opens the support
// address; with the help flag the licence button opens help topic 4097.
//
// Widgets: lbProductName, lbVersion, lbCopyright, lbLatestVersion,
// lbSupport, btOK, btHelp.
// Threads: the GUI thread.
#pragma once

#include <QDialog>

#include <memory>

class QLabel;

// What the dialog needs of the program's version check.
class IProgramVersionCheck {
public:
    virtual ~IProgramVersionCheck() = default;
    virtual bool KnowsNewerVersion() const = 0;
    virtual QString NewerVersionText() const = 0;
    // Runs the action for the newer version (download page, installer...).
    virtual void ActOnNewerVersion(QWidget* owner) = 0;
};

inline constexpr const char16_t* kSupportAddress = u"https://qarn.velmora.example/support";

class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    TAboutDialog(QWidget* owner, bool show_help, std::unique_ptr<IProgramVersionCheck> check);
    // The version line for a version text and the profile's storage mode.
    static QString VersionLine(const QString& version, int ini_mode);

private:
    std::unique_ptr<IProgramVersionCheck> check_;
};

void ShowAboutDialog(QWidget* owner, bool show_help, std::unique_ptr<IProgramVersionCheck> check);
