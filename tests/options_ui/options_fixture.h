// The options dialog over the real main window and its word list: the
// records are the ones the program installs. Snapshot() reads the settings
// the pages may write, so that a test can tell exactly what changed.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gmock/gmock.h>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>

#include "app_shell/shell_fixture.h"
#include "desktop/ui/color_button.h"
#include "options/ui/config_dummy_frame.h"
#include "options/ui/font_frame.h"
#include "options/ui/setting_dialog.h"
#include "options/ui/setting_records_ui.h"
#include "options/ui/show_setting_dialog.h"
#include "settings/reg_key.h"
#include "platform/event_wait.h"

using SettingsSnapshot = std::map<std::string, std::string>;

class OptionsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TSettingDialog::ResetInitialSelection();
        SetFontPageDpi(96);
    }
    void TearDown() override {
        dialog_ = nullptr;
        seam_.reset();
        SetFontPageDpi(0);
        ShellTest::TearDown();
    }
    // The main window, then the dialog as its command makes it, shown.
    TSettingDialog& Open(int kind) {
        if (!form_) Start();
        seam_.reset(NewSettingDialogSeam(form_.get()));
        seam_->SetStartPage(OptionsStartPage(kind, seam_->StartPage()));
        seam_->ConnectPages();
        dialog_ = static_cast<TSettingDialog*>(seam_->Dialog());
        dialog_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_, kEventWaitMs));
        return *dialog_;
    }
    template <class W>
    W* Find(const char* name) {
        // The font pages share their control names: the current page first.
        QWidget* page = dialog_->CurrentPage();
        W* w = page ? page->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        if (!w) w = dialog_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Go(int page) { dialog_->SelectPage(page); }
    // On the indicator: a check box takes clicks only on its box and text.
    static void ClickButton(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(8, b->width() / 2), b->height() / 2));
    }
    void Click(const char* name) { ClickButton(Find<QAbstractButton>(name)); }
    void SetText(const char* name, const QString& text) { Find<QLineEdit>(name)->setText(text); }
    bool Ok() {
        dialog_->accept();
        return !dialog_->isVisible();
    }

    // The main window is started first: its start writes settings of its own.
    SettingsSnapshot Snapshot() {
        if (!form_) Start();
        SettingsSnapshot out;
        for (const char16_t* section : {u"Common", u"Config", u"ShortCut", u"JEdit", u"Version", u"Backup", u"History",
                                        u"Group\\Fruit"}) {
            std::unique_ptr<TRegKey> key(AppProfile().OpenKey(section, true));
            if (!key) continue;
            tnstrW_vec names;
            key->EnumValues(names);
            for (int i = 0; i < names.Count(); ++i) {
                const char16_t* n = names.Text(i);
                out[U16ToUtf8(section) + "\\" + U16ToUtf8(n)] = key->ReadString(n, u"\x01").ToUtf8() + "|" +
                                                               std::to_string(key->ReadInteger(n, -7));
            }
        }
        return out;
    }
    // The names whose values differ between two snapshots.
    static std::vector<std::string> Changed(const SettingsSnapshot& a, const SettingsSnapshot& b) {
        std::vector<std::string> out;
        for (const auto& [name, value] : b) {
            auto old = a.find(name);
            if (old == a.end() || old->second != value) out.push_back(name);
        }
        for (const auto& [name, value] : a)
            if (!b.count(name)) out.push_back(name);
        return out;
    }

    std::unique_ptr<TOptionsDialogSeam> seam_;
    TSettingDialog* dialog_ = nullptr;
};
