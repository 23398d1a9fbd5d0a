/*
 * Edits the list of web-search sites, with the names in the list widget and the URLs in urls_ at
 * the same index. The edits write straight into the current entry on each change, so committing a
 * site means checking it, not copying it. The handlers change the selection through SelectRow,
 * which is silent, and then call ShowSite, which commits the site being left, fills the edits and
 * moves current_. Transfer(true) takes a snapshot into applied_, which SaveSettings writes, so the
 * two must run in that order.
 */
#include "web/ui/config_web_search_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "web/ui/web_import_dialog.h"
#include "web/web_sites.h"

namespace {

constexpr uint32_t kMsgResetQuestion = 0x100000AF;
constexpr uint32_t kMsgNeedName = 0x100001D5;
constexpr uint32_t kMsgDuplicate = 0x100001D6;
constexpr uint32_t kMsgRemoveQuestion = 0x100001D7;
constexpr uint32_t kMsgTooMany = 0x100001EA;
constexpr uint32_t kCaptionWebSites = 0x10000331;
constexpr int kImportFileKind = 1;  // text files first, all files offered

// Empty until SetImportPathAsker is called, and btnImportClick then uses the open-file dialog.
// Setting an empty function brings that dialog back.
TConfigWebSearchFrame::ImportPathAsker& Asker() {
    static TConfigWebSearchFrame::ImportPathAsker asker;
    return asker;
}
// The file of the last import, offered again during the run.
__tnstrW& LastImportPath() {
    static __tnstrW path;
    return path;
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, bool tabStop) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Takes the button out of the Tab order while it can still be clicked.
    if (!tabStop) b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, QWidget* buddy) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (buddy) l->setBuddy(buddy);
    return l;
}

}  // namespace

void TConfigWebSearchFrame::SetImportPathAsker(ImportPathAsker asker) { Asker() = std::move(asker); }

TConfigWebSearchFrame::TConfigWebSearchFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = kHelpContext;
    lbSiteList_ = new QListWidget(this);
    lbSiteList_->setObjectName(QStringLiteral("lbSiteList"));
    btnUp_ = Button(this, "btnUp", QStringLiteral("▲&Up"), false);
    btnDown_ = Button(this, "btnDown", QStringLiteral("▼&Down"), false);
    btnAdd_ = Button(this, "btnAdd", QStringLiteral("追加(&A)"), false);
    btnRemove_ = Button(this, "btnRemove", QStringLiteral("削除(&R)..."), false);
    edSiteName_ = new QLineEdit(this);
    edSiteName_->setObjectName(QStringLiteral("edSiteName"));
    // The limit holds for this edit, not for the list: an entry that comes from the stored sites
    // or an import may be longer and is shown cut.
    edSiteName_->setMaxLength(40);
    edURL_ = new QLineEdit(this);
    edURL_->setObjectName(QStringLiteral("edURL"));
    edURL_->setMaxLength(250);
    btnImport_ = Button(this, "btnImport", QStringLiteral("設定のインポート(&I)..."), true);
    btnReset_ = Button(this, "btnReset", QStringLiteral("初期設定に戻す(&T)..."), true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(this, "Label1", QStringLiteral("&Webサイトリスト"), lbSiteList_), 0, 0, 1, 2);
    grid->addWidget(lbSiteList_, 1, 0);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnUp_, btnDown_, btnAdd_, btnRemove_}) buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(Label(this, "Label2", QStringLiteral("名前(&N):"), edSiteName_), 0, 0);
    fields->addWidget(edSiteName_, 0, 1);
    fields->addWidget(Label(this, "Label3", QStringLiteral("UR&L:"), edURL_), 1, 0);
    fields->addWidget(edURL_, 1, 1);
    grid->addLayout(fields, 2, 0, 1, 2);
    grid->addWidget(Label(this, "Label4", QStringLiteral("URLの指定方法はヘルプをご覧ください。"), nullptr), 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnImport_);
    bottom->addWidget(btnReset_);
    bottom->addStretch();
    grid->addLayout(bottom, 4, 0, 1, 2);

    InstallEditKeys(edSiteName_);
    InstallEditKeys(edURL_);
    // Qt runs the filter installed last first, so the page sees Up and Down before a filter
    // installed earlier on this edit.
    edSiteName_->installEventFilter(this);

    connect(lbSiteList_, &QListWidget::currentRowChanged, this, [this] { lbSiteListClick(); });
    // currentRowChanged does not fire for a click on the row that is already current, so such a
    // click is caught here. A click on another row runs ShowSite twice; the second run finds the
    // selection equal to current_ and commits nothing.
    connect(lbSiteList_, &QListWidget::itemClicked, this, [this] { lbSiteListClick(); });
    connect(edSiteName_, &QLineEdit::textChanged, this, [this] { edSiteNameChange(); });
    connect(edURL_, &QLineEdit::textChanged, this, [this] { edURLChange(); });
    connect(btnUp_, &QPushButton::clicked, this, [this] { btnUpClick(); });
    connect(btnDown_, &QPushButton::clicked, this, [this] { btnDownClick(); });
    connect(btnAdd_, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnRemove_, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnReset_, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnImport_, &QPushButton::clicked, this, [this] { btnImportClick(); });
}

