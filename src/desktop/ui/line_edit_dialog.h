// TLineEditDialog: the one-line input dialog. A label (whose text is also
// its hint), the edit, an optional browse button, a note under the edit,
// OK, Cancel and Help. Browse kind 0x10000000 chooses a folder, any other
// kind a file of that kind (-1 meaning 15); the choice replaces the text.
// Help shows when a help context or a help file is given: a context above
// 0 opens that topic, else the help file opens on the desktop. The edit
// answers Ctrl+Backspace and Ctrl+Space.
//
// Widgets (object names): lbLabel, edText, btBrowse, lbNote, btOK,
// btCancel, btHelp.
// Threads: the GUI thread.
#pragma once

#include <QDialog>

#include "foundation/strings.h"

class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr int kBrowseFolder = 0x10000000;

struct LineEditSetup {
    QString caption;
    QString label;
    QString note;          // the text under the edit
    int max_length = 0;    // 0: no limit
    int help_context = 0;
    QString help_file;
    bool browse = false;
    int browse_kind = -1;
    bool save = false;
    bool must_exist = false;
};

class TLineEditDialog : public QDialog {
    Q_OBJECT
public:
    TLineEditDialog(QWidget* owner, const LineEditSetup& setup, const QString& text);
    QString Text() const;
    // What the browse button does (public for tests and callers).
    void Browse();
    void Help();

private:
    LineEditSetup setup_;
    QLineEdit* edit_;
};

bool InputLineDialog(QWidget* owner, const char16_t* caption, __tnstrW& text, int max_length, const char16_t* label,
                     int help_context, bool show_browse, int browse_kind, bool save, bool must_exist,
                     const char16_t* note, const char16_t* help_file);
