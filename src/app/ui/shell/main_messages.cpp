// TMainMessages: dispatch, WM_USER+33 and +34, the private messages and
// the desktop's events. The command interface is in copy_data_commands.cpp.
#include "app/ui/shell/main_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <atomic>

#include "app/ui/shell/fatal_signal.h"
#include "app/ui/shell/main_adapter.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/sleep_watch.h"
#include "desktop/ui/window_utils.h"
#include "dictionary/japa.h"
#include "foundation/debug_monitor.h"
#include "foundation/message_texts.h"
#include "foundation/string_list.h"
#include "groups/dic_set.h"
#include "groups/multi_qarn.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr uint32_t kTextSuggestion = 0x100000BF;
constexpr uint32_t kVariableSuggestion = 0x20000000;
constexpr int kSuggestionSlot = 4;
constexpr int kPopupTarget = 0x400;
constexpr int kPopupWindowTarget = 0x20;

// Until the clipboard capture is installed: a mode that commands can turn
// and read back, and nothing captured.
class ModeOnlyCapture final : public IClipCapture {
public:
    int GetMode() override { return mode_; }
    void SetMode(int mode) override { mode_ = mode; }
    void SetAutoMode(int target) override { mode_ = (mode_ & ~(kPopupTarget | kPopupWindowTarget)) | target | 1; }
    void CaptureOnce(int) override {}
    bool ReadText(std::u16string*) override { return false; }
    void OnClipboardChange() override {}
    void ProcessQueued() override {}

private:
    int mode_ = 0;
};

}  // namespace

namespace {
// The last message the dispatch itself took. The crash line keeps its own
// record (NoteMainWindowMessage), which every message the form sees
// writes, the pages' own included.
std::atomic<uint32_t> g_lastMessage{0};
}  // namespace

uint32_t LastWindowMessageNumber() { return g_lastMessage.load(std::memory_order_relaxed); }

TMainMessages::TMainMessages(TQarnMain& form) : QObject(&form), form_(form) {
    form_.setAcceptDrops(true);
    form_.installEventFilter(this);
    qApp->installEventFilter(this);
    // Alt+M is the menu item miHideMenu (an action of the window itself).
    // The session is ending: the close that follows really closes.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { form_.forcedClose_ = true; });
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { Capture().OnClipboardChange(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window) lastActiveWindow_ = window;
    });
    sleepWatch_ = new TSleepWatch(*this, this);
}

TMainMessages::~TMainMessages() {
    if (qApp) qApp->removeEventFilter(this);
}

IClipCapture& TMainMessages::Capture() {
    if (IClipCapture* installed = GetMainWindowServices().capture) return *installed;
    if (!ownCapture_) ownCapture_ = std::make_unique<ModeOnlyCapture>();
    return *ownCapture_;
}

bool TMainMessages::MainEnabled() const { return form_.isEnabled() && !QApplication::activeModalWidget(); }

bool TMainMessages::HandleWindowMessage(const WindowMessage& m, int64_t* result) {
    g_lastMessage.store(m.message, std::memory_order_relaxed);
    NoteMainWindowMessage(m.message);
    switch (m.message) {
        case kWmCopyData: *result = EvCopyData(m.lparam, m.data, m.wparam); return true;
        case kWmUserCommand: *result = WMUserCommand(m.wparam, m.lparam); return true;
        case kWmUserHookKey: WMHookKey(m.wparam, m.lparam); *result = 0; return true;
        default: return false;
    }
}

int64_t TMainMessages::WMUserCommand(uint64_t wparam, uint64_t lparam) {
    const MainWindowServices& services = GetMainWindowServices();
    IClipCapture& capture = Capture();
    const int before = capture.GetMode();
    switch (wparam) {
        case 0: capture.SetMode(before ^ 1); break;
        case 1: capture.SetMode(before | 1); break;
        case 2: capture.SetMode(before & ~1); break;
        case 3: form_.BringToFront(); break;
        case 4: capture.SetAutoMode(0); break;
        case 5: capture.SetAutoMode(kPopupTarget); break;
        case 6: capture.SetAutoMode(kPopupWindowTarget); break;
        case 7: case 8: case 9: case 10:
            if (MainEnabled() && services.hotkey_group_name) {
                const std::u16string name = services.hotkey_group_name(static_cast<int>(wparam - 7));
                if (!name.empty()) form_.SelectGroupByName(name.c_str());
            }
            return 1;  // no sound for a group switch
        case 11: capture.CaptureOnce(kPopupTarget); break;
        case 12: if (services.show_clip_history) services.show_clip_history(); break;
        case 13: case 14: case 15: case 16:
            if (MainEnabled() && form_.Frame() && static_cast<int>(wparam - 13) < form_.Frame()->GetPageCount())
                form_.Frame()->SetActivePageIndex(static_cast<int>(wparam - 13));
            break;
        case 17: {
            std::u16string text;
            if (capture.ReadText(&text) && !text.empty() && services.send_text_to_popup_window)
                services.send_text_to_popup_window(text);
            break;
        }
        case kUserCommandHost64:
            if (services.set_host64_window) services.set_host64_window(static_cast<WindowHandle>(lparam));
            break;
        default: break;
    }
    const int after = capture.GetMode();
    if (((before ^ after) & 1) && services.play_sound) {
        const __tnstrW wave = AppProfile().ReadString(u"Wave", (after & 1) ? u"AlmAutoOn" : u"AlmAutoOff", u"");
        if (!wave.IsEmpty()) services.play_sound(std::u16string(wave.view()));
    }
    return 1;
}

