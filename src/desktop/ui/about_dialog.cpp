/*
 * Builds the About box in its constructor: text labels, two clickable links and the buttons,
 * stacked in one vertical layout. The clicks lead out to the version check, the safe opener or the
 * help pages. Visibility, focus and default button are settled before the dialog is sized and
 * centred. ShowAboutDialog creates the dialog, runs it and passes on ownership of the check.
 */
#include "desktop/ui/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/safe_open.h"
#include "desktop/ui/label_button.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"
#include "settings/program_version.h"
#include "settings/qn_profile.h"

namespace {

QString Q(const __tnstrW& s) { return QString::fromUtf16(s.c_str()); }

}  // namespace

// Version "5.0" gives "Ver.5.0" in mode 0, "Ver.5.0  portable" in mode 1 and "Ver.5.0  portable/3"
// in mode 3.
QString TAboutDialog::VersionLine(const QString& version, int ini_mode) {
    QString line = QStringLiteral("Ver.") + version;
    if (ini_mode != 0) line += QStringLiteral("  portable");
    if (ini_mode == 3) line += QStringLiteral("/3");
    return line;
}

// The dialog takes ownership of the check, which may be null; then no newer version is offered.
TAboutDialog::TAboutDialog(QWidget* owner, bool show_help, std::unique_ptr<IProgramVersionCheck> check)
    : QDialog(owner), check_(std::move(check)) {
    setFont(InterfaceFont());
    setWindowTitle(tr("About"));
    ProjectRCVersionString version(nullptr);
    __tnstrW product, version_text, copyright;
    version.GetProductName(product);
    version.GetVersionText(version_text);
    version.GetLegalCopyright(copyright);
    auto* layout = new QVBoxLayout(this);
    // Each label has the dialog as parent, so Qt deletes it with the dialog.
    auto add = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        layout->addWidget(l);
        return l;
    };
    add("lbProductName", Q(product));
    add("lbVersion", VersionLine(Q(version_text), AppProfile().GetIniMode()));
    add("lbCopyright", Q(copyright));
    // The two links are label buttons: the newer version's notice and the
    // support address.
    auto* latest = new TTntLabelButton(this);
    latest->setObjectName("lbLatestVersion");
    layout->addWidget(latest);
    // The notice exists in every case, but a hidden widget takes no room in the layout.
    latest->hide();
    if (check_ && check_->KnowsNewerVersion()) {
        latest->setText(QString::fromUtf16(u"最新バージョン: Ver.") + check_->NewerVersionText());
        latest->show();
        // The click uses check_ long after the constructor has returned, so the check has to stay
        // a member for the life of the dialog.
        connect(latest, &TTntLabelButton::Click, this, [this] { check_->ActOnNewerVersion(this); });
    }
    const QString support = QString::fromUtf16(kSupportAddress);
    auto* link = new TTntLabelButton(support, this);
    link->setObjectName("lbSupport");
    layout->addWidget(link);
    // The address is captured by value because the local string is gone by the time of a click.
    connect(link, &TTntLabelButton::Click, this, [this, support] {
        // The named copy keeps the buffer behind c_str() alive for the whole call.
        const std::u16string target = support.toStdU16String();
        SafeOpenUrl(this, target.c_str());
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* help = new QPushButton(QString::fromUtf16(u"ライセンスについて"), this);
    help->setObjectName("btHelp");
    help->setVisible(show_help);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("btOK");
    buttons->addWidget(help);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // HelpPageFor turns 4097 into "4097.html" and falls back to the contents page when that file
    // is missing.
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, 4097); });
    (show_help ? help : ok)->setFocus();
    (show_help ? help : ok)->setDefault(true);
    // Sizing comes after the optional widgets are shown or hidden, and centring needs the final
    // size.
    adjustSize();
    CenterWindowOnOwner(this, owner);
}

void ShowAboutDialog(QWidget* owner, bool show_help, std::unique_ptr<IProgramVersionCheck> check) {
    TAboutDialog dialog(owner, show_help, std::move(check));
    // The dialog is a local object, so it and the check are destroyed once ExecDialog returns.
    ExecDialog(&dialog);
}
