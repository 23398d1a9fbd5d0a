// TPopEditFrame: one tab of the Popup Search Window - a rich edit holding
// one text file, with its load and save, modified and read-only states, the
// text bookmarks drawn as colour marks, quick position marks, appearance
// settings, the pop-up search started from the text (click, selection,
// resting mouse, Ctrl+P) and the reading aids (reading speed, spell check,
// word marking).
//
// Positions: the editor counts what its helper (TRichEditHelper) counts;
// everything kept outside the frame (bookmarks, remembered positions,
// positions handed in by the window, "file|L,C" contexts) is in stored
// positions, and PSBookmarkLineMap is the only place that converts.
//
// Ownership: owned by its tab page; owns its helper, its line map and a
// TUIPSMainDummy until AttachWindow gives it the window's adapter (not
// owned). The pop-up search object is the process's one (PSWPopupSearch).
// Threads: GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "popup/ps_bookmark.h"
#include "popup/ps_bookmark_line_map.h"

class MultiQarn;
class QLabel;
class QMenu;
class QTextEdit;
class TPopupSearch;
class TPSBookmarkUtils;
class TRichEditHelper;
class TUIPSMain;

// The pop-up search object that every editor frame uses.
TPopupSearch& PSWPopupSearch();

// Private message the frame posts to itself (wParam: 1 click or selection
// search, 2 mouse pressed, 3 close the pop-up, 4 translate).
inline constexpr uint32_t kMsgPopEditMouse = 0x8190;

class TPopEditFrame : public QFrame {
    Q_OBJECT
public:
    explicit TPopEditFrame(QWidget* parent = nullptr);
    ~TPopEditFrame() override;

    void AttachWindow(TUIPSMain* window);
    void LoadAppearance();
    void SaveAppearance();

    // Files. `position` and `length` are stored positions (-1: the start).
    void ClearEditor();
    bool LoadFromFile(const std::u16string& file, int position, int length);
    bool SaveToFile(const std::u16string& file);
    // The stored position remembered for the file, -1 when the store
    // cannot answer.
    int GetLastPosition(const std::u16string& file);
    const std::u16string& FileName() const { return fileName_; }
    void CopyPath();

    // States.
    bool IsModified();
    void SetModified(bool modified);
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    void SetText(const std::u16string& text, bool markModified);

    // Caret. Lines are 0-based paragraphs.
    void MoveToLine(int line, int column, int length);
    void MoveToPosition(int position, int length);
    int GetCaretPosition();
    // The paragraph and offset of the selection start.
    void CaretParagraph(int* paragraph, int* offset);

    // Text bookmarks.
    bool ApplyBookmarkMarks();
    void AddBookmark();
    void GotoPrevBookmark();
    void GotoNextBookmark();
    void RefreshBookmarkMarks();

    // Appearance.
    int FontSize() const;
    void SetFontSize(int size);
    void ChooseFont();

    void RegisterWord();
    int QuickMark(int digit) const { return digit >= 0 && digit <= 9 ? marks_[digit] : -1; }

    // Pop-up search from the text.
    bool IsPopupOpen() const;
    // The open pop-up is the not-found candidate menu.
    bool IsCandidateMenuOpen() const;
    void PopupSearchAtCaret();
    void ScheduleSearch(const std::u16string& text, bool selection, int wordIndex, int caretOffset, QPoint point,
                        int delay, const std::u16string& sentence, int sentenceOffset);
    void ScheduleSelectionSearch(int delay);
    void StartPopupSearch(const std::u16string& text, bool selection, int wordIndex, int caretOffset,
                          const std::u16string& sentence, int sentenceOffset, QPoint point, bool flag);
    bool ClosePopup();
    void CancelScheduledSearch();
    void ResetHover();
    void SearchInMainWindow();
    void TranslateAtCaret();
    void HandleActivate(bool active, bool byClick);
    // Hands a key (virtual-key code, modifier mask) to the open pop-up.
    bool HandPopupKey(int key, int shiftCode);
    bool IsSearchScheduled() const;
    // The text, word index and source context of the last search started.
    const std::u16string& LastSearchText() const { return lastSearchText_; }
    const std::u16string& LastSearchContext() const { return lastSearchContext_; }

