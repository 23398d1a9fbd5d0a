// TPopupWindow: the result window of a pop-up search. A title line with
// the word, the hit counter and the memory mark; the entry in the entry
// frame (TJapaFrame); media panels for attached video and audio files; a
// context menu of copy, navigation, history, edit, speech and web
// commands. It sizes itself to its content within the stored limits, can
// be dragged by any point (a drag under 8 pixels is a click), remembers a
// dragged position and a user-chosen size, and records its word in the
// search history when it stayed open long enough.
//
// Commands that need the dictionaries or the main window go to the owner
// as codes (Notify); a non-zero answer closes the window.
//
// Ownership: the window owns its frame (which owns the entry once shown)
// and one reference on the web-search counter. Threads: GUI thread only.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

#include "popup/ui/popup_base_window.h"

class Japa;
class JLink;
class TJapaFrame;
class TWebSearchCounter;
class QMediaPlayer;
class QVideoWidget;

class TPopupWindow : public TPopupBaseWindow {
    Q_OBJECT
public:
    // A new window, or the one made ahead of need when it has no owner
    // (making one costs a millisecond that the user would wait for).
    static TPopupWindow* TakeSpare(QWidget* owner);
    // Makes the next one once the events pending now are handled.
    static void MakeSpareSoon();
    struct TMMInfo {
        QWidget* panel = nullptr;
        QMediaPlayer* player = nullptr;
        JLink* link = nullptr;
    };

    explicit TPopupWindow(QWidget* owner);
    ~TPopupWindow() override;

    // Overrides.
    void Prepare() override;
    void AdjustSizeToContent() override;
    void Cleanup() override;
    void SetOwner(QObject* control) override;
    void SetPopupSearch(IPopupSearch* search) override;
    IPopupSearch* GetChildSearch() override;
    bool HandleKey(int key, int shiftCode) override;
    void OnSpeechRequest() override;
    void UpdateContent() override;
    bool HasChildOpen() override;
    void CloseChild() override;

    void SetEntry(Japa* entry);
    const Japa* Entry() const;
    void SetMemoryMark(bool on);
    bool MemoryMark() const { return memoryMark_; }
    void SetHistoryText(const std::u16string& text) { historyText_ = text; }
    void SetRecordHistory(bool on) { recordHistory_ = on; }
    bool RecordHistory() const { return recordHistory_; }
    void SetWebSearchCounter(TWebSearchCounter* counter);
    void ClearPlayed() { played_ = false; }
    bool Played() const { return played_; }
    bool CopyParts(int parts);
    void ShowTranslation();
    void FollowFirstLink();
    int CollectLinks();
    void PlayMedia(bool forced);
    void SpeakWord();
    // The menu's states as they are set when it opens.
    void UpdateMenuStates();
    // The measured content size of the last AdjustSize, and the figures
    // of its width: the width the size loop ended at, the entry's widest
    // line there and the margin (tests).
    QSize ContentSize() const { return contentSize_; }
    struct TSizing {
        int loopWidth = 0;
        int textWidth = 0;
        int margin = 0;
    };
    TSizing Sizing() const { return sizing_; }
    int64_t ShownAt() const { return shownAt_; }
    // Media panels: opens a panel for a file (the player reports whether it
    // can play it); false on the "cannot create" path.
    bool AddMediaPanel(const std::u16string& key, const std::u16string& path, JLink* link);
    int MediaPanelCount() const { return static_cast<int>(media_.size()); }

    TJapaFrame* Frame() const { return frame_; }
    QMenu* PopupMenu() const { return menu_; }

protected:
    bool OnAppMessage(uint32_t code, uintptr_t wparam, intptr_t lparam, intptr_t* result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    std::u16string DisplayWord() const;
    // The entry's first inline audio object, null when it has none.
    JLink* InlineAudio() const;
    void LayoutPanels();
    void StartPress(const QPoint& client, const QPoint& global);
    void DragTo(const QPoint& global);
    void MouseUpAt(const QPoint& client, const QPoint& global);
    QRect InfoZone() const;
    void UpdateProgress();
    QAction* AddMenuItem(const char* name, const QString& caption, int vk, std::function<void()> run);
    void BuildMediaPanels();

    QWidget* pnlTitle_;
    QLabel* lbTitle_;
    QWidget* pnlInfo_;
    QLabel* imgMemory_;
    QLabel* imgNotMemory_;
    QLabel* lbNums_;
    QWidget* pnlProgress_;
    QWidget* pnlProgressBar_;
    QWidget* pnlJapa_;
    QWidget* pnlMCIBase_;
    TJapaFrame* frame_;
    QMenu* menu_;
    QTimer tmDelayedTTSPlay_;
    QTimer tmWebSearchCountUpdater_;
    std::unique_ptr<Japa> pending_;
    int64_t shownAt_ = 0;
    int maxWidth_ = 640, maxHeight_ = 400, historyMinTime_ = 1000;
    int pressState_ = 0;
    QPoint pressPoint_;
    bool moved_ = false;
    bool memoryMark_ = false;
    bool recordHistory_ = false;
    std::u16string historyText_;
    TWebSearchCounter* counter_ = nullptr;
    std::u16string copyLinkText_;
    std::map<std::u16string, TMMInfo> media_;
    bool played_ = false;
    bool translated_ = false;
    QSize contentSize_;
    TSizing sizing_;
    int titleHeight_ = 31;
};
