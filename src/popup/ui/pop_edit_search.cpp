// TPopEditFrame: the pop-up search from the text - clicks, selections, the
// resting mouse, keys and the wheel handed to an open pop-up, and the
// editor's own keys (quick marks, Ctrl+P).
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>

#include "editing/ui/rich_edit_helper.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"
#include "langproc/match_info.h"
#include "platform/ui/app_message.h"
#include "popup/popup_hooks.h"
#include "popup/popup_options.h"
#include "popup/ps_text_reading.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "program/ui/main_window.h"
#include "program/ui/ui_ps_main.h"

namespace {

// Input on the editor becomes one pending search. Left clicks are posted as kMsgPopEditMouse and
// carried out by MouseCommand when event() receives them, after the editor has dealt with the
// click; hovering and Ctrl+P go to ScheduleSearch more directly. ScheduleSearch keeps the request
// in the search members and starts tmSearch_, and OnSearchTimer passes it to StartPopupSearch,
// which fills the pop-up object shared by the frames. While a pop-up is open, keys and the wheel
// are offered to it before the editor.
constexpr int kSelectionSearchMax = 2048;
constexpr int kClickSelectionMax = 256;

// A group that holds no dictionaries counts as no group, so clicks and hovering start no search
// with it.
bool GroupHasDictionary() {
    MultiQarn* group = GetActiveDicGroup();
    return group && group->Count() > 0;
}

// The bits add up: Shift with Ctrl gives 0x6000.
int ShiftCode(Qt::KeyboardModifiers m) {
    int code = 0;
    if (m & Qt::ShiftModifier) code |= 0x2000;
    if (m & Qt::ControlModifier) code |= 0x4000;
    if (m & Qt::AltModifier) code |= 0x20008000;
    return code;
}

// Gives the Windows virtual-key code. Qt's letter and digit values equal those codes and pass
// unchanged; F5 becomes 112 + 4 = 116. For other keys 0 says there is no code, and the caller then
// does not offer the key to the pop-up.
int VirtualKeyOf(const QKeyEvent* key) {
    const int k = key->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Backspace: return 8;
    default: return 0;
    }
}

}  // namespace

bool TPopEditFrame::IsPopupOpen() const { return PSWPopupSearch().GetWindowHandle() != nullptr; }

// The candidate menu and the result window share one search object, so the active adapter tells
// which of them is open.
bool TPopEditFrame::IsCandidateMenuOpen() const {
    TPopupSearch& search = PSWPopupSearch();
    TPopupBaseWindowUser* menu = search.MenuAdapter();
    return IsPopupOpen() && menu && search.ActiveAdapter() == menu;
}

bool TPopEditFrame::IsSearchScheduled() const { return tmSearch_.isActive(); }

bool TPopEditFrame::HandPopupKey(int key, int shiftCode) {
    TPopupBaseWindowUser* adapter = PSWPopupSearch().ActiveAdapter();
    if (!IsPopupOpen() || !adapter) return false;
    // The flag is set before the key is handed over, since the key may close the pop-up. While it
    // is set, EditorKeyPress ignores Ctrl+P and the quick marks.
    tmKeyInsensible_.start(100);
    keyInsensible_ = true;
    adapter->KeyDown(key, shiftCode);
    return true;
}

// False means there is no group, no word at the caret or an empty text. The sentence is optional:
// when none is found its outputs keep what the caller put in them.
bool TPopEditFrame::CaretText(int words, int extraLines, std::u16string* text, int* wordOffset, int* caretOffset,
                              std::u16string* sentence, int* sentenceOffset) {
    MultiQarn* group = GetActiveDicGroup();
    if (!group) return false;
    __tnstrW found;
    int length = 0;
    const unsigned flags = PopupOptions().Longest ? 1u : 0u;
    // The word count takes the low 16 bits and the extra lines the high ones: 100 words and 10
    // lines give 0x000A0064.
    const uint32_t parameter = static_cast<uint32_t>(words) | (static_cast<uint32_t>(extraLines) << 16);
    if (!helper_->GetCaretWord(found, parameter, flags, wordOffset, caretOffset, group, &length)) return false;
    *text = found.ToWideString();
    if (sentence) {
        __tnstrW s;
        int position = 0;
        if (helper_->GetSentenceAtCaret(s, &position, group)) {
            *sentence = s.ToWideString();
            if (sentenceOffset) *sentenceOffset = position;
        }
    }
    return !text->empty();
}

