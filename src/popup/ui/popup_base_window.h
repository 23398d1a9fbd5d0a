// TPopupBaseWindow: the common base of the windows a pop-up search shows
// (the result window and the not-found menu). A top-level tool window
// without the window manager's decorations: it draws a thin frame of its
// own (kFrameWidth on each side, a line at its outer edge) through which
// the user resizes it, opens near the text, fades in, closes itself when
// the user turns to another window, and hands every command and key it
// does not handle to its owner control. The derived windows lay their
// controls out inside the frame (ClientRect).
//
// Behaviour flags (the engine composes them): 0x1 close check armed at
// show, 0x4 a click closes, 0x8 mouse moves go to the parent, 0x10 any key
// closes, 0x20 collect links, 0x200 no fixed position and no check at
// Prepare, 0x800 close on losing the application's activation, 0x1000 do
// not activate, 0x2000 links open on click only, 0x10000 no settings item,
// 0x40000 fixed size, 0x80000 next hit sends nothing, 0x100000 object mode,
// 0x400000 fixed position, 0x2000000 first-candidate item, 0x4000000 text
// that is not an entry.
//
// Notifications: Notify(code, arg) calls the callback the adapter
// installed, else sends message 0x8201 (code, this window) to the owner
// control; the answer non-zero closes the window for NotifyAndClose.
//
// Closing: a close request posts the close to the window itself; the close
// runs Cleanup (the owner is told 241 and the search detached) and the form
// is deleted later. Alpha is kept as a value (256 opaque) and applied as
// the window's opacity, so that it can be read back without a compositor.
//
// Threads: GUI thread only; the process-wide counters are unguarded.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class IPopupSearch;
class QObject;

inline constexpr uint32_t kMsgPopupNotify = 0x8201;
inline constexpr uint32_t kMsgPopupUpdate = 0x8224;
inline constexpr uint32_t kMsgPopupCall = 0x8225;
inline constexpr uint32_t kMsgPopupSpeech = 0x8228;
inline constexpr uint32_t kMsgPopupSuggest = 0x8230;
inline constexpr uint32_t kMsgPopupPlay = 0x8010;
inline constexpr uint32_t kMsgPopupSpeak = 0x8011;
inline constexpr int kPopupClosed = 241;

class TPopupBaseWindow : public QWidget {
    Q_OBJECT
public:
    using NotifyCallback = intptr_t (*)(QObject* owner, int code, TPopupBaseWindow* window, intptr_t argument);

    explicit TPopupBaseWindow(QWidget* owner);
    ~TPopupBaseWindow() override;

    // Overridable operations.
    virtual void ReleaseStartCapture() {}
    virtual void Prepare();
    virtual void AdjustSizeToContent() {}
    virtual void Cleanup();
    virtual void PostSpeechRequest();
    virtual void ScheduleWebSearch();
    virtual void SetWord(const std::u16string& text, bool quiet);
    virtual void SetOwner(QObject* control);
    virtual void SetPopupSearch(IPopupSearch* search) { search_ = search; }
    virtual IPopupSearch* GetChildSearch() { return nullptr; }
    virtual bool ReleaseMouse() { return true; }
    virtual void ShowNoActivate();
    virtual bool KeyDown(int key, int shiftCode);
    virtual void KeyUp(int key, int shiftCode);
    virtual bool CharTyped(char16_t ch);
    virtual bool HandleKey(int key, int shiftCode);
    virtual void Command(int id);
    virtual void OnSpeechRequest() {}
    virtual void UpdateContent() { update(); }
    virtual bool HasChildOpen() { return false; }
    virtual void CloseChild() {}

