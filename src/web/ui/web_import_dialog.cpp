/*
 * Lists the sites of a conversion file with check boxes and hands back the checked ones. The first
 * show, or an earlier call of LoadSites, fills the tree from path_. accept then copies the checked
 * rows into names_ and urls_, so these hold a choice only after OK.
 */
#include "web/ui/web_import_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "conversion/table_formats.h"
#include "dictionary/japa.h"
#include "foundation/message_texts.h"

namespace {
constexpr uint32_t kCaptionWebSites = 0x10000331;
}

TWebSrchImportSelectDialog::TWebSrchImportSelectDialog(QWidget* owner, const char16_t* path)
    : QDialog(owner), path_(path ? path : u"") {
    setObjectName(QStringLiteral("WebSrchImportSelectDialog"));
    setWindowTitle(QString::fromUtf16(GetResText(kCaptionWebSites)));
    lvSiteList_ = new QTreeWidget(this);
    lvSiteList_->setObjectName(QStringLiteral("lvSiteList"));
    lvSiteList_->setRootIsDecorated(false);
    lvSiteList_->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("URL")});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvSiteList_);
    layout->addWidget(buttons);
    resize(520, 360);
}

void TWebSrchImportSelectDialog::LoadSites() {
    // Set before the file is opened, so a file that fails to open is not tried again at each later
    // show.
    loaded_ = true;
    lvSiteList_->clear();
    TSVFile file;
    if (file.Open(path_.c_str(), kDicModeRead) != 0) return;
    __tnstrW word;
    Japa japa;
    while (file.ReadNext(word, japa) == 0) {
        // A line with only a headword reads with the placeholder "?".
        const std::u16string url(japa.translation.c_str());
        // Both parts are needed: a record with a name and "?" is passed over, as is one with an
        // address but no name.
        if (word.Length() == 0 || url.empty() || url == u"?") continue;
        auto* item = new QTreeWidgetItem(lvSiteList_, {QString::fromUtf16(word.c_str()), QString::fromStdU16String(url)});
        item->setCheckState(0, Qt::Checked);
    }
    file.Close();
    lvSiteList_->header()->resizeSections(QHeaderView::ResizeToContents);
}

void TWebSrchImportSelectDialog::showEvent(QShowEvent* event) {
    // A caller that has already run LoadSites keeps its list and its check marks, since the flag
    // skips a second read here.
    if (!loaded_) LoadSites();
    QDialog::showEvent(event);
}

// Starts from empty lists and appends name and address in pairs, so equal indexes belong together:
// with three rows and the middle one unchecked, index 1 holds the third row. The base accept comes
// last because it ends the dialog, and the caller reads the lists after that.
void TWebSrchImportSelectDialog::accept() {
    names_.clear();
    urls_.clear();
    for (int i = 0; i < lvSiteList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvSiteList_->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        names_.push_back(item->text(0).toStdU16String());
        urls_.push_back(item->text(1).toStdU16String());
    }
    QDialog::accept();
}