void TPopEditFrame::PopupSearchAtCaret() {
    std::u16string text, sentence;
    int wordOffset = 0, caretOffset = 0, sentenceOffset = 0;
    if (!CaretText(40, 0, &text, &wordOffset, &caretOffset, &sentence, &sentenceOffset)) {
        // With nothing to look up at the caret, an earlier request must not fire in its place.
        CancelScheduledSearch();
        return;
    }
    const QRect caret = edit_->cursorRect();
    // This is the top of the caret in screen coordinates; OnSearchTimer moves it below the line.
    const QPoint point = edit_->viewport()->mapTo(this, caret.topLeft()) + mapToGlobal(QPoint(0, 0));
    ScheduleSearch(text, edit_->textCursor().hasSelection(), wordOffset, caretOffset, point, 0, sentence,
                   sentenceOffset);
}

// Only one request is held. A new one replaces the old and restarts the wait, so a mouse passing
// over several words searches only where it rests.
void TPopEditFrame::ScheduleSearch(const std::u16string& text, bool selection, int wordIndex, int caretOffset,
                                   QPoint point, int delay, const std::u16string& sentence, int sentenceOffset) {
    tmSearch_.stop();
    searchText_ = text;
    searchSelection_ = selection;
    searchWordIndex_ = wordIndex;
    searchCaretOffset_ = caretOffset;
    searchSentence_ = sentence;
    searchSentenceOffset_ = sentenceOffset;
    searchPoint_ = point;
    // A delay of -1 stands for the configured one.
    if (delay == -1) delay = PopupSearchWindowSettings().Delay;
    // The extra 10 ms mean that even a delay of 0 goes through the timer, after the current event
    // has been handled.
    tmSearch_.start(delay + 10);
}

void TPopEditFrame::ScheduleSelectionSearch(int delay) {
    const std::u16string selected = helper_->SelectedText();
    // Checked before the pop-up is closed, so an empty or oversized selection leaves an open one
    // alone.
    if (selected.empty() || static_cast<int>(selected.size()) > kSelectionSearchMax) return;
    ClosePopup();
    // The point (-1, -1) means the mouse position at the moment the timer fires.
    ScheduleSearch(selected, true, 0, 0, QPoint(-1, -1), delay, std::u16string(), 0);
}

void TPopEditFrame::OnSearchTimer() {
    // event() also calls this method directly; a timer still running would then start a second
    // search.
    tmSearch_.stop();
    ClosePopup();
    // If the window lost its activation during the wait, the old pop-up is closed and no new one
    // opens.
    if (!ui_->IsFormActive()) return;
    QPoint point = searchPoint_;
    if (point != QPoint(-1, -1)) {
        const QFontMetrics metrics(edit_->font());
        // Moves the point under the text line: a height of 16 and a leading of 2 add 20 pixels.
        point.ry() += metrics.height() + metrics.leading() + 2;
    } else {
        point = QCursor::pos();
    }
    StartPopupSearch(searchText_, searchSelection_, searchWordIndex_, searchCaretOffset_, searchSentence_,
                     searchSentenceOffset_, point, false);
}

// A text without a file name has no source context and answers an empty string.
std::u16string TPopEditFrame::CurrentContext() {
    if (fileName_.empty()) return {};
    int paragraph = 0, offset = 0;
    CaretParagraph(&paragraph, &offset);
    return SourceContext(fileName_, paragraph, offset);
}

