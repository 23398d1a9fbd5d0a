// TConfigDummyFrame: the base of every page of the options dialog and the
// page protocol through which the dialog drives them. A page moves values
// between its controls and its settings record (Transfer); the dialog calls
// Activate and Deactivate as the user moves through the tree, and on OK
// first asks every loaded page to Validate, then Apply, then SaveSettings.
//
// A page is loaded only when it first becomes current (InitControls, then
// Transfer(load)); pages never visited are neither loaded nor saved.
// `Dialog` is null when the page is hosted by another window (the font
// dialog), and then the dialog's per-group box plays no part.
//
// Ownership: owned by its tab sheet in the dialog's page stack.
// Threads: GUI thread only.
#pragma once

#include <QFrame>

class TSettingDialog;
class TUpDown;
class QWidget;

class TConfigDummyFrame : public QFrame {
    Q_OBJECT
public:
    explicit TConfigDummyFrame(QWidget* parent);
    ~TConfigDummyFrame() override;

    // The page protocol, in slot order. The base Transfer(load) calls
    // LoadSettings and Transfer(save) writes nothing: a page that keeps to
    // LoadSettings and SaveSettings is saved once, by the dialog's
    // SaveSettings after every page applied.
    virtual void Transfer(bool save);
    virtual void Activate();
    virtual bool Deactivate();
    virtual void InitControls() {}
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}
    // When Loaded, Transfer(save); answers true.
    virtual bool Apply();
    virtual bool IsValid() { return true; }
    virtual bool HasGroupSetting() { return false; }
    virtual void GroupSettingClick(QObject* /*sender*/) {}

    // The range checks of the page: the first up-down whose typed number
    // lies outside its range while it is enabled and shown on the page,
    // else null. The dialog runs it for every loaded page before any page
    // saves, so that a refusal leaves every setting as it was.
    virtual TUpDown* FirstOutOfRange() { return nullptr; }
    // FirstOutOfRange of the given up-downs, in order.
    TUpDown* FirstOutOfRange(std::initializer_list<TUpDown*> updowns) const;

    // The per-group flag between a record and the dialog's cbUniq.
    void TransferGroupSetting(bool save, bool& flag);

    bool Initialized = false;
    bool Loaded = false;
    bool Active = false;
    TSettingDialog* Dialog = nullptr;
    bool GroupSetting = false;
    int Tag = 0;
    int HelpContext = 0;
};
