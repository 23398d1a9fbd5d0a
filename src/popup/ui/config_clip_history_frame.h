// TConfigClipHistoryFrame: the clipboard-history page of the options
// dialog, a frame of its own that the dialog holds as one of its pages.
// Load reads the settings record from the profile and sets the controls;
// Save writes them back and reloads the running settings at once;
// CanLeave refuses (with the range message, the focus on the edit) while a
// number holds a value outside its range.
//
// Controls (object names): cbEnabled, edMaxHistory (0 to 1000), edMaxSize
// (0 to 32767), cbNotSaveFile (enabled only while cbEnabled is checked).
//
// Threads: GUI thread only.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSpinBox;

struct TRConfigClipHistory {
    bool enabled = false;
    int maxCount = 100;
    int maxTextSize = 32767;
    bool notSave = false;

    void Read();
    void Write() const;
};

class TConfigClipHistoryFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 864;

    explicit TConfigClipHistoryFrame(QWidget* parent = nullptr);

    void Load();
    void Save();
    // The after-load update of the enabled states.
    void UpdateControls();
    bool CanLeave();

private:
    bool CheckRange(QLineEdit* edit, int minimum, int maximum);

    QCheckBox* cbEnabled_;
    QLineEdit* edMaxHistory_;
    QSpinBox* udMaxHistory_;
    QLineEdit* edMaxSize_;
    QSpinBox* udMaxSize_;
    QCheckBox* cbNotSaveFile_;
};