void TPopEditFrame::StartPopupSearch(const std::u16string& text, bool selection, int wordIndex, int caretOffset,
                                     const std::u16string& sentence, int sentenceOffset, QPoint point, bool flag) {
    if (TUIMain* main = UIMain()) main->RepeatSearch();
    // The object is shared by the editor frames, so position, flags and word count are set anew
    // for each search instead of relying on earlier values.
    TPopupSearch& search = PSWPopupSearch();
    const QPoint at = point == QPoint(-1, -1) ? QCursor::pos() : point;
    search.x = at.x();
    search.y = at.y();
    const TPopupSearchWindowSettings& settings = PopupSearchWindowSettings();
    search.flags = 0x1000 | 0x8000000 | (flag ? 0x200000u : 0u) | (settings.ClickSearch ? 0x2000u | 0x400000u : 0u);
    search.displayFlags = GetPopupDisplayFlags(PopupOptions());
    search.linkValue1 = static_cast<uint32_t>(settings.WordNum);
    const std::u16string plain = ToSearchText(text);
    lastSearchContext_ = CurrentContext();
    PopupSearchRequest request;
    // The index was counted in the text before ToSearchText, and substr throws for a start past
    // the end, hence the clamp. With "the red fox" and index 4, the request's text is "red fox"
    // and its context the whole string.
    const size_t from = static_cast<size_t>(std::clamp(wordIndex, 0, static_cast<int>(plain.size())));
    request.text = plain.substr(from);
    request.context = plain;
    request.hasContext = true;
    request.contextOffset = static_cast<int>(from);
    request.flagByte = selection ? 1 : 0;
    request.sentence = sentence;
    request.sentenceOffset = sentenceOffset;
    lastSearchText_ = request.text;
    // The last text and context are already stored here, so they change even when no group is
    // there to search.
    if (!GetActiveDicGroup()) return;
    search.DoSearch(this, nullptr, request, caretOffset, GetPopupSearchFlags(PopupOptions()) + 0x20F,
                    lastSearchContext_);
}

// The main window is told first, whether or not a pop-up is open. closedByClick_ is set only when
// Close reports success; MouseUp uses it to tell a closing click from a repeated one.
bool TPopEditFrame::ClosePopup() {
    if (TUIMain* main = UIMain()) SendAppMessage(main->GetHandle(), 0x8202, 0, 0);
    const bool closed = PSWPopupSearch().Close();
    if (closed) closedByClick_ = true;
    return closed;
}

void TPopEditFrame::CancelScheduledSearch() { tmSearch_.stop(); }

// Besides stopping the timer this forgets the hovered word. A range of 0 to 0 equals no real word,
// so MouseMove treats the next one as new, even if it is the same word again.
void TPopEditFrame::ResetHover() {
    CancelScheduledSearch();
    hoverStart_ = hoverEnd_ = hoverLine_ = 0;
    ClosePopup();
}

void TPopEditFrame::SearchInMainWindow() {
    TUIMain* main = UIMain();
    if (!main) return;
    main->BringToFront();
    // With a pop-up open, the text it was started from is sent on from its word index; otherwise
    // the single word at the caret is taken.
    if (IsPopupOpen()) {
        CancelScheduledSearch();
        const size_t from = static_cast<size_t>(std::clamp(searchWordIndex_, 0, static_cast<int>(searchText_.size())));
        main->SetWordText(searchText_.substr(from).c_str(), true);
        return;
    }
    std::u16string text;
    int wordOffset = 0, caretOffset = 0;
    if (!CaretText(1, 0, &text, &wordOffset, &caretOffset, nullptr, nullptr)) return;
    main->SetWordText(text.substr(static_cast<size_t>(std::clamp(wordOffset, 0, static_cast<int>(text.size())))).c_str(),
                      true);
}

