// The adapters between a pop-up search and its forms. Each form the search
// (or the Popup Search Window) opens is wrapped in an adapter that owns it,
// forwards the operations the search needs, and takes the form's events. A
// process-wide map from form to adapter lets an event find its adapter.
//
// Release protocol: a search that is done with a window whose form is
// still open releases the adapter (Release): the adapter then lives until
// the form reports its close (event 241) and deletes itself there. A form
// that closes while its adapter is held only leaves the map; the adapter
// then holds no form and GetHandle answers null. Deleting a held adapter
// closes its form without the form calling back.
//
// Invariant: every form an adapter holds is in the map once, with it.
// Threads: GUI thread only; the map is not locked.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/strings.h"

class IPopupSearch;
class Japa;
class QObject;
class QWidget;
class TMenuWindow;
class TPopupBaseWindow;
class TPopupWindow;
class TWebSearchCounter;

class TPopupBaseWindowUser {
public:
    virtual ~TPopupBaseWindowUser();
    TPopupBaseWindowUser(const TPopupBaseWindowUser&) = delete;
    TPopupBaseWindowUser& operator=(const TPopupBaseWindowUser&) = delete;

    virtual void SetOwner(QObject* control);
    virtual bool KeyDown(int key, int shiftCode);
    virtual void KeyUp(int key, int shiftCode);
    virtual bool CharTyped(char16_t ch);

    void SetWindow(TPopupBaseWindow* form);
    static TPopupBaseWindowUser* GetWindow(TPopupBaseWindow* form);
    // The same without the assertion message (null when none).
    static TPopupBaseWindowUser* GetWindowQuiet(TPopupBaseWindow* form);
    void Release();
    bool ForgetWindow();
    bool Alive() const { return alive_; }
    static int MapSize();
    // The forms' event callback: 241 ends a released adapter; every other
    // event goes to the owner control as message 0x8201.
    static intptr_t Callback(QObject* owner, int event, TPopupBaseWindow* form, intptr_t object);

    TPopupBaseWindow* Form() const { return form_; }
    QWidget* GetHandle() const;
    void Show();
    void ShowNoActivate();
    void Close();
    bool IsVisible() const;
    void StartCheck();
    void SetSuspended(bool on);
    void SetPosition(int x, int y);
    void SetWord(const std::u16string& text, bool quiet);
    std::u16string GetWord() const;
    std::u16string GetHeadword() const;
    void Prepare();
    void AdjustSize();
    uint32_t GetFlags() const;
    void SetFlags(uint32_t bits);
    void SetViewFlags(uint32_t bits);
    void SetPopupSearch(IPopupSearch* search);
    IPopupSearch* GetPopupSearch() const;
    QObject* GetOwner() const;
    int GetNavigationRequest() const;
    void SetNavigationRequest(int value);
    IPopupSearch* GetChildSearch() const;
    void SetStopMark();
    void SetResult(int value);
    // Result window only.
    void SetEntry(Japa* entry);
    const Japa* GetEntry() const;
    void SetMemoryMark(bool on);
    void SetWebSearchCounter(TWebSearchCounter* counter);
    void SetRecordHistory(bool on);
    void SetHistoryText(const std::u16string& text);
    void ClearPlayed();
    bool CopyParts(int parts);
    void FollowFirstLink();
    int CollectLinks();
    // Menu window only.
    void AddItem(const std::u16string& text, int command, int shortcut, const std::u16string& subtext, bool flag);
    int GetItemCount() const;
    void SetInitialSelection(int index);

protected:
    TPopupBaseWindowUser() = default;
    TPopupWindow* Result() const;
    TMenuWindow* Menu() const;

private:
    TPopupBaseWindow* form_ = nullptr;
    bool alive_ = true;
};

class TPopupWindowUser : public TPopupBaseWindowUser {
public:
    explicit TPopupWindowUser(QWidget* owner);
    ~TPopupWindowUser() override;
};

class TMenuWindowUser : public TPopupBaseWindowUser {
public:
    explicit TMenuWindowUser(QWidget* owner);
    ~TMenuWindowUser() override;
};
