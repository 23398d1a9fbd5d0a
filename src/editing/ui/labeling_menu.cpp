/*
 * One application-wide event filter turns keys and right clicks in the focused, writable edit into
 * a label menu or a date or time text. ShowMenu remembers the edit and numbers the menu's items; a
 * choice comes back as a number, through the owner when there is one, and InsertLabel counts
 * through the same label tree to find its text. TCustEdit ties this to the focus: it acquires the
 * menu on gaining the focus and releases it on losing it, so the filter is installed only while
 * the count is above zero.
 */
#include "editing/ui/labeling_menu.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "editing/label_list.h"
#include "foundation/time_format.h"
#include "foundation/ui/window_helpers.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kWmCommand = 0x0111;

// The program's edit widgets that labels go into; null for any other.
QWidget* AsEdit(QObject* object) {
    // An editable combo box holds the focus for its edit and hands the
    // edit its keys.
    if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QLineEdit*>(object) || qobject_cast<QPlainTextEdit*>(object) || qobject_cast<QTextEdit*>(object))
        return static_cast<QWidget*>(object);
    return nullptr;
}

// Null and every other kind of widget count as read-only, so nothing is ever inserted into an
// unknown widget.
bool IsReadOnly(QWidget* edit) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) return plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(edit)) return rich->isReadOnly();
    return true;
}

// Replaces the edit's selection by the text as one undo step.
void ReplaceSelection(QWidget* edit, const QString& text) {
    // An empty text must leave the edit alone: QLineEdit::insert deletes the selected text even
    // when it has nothing to put in its place.
    if (text.isEmpty() || !edit) return;
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->insert(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->insertPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(edit)) {
        rich->insertPlainText(text);
    }
}

class TLabelingMenu : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowMenu(QWidget* edit, const QPoint& global);
    void InsertLabel(int command_id);
    void LoadLabelList();

    int count = 0;
    bool installed = false;
    bool right_click = false;
    QPointer<QObject> owner;
    int first_command = kLabelFirstCommand;
    std::unique_ptr<ListArray> labels;
    std::unique_ptr<QMenu> popup;
    QPointer<QWidget> target;
    std::function<int64_t()> clock;
    LabelTargetRouter router;

private:
    // The focused writable edit when the event is its own; null otherwise.
    QWidget* Target(QObject* watched) const;
    bool HasLabels();
    void InsertDateTime(QWidget* edit, bool date);
};

TLabelingMenu& Menu() {
    // Allocated once and never deleted, so its QMenu is not destroyed by static destruction after
    // the application object has gone.
    static TLabelingMenu* menu = new TLabelingMenu;
    return *menu;
}

QWidget* TLabelingMenu::Target(QObject* watched) const {
    QWidget* focus = AsEdit(QApplication::focusWidget());
    if (!focus || IsReadOnly(focus)) return nullptr;
    // For an editable combo box the two tests differ: keys arrive at the box, which is the focus
    // widget, while mouse events arrive at its line edit. Either way the line edit is returned.
    if (watched == focus || watched == QApplication::focusWidget()) return focus;
    // Mouse events of the text edits arrive at their viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(focus);
    if (area && watched == area->viewport()) return focus;
    return nullptr;
}

bool TLabelingMenu::HasLabels() {
    if (!labels) LoadLabelList();
    // The list object stays even when loading gave no labels, so an empty result is not read again
    // until DropLabelList resets it.
    return labels && labels->Count() > 0;
}

void TLabelingMenu::LoadLabelList() {
    WaitCursor(true);
    labels = std::make_unique<ListArray>();
    const __tnstrW path = AppProfile().GetLabelFilePath(false);
    LoadLabelFile(path.c_str(), labels.get());
    WaitCursor(false);
}

void TLabelingMenu::InsertDateTime(QWidget* edit, bool date) {
    QnProfile& profile = AppProfile();
    const __tnstrW format = date ? profile.ReadString(u"Labeling", u"DateFmt", u"%#Y/%#m/%#d")
                                 : profile.ReadString(u"Labeling", u"TimeFmt", u"%#H:%M");
    const int64_t now = clock ? clock() : static_cast<int64_t>(std::time(nullptr));
    const __tnstrW text = FormatTime(format.c_str(), &now);
    ReplaceSelection(edit, QString::fromUtf16(text.c_str()));
}