void TPopEditFrame::TranslateAtCaret() {
    // The translation asks for its key when none is set.
    TPopupServices& s = PopupServices();
    if (!s.translate) return;
    // The selection, else up to 100 words over the caret's line and the
    // ten lines after it, from the caret's word on.
    std::u16string text;
    int wordOffset = 0, caretOffset = 0;
    if (!CaretText(100, 10, &text, &wordOffset, &caretOffset, nullptr, nullptr)) return;
    // Cuts what stands before the caret's word: offset 4 in "the red fox" leaves "red fox".
    text.erase(0, static_cast<size_t>(std::clamp(wordOffset, 0, static_cast<int>(text.size()))));
    if (text.empty()) return;
    const QPoint at = edit_->viewport()->mapToGlobal(edit_->cursorRect().bottomLeft());
    searchPoint_ = at;
    ClosePopup();
    s.translate(this, at.x(), at.y(), text);
}

void TPopEditFrame::HandleActivate(bool active, bool byClick) {
    if (!active) {
        // Losing activation does not close the pop-up outright; the search object is asked to
        // start its own check.
        PSWPopupSearch().StartCloseCheck();
        return;
    }
    if (byClick) {
        // Noted so that MouseDown can recognise the click that brought the window to the front.
        clickActivated_ = true;
        clickActivatedAt_ = Now();
    }
}

// --- mouse --------------------------------------------------------------

void TPopEditFrame::MouseDown(QPoint, Qt::KeyboardModifiers) {
    // Cleared at each press, so that on release the flag speaks of this click only.
    closedByClick_ = false;
    if (!ui_->IsAutoPopup() || !GroupHasDictionary()) return;
    // Posted, not called: the pop-up is closed and mouseDownPending_ set when the message arrives,
    // and MouseUp acts only if that has happened.
    if (!simulatedClick_) PostAppMessage(this, kMsgPopEditMouse, 2, 0);
    if (clickActivated_) {
        clickActivated_ = false;
        // A press within 200 ms of the activating click only activates the window: MouseUp drops
        // the flag and starts no search.
        if (Now() - clickActivatedAt_ < 200) ignoreClick_ = true;
    }
}

void TPopEditFrame::MouseUp(QPoint pos, Qt::KeyboardModifiers modifiers) {
    if (simulatedClick_ || !mouseDownPending_) return;
    mouseDownPending_ = false;
    const bool ctrl = modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (ignoreClick_) {
        ignoreClick_ = false;
        return;
    }
    if (!ctrl && (!ui_->IsAutoPopup() || !GroupHasDictionary())) {
        ClosePopup();
        return;
    }
    // A second release within 3 pixels of the last starts nothing and forgets the spot: after
    // (100, 50), a release at (102, 49) is ignored. A click that closed a pop-up skips this test,
    // so the same word can be searched again.
    if (!closedByClick_) {
        if (std::abs(pos.x() - lastClick_.x()) <= 3 && std::abs(pos.y() - lastClick_.y()) <= 3) {
            lastClick_ = QPoint(-1, -1);
            return;
        }
        lastClick_ = pos;
    }
    // Long selections start no search on release; with Ctrl the limit does not apply.
    if (!ctrl && static_cast<int>(helper_->SelectedText().size()) > kClickSelectionMax) return;
    // Packs y into the high and x into the low 16 bits: (120, 45) becomes 0x002D0078. event()
    // reads both halves as signed, so a release left of or above the viewport keeps its negative
    // values.
    PostAppMessage(this, kMsgPopEditMouse, ctrl ? 4 : 1,
                   static_cast<intptr_t>((static_cast<uint32_t>(pos.y()) << 16) | (static_cast<uint32_t>(pos.x()) & 0xFFFF)));
}

