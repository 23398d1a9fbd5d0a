// CChangeFontDialog: the font dialog of the Popup Search Window's editor
// and other text views: face, size and style, the text colour (button 13)
// and, with option bit 0, the background colour (button 14, label 135);
// with option bit 1 the per-group check box (220). Only one such dialog is
// open at a time: a second Execute warns with text 0x10000245 and answers
// false.
//
// Threads: the GUI thread.
#pragma once

#include <QColor>
#include <QFont>

#include "desktop/ui/choose_font_dialog.h"
#include "foundation/log_font.h"

class QCheckBox;
class QFontDialog;
class QPushButton;

inline constexpr unsigned kFontShowBackColor = 1u << 0;
inline constexpr unsigned kFontShowPerGroup = 1u << 1;

class CChangeFontDialog : public ChooseFontDialog {
public:
    // `font` and `text_colour` are the caller's and receive the choice.
    CChangeFontDialog(QWidget* owner, QFont* font, QColor* text_colour, QColor back_colour, bool per_group,
                      unsigned options);
    bool Execute() override;
    QColor GetBackColor() const { return back_; }
    bool GetPerGroup() const { return per_group_; }
    QColor TextColor() const { return text_; }

    // What buttons 13 and 14 do (public for tests).
    void ChooseTextColor();
    void ChooseBackColor();

protected:
    void Configure(QFontDialog* dialog) override;

private:
    QFont* target_;
    QColor* target_colour_;
    LogFont record_;
    QColor text_;
    QColor back_;
    bool per_group_;
    unsigned options_;
    QPushButton* text_button_ = nullptr;
    QPushButton* back_button_ = nullptr;
    QCheckBox* per_group_box_ = nullptr;
};

// True while a CChangeFontDialog is open.
bool IsChangeFontDialogOpen();
