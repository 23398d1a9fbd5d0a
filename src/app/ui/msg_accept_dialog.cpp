#include "app/ui/msg_accept_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <string>

#include "desktop/safe_open.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"
#include "foundation/url_scan.h"

QString TMsgAcceptDialog::MessageHtml(const QString& text) {
    std::u16string units = text.toStdU16String();
    QString html;
    size_t at = 0;
    UrlSpan span;
    auto plain = [&](size_t from, size_t to) {
        html += QString::fromUtf16(units.data() + from, static_cast<qsizetype>(to - from)).toHtmlEscaped();
    };
    while (FindNextUrl(units.data(), units.size(), at, &span)) {
        plain(at, span.start);
        QString url = QString::fromUtf16(units.data() + span.start, static_cast<qsizetype>(span.length));
        html += QStringLiteral("<a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">") + url.toHtmlEscaped() +
                QStringLiteral("</a>");
        at = span.start + span.length;
    }
    plain(at, units.size());
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

TMsgAcceptDialog::TMsgAcceptDialog(QWidget* owner) : QDialog(owner) {
    setFont(InterfaceFont());
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("reMessage");
    browser_->setReadOnly(true);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    layout->addWidget(browser_);
    auto* row = new QHBoxLayout;
    no_more_ = new QCheckBox(QString::fromUtf16(u"以降表示しない(&N)"), this);
    no_more_->setObjectName("cbNoMore");
    row->addWidget(no_more_);
    row->addStretch();
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("btOK");
    ok->setDefault(true);
    row->addWidget(ok);
    layout->addLayout(row);
    resize(480, 300);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        std::u16string target = url.toString().toStdU16String();
        SafeOpenUrl(this, target.c_str());
    });
}

void TMsgAcceptDialog::SetMessage(const char16_t* text, const char16_t* caption) {
    browser_->setHtml(MessageHtml(text ? QString::fromUtf16(text) : QString()));
    if (caption) setWindowTitle(QString::fromUtf16(caption));
}

bool TMsgAcceptDialog::Run(const char16_t* text, const char16_t* caption, bool show_check_box) {
    no_more_->setVisible(show_check_box);
    if (text) SetMessage(text, caption);
    else if (caption) setWindowTitle(QString::fromUtf16(caption));
    CenterWindowOnOwner(this, parentWidget());
    ExecDialog(this);
    return no_more_->isChecked();
}