void TPopEditFrame::MouseCommand(int command, QPoint) {
    switch (command) {
    case 1:
        // With click search on, the word at the caret is looked up; with it off, only a selection
        // starts a search.
        if (PopupSearchWindowSettings().ClickSearch) PopupSearchAtCaret();
        else ScheduleSelectionSearch(PopupSearchWindowSettings().Delay);
        break;
    case 2:
        ClosePopup();
        CancelScheduledSearch();
        // Set after ClosePopup, and the release that belongs to this press consumes it.
        mouseDownPending_ = true;
        break;
    case 3: ClosePopup(); break;
    case 4: TranslateAtCaret(); break;
    default: break;
    }
}

void TPopEditFrame::MouseMove(QPoint pos, Qt::KeyboardModifiers modifiers) {
    // A move event that reports the same position changes nothing, so a resting mouse does not
    // restart the delay.
    if (pos == lastMouse_) return;
    lastMouse_ = pos;
    if (modifiers & Qt::ControlModifier) return;
    // A real movement ends the repeated-click test, so a later click on the old spot counts as
    // new.
    lastClick_ = QPoint(-1, -1);
    const bool selected = edit_->textCursor().hasSelection();
    if (!ui_->IsAutoPopup() || !GroupHasDictionary() || mouseDownPending_ || selected ||
        PopupSearchWindowSettings().ClickSearch)
        return;
    // An inactive window still follows the mouse while a pop-up is open.
    if (!ui_->IsFormActive() && !IsPopupOpen()) return;
    if (!edit_->viewport()->rect().contains(pos)) {
        ResetHover();
        return;
    }
    const QTextCursor at = edit_->cursorForPosition(pos);
    const QTextBlock block = at.block();
    const int line = block.blockNumber();
    const int column = at.positionInBlock();
    // The character must lie under the mouse, not only nearest to it.
    const QRect caret = edit_->cursorRect(at);
    if (pos.x() < caret.left() - 1 && column == 0) return;
    std::u16string text = block.text().toStdU16String();
    // For longest matching the next line is added, so that an expression can run over the line
    // break.
    if (PopupOptions().Longest && block.next().isValid()) text += u'\n' + block.next().text().toStdU16String();
    if (column >= static_cast<int>(text.size())) return;
    MultiQarn* group = GetActiveDicGroup();
    TLangProc* proc = group ? group->GetLangProc() : nullptr;
    int start = 0, end = 0, context = 0;
    if (!proc || !proc->GetWordRange(text.c_str(), column, &start, &end, &context, PopupOptions().Longest, 10, false)) {
        ResetHover();
        return;
    }
    while (context < start && text[static_cast<size_t>(context)] <= u' ') ++context;
    // While the mouse stays on the same word, the pending search or open pop-up is left alone.
    if (start >= end || (line == hoverLine_ && start == hoverStart_ && end == hoverEnd_)) return;
    hoverStart_ = start;
    hoverEnd_ = end;
    hoverLine_ = line;
    ClosePopup();
    // The offsets are rebased to the cut text: with context 10, start 14, end 25 and column 16, it
    // has 15 units, word index 4 and caret offset 2.
    ScheduleSearch(text.substr(static_cast<size_t>(context), static_cast<size_t>(end - context)), false,
                   start - context, column - start, edit_->viewport()->mapToGlobal(pos),
                   PopupSearchWindowSettings().Delay, std::u16string(), 0);
}

