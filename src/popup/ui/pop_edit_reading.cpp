// TPopEditFrame: the reading aids - the reading-speed measurement, reading
// aloud, the spell check against the active group and the marking of
// dictionary words in the text.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <memory>

#include "dictionary/dic_header.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "editing/ui/rich_edit_helper.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "groups/unknown_words.h"
#include "history/history_file.h"
#include "history/que_history.h"
#include "history/word_history.h"
#include "langproc/langproc.h"
#include "langproc/match_info.h"
#include "popup/popup_options.h"
#include "popup/ps_text_reading.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/popup_services.h"
#include "program/ui/ui_ps_main.h"
#include "render/font_attr.h"

namespace {

// Three aids share the editor's text blocks here: the speed clock, reading aloud and the marking
// of words. Speech runs one line at a time: SpeakNext hands a line over and returns, and
// SpeechProgress or OnSpeechTimer calls it again once that line has ended. The flag stopped_
// serves both speech and marking: Speak and MarkWords clear it, StopReading sets it. Marking
// changes only character formats and puts the modified state back afterwards, so a marked text
// does not count as edited.
constexpr int kMaxWpm = 500;

// MarkWords steps over these units after a start without a hit, so "well-known" is tried once from
// its "w" and not again from "known".
bool IsWordUnit(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == 0x30FC || c == u'\'' || c == u'_' || c == 0x2019;
}

// Lookups begin only at such a letter. In "3rd" the digit is stepped over and the lookup starts at
// "rd".
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

// Asking for the state already held does nothing, so a second stop neither reports nor records
// again.
void TPopEditFrame::SetWpmMeasuring(bool on) {
    if (on == measuring_) return;
    if (on) {
        wpmStart_ = Now();
        tmWPMUpdate_.start();
        pnlWPM_->setText(QString());
        pnlWPM_->show();
    } else {
        tmWPMUpdate_.stop();
        pnlWPM_->setText(QString());
        pnlWPM_->hide();
        const int words = CountTextWords();
        // A text without words ends the measurement silently and leaves pendingWpm_ as it was.
        if (words > 0) {
            const long long elapsed = Now() - wpmStart_;
            const int wpm = WordsPerMinute(words, elapsed);
            if (!fileName_.empty()) {
                // A speed above the limit is kept out of the history but still shown: 600 is
                // reported in the message and not recorded.
                if (wpm <= kMaxWpm && GetWpmRecorder()) GetWpmRecorder()(fileName_, wpm);
                pendingWpm_ = -1;
            } else {
                // A text without a name has nothing to be recorded under, so its speed waits here
                // for PendingWpm; -1 means none is waiting.
                pendingWpm_ = wpm;
            }
            // The time is split into minutes and seconds: 125000 ms gives 2 and 5.
            const __tnstrW text = FormatStr(GetResText(0x1000013A), wpm, words, static_cast<int>(elapsed / 60000),
                                            static_cast<int>(elapsed / 1000 % 60));
            ShowMessageBox(this, text.c_str(), u"", kMbOk);
        }
    }
    measuring_ = on;
}

// Drops a running measurement without counting, recording or showing anything; a pending speed
// stays.
void TPopEditFrame::ResetWpm() {
    measuring_ = false;
    tmWPMUpdate_.stop();
    pnlWPM_->setText(QString());
    pnlWPM_->hide();
}

int TPopEditFrame::CountTextWords() {
    std::vector<std::u16string> lines;
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdU16String());
    // The leading :: is needed, because inside the class the plain name would find this member
    // instead of the free function.
    return ::CountTextWords(lines);
}

void TPopEditFrame::Speak() {
    TPopupServices& s = PopupServices();
    if (!s.speakLine || !s.speechAvailable || !s.speechAvailable()) {
        if (s.showSpeechUnavailable) s.showSpeechUnavailable(this);
        return;
    }
    stopped_ = false;
    const QTextCursor caret = edit_->textCursor();
    // The column is counted from the line's start: with the line at 100 and a selection from 110
    // to 115 in it, reading starts at column 10.
    speakColumn_ = caret.selectionStart() - caret.block().position();
    speakLine_ = -1;
    SpeakNext();
}