void TMainMessages::WMHookKey(uint64_t key, uint64_t mask) {
    // Only while the main form is the program's active form (not one of
    // its dialogs); the form checks that another program is active.
    if (lastActiveWindow_ && lastActiveWindow_ != form_.windowHandle()) return;
    if (key > 0xFFFF) return;
    form_.HookKey(static_cast<int>(key), static_cast<int>(mask & 0xFFFF));
}

int64_t TMainMessages::WMPowerBroadcast(uint32_t event, int64_t lparam) {
    switch (event) {
        case 0:
            if ((lparam & 1) && !form_.QuerySuspend()) return kBroadcastQueryDeny;
            break;
        case 4: form_.Suspend(); break;
        case 7: form_.Resume(); break;
        default: break;
    }
    return 1;
}

bool TMainMessages::HandleAppMessage(AppMessage* m) {
    g_lastMessage.store(m->code, std::memory_order_relaxed);
    const MainWindowServices& services = GetMainWindowServices();
    TSquareIF* page = form_.ActivePage();
    switch (m->code) {
        case kWmUserCommand: m->result = WMUserCommand(m->wParam, static_cast<uint64_t>(m->lParam)); return true;
        case kWmUserHookKey: WMHookKey(m->wParam, static_cast<uint64_t>(m->lParam)); return true;
        case kMsgWordChanged: m->result = page ? page->RefreshWord(m->wParam, m->lParam) : 0; return true;
        case kMsgPageKeyCommand: m->result = page ? page->KeyCommand(m->wParam, m->lParam) : 0; return true;
        case kMsgCodecProgress: return true;
        case kMsgClipWordEdit: {
            std::unique_ptr<ReturnProcStruct> edit(reinterpret_cast<ReturnProcStruct*>(m->lParam));
            if (edit && UIMain())
                UIMain()->EditWord(false, edit->dictionary, edit->word.c_str(), edit->entry.get(), 0, 0);
            m->result = 1;
            return true;
        }
        case kMsgPopupRequest: {
            const int kind = static_cast<int>(m->wParam);
            if (kind >= 256 && kind <= 258 && services.launch_popup)
                services.launch_popup(kind, PendingPopupRequest(), m->lParam);
            m->result = 0;
            return true;
        }
        case kMsgPendingPopupSearch: {
            PopupRequest request;
            request.text.swap(pendingPopupText_);
            if (page) page->StopSearch();
            if (services.launch_popup && !request.text.empty()) services.launch_popup(256, request, 0);
            return true;
        }
        case kMsgOpenCommand:
            if (m->wParam == 0 && services.edit_current_entry) services.edit_current_entry(0);
            else if (m->wParam == 1 && services.show_options_dialog) services.show_options_dialog(1);
            return true;
        case kMsgClipCapture: Capture().ProcessQueued(); return true;
        case kMsgSetFocus:
            // Only a widget that still exists takes the focus.
            if (m->wParam == 0) {
                auto* target = reinterpret_cast<QWidget*>(m->lParam);
                if (target && QApplication::allWidgets().contains(target)) target->setFocus();
            }
            return true;
        case kMsgCallProc: {
            auto proc = reinterpret_cast<intptr_t (*)(uintptr_t)>(m->lParam);
            m->result = proc ? proc(m->wParam) : 0;
            return true;
        }
        case kMsgCallObject: {
            auto* record = reinterpret_cast<MainThreadCallRecord*>(m->lParam);
            m->result = record && record->function ? record->function(record, m->wParam) : 0;
            return true;
        }
        case kMsgCallFunc: {
            auto function = reinterpret_cast<MainThreadFunction>(m->wParam);
            m->result = function ? function(m->lParam) : 0;
            return true;
        }
        case kMsgSuggestions: OnSuggestions(m->wParam, reinterpret_cast<const void*>(m->lParam)); return true;
        case kMsgDroppedFiles: OnDroppedFiles(reinterpret_cast<void*>(m->lParam)); return true;
        case kMsgDicEditEvent: OnDicEdit(static_cast<int>(m->wParam)); return true;
        default: return false;
    }
}