    void SetPosition(int x, int y);
    void SetFlags(uint32_t flags) { flags_ = flags; }
    uint32_t Flags() const { return flags_; }
    void SetViewFlags(uint32_t flags) { viewFlags_ = flags & 0x20800C0F; }
    uint32_t ViewFlags() const { return viewFlags_; }
    void SetResult(int code);
    int Result() const { return modalResult_; }
    void SetModalResult(int code) { modalResult_ = code; }
    void SetSuspended(bool on);
    bool Suspended() const { return suspended_; }
    void StartCheck();
    void SetCheckArmed(bool on);
    bool CheckArmed() const { return checkArmed_; }
    void MakeOpaque(bool force);
    void RequestClose();
    intptr_t Notify(int code, intptr_t argument = 0);
    void NotifyAndClose(int code);
    void SetCallback(NotifyCallback callback) { callback_ = callback; }
    void SetStopMark() { stopMark_ = true; }
    bool StopMark() const { return stopMark_; }
    IPopupSearch* PopupSearch() const { return search_; }
    QObject* OwnerControl() const { return owner_; }
    const std::u16string& Word() const { return word_; }
    bool Activated() const { return activated_; }
    bool SpeechRequested() const { return speechRequested_; }
    // The alpha last applied (256 = opaque) and the fade percentage.
    int AppliedAlpha() const { return appliedAlpha_; }
    int FadePercent() const { return fadePercent_; }
    // Runs the close check once, as its timer does.
    void RunCloseCheck();
    // The window is closing or closed: the engine no longer counts it.
    bool Closing() const { return closing_; }

    // The resize frame on each side, and the area inside it.
    static constexpr int kFrameWidth = 4;
    QRect ClientRect() const { return rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth); }
    // Fits `rect` into the work area of its monitor, 16 pixels inside.
    static QRect ClampToWorkArea(const QRect& rect);
    static int ShownCount();
    static int& FadeInStep();
    static bool& ImeTouched();
    // The menu window the next pop-up window closes.
    static void SetPendingMenu(TPopupBaseWindow* window);

    QTimer tmCheckTimer;
    QTimer tmFadeIn;
    QTimer tmWebSearch;
    QTimer tmUpdate;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Private messages (0x8224, 0x8225, 0x8228 and the derived windows').
    virtual bool OnAppMessage(uint32_t code, uintptr_t wparam, intptr_t lparam, intptr_t* result);
    void ApplyAlpha(int alpha);
    void RequestUpdate();
    // The resize frame: the edge zone under a point (0 none).
    Qt::Edges FrameEdgesAt(const QPoint& p) const;

    QPointer<QObject> owner_;
    IPopupSearch* search_ = nullptr;
    std::u16string word_;
    std::u16string lastWebWord_;
    uint32_t flags_ = 0;
    uint32_t viewFlags_ = 0xFFFF;
    int storedLeft_ = 0, storedTop_ = 0;
    bool activated_ = false;
    bool speechRequested_ = false;
    bool inShow_ = false;
    bool stopMark_ = false;
    bool suspended_ = false;
    bool activationAllowed_ = true;
    bool userSizing_ = false;
    bool updatePending_ = false;
    bool updateImmediately_ = false;
    bool checkArmed_ = false;
    bool heldBySuspend_ = false;
    bool closing_ = false;
    bool cleanedUp_ = false;
    int64_t checkTag_ = 0;
    uint32_t parentFlags_ = 0;
    int targetAlpha_ = 244;
    int fadePercent_ = 0;
    int appliedAlpha_ = 256;
    int modalResult_ = 0;
    int lineHeight_ = 0;
    int charWidth_ = 0;
    NotifyCallback callback_ = nullptr;
    // The press that resizes through the frame.
    Qt::Edges resizeEdges_;
    QPoint resizeStart_;
    QRect resizeGeometry_;

public:
    // The timers' ticks (tests run them at once).
    void CheckTick();
    void FadeTick();
    void UpdateTick();

private:
    void OnWebSearchTimer();
    bool counted_ = false;
};

// The program's own top-level window with the desktop's id, null for
// another program's.
QWidget* OwnTopLevelWindow(uint64_t id);

// The profile values the pop-up windows read. While a PopupProfileScope
// lives (a search building its windows), each value is read from the
// settings store once and the windows' own writes go through to both;
// outside one every call reads the store.
int PopupProfileInteger(const char16_t* section, const char16_t* name, int def);
void PopupProfileWriteInteger(const char16_t* section, const char16_t* name, int value);
class PopupProfileScope {
public:
    PopupProfileScope();
    ~PopupProfileScope();
    PopupProfileScope(const PopupProfileScope&) = delete;
    PopupProfileScope& operator=(const PopupProfileScope&) = delete;
};

// Milliseconds of a monotonic clock (the windows' tick count).
int64_t PopupTickCount();
// Tests move the clock forward; 0 goes back to the real one.
void SetPopupTickOffset(int64_t offset);
