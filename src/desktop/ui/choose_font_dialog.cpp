/*
 * Shows a font chooser over a borrowed logical font record. The widget is built once, on first
 * use, filled from the record and kept until a reset; on OK the choice goes back into the record.
 * Set the size range before the widget is built, because the handler that corrects sizes while it
 * is open is connected just then.
 */
#include "desktop/ui/choose_font_dialog.h"

#include <QFontDialog>

#include <algorithm>
#include <cmath>

#include "foundation/log_font.h"
#include "foundation/ui/dialog_exec.h"
#include "render/font_attr.h"

ChooseFontDialog::ChooseFontDialog(QWidget* owner, LogFont* font) : owner_(owner), font_(font) {}

ChooseFontDialog::~ChooseFontDialog() = default;

void ChooseFontDialog::Reset() {
    min_size_ = max_size_ = 0;
    dialog_.reset();
}

void ChooseFontDialog::SetSizeRange(int minimum, int maximum) {
    min_size_ = minimum;
    max_size_ = maximum;
}

QFontDialog* ChooseFontDialog::Dialog() {
    if (dialog_) return dialog_.get();
    dialog_ = std::make_unique<QFontDialog>(owner_);
    QFontDialog* d = dialog_.get();
    d->setOption(QFontDialog::DontUseNativeDialog, true);
    QFont font = d->currentFont();
    if (font_) SetFontAttr(font, *font_, false);
    // A height of -16 becomes 16 * 72 / 96 = 12 points; the sign is dropped.
    if (font_ && font_->height != 0) font.setPointSizeF(std::abs(font_->height) * 72.0 / 96.0);
    d->setCurrentFont(font);
    if (max_size_ > 0) {
        // The size stays inside the range, whatever the user typed.
        QObject::connect(d, &QFontDialog::currentFontChanged, d, [this, d](const QFont& f) {
            int size = f.pointSize();
            int fixed = size < min_size_ ? min_size_ : size > max_size_ ? max_size_ : size;
            // Setting the font signals again, but the size is then in range, so this ends. A font
            // sized in pixels reports -1 and is skipped.
            if (size > 0 && fixed != size) {
                QFont g = f;
                g.setPointSize(fixed);
                d->setCurrentFont(g);
            }
        });
    }
    Configure(d);
    return d;
}

bool ChooseFontDialog::Execute() {
    QFontDialog* d = Dialog();
    if (ExecDialog(d) != QDialog::Accepted) return false;
    if (font_) {
        QFont chosen = d->currentFont();
        if (max_size_ > 0) chosen.setPointSize(std::clamp(chosen.pointSize(), min_size_, max_size_));
        LogFontFromFont(chosen, font_);
        font_->height = -static_cast<int>(std::lround(chosen.pointSizeF() * 96.0 / 72.0));
    }
    return true;
}