    // Reading aids.
    void SetWpmMeasuring(bool on);
    void ResetWpm();
    bool IsWpmMeasuring() const { return measuring_; }
    int CountTextWords();
    int PendingWpm() const { return pendingWpm_; }
    // Reads aloud from the caret, line after line, the caret following the
    // words spoken, until the end of the text, StopReading, a failure or
    // the caret leaving the line.
    void Speak();
    void StopReading();
    bool IsSpeaking() const { return speaking_; }
    void SpellCheck();
    void MarkHistoryWords();
    void MarkCollocations();
    // Marks in red bold what `group` holds, from the caret to the end:
    // with `words` 0 the longest hit at each letter, else the first hit of
    // that many words.
    void MarkWords(MultiQarn* group, int words, uint32_t flags);

    QTextEdit* Editor() const { return edit_; }
    TRichEditHelper& Helper() const { return *helper_; }
    TUIPSMain* Window() const { return ui_; }

    // What the frame shows and asks through dialogs; tests replace them.
    // The bookmark property dialog: colour (screen form) and comment in,
    // the choice out; false on cancel.
    using PropDialogRunner = std::function<bool(QWidget* owner, const std::u16string& text, uint32_t* colour,
                                                std::u16string* comment)>;
    static void SetPropDialogRunner(PropDialogRunner runner);
    // Reading speeds recorded for named files (the reading-speed history).
    using WpmRecorder = std::function<void(const std::u16string& file, int wpm)>;
    static void SetWpmRecorder(WpmRecorder recorder);
    static const WpmRecorder& GetWpmRecorder();
    // The tick count of the reading-speed clock (milliseconds).
    using TickSource = std::function<long long()>;
    static void SetTickSource(TickSource ticks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildContextMenu();
    void RebuildLineMap();
    // The file's bookmarks, through the shared store.
    std::vector<TPSBMItem> ReadBookmarks();
    void OnTextChanged();
    void OnSearchTimer();
    bool EditorKeyPress(class QKeyEvent* key);
    bool EditorChar(char16_t ch);
    void MouseDown(QPoint pos, Qt::KeyboardModifiers modifiers);
    void MouseUp(QPoint pos, Qt::KeyboardModifiers modifiers);
    void MouseMove(QPoint pos, Qt::KeyboardModifiers modifiers);
    void RightDown(QPoint pos);
    void RightUp(QPoint pos);
    void MouseCommand(int command, QPoint pos);
    bool CaretText(int words, int extraLines, std::u16string* text, int* wordOffset, int* caretOffset,
                   std::u16string* sentence, int* sentenceOffset);
    std::u16string CurrentContext();
    void ToggleStyle(int bit);
    void ShowContextMenu(QPoint pos);
    void ClearMarks();
    void SpeakNext();
    void SpeechProgress();
    void OnSpeechTimer();
    long long Now() const;

    QTextEdit* edit_;
    QLabel* pnlWPM_;
    QMenu* popupMenu_ = nullptr;
    QTimer tmSearch_;
    QTimer tmKeyInsensible_;
    QTimer tmWPMUpdate_;
    QTimer tmTTS_;
    std::unique_ptr<TRichEditHelper> helper_;
    std::unique_ptr<TUIPSMain> dummy_;
    TUIPSMain* ui_;
    TPSBookmarkUtils* utils_;
    PSBookmarkLineMap lineMap_;

    std::u16string fileName_;
    bool readOnly_ = false;
    bool modifiedCache_ = false;
    bool loading_ = false;
    bool lineMapDirty_ = true;
    int marks_[10];
    bool storeMode_ = false;
    bool jumpMode_ = false;

    // Scheduled search.
    std::u16string searchText_;
    bool searchSelection_ = false;
    int searchWordIndex_ = 0;
    int searchCaretOffset_ = 0;
    std::u16string searchSentence_;
    int searchSentenceOffset_ = 0;
    QPoint searchPoint_{-1, -1};
    std::u16string lastSearchText_;
    std::u16string lastSearchContext_;
    // Clicks and hover.
    QPoint lastClick_{-1, -1};
    bool mouseDownPending_ = false;
    bool closedByClick_ = false;
    bool ignoreClick_ = false;
    bool simulatedClick_ = false;
    bool clickActivated_ = false;
    long long clickActivatedAt_ = 0;
    QPoint lastMouse_{-1, -1};
    int hoverStart_ = 0, hoverEnd_ = 0, hoverLine_ = 0;
    bool keyInsensible_ = false;

    // Reading aids.
    bool measuring_ = false;
    long long wpmStart_ = 0;
    int pendingWpm_ = -1;
    bool stopped_ = true;
    // Reading aloud: the line being spoken (-1: the caret's), the column
    // it is spoken from, and where that line starts in the editor.
    bool speaking_ = false;
    int speakLine_ = -1;
    int speakColumn_ = 0;
    int speakLineStart_ = -1;
};
