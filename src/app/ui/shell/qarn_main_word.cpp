// TQarnMain: the word input's changes, its keys and the timers that follow
// typing.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/word_edit.h"
#include "desktop/ui/edit_keys.h"
#include "dictionary/find_str.h"
#include "foundation/debug_trace.h"
#include "foundation/seams.h"
#include "foundation/strings.h"
#include "groups/dic_group.h"
#include "langproc/web_search_counter.h"
#include "program/ui/main_commands.h"
#include "render/hyper_link.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr char16_t kCommon[] = u"Common";
constexpr int kMemoryMark = 0x20;

std::u16string ToU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

PicturePaster g_paster = nullptr;

}  // namespace

QARN_SEAM("SetPicturePaster", [] { return g_paster == nullptr; });

PicturePaster SetPicturePaster(PicturePaster paster) {
    PicturePaster old = g_paster;
    g_paster = paster;
    return old;
}

void TQarnMain::PasteIntoWord() {
    TSquareIF* page = ActivePage();
    if (g_paster && wordEdit_->GetLength() != 0 && page && page->IsOpen()) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data && data->hasImage()) {
            const QImage picture = qvariant_cast<QImage>(data->imageData());
            if (!picture.isNull() && g_paster(this, page->GetDic(), wordEdit_->GetKeyText().c_str(), picture)) return;
        }
    }
    wordEdit_->Paste();
}

bool TQarnMain::ListDropped() const { return cbWord_->view() && cbWord_->view()->isVisible(); }

void TQarnMain::OnWordChanged(bool search) {
    TSquareIF* page = ActivePage();
    if (!page || !page->IsOpen()) return;
    QString text = cbWord_->currentText();
    // The key text stands only while the input shows its display form.
    if (text != QString::fromUtf16(GetDisplayWord(wordEdit_->GetKeyText().c_str()))) wordEdit_->ClearKeyText();
    std::u16string raw = ToU16(text);
    if (StripControlChars(raw.data())) {
        raw.resize(std::char_traits<char16_t>::length(raw.c_str()));
        int start = 0, end = 0;
        wordEdit_->GetSel(&start, &end);
        const int removed = static_cast<int>(text.size() - raw.size());
        text = QString::fromStdU16String(raw);
        settingText_ = true;
        cbWord_->setEditText(text);
        settingText_ = false;
        wordEdit_->SetSel(std::max(0, start - removed), std::max(0, end - removed));
    }
    if (text.isEmpty()) {
        // The web search and suggestions of the word that went go too.
        tmWordChanged_->stop();
        page->CancelWebSearch();
        page->ReleaseWebSearchState();
        ShowProgress(-1);
        tmWordClear_->stop();
        ClearMessage();
        page->SelectTop();
        if (counting_) {
            ++emptyCount_;
            if (emptyCount_ % 7 == 0) ShowMessageId(kMsgEmptyTip, -1, -1, -1);
        }
    } else if (search && !inIdle_) {
        if (page->IncSearch(raw.c_str()) <= 0) ShowMessageId(kMsgNoMatch, -1, -1, -1);
        tmWordChanged_->start();
        if (AppProfile().ReadInteger(kCommon, u"WordClearEnabled", 0) != 0)
            tmWordClear_->start(AppProfile().ReadInteger(kCommon, u"WordClearTimer", 15000));
    }
    counting_ = true;
}

void TQarnMain::SetWordAndSearch(const char16_t* text, bool search) {
    if (!text || !*text) {
        ClearWordInput(false);
        return;
    }
    settingText_ = true;
    wordEdit_->SetText(text);
    settingText_ = false;
    wordEdit_->SetSel(0x7FFF, 0x7FFF);
    lastWord_ = text;
    OnWordChanged(search);
}

