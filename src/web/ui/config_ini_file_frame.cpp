/*
 * Builds the settings-file page and connects its buttons to the export, import, upload and
 * log-viewer functions. The constructor hides every button but the export one, and Activate then
 * shows two of them according to the debug setting. Export and import each ask for a file name in
 * a loop and leave it once the transfer gives a final result. InstallWebDiagnostics registers the
 * page with the options dialog.
 */
#include "web/ui/config_ini_file_frame.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/ui/line_edit_dialog.h"
#include "foundation/message_texts.h"
#include "options/ui/setting_dialog.h"
#include "settings/qn_profile.h"
#include "settings/settings_exchange.h"
#include "web/bug_report_ini.h"
#include "web/ui/dump_log_viewer.h"
#include "web/ui/transfer_ini_dialog.h"

namespace {

constexpr int kSettingsFilePage = 18;

QPushButton* AddButton(QWidget* page, QVBoxLayout* layout, const char* name, const QString& caption) {
    // The page is the Qt parent and deletes the button; the returned pointer does not own it.
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

// Asks for the file in the one-line input dialog with browsing; false when
// the user cancelled.
bool AskFileName(QWidget* owner, uint32_t caption, uint32_t prompt, bool save, __tnstrW& path) {
    // `save` is passed on twice, once as it is and once negated, so exactly one of the two dialog
    // flags is set.
    return InputLineDialog(owner, GetResText(caption), path, 0, GetResText(prompt), 0, true, -1, save, !save, nullptr,
                           nullptr);
}

}  // namespace

TConfigIniFileFrame::TConfigIniFileFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    setObjectName(QStringLiteral("ConfigIniFileFrame"));
    HelpContext = kHelpContext;
    auto* layout = new QVBoxLayout(this);
    btnSave_ = AddButton(this, layout, "btnSave", QStringLiteral("設定のINIファイルへの出力(&S)"));
    btnLoad_ = AddButton(this, layout, "btnLoad", QStringLiteral("設定のINIファイルからの読み込み(&L)"));
    btnTransIni_ = AddButton(this, layout, "btnTransIni", QStringLiteral("設定情報をサーバーへ送る(&T)..."));
    btnShowLog_ = AddButton(this, layout, "btnShowLog", QStringLiteral("ログ情報の表示(&G)"));
    layout->addStretch();
    for (QPushButton* b : {btnLoad_, btnTransIni_, btnShowLog_}) b->hide();
    connect(btnSave_, &QPushButton::clicked, this, &TConfigIniFileFrame::btnSaveClick);
    connect(btnLoad_, &QPushButton::clicked, this, &TConfigIniFileFrame::btnLoadClick);
    connect(btnTransIni_, &QPushButton::clicked, this, [this] { UploadSettings(this); });
    connect(btnShowLog_, &QPushButton::clicked, this, [this] { ShowDumpLog(this); });
}

void TConfigIniFileFrame::Activate() {
    TConfigDummyFrame::Activate();
    const bool debug = AppProfile().IsDebug();
    btnLoad_->setVisible(debug);
    btnTransIni_->setVisible(debug);
}

void TConfigIniFileFrame::btnSaveClick() {
    // Settings kept in an INI file have nothing to export: the export only
    // says so.
    if (!AppProfile().IniPath().IsEmpty()) {
        // The empty path stands for no file chosen, and the name question is skipped.
        ExportSettingsToIni(this, u"");
        return;
    }
    // Declared outside the loop, so a repeated question starts from the name entered last, not
    // from the default again.
    __tnstrW path = SettingsTransferPath;
    while (AskFileName(this, 0x1000030F, 0x1000006F, true, path)) {
        // Only a cancelled export, such as one called off after the name was given, asks for the
        // name again. Success and other failures end the loop, as does cancelling the name dialog.
        if (ExportSettingsToIni(this, path.c_str()) != kTransferCancelled) return;
    }
}

void TConfigIniFileFrame::btnLoadClick() {
    __tnstrW path = SettingsTransferPath;
    while (AskFileName(this, 0x10000310, 0x10000070, false, path)) {
        // Here only kTransferNoFile repeats the question, so that a mistyped name can be
        // corrected; every other result ends the import.
        if (ImportSettingsFromIni(this, path.c_str()) != kTransferNoFile) return;
    }
}

void InstallWebDiagnostics() {
    // The page is created with its sheet as parent, so it is destroyed together with the sheet.
    TSettingDialog::SetPageMaker(kSettingsFilePage,
                                 [](QWidget* sheet) -> TConfigDummyFrame* { return new TConfigIniFileFrame(sheet); });
    static bool once = false;
    // Qt runs the routine when the application object is destroyed. The static flag keeps a second
    // call from registering it twice, while the page maker above is simply set again.
    if (!once) qAddPostRoutine([] { qarn::web::DeleteBugReportIni(); });
    once = true;
}
