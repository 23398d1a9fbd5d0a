#include "wordlist/ui/batch_del_word_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dictionary/find_str.h"
#include "foundation/message_box.h"
#include "foundation/ui/dialog_exec.h"

namespace {

QString ToQ(const char16_t* text) { return QString::fromUtf16(text ? text : u""); }

}  // namespace

TBatchDelWordDialog::TBatchDelWordDialog(QWidget* owner, const Squre::BatchRequest& request) : QDialog(owner) {
    setObjectName(QStringLiteral("TBatchDelWordDialog"));
    setWindowTitle(tr("Delete or copy words"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("WordList"));
    for (int i = 0; i < request.words.Count(); ++i) {
        const bool marked = size_t(i) < request.marked.size() && request.marked[size_t(i)];
        // The memory mark is shown before the word.
        auto* item = new QListWidgetItem((marked ? QStringLiteral("\u2605 ") : QStringLiteral("   ")) +
                                             ToQ(GetDisplayWord(request.words.Text(i))),
                                         list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool ticked = size_t(i) < request.ticked.size() && request.ticked[size_t(i)];
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list_);
    auto* modes = new QHBoxLayout;
    const QString captions[3] = {tr("Headwords"), tr("With translations"), tr("With examples")};
    for (int m = 0; m < 3; ++m) {
        modes_[m] = new QRadioButton(captions[m], this);
        modes_[m]->setObjectName(QStringLiteral("CopyMode%1").arg(m));
        modes->addWidget(modes_[m]);
    }
    modes_[request.copyMode >= 0 && request.copyMode <= 2 ? request.copyMode : 0]->setChecked(true);
    layout->addLayout(modes);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(tr("&Copy"), QDialogButtonBox::AcceptRole);
    copy->setObjectName(QStringLiteral("CopyButton"));
    QPushButton* del = buttons->addButton(tr("&Delete"), QDialogButtonBox::DestructiveRole);
    del->setObjectName(QStringLiteral("DeleteButton"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { Finish(Squre::kBatchCopy); });
    connect(del, &QPushButton::clicked, this, [this] { Finish(Squre::kBatchDelete); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBatchDelWordDialog::Finish(int action) {
    if (action == Squre::kBatchDelete) {
        const std::u16string question = tr("Delete the ticked words from their dictionaries?").toStdU16String();
        if (ShowMessageBox(this, question.c_str(), nullptr, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes)
            return;
    }
    action_ = action;
    accept();
}

void TBatchDelWordDialog::Take(Squre::BatchRequest* request) const {
    request->ticked.assign(size_t(list_->count()), false);
    for (int i = 0; i < list_->count(); ++i) request->ticked[size_t(i)] = list_->item(i)->checkState() == Qt::Checked;
    for (int m = 0; m < 3; ++m)
        if (modes_[m]->isChecked()) request->copyMode = m;
    request->action = result() == QDialog::Accepted ? action_ : 0;
}

void RunBatchDelWordDialog(QWidget* owner, Squre::BatchRequest& request) {
    TBatchDelWordDialog dialog(owner, request);
    ExecDialog(&dialog);
    dialog.Take(&request);
}
