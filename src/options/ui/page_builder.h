// Small builders the options pages share: named check boxes, a numeric
// edit with its up-down, a label for a control, radio groups.
//
// Threads: GUI thread only.
#pragma once

#include <QString>

#include <initializer_list>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QWidget;
class TUpDown;

QCheckBox* NamedCheck(QWidget* parent, const char* name, const QString& caption);
// The edit (named `edit`) and its up-down (named `updown`) side by side in
// one row widget.
QWidget* NumberRow(QWidget* parent, const char* edit, const char* updown, int minimum, int maximum, QLineEdit** out_edit,
                   TUpDown** out_updown, const QString& label = QString());
// A group box holding the widgets in a column.
QGroupBox* ColumnBox(QWidget* parent, const QString& title, std::initializer_list<QWidget*> widgets);
// A radio group box: the buttons are the box's children, numbered in order.
QGroupBox* RadioBox(QWidget* parent, const char* name, const QString& title, std::initializer_list<QString> items,
                    QButtonGroup** out_group);
// The check box as the variable wants it.
void TransferCheck(bool save, QAbstractButton* box, bool& value);
void TransferCheckBits(bool save, QAbstractButton* box, int& word, int mask);