// The loop only passes over lines with nothing left to say. It returns as soon as one line has
// been handed to the speech, so the window stays responsive while that line is spoken.
void TPopEditFrame::SpeakNext() {
    TPopupServices& s = PopupServices();
    while (!stopped_) {
        const QTextBlock block =
            speakLine_ < 0 ? edit_->textCursor().block() : edit_->document()->findBlockByNumber(speakLine_);
        if (!block.isValid()) {
            // The end of the text.
            speaking_ = false;
            return;
        }
        speakLine_ = block.blockNumber();
        const QString rest = block.text().mid(speakColumn_);
        // With the caret at the end of a line the rest is empty, and reading starts with the next
        // line. The column goes back to 0 because only the first line may begin in its middle.
        if (rest.isEmpty()) {
            speakColumn_ = 0;
            ++speakLine_;
            continue;
        }
        if (s.speakLine(rest.toStdU16String(), this) != 0) {
            // Reading is ended before the notice is shown, so no timer or flag still says that it
            // goes on.
            StopReading();
            if (s.showSpeechUnavailable) s.showSpeechUnavailable(this);
            return;
        }
        speaking_ = true;
        speakLineStart_ = block.position();
        // The caret has to move onto each new line: both follow-up methods compare its block with
        // speakLineStart_ and would otherwise take the reading as abandoned.
        helper_->SetSel(speakLineStart_ + speakColumn_, speakLineStart_ + speakColumn_);
        // Cloud speech tells no progress: the timer sees when it ends.
        if (s.cloudSpeechPlaying && s.cloudSpeechPlaying()) tmTTS_.start();
        return;
    }
}

void TPopEditFrame::SpeechProgress() {
    TPopupServices& s = PopupServices();
    if (!speaking_) return;
    // A caret moved to another line ends the reading; moving within the line does not.
    if (stopped_ || edit_->textCursor().block().position() != speakLineStart_) {
        StopReading();
        return;
    }
    int offset = 0;
    // A state of -1 means the line is done and the next one follows; a service without
    // speechPosition is treated the same way.
    const int state = s.speechPosition ? s.speechPosition(&offset) : -1;
    if (state == -1) {
        speakColumn_ = 0;
        ++speakLine_;
        SpeakNext();
    } else if (state == 1 && offset >= 0) {
        // The offset counts within the part handed over, so the starting column is added: line
        // start 200, column 5 and offset 12 put the caret at 217.
        const int at = speakLineStart_ + speakColumn_ + offset;
        helper_->SetSel(at, at);
    }
}

void TPopEditFrame::OnSpeechTimer() {
    if (stopped_ || !speaking_) return;
    TPopupServices& s = PopupServices();
    // While the line still plays the timer is only started again, so this method notices a caret
    // that left the line only after the playing has ended.
    if (s.cloudSpeechPlaying && s.cloudSpeechPlaying()) {
        tmTTS_.start();
        return;
    }
    if (edit_->textCursor().block().position() != speakLineStart_) {
        StopReading();
        return;
    }
    speakColumn_ = 0;
    ++speakLine_;
    SpeakNext();
}

void TPopEditFrame::StopReading() {
    tmTTS_.stop();
    // MarkWords reads this flag too, which is how a stop reaches a running marking.
    stopped_ = true;
    // The stop reaches the speech only while this editor speaks: Esc and
    // the window's questions also stop a marking, and must not cut the
    // speech another window started.
    if (speaking_ && PopupServices().stopSpeaking) PopupServices().stopSpeaking();
    speaking_ = false;
}

