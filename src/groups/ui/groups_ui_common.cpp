#include "groups/ui/groups_ui_common.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"

QString ResQ(uint32_t id) { return Qs(GetResText(id)); }

int ShowDialogMessage(QWidget* control, uint32_t id, unsigned flags) {
    QWidget* window = control ? control->window() : nullptr;
    const __tnstrW caption = window ? Tw(window->windowTitle()) : __tnstrW();
    return ShowMessageBox(window, GetResText(id), caption.c_str(), flags);
}

bool CheckUpDownRange(QSpinBox* spin) {
    bool ok = false;
    const int value = spin->text().trimmed().toInt(&ok);
    if (ok && value >= spin->minimum() && value <= spin->maximum()) return true;
    const QString text = Qs(u"%1 から %2 までの値を入力してください").arg(spin->minimum()).arg(spin->maximum());
    QWidget* window = spin->window();
    ShowMessageBox(window, Tw(text).c_str(), Tw(window->windowTitle()).c_str(), kMbIconWarning);
    spin->setFocus();
    spin->selectAll();
    return false;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char16_t* caption) {
    auto* button = new QPushButton(Qs(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char16_t* caption, QWidget* buddy) {
    auto* label = new QLabel(Qs(caption), parent);
    label->setBuddy(buddy);
    return label;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const char16_t* caption) {
    auto* box = new QCheckBox(Qs(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QSpinBox* NewLevelUpDown(QWidget* parent, const char* name, const char* editName) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setObjectName(QString::fromLatin1(editName));
    // Out-of-range input is kept as typed, so that closing can name it.
    spin->setRange(0, 15);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return spin;
}

void SetBold(QWidget* control, bool bold) {
    QFont font = control->font();
    font.setBold(bold);
    control->setFont(font);
}
