// Small helpers of the wizard pages: text conversions between the model's
// texts and Qt's, and a label with its object name.
//
// Threads: GUI thread.
#pragma once

#include <QLabel>
#include <QString>

#include "foundation/strings.h"

inline QString WzdQ(const __tnstrW& s) { return QString::fromStdU16String(s.c_str()); }
inline __tnstrW WzdT(const QString& s) { return __tnstrW(s.toStdU16String().c_str()); }

inline QLabel* WzdLabel(QWidget* parent, const char* name, const char* utf8) {
    auto* l = new QLabel(QString::fromUtf8(utf8), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