// Selects the first unknown word from the caret on, so repeated calls walk through the text. When
// nothing is found the caret stays and no message appears.
void TPopEditFrame::SpellCheck() {
    MultiQarn* group = GetActiveDicGroup();
    if (!group) return;
    // With a selection, such as the word found by the call before, the caret is moved on before
    // the search begins.
    if (edit_->textCursor().hasSelection()) helper_->NextWord(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextCursor caret = edit_->textCursor();
    int column = caret.positionInBlock();
    const uint32_t flags = GetPopupSearchFlags(PopupOptions()) + 0x20F;
    // Only the caret's line is searched from a column; the step sets it to 0 for the lines that
    // follow.
    for (QTextBlock b = caret.block(); b.isValid(); b = b.next(), column = 0) {
        const std::u16string text = b.text().toStdU16String();
        if (text.empty()) continue;
        int position = column, length = 0;
        const int found = FindNextUnknownWord(group, flags, text.c_str(), &position, &length);
        if (found < 0) continue;
        // Override cursors stack, so each way out needs exactly one restore.
        QApplication::restoreOverrideCursor();
        // The hit is relative to its line: 14 in a line that starts at 300 selects from 314.
        helper_->SetSelStartLength(b.position() + found, length);
        edit_->ensureCursorVisible();
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Merging touches only the properties set here, so font family and size survive, but bold, italic,
// underline and colour are reset throughout the text, whatever put them there.
void TPopEditFrame::ClearMarks() {
    const bool modified = helper_->IsModified();
    QTextCursor all(edit_->document());
    all.select(QTextCursor::Document);
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setForeground(edit_->palette().color(QPalette::Text));
    all.mergeCharFormat(plain);
    // A format change marks the document as modified, so an unmodified text gets its state back.
    if (!modified) helper_->ClearModified();
}

void TPopEditFrame::MarkHistoryWords() {
    // The words searched a moment ago are still queued for the file.
    FlushHistory();
    TWordHistory history;
    if (!history.ReadHistory(false, false, 0)) {
        // No history yet is an empty one; a file that is there but cannot
        // be read is said so.
        FileStatInfo info;
        const __tnstrW file = QarnHistory().history_file().GetFileName();
        if (Fio().StatPath(PathToNative(file.c_str()), &info) != 0) {
            ClearMarks();
            return;
        }
        ShowMessageBox(this, GetResText(0x1000026D), GetResText(0x10000314), kMbOk);
        return;
    }
    ClearMarks();
    if (history.Count() == 0) return;
    edit_->viewport()->repaint();
    // The history's words become a dictionary of their own in a temporary
    // file, which goes on every way out of here.
    __tnstrW path;
    if (!MakeTempFileName(u"MH", u".dic", path)) return;
    // Locals are destroyed in reverse order: the group declared further down goes first, and the
    // file is removed after it.
    struct RemoveFile {
        const __tnstrW& path;
        ~RemoveFile() { Fio().Remove(PathToNative(path.c_str())); }
    } remove{path};
    // In the active group's language, so the words are keyed as its
    // processor keys the text.
    int32_t language = -1;
    if (MultiQarn* active = GetActiveDicGroup(); active && active->Dic(0) && active->Dic(0)->header())
        language = static_cast<int32_t>(active->Dic(0)->header()->LangProcId());
    Qarn* dic = FindOrNewQarn(path.c_str());
    if (!dic) return;
    const bool made = dic->Create(path.c_str(), u"MH", 0, DicHeader::kTypeKeyCoding, language) == 0;
    // Closed and released before the result is looked at, so a failed Create gives the object back
    // as well.
    dic->Close();
    dic->Release();
    if (!made) return;
    MultiQarn group;
    if (group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) return;
    group.SetFastMode(true);
    TLangProc* processor = group.GetLangProc();
    for (int i = 0; i < history.Count(); ++i) {
        const char16_t* word = history[i]->text.c_str();
        if (!word || !*word) continue;
        Japa empty;
        // Without a processor the word itself serves as its key.
        const __tnstrW key = processor ? processor->MakeKey(word) : __tnstrW(word);
        // The entry's content stays empty because the marking needs only the word to be found.
        group.Record(key.c_str(), &empty, 0);
    }
    MarkWords(&group, 0, (GetPopupSearchFlags(PopupOptions()) & ~0x20030u) | 0x40000000u);
    group.CloseAll();
}

// Marks the two-word hits of the active group. Without a group the earlier marks stay.
void TPopEditFrame::MarkCollocations() {
    MultiQarn* group = GetActiveDicGroup();
    if (!group) return;
    ClearMarks();
    edit_->viewport()->repaint();
    MarkWords(group, 2, GetPopupSearchFlags(PopupOptions()) & ~0x20030u);
}

// Starts at the beginning of the caret's line, even when the caret stands in its middle.
void TPopEditFrame::MarkWords(MultiQarn* group, int words, uint32_t flags) {
    const QTextCursor saved = edit_->textCursor();
    const bool modified = helper_->IsModified();
    stopped_ = false;
    if (saved.hasSelection()) helper_->NextWord(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer clock;
    clock.start();
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setFontItalic(false);
    mark.setFontUnderline(false);
    mark.setForeground(QColor(255, 0, 0));
    edit_->setUpdatesEnabled(false);
    // Keeps the slots on the editor's own signals from running for every mark; it lasts until the
    // method returns, so restoring the caret is silent too.
    const QSignalBlocker block(edit_);
    for (QTextBlock b = edit_->textCursor().block(); b.isValid(); b = b.next()) {
        std::u16string text = b.text().toStdU16String();
        // A word hyphenated at the line end is looked up whole: the part on
        // the first line is marked by its offsets there.
        std::u16string joined;
        if (b.next().isValid() && JoinHyphenated(text, b.next().text().toStdU16String(), joined)) text = joined;
        // A block's length includes its separator: "hello" has length 6 and 5 units of its own.
        const int ownLength = b.length() - 1;
        for (size_t i = 0; i < text.size();) {
            if (!IsAsciiLetter(text[i])) {
                ++i;
                continue;
            }
            MatchArray matches;
            int taken = 0;
            // The search answers the length of the longest headword at the
            // start of the text it is given (the position is the caret's
            // within that text); its hits say how many words each has.
            const int longest = group->LangProcSearch(text.c_str() + i, text.c_str(), 0, flags, &matches);
            if (longest > 0 && words == 0) {
                taken = longest;
            } else if (longest > 0) {
                for (int m = 0; m < matches.Count() && taken == 0; ++m) {
                    // A hit may be a stored headword (key, TAB, word): its
                    // words are the shown part's.
                    const std::u16string shown = GetDisplayWord(matches[m]->word.c_str());
                    // The count must match exactly. The shown word can be longer than the text it
                    // matched, so 12 units with a longest match of 9 mark 9.
                    if (::CountWords(shown.c_str()) == words)
                        taken = std::min(static_cast<int>(shown.size()), longest);
                }
            }
            if (taken > 0) {
                const int from = static_cast<int>(i);
                // Keeps the mark on this line: a hit of 7 units from 3 in a line of 8 ends at 8,
                // not 10.
                const int to = std::min(from + taken, ownLength);
                if (to > from) {
                    QTextCursor c(edit_->document());
                    c.setPosition(b.position() + from);
                    c.setPosition(b.position() + to, QTextCursor::KeepAnchor);
                    c.mergeCharFormat(mark);
                }
                // Continues behind the hit, so marks never overlap.
                i += static_cast<size_t>(taken);
            } else {
                while (i < text.size() && IsWordUnit(text[i])) ++i;
            }
            // Twice a second at most, the marks so far are painted and events run; this is when
            // Esc can reach StopReading.
            if (clock.elapsed() >= 500) {
                clock.restart();
                edit_->setUpdatesEnabled(true);
                QApplication::processEvents();
                edit_->setUpdatesEnabled(false);
            }
        }
        // A stop takes effect between lines; the line in progress is finished first.
        if (stopped_) break;
    }
    edit_->setUpdatesEnabled(true);
    edit_->viewport()->update();
    QApplication::restoreOverrideCursor();
    edit_->setTextCursor(saved);
    if (!modified) helper_->ClearModified();
}