void TPopEditFrame::RightDown(QPoint pos) {
    if (!ui_->IsAutoPopup() || !KickProgramFlag) return;
    const std::u16string selected = helper_->SelectedText();
    if (selected.empty()) {
        simulatedClick_ = true;
        // The caret moves to the click first, because CaretText reads the word at the caret.
        edit_->setTextCursor(edit_->cursorForPosition(pos));
        simulatedClick_ = false;
        std::u16string text;
        int wordOffset = 0, caretOffset = 0;
        if (CaretText(40, 0, &text, &wordOffset, &caretOffset, nullptr, nullptr)) {
            ClosePopup();
            MatchArray matches;
            MultiQarn* group = GetActiveDicGroup();
            const std::u16string from = text.substr(static_cast<size_t>(std::clamp(wordOffset, 0, static_cast<int>(text.size()))));
            if (group && group->LangProcSearch(from.c_str(), text.c_str(), wordOffset,
                                               GetPopupSearchFlags(PopupOptions()) + 0x20F, &matches) > 0 &&
                matches.Count() > 0)
                KickProgram(matches.Last()->word.c_str());
            // The pop-up search follows whether or not the lookup gave a word for KickProgram.
            PopupSearchAtCaret();
        }
        return;
    }
    if (static_cast<int>(selected.size()) > kSelectionSearchMax) return;
    // A selection is handed over as it stands, without a lookup or a pop-up search.
    ClosePopup();
    KickProgram(selected.c_str());
}

void TPopEditFrame::RightUp(QPoint pos) {
    if (ui_->IsAutoPopup()) return;
    // Over an open result pop-up, the right button repeats the stored search at the mouse with the
    // flag set. Over the candidate menu, or with nothing open, the context menu comes up instead.
    if (IsPopupOpen() && !IsCandidateMenuOpen()) {
        ClosePopup();
        StartPopupSearch(searchText_, searchSelection_, searchWordIndex_, searchCaretOffset_, std::u16string(), 0,
                         QPoint(-1, -1), true);
        return;
    }
    ResetHover();
    ShowContextMenu(pos);
}

// --- keys ---------------------------------------------------------------

bool TPopEditFrame::EditorKeyPress(QKeyEvent* key) {
    // Other modifiers, such as the keypad's, are masked out; otherwise the exact comparisons with
    // Ctrl below would fail for those keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The pop-up comes first: an Esc it receives neither stops the reading nor switches the store
    // mode. A key without a virtual-key code goes on to the editor's own handling.
    if (IsPopupOpen()) {
        const int vk = VirtualKeyOf(key);
        if (vk && HandPopupKey(vk, ShiftCode(mods))) return true;
    }
    if (key->key() == Qt::Key_Escape) {
        StopReading();
        jumpMode_ = false;
        // Esc arms the storing of a quick mark or, pressed again, disarms it. Store and jump mode
        // exclude each other, so each shortcut clears the other's flag.
        storeMode_ = !storeMode_;
        return true;
    }
    if (key->key() == Qt::Key_Q && mods == Qt::ControlModifier) {
        storeMode_ = false;
        jumpMode_ = !jumpMode_;
        return true;
    }
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && mods == Qt::ControlModifier) {
        QScrollBar* bar = edit_->verticalScrollBar();
        // Scrolls the view by one step while the caret stays where it is.
        bar->setValue(bar->value() + (key->key() == Qt::Key_Down ? 1 : -1) * bar->singleStep());
        return true;
    }
    if (key->key() == Qt::Key_P && mods == Qt::ControlModifier) {
        if (!keyInsensible_) PopupSearchAtCaret();
        return true;
    }
    if (key->key() == Qt::Key_F8 && mods == Qt::ControlModifier) {
        Speak();
        return true;
    }
    const QString typed = key->text();
    // Keys that yield no text, such as Shift alone, leave the armed mode waiting for its digit.
    if (typed.size() == 1 && !keyInsensible_ && (storeMode_ || jumpMode_)) EditorChar(typed.at(0).unicode());
    return false;
}

// The quick marks; the digit still reaches the text (answers false).
bool TPopEditFrame::EditorChar(char16_t ch) {
    // Only 1 to 9 count; 0, like other characters, just ends the mode.
    const bool digit = ch >= u'1' && ch <= u'9';
    if (storeMode_) {
        storeMode_ = false;
        if (digit) marks_[ch - u'0'] = helper_->GetSelStart();
    } else if (jumpMode_) {
        jumpMode_ = false;
        if (digit) helper_->SetSel(marks_[ch - u'0'], marks_[ch - u'0']);
    }
    return false;
}

