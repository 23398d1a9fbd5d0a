/*
 * Extends the font dialog with colour swatches and a per-group check box. The constructor copies
 * the caller's font and colours into working members, Configure adds the row that edits them, and
 * Execute writes the font and text colour back after acceptance. The swatches point at the working
 * colours, so a colour picker changes the member and then asks for a repaint. One flag shared by
 * all instances allows a single open dialog at a time.
 */
#include "desktop/ui/change_font_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/comm_file_dialog.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/window_helpers.h"
#include "render/font_attr.h"

namespace {

bool g_open = false;

// A push button whose face is a colour swatch.
class ColorButton : public QPushButton {
public:
    // The button keeps the pointer and not a copy, so the colour must outlive it.
    ColorButton(const QString& text, QColor* colour, QWidget* parent) : QPushButton(text, parent), colour_(colour) {
        setMinimumSize(48, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour is read at each paint, so a changed value shows after the next update().
        DrawColorButton(&p, rect(), *colour_, hasFocus(), isDown(), isEnabled());
    }

private:
    QColor* colour_;
};

}  // namespace

bool IsChangeFontDialogOpen() { return g_open; }

// The base receives the address of record_ before the body fills it, so it must not rely on the
// contents during its own construction.
CChangeFontDialog::CChangeFontDialog(QWidget* owner, QFont* font, QColor* text_colour, QColor back_colour,
                                     bool per_group, unsigned options)
    : ChooseFontDialog(owner, &record_), target_(font), target_colour_(text_colour), per_group_(per_group),
      options_(options) {
    if (font) LogFontFromFont(*font, &record_);
    // A null or invalid colour is replaced by the palette's, so the swatches start with something
    // to show.
    text_ = text_colour && text_colour->isValid() ? *text_colour : QApplication::palette().color(QPalette::WindowText);
    back_ = back_colour.isValid() ? back_colour : QApplication::palette().color(QPalette::Base);
}

void CChangeFontDialog::Configure(QFontDialog* dialog) {
    auto* row = new QHBoxLayout;
    auto* text_label = new QLabel(QString::fromUtf16(u"文字色"), dialog);
    text_button_ = new ColorButton(QString(), &text_, dialog);
    text_button_->setObjectName("13");
    auto* back_label = new QLabel(QString::fromUtf16(u"背景色"), dialog);
    back_label->setObjectName("135");
    back_button_ = new ColorButton(QString(), &back_, dialog);
    back_button_->setObjectName("14");
    per_group_box_ = new QCheckBox(QString::fromUtf16(u"辞書グループ固有の設定(&U)"), dialog);
    per_group_box_->setObjectName("220");
    row->addWidget(text_label);
    row->addWidget(text_button_);
    row->addWidget(back_label);
    row->addWidget(back_button_);
    row->addStretch();
    row->addWidget(per_group_box_);
    bool back = options_ & kFontShowBackColor;
    back_label->setVisible(back);
    back_button_->setVisible(back);
    // The check box is created even without the option and merely hidden; its state is then
    // ignored by Execute.
    if (options_ & kFontShowPerGroup) per_group_box_->setChecked(per_group_);
    else per_group_box_->hide();
    // rowCount() is the index just past the last row, so the new row goes below the existing
    // controls; the span of -1 stretches it to the right edge.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) grid->addLayout(row, grid->rowCount(), 0, 1, -1);
    // The dialog is the context object, so these connections end with it.
    QObject::connect(text_button_, &QPushButton::clicked, dialog, [this] { ChooseTextColor(); });
    QObject::connect(back_button_, &QPushButton::clicked, dialog, [this] { ChooseBackColor(); });
}

void CChangeFontDialog::ChooseTextColor() {
    // The picker works on a copy, so cancelling leaves the working colour alone, and picking the
    // same colour causes no repaint.
    QColor c = text_;
    if (ChooseColorDialog(Dialog(), &c) && c != text_) {
        text_ = c;
        if (text_button_) text_button_->update();
    }
}

void CChangeFontDialog::ChooseBackColor() {
    QColor c = back_;
    if (ChooseColorDialog(Dialog(), &c) && c != back_) {
        back_ = c;
        if (back_button_) back_button_->update();
    }
}

bool CChangeFontDialog::Execute() {
    // Events can still arrive while the dialog runs, so a second request may come in before the
    // first one has finished.
    if (g_open) {
        MsgBox(owner_, GetResText(0x10000245), u"Qarn/Unicode", kMbOk | kMbIconWarning);
        return false;
    }
    g_open = true;
    bool ok = ChooseFontDialog::Execute();
    // Cleared before the result is examined; a cancelled dialog would otherwise block every later
    // one.
    g_open = false;
    if (!ok) return false;
    // The caller's font and colour are touched only past this point, so cancelling leaves both
    // unchanged. A null target is skipped.
    if (target_) SetFontAttr(*target_, record_, false);
    if (target_colour_) *target_colour_ = text_;
    // Without the option, per_group_ keeps the value given to the constructor.
    if (per_group_box_ && (options_ & kFontShowPerGroup)) per_group_ = per_group_box_->isChecked();
    return true;
}
