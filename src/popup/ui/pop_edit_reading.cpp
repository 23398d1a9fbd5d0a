// TPopEditFrame: the reading aids - the reading-speed measurement, reading
// aloud, the spell check against the active group and the marking of
// dictionary words in the text.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

#include "app/unknown_words.h"
#include "app/ui/shell/ui_ps_main.h"
#include "editing/ui/rich_edit_helper.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "langproc/match_info.h"
#include "popup/popup_options.h"
#include "popup/ps_text_reading.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/popup_services.h"
#include "render/font_attr.h"

namespace {

constexpr int kMaxWpm = 500;

bool IsWordUnit(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == 0x30FC || c == u'\'' || c == u'_' || c == 0x2019;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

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
        if (words > 0) {
            const long long elapsed = Now() - wpmStart_;
            const int wpm = WordsPerMinute(words, elapsed);
            if (!fileName_.empty()) {
                if (wpm <= kMaxWpm && GetWpmRecorder()) GetWpmRecorder()(fileName_, wpm);
                pendingWpm_ = -1;
            } else {
                pendingWpm_ = wpm;
            }
            const __tnstrW text = FormatStr(GetResText(0x1000013A), wpm, words, static_cast<int>(elapsed / 60000),
                                            static_cast<int>(elapsed / 1000 % 60));
            ShowMessageBox(this, text.c_str(), u"", kMbOk);
        }
    }
    measuring_ = on;
}

void TPopEditFrame::ResetWpm() {
    measuring_ = false;
    tmWPMUpdate_.stop();
    pnlWPM_->setText(QString());
    pnlWPM_->hide();
}

int TPopEditFrame::CountTextWords() {
    std::vector<std::u16string> lines;
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdU16String());
    return ::CountTextWords(lines);
}

void TPopEditFrame::Speak() {
    // Reading aloud goes through the speech service; without one there is
    // no voice and nothing starts.
    if (!PopupServices().speak) return;
    stopped_ = false;
    const QTextBlock block = edit_->textCursor().block();
    const int column = edit_->textCursor().positionInBlock();
    const std::u16string line = block.text().toStdU16String();
    if (column < static_cast<int>(line.size())) PopupServices().speak(line.substr(static_cast<size_t>(column)));
}

void TPopEditFrame::StopReading() {
    tmTTS_.stop();
    stopped_ = true;
}

void TPopEditFrame::SpellCheck() {
    MultiQarn* group = GetActiveDicGroup();
    if (!group) return;
    if (edit_->textCursor().hasSelection()) helper_->NextWord(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextCursor caret = edit_->textCursor();
    int column = caret.positionInBlock();
    const uint32_t flags = GetPopupSearchFlags(PopupOptions()) + 0x20F;
    for (QTextBlock b = caret.block(); b.isValid(); b = b.next(), column = 0) {
        const std::u16string text = b.text().toStdU16String();
        if (text.empty()) continue;
        int position = column, length = 0;
        const int found = FindNextUnknownWord(group, flags, text.c_str(), &position, &length);
        if (found < 0) continue;
        QApplication::restoreOverrideCursor();
        helper_->SetSelStartLength(b.position() + found, length);
        edit_->ensureCursorVisible();
        return;
    }
    QApplication::restoreOverrideCursor();
}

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
    if (!modified) helper_->ClearModified();
}

void TPopEditFrame::MarkHistoryWords() {
    // The search history's words come from its service; until it exists
    // the history cannot be read.
    ShowMessageBox(this, GetResText(0x1000026D), GetResText(0x10000314), kMbOk);
}

void TPopEditFrame::MarkCollocations() {
    MultiQarn* group = GetActiveDicGroup();
    if (!group) return;
    ClearMarks();
    edit_->viewport()->repaint();
    MarkWords(group, 2, GetPopupSearchFlags(PopupOptions()) & ~0x20030u);
}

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
    const QSignalBlocker block(edit_);
    for (QTextBlock b = edit_->textCursor().block(); b.isValid(); b = b.next()) {
        std::u16string text = b.text().toStdU16String();
        // A word hyphenated at the line end is looked up whole: the part on
        // the first line is marked by its offsets there.
        std::u16string joined;
        if (b.next().isValid() && JoinHyphenated(text, b.next().text().toStdU16String(), joined)) text = joined;
        const int ownLength = b.length() - 1;
        for (size_t i = 0; i < text.size();) {
            if (!IsAsciiLetter(text[i])) {
                ++i;
                continue;
            }
            MatchArray matches;
            int taken = 0;
            if (group->LangProcSearch(text.c_str() + i, text.c_str(), static_cast<int>(i), flags, &matches) > 0) {
                for (int m = 0; m < matches.Count(); ++m) {
                    const int length = static_cast<int>(matches[m]->word.view().size());
                    const int n = ::CountWords(matches[m]->word.c_str());
                    if (words == 0 ? length > taken : (n == words && taken == 0)) taken = length;
                }
            }
            if (taken > 0) {
                const int from = static_cast<int>(i);
                const int to = std::min(from + taken, ownLength);
                if (to > from) {
                    QTextCursor c(edit_->document());
                    c.setPosition(b.position() + from);
                    c.setPosition(b.position() + to, QTextCursor::KeepAnchor);
                    c.mergeCharFormat(mark);
                }
                i += static_cast<size_t>(taken);
            } else {
                while (i < text.size() && IsWordUnit(text[i])) ++i;
            }
            if (clock.elapsed() >= 500) {
                clock.restart();
                edit_->setUpdatesEnabled(true);
                QApplication::processEvents();
                edit_->setUpdatesEnabled(false);
            }
        }
        if (stopped_) break;
    }
    edit_->setUpdatesEnabled(true);
    edit_->viewport()->update();
    QApplication::restoreOverrideCursor();
    edit_->setTextCursor(saved);
    if (!modified) helper_->ClearModified();
}