bool TPopEditFrame::eventFilter(QObject* watched, QEvent* event) {
    // A click on the reading-speed panel asks whether to finish; Yes stops the clock and shows the
    // result.
    if (watched == static_cast<QObject*>(pnlWPM_) && event->type() == QEvent::MouseButtonRelease) {
        if (ShowMessageBox(this, GetResText(0x1000013B), GetResText(0x1000013C), kMbYesNo | kMbIconQuestion) == kIdYes)
            SetWpmMeasuring(false);
        return true;
    }
    if (watched == edit_ && event->type() == QEvent::KeyPress) return EditorKeyPress(static_cast<QKeyEvent*>(event));
    if (watched != edit_->viewport()) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    // The button handlers only observe: the event goes on, so the editor still places its caret
    // and selection.
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) MouseDown(m->position().toPoint(), m->modifiers());
        else if (m->button() == Qt::RightButton) RightDown(m->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) MouseUp(m->position().toPoint(), m->modifiers());
        else if (m->button() == Qt::RightButton) RightUp(m->position().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Moves with a button held are left out, so dragging a selection is not taken for
        // hovering.
        if (m->buttons() == Qt::NoButton) MouseMove(m->position().toPoint(), m->modifiers());
        break;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(event);
        const Qt::KeyboardModifiers mods = w->modifiers();
        if (IsPopupOpen()) {
            QWidget* popup = PSWPopupSearch().GetWindowHandle();
            // The wheel event is rebuilt because its local position must be in the pop-up's
            // coordinates. Answering true then keeps the text behind it from scrolling.
            QWheelEvent copy(popup->mapFromGlobal(w->globalPosition()), w->globalPosition(), w->pixelDelta(),
                             w->angleDelta(), w->buttons(), mods, w->phase(), w->inverted());
            QApplication::sendEvent(popup, &copy);
            return true;
        }
        if (mods == Qt::ControlModifier && w->angleDelta().y() != 0) {
            // One point per event, however far the wheel turned; purely horizontal scrolling is
            // excluded by the test above.
            SetFontSize(FontSize() + (w->angleDelta().y() > 0 ? 1 : -1));
            return true;
        }
        break;
    }
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

bool TPopEditFrame::event(QEvent* event) {
    if (event->type() == AppMessage::EventType()) {
        auto* m = static_cast<AppMessage*>(event);
        if (m->code == kMsgPopEditMouse) {
            const QPoint pos(static_cast<int16_t>(m->lParam & 0xFFFF), static_cast<int16_t>((m->lParam >> 16) & 0xFFFF));
            MouseCommand(static_cast<int>(m->wParam), pos);
            return true;
        }
        if (m->code == 0x8201 || m->code == 0x8202) {
            TUIMain* main = UIMain();
            uintptr_t w = m->wParam;
            if (m->code == 0x8201 && (w & 0xFF) == 'G') w += 0x1000;
            // These two messages are relayed to the main window and its answer is passed back;
            // without a main window the answer is 0.
            m->result = main ? SendAppMessage(main->GetHandle(), m->code, w, m->lParam) : 0;
            return true;
        }
        if (m->code == 0x8224 && m->wParam == 1) {
            MatchArray& hits = PSWPopupSearch().Hits();
            if (hits.Count() > 0) {
                // The word is copied before OnSearchTimer closes the pop-up and searches anew, as
                // the hits belong to the shared search object. The new search starts at once and
                // reuses the stored point.
                searchText_ = hits[0]->word.ToWideString();
                searchSelection_ = false;
                searchWordIndex_ = searchCaretOffset_ = 0;
                searchSentence_.clear();
                OnSearchTimer();
            }
            return true;
        }
        if (m->code == kMsgSpeechProgress) {
            SpeechProgress();
            return true;
        }
        if (m->code == 0x70B) {
            m->result = 1;
            return true;
        }
    }
    return QFrame::event(event);
}
