// ChooseFontDialog: the font choice dialog (QFontDialog, never native) over
// a logical font: the record fills the dialog and receives the choice on
// OK; a size range keeps the point size inside it. Subclasses add their
// controls in Configure (the change-font dialog, change_font_dialog.h).
//
// Ownership: the caller owns the object and the record it borrows; the
// object owns its dialog. Threads: GUI thread only.
#pragma once

#include <memory>

class QFontDialog;
class QWidget;
struct LogFont;

class ChooseFontDialog {
public:
    ChooseFontDialog(QWidget* owner, LogFont* font);
    virtual ~ChooseFontDialog();
    void Reset();
    void SetSizeRange(int minimum, int maximum);
    virtual bool Execute();
    // The dialog as Execute shows it (built on first call).
    QFontDialog* Dialog();

protected:
    virtual void Configure(QFontDialog* dialog) {}
    QWidget* owner_;
    LogFont* font_;
    int min_size_ = 0;
    int max_size_ = 0;
    std::unique_ptr<QFontDialog> dialog_;
};