void TQarnMain::ClearWordInput(bool commit) {
    if (wordEdit_->GetLength() == 0) return;
    counting_ = false;
    settingText_ = true;
    if (commit) {
        lastWord_ = ToU16(cbWord_->currentText());
        wordEdit_->Commit();
    } else {
        wordEdit_->Clear();
    }
    settingText_ = false;
    if (TSquareIF* page = ActivePage()) page->ClearCursor();
    OnWordChanged(true);
}

void TQarnMain::RecallWord() {
    settingText_ = true;
    if (cbWord_->count() > 0) {
        wordEdit_->RecallNewest();
    } else if (!lastWord_.empty()) {
        wordEdit_->SetText(lastWord_.c_str());
    }
    settingText_ = false;
    wordEdit_->SetSel(0x7FFF, 0x7FFF);
    wordEdit_->SetRecallable(true);
    OnWordChanged(true);
}

bool TQarnMain::EscHandling() {
    if (ListDropped()) return false;
    counting_ = false;
    settingText_ = true;
    if (wordEdit_->GetLength() != 0) lastWord_ = ToU16(cbWord_->currentText());
    wordEdit_->Commit();
    settingText_ = false;
    OnWordChanged(true);
    GiveBackForeground();
    return true;
}

bool TQarnMain::KeyCommand(int key, Qt::KeyboardModifiers shift) {
    const bool keypad = (shift & Qt::KeypadModifier) != 0;
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    TSquareIF* page = ActivePage();
    const bool open = page && page->IsOpen();
    switch (key) {
        case Qt::Key_Tab:
            if (open) page->MarkMemory(kMemoryMark);
            return true;
        case Qt::Key_Backtab:
            return false;
        case Qt::Key_Control:
            // The page's automatic links follow the Ctrl key; the key itself
            // goes on. A held key repeats: one notice per press.
            if (open && !ctrlHeld_) page->CtrlDown();
            ctrlHeld_ = true;
            return false;
        case Qt::Key_Escape:
            emptyCount_ = 0;
            return EscHandling();
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (ListDropped()) return false;
            if (open) key == Qt::Key_PageUp ? page->PageUp() : page->PageDown();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End: {
            if (!(shift & Qt::ControlModifier)) return false;
            if (!open) return true;
            key == Qt::Key_Home ? page->GoTop() : page->GoBottom();
            const __tnstrW word = page->GetCurWord();
            if (word.Length() != 0) {
                settingText_ = true;
                wordEdit_->SetText(word.c_str());
                settingText_ = false;
                wordEdit_->SetSel(0x7FFF, 0x7FFF);
            }
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (ListDropped() || shift == Qt::AltModifier) return false;
            if (!open) return true;
            if (page->GetCount() == 0) OnWordChanged(true);
            if (shift & Qt::ControlModifier) {
                key == Qt::Key_Up ? page->WheelUp() : page->WheelDown();
            } else {
                key == Qt::Key_Up ? page->CursorUp() : page->CursorDown();
            }
            return true;
        case Qt::Key_C:
        case Qt::Key_3:
            // Copying the view's selected text; the key types otherwise.
            if (shift != Qt::ControlModifier || (key == Qt::Key_3 && !keypad)) return false;
            if (!open || !page->HasSelection(-1)) return false;
            page->CopySelection();
            return true;
        case Qt::Key_D:
            if (shift != Qt::AltModifier || AppProfile().ReadInteger(kCommon, u"Debug", 0) == 0) return false;
            if (open) page->DumpPool(u"");
            return true;
        case Qt::Key_M:
        case Qt::Key_Minus:
            if (shift != Qt::AltModifier) return false;
            SetMenuHidden(!menuHidden_);
            return true;
        default:
            return false;
    }
}

void TQarnMain::RelatedSearch() {
    TSquareIF* page = ActivePage();
    if (!page || !page->IsOpen()) return;
    const __tnstrW text = wordEdit_->GetText();
    if (text.Length() == 0) return;
    TMainSearch::RelatedSearch(this, text.c_str());
}

void TQarnMain::CmdSubSearch(const char16_t* text) {
    const std::string utf8 = U16ToUtf8(text ? text : u"");
    DebugTrace("%s: %s", "TQarnMain::CmdSubSearch", utf8.c_str());
    TSquareIF* page = ActivePage();
    if (page && page->IsOpen()) page->StartSubSearch(text);
}

void TQarnMain::CmdStopSubSearch() {
    DebugTrace("%s", "TQarnMain::CmdStopSubSearch");
    if (TSquareIF* page = ActivePage()) page->EndSubSearch();
}

void TQarnMain::CycleCase() {
    settingText_ = true;
    wordEdit_->CycleCase();
    settingText_ = false;
    OnWordChanged(true);
}

void TQarnMain::ConvertSpecial() {
    settingText_ = true;
    const bool changed = wordEdit_->ConvertSpecial();
    settingText_ = false;
    if (changed) OnWordChanged(true);
}

void TQarnMain::OnWordChangedTimer() {
    tmWordChanged_->stop();
    TSquareIF* page = ActivePage();
    if (!page || !page->IsOpen() || wordEdit_->GetLength() == 0) return;
    // A pause in typing: the web-dictionary sites and the suggestions are
    // asked for the typed word, with the sites' count shown as progress.
    page->StartWebSearch(true);
    if (page->GetWebSearchState()) {
        tmWebSearchCountUpdater_->start();
        page->UpdateStatus();
        UpdateWebSearchProgress();
    }
    WebSearchInWindow(wordEdit_->GetText().c_str());
}

void TQarnMain::UpdateWebSearchProgress() {
    TSquareIF* page = ActivePage();
    TWebSearchCounter* counter = page ? page->GetWebSearchState() : nullptr;
    if (!counter) {
        tmWebSearchCountUpdater_->stop();
        ShowProgress(-1);
        return;
    }
    int total = 0, remaining = 0;
    counter->Read(&total, &remaining);
    // The page's status first: it clears the strip.
    if (remaining <= 0) {
        page->ReleaseWebSearchState();
        page->UpdateStatus();
        ShowProgress(-1);
        return;
    }
    page->UpdateStatus();
    ShowProgress(total > 0 ? (total - remaining) * 100 / total : 0);
}

void TQarnMain::OnWordClearTimer() {
    tmWordClear_->stop();
    TSquareIF* page = ActivePage();
    if (page && page->IsSearching()) return;
    EscHandling();
}

bool TQarnMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cbWord_ || watched == cbWord_->lineEdit()) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Space && k->modifiers() == Qt::ControlModifier) {
                ConvertSpecial();
                return true;
            }
            if (k->key() == Qt::Key_U && k->modifiers() == Qt::ControlModifier) {
                CycleCase();
                return true;
            }
            if (k->key() == Qt::Key_Backspace && k->modifiers() == Qt::ControlModifier) {
                int code = kKeyCtrlBackspace;
                DeleteWordBeforeCaret(cbWord_, code);
                return true;
            }
            if (KeyCommand(k->key(), k->modifiers())) return true;
        } else if (e->type() == QEvent::Wheel && watched == cbWord_) {
            // The wheel over the input moves the page, never the list's
            // current item.
            auto* w = static_cast<QWheelEvent*>(e);
            WheelCommand(w->angleDelta().y(), w->modifiers());
            return true;
        } else if (e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Control && !k->isAutoRepeat()) {
                ctrlHeld_ = false;
                if (tabToggleStamp_ == ctrlKeyUps_ && frame_) frame_->RecordActivePage();
                ++ctrlKeyUps_;
                if (TSquareIF* page = ActivePage()) page->CtrlUp();
            }
        }
        return false;
    }
    if (watched == cbDicGroup_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            cbDicGroup_->setCurrentIndex(AppGroups().GetSel());
            wordEdit_->SetFocus();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            SelectGroup(cbDicGroup_->currentIndex());
            wordEdit_->SetFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}