bool TLabelingMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag only tells where the key sits, so it must not spoil the exact
            // comparisons below.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool ctrl_l = key->key() == Qt::Key_L && (mods == Qt::ControlModifier ||
                                                            mods == (Qt::ControlModifier | Qt::ShiftModifier));
            const bool date = key->key() == Qt::Key_Semicolon && mods == Qt::ControlModifier;
            // Shift is allowed here because on many keyboard layouts a colon can only be typed
            // with it; the semicolon above takes Ctrl alone.
            const bool time = key->key() == Qt::Key_Colon &&
                              (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier));
            if (!ctrl_l && !date && !time) return false;
            // The filter sees the events of every object. A key the edit ignores travels on to its
            // parent and passes here again, but with the parent as watched, which Target turns
            // down, so the date or time is not inserted twice.
            QWidget* edit = Target(watched);
            if (!edit) return false;
            if (!ctrl_l) {
                InsertDateTime(edit, date);
                return false;  // the key itself still passes on
            }
            // Without labels the key is not consumed and Ctrl+L keeps whatever meaning it has for
            // the edit.
            if (!HasLabels()) return false;
            const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            ShowMenu(edit, edit->mapToGlobal(caret.bottomLeft()));
            return true;
        }
        case QEvent::ContextMenu: {
            // The right click's own context menu never shows while the
            // label menu answers that click.
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // A context menu asked for by keyboard has another reason and still shows. These tests
            // match those of the button release below, so a right click is swallowed here only
            // when the release would open the label menu.
            if (!right_click || menu->reason() != QContextMenuEvent::Mouse || !Target(watched)) return false;
            return HasLabels();
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!right_click || mouse->button() != Qt::RightButton) return false;
            QWidget* edit = Target(watched);
            if (!edit || !HasLabels()) return false;
            ShowMenu(edit, mouse->globalPosition().toPoint());
            return true;
        }
        default:
            return false;
    }
}

// Needs a loaded list, since labels is dereferenced; the callers make sure of it through
// HasLabels.
void TLabelingMenu::ShowMenu(QWidget* edit, const QPoint& global) {
    target = edit;
    // Deletion waits for the event loop, because the old menu may still be on the call stack,
    // emitting the signal that led here.
    if (popup) popup.release()->deleteLater();
    popup = std::make_unique<QMenu>();
    popup->setObjectName("LabelingMenu");
    int counter = first_command;
    BuildLabelMenu(popup.get(), *labels, &counter);
    // One connection on the top menu is enough, as QMenu also emits triggered for actions chosen
    // in its submenus. With the menu as context, the connection ends with it.
    QObject::connect(popup.get(), &QMenu::triggered, popup.get(), [](QAction* action) {
        const int id = action->data().toInt();
        TLabelingMenu& m = Menu();
        // The owner is a QPointer, so it reads as null once destroyed, and the label is then
        // inserted directly.
        if (m.owner) PostAppMessage(m.owner, kWmCommand, static_cast<uintptr_t>(id), 0);
        else LabelingMenuCommand(id);
    });
    // popup() returns at once, without waiting for a choice; that is why the edit is kept in
    // target rather than passed along.
    popup->popup(global);
}

void TLabelingMenu::InsertLabel(int command_id) {
    // Time may pass between the choice and its command: the labels may have been dropped or the
    // edit destroyed meanwhile, and then the command does nothing.
    if (!labels || !target) return;
    // Counting starts at the same base as in ShowMenu; the walk has to number the labels just as
    // BuildLabelMenu does, or another label's text would be inserted.
    int counter = first_command;
    std::u16string text;
    if (!GetLabelText(&text, *labels, command_id, &counter)) return;
    // The router gets a number counted from 0: with a first command of 3000, id 3002 is passed as
    // 2. It is asked only for an id that resolved to a label.
    if (router && router(target, command_id - first_command)) return;
    ReplaceSelection(target, QString::fromStdU16String(text));
}

QString MenuCaption(const std::u16string& text) {
    QString caption = QString::fromStdU16String(text);
    // A single ampersand would mark a shortcut letter and vanish from the caption: "R&D" has to be
    // given as "R&&D" to show as "R&D".
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

// The live custom objects, by widget.
QHash<QWidget*, TCustObject*>& ObjectMap() {
    static QHash<QWidget*, TCustObject*> map;
    return map;
}

}  // namespace

void AcquireLabelingMenu() {
    TLabelingMenu& m = Menu();
    if (m.count == 0) {
        // Read only when the count leaves zero, so a changed setting has no effect while anyone
        // still holds the menu.
        m.right_click = AppProfile().ReadInteger(u"Labeling", u"EnableRB", 0) != 0;
        if (!m.installed && qApp) {
            qApp->installEventFilter(&m);
            m.installed = true;
        }
    }
    ++m.count;
}