TConfigWebSearchFrame::~TConfigWebSearchFrame() = default;

int TConfigWebSearchFrame::SiteCount() const { return lbSiteList_->count(); }
std::u16string TConfigWebSearchFrame::SiteName(int i) const { return lbSiteList_->item(i)->text().toStdU16String(); }
// The index is not checked: i must lie in 0 to SiteCount() - 1.
std::u16string TConfigWebSearchFrame::SiteUrl(int i) const { return urls_[static_cast<size_t>(i)]->url; }

// Saving does not check the site being edited; Check does that through CommitSite. URLs are UTF-16
// on the page and UTF-8 in TWebSite, and are converted in both directions here.
void TConfigWebSearchFrame::Transfer(bool save) {
    if (save) {
        applied_.clear();
        for (int i = 0; i < SiteCount(); ++i) applied_.push_back({SiteName(i), U16ToUtf8(SiteUrl(i))});
        return;
    }
    std::vector<TWebSite> sites = ReadWebSites();
    // With no stored sites the page starts from the built-in ones.
    if (sites.empty()) sites = GetWebSiteList();
    // Clearing the list can fire currentRowChanged, and ShowSite would then run while the list and
    // urls_ differ in length.
    const QSignalBlocker block(lbSiteList_);
    lbSiteList_->clear();
    urls_.clear();
    for (const TWebSite& site : sites) InsertSite(SiteCount(), site.name, Utf8ToU16(site.url));
}

void TConfigWebSearchFrame::Activate() {
    TConfigDummyFrame::Activate();
    // The edits may still hold a site from before the list was loaded. With -1, CommitSite has
    // nothing to check and ShowSite goes straight to filling them.
    current_ = -1;
    if (SiteCount() > 0) SelectRow(0);
    ShowSite();
}

void TConfigWebSearchFrame::SaveSettings() {
    WriteWebSites(applied_);  // tells the web-search code
}

// Lets Up and Down in the name edit walk through the sites without leaving the edit.
bool TConfigWebSearchFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edSiteName_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int row = lbSiteList_->currentRow() + (key == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < SiteCount()) {
                SelectRow(row);
                ShowSite();
            }
            // Consumed at either end of the list too: Up on row 0 gives -1, which changes nothing,
            // and the edit does not get the key.
            return true;
        }
    }
    return TConfigDummyFrame::eventFilter(watched, event);
}

// Puts the name and the URL in at the same index with the list silent, so no handler sees one
// without the other. current_ is not adjusted: a caller that inserts at or before it must set it.
void TConfigWebSearchFrame::InsertSite(int at, const std::u16string& name, const std::u16string& url) {
    const QSignalBlocker block(lbSiteList_);
    lbSiteList_->insertItem(at, Q(name));
    urls_.insert(urls_.begin() + at, std::make_unique<TSiteInfo>(TSiteInfo{url}));
}

void TConfigWebSearchFrame::RemoveSite(int at) {
    const QSignalBlocker block(lbSiteList_);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lbSiteList_->takeItem(at);
    urls_.erase(urls_.begin() + at);
}

// Swaps the contents of two rows while the items stay where they are. The selection therefore does
// not follow the site, and the callers move it along with current_.
void TConfigWebSearchFrame::ExchangeSites(int a, int b) {
    QListWidgetItem* ia = lbSiteList_->item(a);
    QListWidgetItem* ib = lbSiteList_->item(b);
    const QString text = ia->text();
    ia->setText(ib->text());
    ib->setText(text);
    std::swap(urls_[static_cast<size_t>(a)], urls_[static_cast<size_t>(b)]);
}

