/*
 * Builds a small modal picker whose list rows and formats_ are filled side by side, so that a row
 * number finds its paste-form value.
 */
#include "editing/ui/sel_object_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "editing/ui/object_insert.h"
#include "foundation/message_texts.h"

namespace {

constexpr uint32_t kTextEmbedded = 0x10000076;
constexpr int kFormEmbedded = 1;

}  // namespace

TSelObjectDialog::TSelObjectDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SelObjectDialog"));
    setWindowTitle(QString::fromUtf16(u"貼り付けの形式の指定"));
    auto* column = new QVBoxLayout(this);
    lbObjects_ = new QListWidget(this);
    lbObjects_->setObjectName(QStringLiteral("lbObjects"));
    column->addWidget(lbObjects_);
    auto* label = new QLabel(QString::fromUtf16(u"貼り付ける形式を指定してください"), this);
    label->setObjectName(QStringLiteral("TntLabel1"));
    column->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbObjects_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    if (IsObjectKindAvailable(2)) {
        const char16_t* text = GetResText(kTextEmbedded);
        // A missing text still adds a blank line, which keeps the rows in step with formats_.
        lbObjects_->addItem(QString::fromUtf16(text ? text : u""));
        formats_.push_back(kFormEmbedded);
    }
    // Preselects the first line so that OK can be pressed at once.
    if (lbObjects_->count() > 0) lbObjects_->setCurrentRow(0);
}

// An empty list has row -1 and so answers -1. Cancel does not clear the row, so the caller has to
// check the result of exec() first.
int TSelObjectDialog::GetSelectedFormat() const {
    const int row = lbObjects_->currentRow();
    return row >= 0 && row < static_cast<int>(formats_.size()) ? formats_[static_cast<size_t>(row)] : -1;
}