void ReleaseLabelingMenu() {
    TLabelingMenu& m = Menu();
    // A release without a matching acquire is ignored; the count never goes below zero.
    if (m.count == 0) return;
    if (--m.count > 0) return;
    if (m.installed && qApp) qApp->removeEventFilter(&m);
    // Labels and target are kept on purpose of the later command: one already posted still finds
    // its text and its edit after the last release.
    m.installed = false;
    // The menu may be the one whose command is running now.
    if (m.popup) m.popup.release()->deleteLater();
}

int LabelingMenuCount() { return Menu().count; }

bool LabelingRightClickEnabled() { return Menu().right_click; }

// Set this before a menu is shown. Items already built keep ids from the old base, while
// InsertLabel counts from the new one.
void SetLabelingMenuOwner(QObject* owner, int first_command) {
    Menu().owner = owner;
    Menu().first_command = first_command;
}

void LabelingMenuCommand(int command_id) { Menu().InsertLabel(command_id); }

// The pointer is borrowed and dangles after DropLabelList.
ListArray* GetLabelList() { return Menu().labels.get(); }

void DropLabelList() { Menu().labels.reset(); }

QMenu* LabelingPopupMenu() { return Menu().popup.get(); }

void SetLabelingClock(std::function<int64_t()> clock) { Menu().clock = std::move(clock); }

void SetLabelTargetRouter(LabelTargetRouter router) { Menu().router = std::move(router); }

// Walks the tree depth first with one shared counter. Only real labels take a number: for A, a
// submenu holding B and C, a separator and D, starting at 3000, A gets 3000, B 3001, C 3002 and D
// 3003, and the counter ends at 3004.
void BuildLabelMenu(QMenu* menu, const ListArray& list, int* counter) {
    for (int i = 0; i < list.Count(); ++i) {
        const ListItem& item = list.Item(i);
        if (item.sub) {
            BuildLabelMenu(menu->addMenu(MenuCaption(item.text)), *item.sub, counter);
        } else if (IsLabelSeparator(item.text) || IsLabelColumnBreak(item.text)) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(MenuCaption(item.text));
            action->setData((*counter)++);
        }
    }
}

// ---- TCustObject

TCustObject::TCustObject(QWidget* window) : window_(window) {
    // A second object for the same widget replaces the first in the map; the first is not put back
    // when the second goes.
    if (window) ObjectMap().insert(window, this);
}

TCustObject::~TCustObject() {
    if (window_ && subclassed_) window_->removeEventFilter(this);
    if (host_) host_->removeEventFilter(this);
    auto& map = ObjectMap();
    // Searched by value, because window_ may already be null and the key lost. An entry left
    // behind would let Find return a dangling pointer; an entry that a newer object has taken over
    // is left in place.
    for (auto it = map.begin(); it != map.end();) {
        if (it.value() == this) it = map.erase(it);
        else ++it;
    }
}

void TCustObject::Subclass() {
    if (!window_ || subclassed_) return;
    window_->installEventFilter(this);
    // The edit of a combo box: the box takes the focus for it and hands
    // the edit its focus events directly, so they are followed at the box.
    if (auto* combo = qobject_cast<QComboBox*>(window_->parentWidget()); combo && combo->lineEdit() == window_) {
        host_ = combo;
        combo->installEventFilter(this);
    }
    subclassed_ = true;
}

QWidget* TCustObject::FocusOwner() const { return host_ ? host_.data() : window_.data(); }

TCustObject* TCustObject::Find(QWidget* window) { return ObjectMap().value(window, nullptr); }

bool TCustObject::MessageHandler(QEvent*) { return false; }

bool TCustObject::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ && (!host_ || watched != host_)) return false;
    // With a host, its focus events are the edit's.
    const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    // Focus events count at one widget only, the box when there is one, so that one change of
    // focus is not handled twice.
    if (focus && watched != FocusOwner()) return false;
    // Apart from focus events, nothing that happens to the combo box itself reaches
    // MessageHandler.
    if (!focus && watched != window_) return false;
    return MessageHandler(event);
}

// ---- TCustEdit

TCustEdit::TCustEdit(QWidget* edit) : TCustObject(edit) {
    // What the program does to the selection while the edit has no focus
    // is what the next focus shows (a text put in, the caret moved); the
    // user's own selection is kept when the focus leaves.
    auto follow = [this] {
        // Runs on caret and selection signals, and records only changes made while the edit is
        // unfocused and not in the middle of losing the focus.
        if (!focused_ && !leaving_) GetSel(&sel_start_, &sel_end_);
    };
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        connect(line, &QLineEdit::cursorPositionChanged, this, follow);
        connect(line, &QLineEdit::selectionChanged, this, follow);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        connect(plain, &QPlainTextEdit::cursorPositionChanged, this, follow);
    } else if (auto* rich = qobject_cast<QTextEdit*>(edit)) {
        connect(rich, &QTextEdit::cursorPositionChanged, this, follow);
    }
}