// Compares exactly, so "News" and "news" are different names. Passing -1 as except leaves no row
// out.
int TConfigWebSearchFrame::FindName(const QString& name, int except) const {
    for (int i = 0; i < SiteCount(); ++i)
        if (i != except && lbSiteList_->item(i)->text() == name) return i;
    return -1;
}

// Selects without running lbSiteListClick, which lets the callers set current_ before they call
// ShowSite.
void TConfigWebSearchFrame::SelectRow(int row) {
    const QSignalBlocker block(lbSiteList_);
    lbSiteList_->setCurrentRow(row);
}

void TConfigWebSearchFrame::Message(uint32_t id) { ShowMessageBox(window(), GetResText(id), u"", kMbOk); }

// Returns false when the user has to stay on the site, with its row selected again. It may also
// remove the row, so callers must read the current row and the count afresh afterwards.
bool TConfigWebSearchFrame::CommitSite() {
    if (current_ < 0 || current_ >= SiteCount()) return true;
    const QString name = lbSiteList_->item(current_)->text();
    if (FindName(name, current_) >= 0) {
        Message(kMsgDuplicate);
        SelectRow(current_);
        return false;
    }
    if (!name.isEmpty()) return true;
    if (edURL_->text().isEmpty()) {
        RemoveSite(current_);
        // After the removal the old index would point at the following site, so no site is current
        // until ShowSite picks one.
        current_ = -1;
        return true;
    }
    Message(kMsgNeedName);
    SelectRow(current_);
    return false;
}

void TConfigWebSearchFrame::ShowSite() {
    // Handlers can call back in while a message box is open or the focus moves; the nested call is
    // dropped, and the outer one finishes the update.
    if (showing_) return;
    showing_ = true;
    // Commits when the selection has moved off the site in the edits. On refusal CommitSite has
    // already selected the old row, so the edits still match it.
    if (lbSiteList_->currentRow() != current_ && !CommitSite()) {
        showing_ = false;
        return;
    }
    // The page keeps at least one row to type into, so an empty list gets a blank site. CommitSite
    // drops it again if it is left blank.
    if (SiteCount() == 0) {
        InsertSite(0, u"", u"");
        SelectRow(0);
        current_ = 0;
        edSiteName_->setFocus();
    }
    // Read after the commit, which may have removed a row: moving from a blank row 2 to row 3
    // drops row 2, and the wanted site is now at row 2.
    int row = lbSiteList_->currentRow();
    if (row < 0 || row >= SiteCount()) {
        row = 0;
        SelectRow(0);
    }
    btnUp_->setEnabled(row > 0);
    btnDown_->setEnabled(row < SiteCount() - 1);
    btnRemove_->setEnabled(row >= 0);
    {
        // Unblocked, setText would call the change handlers and write the text back into the
        // entry, cut to the edit's maximum length.
        const QSignalBlocker a(edSiteName_);
        const QSignalBlocker b(edURL_);
        edSiteName_->setText(lbSiteList_->item(row)->text());
        edURL_->setText(Q(SiteUrl(row)));
    }
    current_ = row;
    showing_ = false;
}

void TConfigWebSearchFrame::lbSiteListClick() { ShowSite(); }

// Duplicates are let through while typing, since a name may match another one halfway; CommitSite
// checks when the site is left.
void TConfigWebSearchFrame::edSiteNameChange() {
    if (QListWidgetItem* item = lbSiteList_->currentItem()) item->setText(edSiteName_->text());
}

void TConfigWebSearchFrame::edURLChange() {
    const int row = lbSiteList_->currentRow();
    if (row >= 0 && row < SiteCount()) urls_[static_cast<size_t>(row)]->url = edURL_->text().toStdU16String();
}

void TConfigWebSearchFrame::btnUpClick() {
    const int row = lbSiteList_->currentRow();
    if (SiteCount() < 2 || row <= 0) return;
    ExchangeSites(row, row - 1);
    SelectRow(row - 1);
    // Moving current_ with the site makes ShowSite see no change of site, so it commits nothing
    // and a half-finished entry can be moved. From row 2 the site goes to row 1, and both the
    // selection and current_ become 1.
    current_ = row - 1;
    ShowSite();
}

void TConfigWebSearchFrame::btnDownClick() {
    const int row = lbSiteList_->currentRow();
    if (SiteCount() < 2 || row < 0 || row >= SiteCount() - 1) return;
    ExchangeSites(row, row + 1);
    SelectRow(row + 1);
    current_ = row + 1;
    ShowSite();
}

