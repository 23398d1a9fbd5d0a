// TConfigDummyFrame: the base of every page of the options dialog and the
// page protocol through which the dialog drives them. A page moves values
// between its controls and its settings record (Transfer); the dialog calls
// Activate and Deactivate as the user moves through the tree.
//
// OK is all or nothing. The dialog asks every loaded page to Check, which
// writes nothing and holds every refusal the page has; only when all
// passed does it Apply every loaded page (Transfer(save): the controls into
// the record's fields, nothing written), then SaveSettings every loaded
// page in sheet order (the record written and put to use), then Saved
// (what must follow the whole save, such as registering the hot keys).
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
    // LoadSettings and Transfer(save) writes nothing; a page's own
    // Transfer(save) only fills its record, which its SaveSettings writes.
    virtual void Transfer(bool save);
    virtual void Activate();
    virtual bool Deactivate();
    virtual void InitControls() {}
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}
    // When Loaded, Transfer(save); answers true. Never refuses and never
    // writes: refusals belong in Check.
    virtual bool Apply();
    virtual bool IsValid() { return true; }
    virtual bool HasGroupSetting() { return false; }
    virtual void GroupSettingClick(QObject* /*sender*/) {}

    // The checks of a loaded page on OK, before any page applies or saves:
    // false keeps the dialog open on the page, with the page's message
    // shown and the focus on the field. Writes nothing. The base passes.
    virtual bool Check() { return true; }
    // Told once every loaded page has saved.
    virtual void Saved() {}

    // The range checks of the page: the first up-down whose typed number
    // lies outside its range while it is enabled and shown on the page,
    // else null. The dialog runs it for every loaded page with Check.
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
