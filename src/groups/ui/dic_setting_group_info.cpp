// The group information panel of the dictionary settings: the version of a
// group installed from a package, a newer version as a link to the
// version-up notifier, the copyright line, and links to the group's web
// page and read-me. The texts come from the group's stored installation
// information, which packages from outside wrote: they are shown as plain
// text, and the links open through the safe opener.
#include <QLabel>

#include "desktop/safe_open.h"
#include "foundation/seams.h"
#include "groups/ui/dic_setting_dialog.h"
#include "settings/program_version.h"

namespace {

GroupVersionSource* g_version = nullptr;

QString Q(const __tnstrW& s) { return QString::fromStdU16String(s.ToWideString()); }

// A link whose caption is the text as it stands (escaped, no mark-up).
void SetLink(QLabel* label, const QString& caption) {
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()));
}

}  // namespace

QARN_SEAM("SetGroupVersionSource", [] { return g_version == nullptr; });

void SetGroupVersionSource(GroupVersionSource* source) { g_version = source; }

void TDicSettingDialog::ConnectGroupInfoLinks() {
    auto label = [this](const char* name) { return pnlGroupProperty->findChild<QLabel*>(name); };
    for (const char* name : {"txtCopyright", "txtVersion", "lbLatestVersion"}) label(name)->setTextFormat(Qt::PlainText);
    for (const char* name : {"txtLatestVersion", "lbURL", "lbShowReadMe"}) {
        label(name)->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        label(name)->setOpenExternalLinks(false);
    }
    SetLink(label("lbShowReadMe"), QStringLiteral("説明書を開く"));
    connect(label("txtLatestVersion"), &QLabel::linkActivated, this, [this] {
        if (g_version) g_version->StartGroupVersionUp(this, group_.name.c_str());
    });
    connect(label("lbURL"), &QLabel::linkActivated, this,
            [this] { SafeOpenUrl(this, shown_property_.url.c_str()); });
    connect(label("lbShowReadMe"), &QLabel::linkActivated, this,
            [this] { SafeOpenFile(this, shown_property_.readMe.c_str()); });
}

void TDicSettingDialog::ShowGroupInfo() {
    pnlGroupProperty->hide();
    shown_property_ = TGroupProperty();
    if (group_index_ < 0 || !g_version) return;
    __tnstrW installed, latest;
    if (!g_version->GetGroupVersion(group_.name.c_str(), installed, latest) || installed.IsEmpty()) return;
    TGroupProperty property;
    ReadGroupProperty(group_.name.c_str(), property);
    if (property.copyright.IsEmpty() && property.url.IsEmpty() && property.readMe.IsEmpty()) return;
    shown_property_ = property;
    auto label = [this](const char* name) { return pnlGroupProperty->findChild<QLabel*>(name); };
    label("txtCopyright")->setText(Q(property.copyright));
    label("txtCopyright")->setVisible(!property.copyright.IsEmpty());
    label("txtVersion")->setText(Q(installed));
    const bool newer = !latest.IsEmpty() && CompareVersionText(latest.c_str(), installed.c_str()) > 0;
    label("lbLatestVersion")->setVisible(newer);
    label("txtLatestVersion")->setVisible(newer);
    if (newer) SetLink(label("txtLatestVersion"), Q(latest));
    label("lbURL")->setVisible(!property.url.IsEmpty());
    if (!property.url.IsEmpty()) SetLink(label("lbURL"), Q(property.url));
    label("lbShowReadMe")->setVisible(!property.readMe.IsEmpty());
    pnlGroupProperty->show();
}