TCustEdit::~TCustEdit() {
    // No focus loss will reach a deleted object, so the hold taken in GotFocus is given back here.
    if (focused_ && label_menu_) ReleaseLabelingMenu();
}

void TCustEdit::SetSel(int start, int end) {
    sel_start_ = start;
    sel_end_ = end;
    if (auto* line = qobject_cast<QLineEdit*>(window_.data())) {
        const int length = int(line->text().size());
        // Positions beyond the text are allowed: 2 to 9999999 on a text of five characters selects
        // 2 to 5.
        const int s = std::clamp(start, 0, length), e = std::clamp(end, 0, length);
        // An end before the start gives a negative length, which QLineEdit accepts, leaving the
        // caret at the lower position.
        if (s == e) line->setCursorPosition(e);
        else line->setSelection(s, e - s);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window_.data())) {
        QTextCursor cursor = plain->textCursor();
        // A document counts its closing paragraph mark as a character, so the last valid position
        // is one less; an empty document gives 0.
        const int length = plain->document()->characterCount() - 1;
        cursor.setPosition(std::clamp(start, 0, length));
        cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    } else if (auto* rich = qobject_cast<QTextEdit*>(window_.data())) {
        QTextCursor cursor = rich->textCursor();
        const int length = rich->document()->characterCount() - 1;
        cursor.setPosition(std::clamp(start, 0, length));
        cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
        rich->setTextCursor(cursor);
    }
}

void TCustEdit::GetSel(int* start, int* end) const {
    int s = 0, e = 0;
    if (auto* line = qobject_cast<QLineEdit*>(window_.data())) {
        // Without a selection QLineEdit reports its start as -1, so the caret position stands for
        // both ends instead.
        if (line->hasSelectedText()) {
            s = line->selectionStart();
            e = line->selectionEnd();
        } else {
            s = e = line->cursorPosition();
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window_.data())) {
        s = plain->textCursor().selectionStart();
        e = plain->textCursor().selectionEnd();
    } else if (auto* rich = qobject_cast<QTextEdit*>(window_.data())) {
        s = rich->textCursor().selectionStart();
        e = rich->textCursor().selectionEnd();
    }
    if (start) *start = s;
    if (end) *end = e;
}

void TCustEdit::SetLabelMenu(bool on) {
    if (on == label_menu_) return;
    label_menu_ = on;
    // The menu is held exactly while the edit is focused and the option is on. Switching the
    // option during focus must therefore acquire or release at once to keep the count balanced.
    if (!focused_) return;
    if (on) AcquireLabelingMenu();
    else ReleaseLabelingMenu();
}

void TCustEdit::SetImeRestore(bool on, bool open) {
    // Nothing changes in the input method now; the state is applied at the next focus gain, and
    // each focus loss then overwrites it with the state found.
    ime_restore_ = on;
    ime_open_ = open;
}

bool TCustEdit::MessageHandler(QEvent* event) {
    // A pop-up menu (the label menu among them) takes the keyboard without
    // taking the edit's focus: the edit stays focused meanwhile.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // The edit's own handling first (a tabbed-into line edit selects
        // all), then the remembered selection over it.
        static_cast<QObject*>(FocusOwner())->event(event);
        GotFocus();
        // The edit has had the event through the direct call to event(), which runs no event
        // filters; true stops Qt from delivering it a second time.
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // The selection is saved before the edit's own handling, which may
        // drop it; what that does is not the program's doing.
        LostFocus();
        // LostFocus has already cleared focused_, so this flag alone keeps the follow handler from
        // overwriting the saved selection.
        leaving_ = true;
        // QWidget declares event() protected, while in QObject it is public, hence the cast.
        static_cast<QObject*>(FocusOwner())->event(event);
        leaving_ = false;
        return true;
    }
    return false;
}

void TCustEdit::GotFocus() {
    if (focused_) return;
    // Set before SetSel, whose signals would otherwise be taken for a change made without focus.
    focused_ = true;
    if (label_menu_) AcquireLabelingMenu();
    if (ime_restore_) SetImeOpen(window_, ime_open_);
    // With the initial 0 to 9999999, a text of 12 characters gets 0 to 12 selected.
    SetSel(sel_start_, sel_end_);
}

void TCustEdit::LostFocus() {
    // An edit that was already focused when Subclass was called can lose a focus never recorded
    // here; releasing then would drop someone else's hold.
    if (!focused_) return;
    focused_ = false;
    if (label_menu_) ReleaseLabelingMenu();
    if (ime_restore_) ime_open_ = IsImeOpen(window_);
    GetSel(&sel_start_, &sel_end_);
}
