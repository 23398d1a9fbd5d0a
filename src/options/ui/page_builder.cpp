/*
 * Creates the small control groups that the options pages are assembled from, and copies button
 * states to and from settings. Widgets made here get a Qt parent that deletes them, so callers
 * keep plain pointers. The transfer functions take the direction as a flag, so a page lists its
 * boxes once for loading and saving.
 */
#include "options/ui/page_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "options/ui/up_down.h"

QCheckBox* NamedCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Without a label the row's layout holds the edit at index 0, the up-down at 1 and the stretch at
// 2; a label moves each up by one. Code that inserts into the row depends on these positions.
QWidget* NumberRow(QWidget* parent, const char* edit, const char* updown, int minimum, int maximum, QLineEdit** out_edit,
                   TUpDown** out_updown, const QString& label) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit(row);
    e->setObjectName(QString::fromLatin1(edit));
    e->setFixedWidth(60);
    auto* u = new TUpDown(e, minimum, maximum, row);
    u->setObjectName(QString::fromLatin1(updown));
    if (!label.isEmpty()) {
        auto* l = new QLabel(label, row);
        l->setBuddy(e);
        layout->addWidget(l);
    }
    layout->addWidget(e);
    layout->addWidget(u);
    layout->addStretch(1);
    *out_edit = e;
    *out_updown = u;
    return row;
}

QGroupBox* ColumnBox(QWidget* parent, const QString& title, std::initializer_list<QWidget*> widgets) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : widgets) {
        w->setParent(box);
        layout->addWidget(w);
    }
    return box;
}

QGroupBox* RadioBox(QWidget* parent, const char* name, const QString& title, std::initializer_list<QString> items,
                    QButtonGroup** out_group) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    // Ids count from 0 in list order. No button is checked here, so checkedId() gives -1 until one
    // is selected.
    int id = 0;
    for (const QString& text : items) {
        auto* b = new QRadioButton(text, box);
        group->addButton(b, id++);
        layout->addWidget(b);
    }
    *out_group = group;
    return box;
}

void TransferCheck(bool save, QAbstractButton* box, bool& value) {
    if (save)
        value = box->isChecked();
    else
        box->setChecked(value);
}

// Saving changes only the mask's bits, so several boxes can share one word: with word 5 and mask
// 4, an unchecked box gives 1 and a checked one leaves 5.
void TransferCheckBits(bool save, QAbstractButton* box, int& word, int mask) {
    if (save)
        word = box->isChecked() ? word | mask : word & ~mask;
    else
        box->setChecked((word & mask) != 0);
}
