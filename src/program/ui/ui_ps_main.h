// TUIPSMain: what the Popup Search Window's editor frame asks of the window
// that holds it. TUIPSMainDummy answers for the frame until that window
// installs its own: never active, no automatic pop-up, and the other
// operations do nothing.
//
// Ownership: the editor frame holds the dummy until another implementation
// is installed, which deletes it. Threads: GUI thread only.
#pragma once

class TUIPSMain {
public:
    virtual ~TUIPSMain() = default;
    virtual bool IsFormActive() = 0;
    virtual void ShowConfig() = 0;
    virtual bool IsAutoPopup() = 0;
    virtual void UpdateCaption() = 0;
    virtual void SaveAs() = 0;
};

class TUIPSMainDummy final : public TUIPSMain {
public:
    bool IsFormActive() override { return false; }
    void ShowConfig() override {}
    bool IsAutoPopup() override { return false; }
    void UpdateCaption() override {}
    void SaveAs() override {}
};
