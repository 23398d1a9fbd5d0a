/*
 * Keeps a single web search window and runs searches in it. Enter, the button and an activated
 * site all go through SearchTyped to Search, which WebSearchInWindowShown also calls from outside.
 * Search builds the address from the current site, shows a small local page with the link and then
 * navigates to the address. The static functions reach the window through one guarded pointer,
 * which turns null when the window is deleted.
 */
#include "web/ui/web_main_form.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "foundation/message_texts.h"
#include "foundation/ui/form_position.h"
#include "foundation/strings.h"
#include "render/ui/ie_browser.h"
#include "web/web_sites.h"

namespace {

constexpr uint32_t kCaptionWebSites = 0x10000331;

// A QPointer is needed because the window deletes itself on close: the pointer then becomes null
// by itself, and Open makes a new window.
QPointer<TWebMainForm>& Window() {
    static QPointer<TWebMainForm> window;
    return window;
}

// Site names, words and addresses go into HTML text, so "a&b" has to become "a&amp;b". Quotes are
// escaped too, which lets an address stand inside the href attribute.
QString Escaped(const std::u16string& s) { return QString::fromStdU16String(s).toHtmlEscaped(); }

// Keeps the view filling its holder.
class ViewHolder : public QWidget {
public:
    using QWidget::QWidget;
    // Not owned; null until the form's constructor has made the browser, hence the test in
    // resizeEvent.
    IEBrowser* browser = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (browser) browser->SetBounds(0, 0, width(), height());
    }
};

}  // namespace

TWebMainForm* TWebMainForm::Open() {
    if (!Window()) {
        Window() = new TWebMainForm;
        // Over the main window and inside the work area, not where the
        // window manager happens to put a window of no owner.
        PlaceNewForm(Window(), nullptr);
    }
    TWebMainForm* w = Window();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

TWebMainForm* TWebMainForm::Instance() { return Window(); }

bool TWebMainForm::Visible() { return Window() && Window()->isVisible(); }

void TWebMainForm::CloseWindow() {
    if (Window()) Window()->close();
}

TWebMainForm::TWebMainForm() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("WebMainForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf16(GetResText(kCaptionWebSites)));
    lbSites_ = new QListWidget(this);
    lbSites_->setObjectName(QStringLiteral("lbSites"));
    edWord_ = new QLineEdit(this);
    edWord_->setObjectName(QStringLiteral("edWord"));
    auto* search = new QPushButton(QStringLiteral("検索(&S)"), this);
    search->setObjectName(QStringLiteral("btnSearch"));
    auto* holder = new ViewHolder(this);
    page_ = holder;
    browser_ = std::make_unique<IEBrowser>(holder);
    holder->browser = browser_.get();

    auto* top = new QHBoxLayout;
    top->addWidget(edWord_, 1);
    top->addWidget(search);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(lbSites_);
    splitter->addWidget(holder);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    resize(720, 480);

    connect(edWord_, &QLineEdit::returnPressed, this, [this] { SearchTyped(); });
    connect(search, &QPushButton::clicked, this, [this] { SearchTyped(); });
    connect(lbSites_, &QListWidget::itemActivated, this, [this] { SearchTyped(); });
    ReloadSites();
}

// Defined here, where IEBrowser is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
TWebMainForm::~TWebMainForm() = default;

void TWebMainForm::ReloadSites() {
    const int row = lbSites_->currentRow();
    lbSites_->clear();
    for (const TWebSite& site : WebSearchSites()) lbSites_->addItem(QString::fromStdU16String(site.name));
    // The choice is kept by position, not by name. Row 2 stays current when five sites are listed;
    // row 4 with only three sites left, or no row at all, falls back to row 0.
    if (lbSites_->count() > 0) lbSites_->setCurrentRow(row >= 0 && row < lbSites_->count() ? row : 0);
}

void TWebMainForm::SearchTyped() {
    const std::u16string word = edWord_->text().toStdU16String();
    Search(word.c_str());
}

bool TWebMainForm::Search(const char16_t* word) {
    if (!word || !*word) return false;
    const std::vector<TWebSite> sites = WebSearchSites();
    if (sites.empty()) return false;
    int row = lbSites_->currentRow();
    // The sites are read afresh for each search while the list box may still show an earlier set,
    // so the row is checked against the new count before it is used as an index.
    if (row < 0 || row >= static_cast<int>(sites.size())) row = 0;
    const TWebSite& site = sites[static_cast<size_t>(row)];
    // A word from outside is put into the edit box; a word typed there is already equal and is not
    // set again, which would move the caret.
    if (edWord_->text() != QString::fromUtf16(word)) edWord_->setText(QString::fromUtf16(word));
    lastUrl_ = Utf8ToU16(BuildWebSearchUrl(site.url, word));
    const QString link = Escaped(lastUrl_);
    // The three-argument arg replaces all places in one pass, so a "%1" within the word or a "%20"
    // within the address is not taken for a placeholder.
    const QString html = QStringLiteral("<html><body><h3>%1</h3><p>%2</p><p><a href=\"%3\">%3</a></p></body></html>")
                             .arg(Escaped(site.name), Escaped(word), link);
    browser_->ShowHtml(html.toStdU16String().c_str());
    browser_->Navigate(lastUrl_.c_str());
    return true;
}

bool WebSearchInWindowShown(const char16_t* word) {
    if (!TWebMainForm::Visible()) return false;
    // Instance cannot be null here, because Visible has just found the window.
    return TWebMainForm::Instance()->Search(word);
}
