#include "wizards/ui/busy_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "foundation/ui/form_position.h"

TBusyDialog::TBusyDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("BusyDialog"));
    setWindowTitle(QStringLiteral("BusyDialog"));
    setMinimumSize(440, 51);
    auto* row = new QHBoxLayout(this);
    lbMessage_ = new QLabel(this);
    lbMessage_->setObjectName(QStringLiteral("lbMessage"));
    lbMessage_->setWordWrap(true);
    row->addWidget(lbMessage_, 1);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setDefault(true);
    btnCancel_->hide();
    row->addWidget(btnCancel_);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TBusyDialog::SetText(const QString& caption, const QString& message) {
    setWindowTitle(caption);
    lbMessage_->setText(message);
}

void TBusyDialog::ShowCancel(bool on) { btnCancel_->setVisible(on); }

void TBusyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) CenterFormOver(this, parentWidget());
}