void TConfigWebSearchFrame::btnAddClick() {
    const int row = lbSiteList_->currentRow();
    if (row >= 0) {
        const QString name = lbSiteList_->item(row)->text();
        // A site without a name has to be completed first, which keeps this button from piling up
        // blank rows.
        if (name.isEmpty()) return;
        if (FindName(name, row) >= 0) {
            Message(kMsgDuplicate);
            return;
        }
    }
    if (SiteCount() >= kMaxWebSites) {
        Message(kMsgTooMany);
        return;
    }
    // The new site goes below the selected one: with five sites, row 1 gives 2 and row 4 gives 5,
    // the end. Without a selection it is appended too.
    const int at = row < 0 || row == SiteCount() - 1 ? SiteCount() : row + 1;
    InsertSite(at, u"", u"");
    SelectRow(at);
    ShowSite();
    edSiteName_->setFocus();
}

void TConfigWebSearchFrame::btnRemoveClick() {
    const int row = lbSiteList_->currentRow();
    if (row < 0) return;
    // A blank site goes without a question, as there is nothing to lose.
    if (!edSiteName_->text().isEmpty() || !edURL_->text().isEmpty()) {
        const std::u16string question = lbSiteList_->item(row)->text().toStdU16String() + GetResText(kMsgRemoveQuestion);
        if (ShowMessageBox(window(), question.c_str(), GetResText(kCaptionWebSites), kMbYesNo) != kIdYes) return;
    }
    RemoveSite(row);
    // The removed site must not be committed, and its index may now belong to another one.
    current_ = -1;
    // The site that moves up into the gap is selected, or the new last one: removing row 4 of five
    // selects row 3.
    if (SiteCount() > 0) SelectRow(std::min(row, SiteCount() - 1));
    ShowSite();
}

// Merges the built-in sites into the list instead of replacing it. A site with a matching name
// gets the built-in URL and keeps its place, a missing one is appended, and the user's other sites
// stay.
void TConfigWebSearchFrame::btnResetClick() {
    const std::vector<TWebSite> defaults = GetWebSiteList();
    std::u16string names;
    for (const TWebSite& site : defaults) names += site.name + u"\r\n";
    std::u16string question = GetResText(kMsgResetQuestion);
    if (const size_t at = question.find(u"%s"); at != std::u16string::npos) question.replace(at, 2, names);
    if (ShowMessageBox(window(), question.c_str(), u"", kMbYesNo | kMbIconQuestion) != kIdYes) return;
    // Commits first, so an unfinished entry stops the reset and a blank one is gone before the
    // built-in sites are appended.
    if (!CommitSite()) return;
    for (const TWebSite& site : defaults) {
        const int at = FindName(Q(site.name), -1);
        if (at < 0) {
            InsertSite(SiteCount(), site.name, Utf8ToU16(site.url));
        } else {
            lbSiteList_->item(at)->setText(Q(site.name));
            urls_[static_cast<size_t>(at)]->url = Utf8ToU16(site.url);
        }
    }
    // The site was committed above; -1 makes ShowSite fill the edits afresh without a second
    // check.
    current_ = -1;
    SelectRow(0);
    ShowSite();
}

void TConfigWebSearchFrame::btnImportClick() {
    __tnstrW path = LastImportPath();
    const bool chosen = Asker() ? Asker()(this, path)
                                : OpenFileDialog(this, kImportFileKind, path, 0, HelpContext, false, true);
    if (!chosen) return;
    // Remembered before the selection dialog opens, so the same file is offered again even if that
    // dialog is cancelled.
    LastImportPath() = path;
    auto dialog = std::make_unique<TWebSrchImportSelectDialog>(this, path.c_str());
    if (dialog->exec() != QDialog::Accepted) return;
    const std::vector<std::u16string>& names = dialog->Names();
    const std::vector<std::u16string>& urls = dialog->Urls();
    for (size_t i = 0; i < names.size(); ++i) {
        // Existing sites win over imported ones of the same name. Inserted names join the search,
        // so a name that occurs twice in the file is taken once. As this comes before the limit,
        // duplicates cause no message when the list is full.
        if (FindName(Q(names[i]), -1) >= 0) continue;
        if (SiteCount() >= kMaxWebSites) {
            Message(kMsgTooMany);
            break;
        }
        InsertSite(SiteCount(), names[i], urls[i]);
    }
    // Rows may have been added below the current one, so the Down button has to be updated.
    ShowSite();
}