void TMainMessages::OnSuggestions(uintptr_t valid, const void* data) {
    const auto* list = static_cast<const tnstrW_vec*>(data);
    TSquareIF* page = form_.ActivePage();
    MultiQarn* group = page && page->IsOpen() ? page->GetDic() : nullptr;
    if (!group || !valid || !list || list->Count() == 0) return;
    // The list was fetched for its last entry: a word changed since is stale.
    const QString word = QString::fromUtf16(list->Text(list->Count() - 1));
    if (word != form_.WordBox()->currentText()) return;
    for (int i = 0; i + 1 < list->Count(); ++i) {
        const char16_t* suggestion = list->Text(i);
        if (group->FindExact(suggestion, nullptr, DicSet::All()) <= 0) continue;
        __tnstrW text(GetResText(kTextSuggestion));
        text.tnstrAppend(suggestion);
        SetVariableText(text.c_str(), kVariableSuggestion);
        form_.SetWarning(kVariableSuggestion, kSuggestionSlot);
        suggestedWord_ = suggestion;
        return;
    }
}

void TMainMessages::OnDroppedFiles(void* data) {
    std::unique_ptr<tnstrW_vec> list(static_cast<tnstrW_vec*>(data));
    if (!list) return;
    const MainWindowServices& services = GetMainWindowServices();
    bool taken = false;
    for (int i = 0; i < list->Count(); ++i)
        if (services.import_dropped_file && services.import_dropped_file(std::u16string(list->Text(i)))) taken = true;
    if (taken && form_.TempClose(true)) form_.TempReopen(false);
}

void TMainMessages::OnDicEdit(int dictionary) {
    TSquareIF* page = form_.ActivePage();
    MultiQarn* group = page && page->IsOpen() ? page->GetDic() : nullptr;
    if (!group) return;
    DbgPrintf("EvDicEdit: %d", dictionary);
    if (dictionary >= 0 && dictionary < group->Count() && GetMainWindowServices().ev_dic_edit)
        GetMainWindowServices().ev_dic_edit(dictionary);
}

void TMainMessages::StepView(bool forward) {
    if (GetMainWindowServices().view_step) GetMainWindowServices().view_step(forward);
}

void TMainMessages::QueueClipWordEdit(const char16_t* word, const Japa* entry) {
    if (TSquareIF* page = form_.ActivePage()) page->StopSearch();
    form_.SetWordAndSearch(word, false);
    auto edit = std::make_unique<ReturnProcStruct>();
    edit->word = word ? word : u"";
    if (entry) {
        edit->entry = std::make_unique<Japa>();
        edit->entry->Assign(*entry);
    }
    if (PostAppMessage(&form_, kMsgClipWordEdit, 0, reinterpret_cast<intptr_t>(edit.get()))) edit.release();
}

bool TMainMessages::RequestPopupSearch(const char16_t* text) {
    const std::u16string t = text ? text : u"";
    const MainWindowServices& services = GetMainWindowServices();
    if (!services.can_popup_search || !services.can_popup_search(t)) return false;
    pendingPopupText_ = t;
    PostAppMessage(&form_, kMsgPendingPopupSearch, 0, 0);
    return true;
}

bool TMainMessages::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::DragEnter:
            if (watched == &form_) {
                auto* drag = static_cast<QDragEnterEvent*>(e);
                if (GetDroppedFiles(drag->mimeData())) drag->acceptProposedAction();
                return true;
            }
            break;
        case QEvent::Drop:
            if (watched == &form_) {
                auto* drop = static_cast<QDropEvent*>(e);
                if (std::unique_ptr<tnstrW_vec> files = GetDroppedFiles(drop->mimeData())) {
                    drop->acceptProposedAction();
                    if (PostAppMessage(&form_, kMsgDroppedFiles, 0, reinterpret_cast<intptr_t>(files.get())))
                        files.release();
                }
                return true;
            }
            break;
        case QEvent::PaletteChange:
            if (watched == &form_ && form_.Frame()) {
                for (int i = 0; i < form_.Frame()->GetPageCount(); ++i)
                    if (TSquareIF* page = form_.Frame()->Page(i)) page->ApplyBackColor();
            }
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(e);
            if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton) break;
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != &form_) break;
            StepView(mouse->button() == Qt::ForwardButton);
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() != Qt::Key_Back && key->key() != Qt::Key_Forward) break;
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != &form_) break;
            StepView(key->key() == Qt::Key_Forward);
            return true;
        }
        default: break;
    }
    return QObject::eventFilter(watched, e);
}
