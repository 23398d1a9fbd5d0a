/*
 * Builds a QMessageBox from Win32-style flag bits, runs it modally and turns the clicked button
 * back into an answer code. MsgBoxActive and MsgBoxWithHelp pass through MsgBox, which makes the
 * box, runs it with ExecDialog, reads the answer and then deletes it. ButtonsOf ties the button
 * bits to Qt buttons, and its order also decides which button the default-button bits select. The
 * hook set by InstallMessageBoxes takes the same path and moves calls from other threads to the
 * GUI thread first.
 */
#include "foundation/ui/msg_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include "desktop/help.h"
#include "foundation/message_box.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"
#include "platform/ui/app_message.h"

namespace {

constexpr unsigned kMbDefButton3 = 0x200;
constexpr int kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5;

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
};

// The order of the entries matters, since MakeMessageBox uses the position as the default-button
// index. A button value without a case gets a single OK button.
std::vector<ButtonChoice> ButtonsOf(unsigned flags) {
    switch (flags & kMbButtonMask) {
        case kMbOkCancel: return {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}};
        case 2: return {{QMessageBox::Abort, kIdAbort}, {QMessageBox::Retry, kIdRetry}, {QMessageBox::Ignore, kIdIgnore}};
        case kMbYesNoCancel:
            return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
        case kMbYesNo: return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}};
        case 5: return {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}};
        default: return {{QMessageBox::Ok, kIdOk}};
    }
}

QString FromU16(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

}  // namespace

// kNoOwner is the pointer value -1, not a real widget, so it has to be ruled out before
// owner->window() is called.
QWidget* ResolveMessageBoxOwner(QWidget* owner, QWidget* main_window, QWidget* active_window) {
    if (owner == kNoOwner) return nullptr;
    if (owner) return owner->window();
    return main_window ? main_window : active_window;
}

QMessageBox* MakeMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
    QWidget* parent = ResolveMessageBoxOwner(owner, MainWindowHandle(), QApplication::activeWindow());
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(caption);
    box->setText(text);
    switch (flags & 0xF0) {
        case kMbIconError: box->setIcon(QMessageBox::Critical); break;
        case kMbIconQuestion: box->setIcon(QMessageBox::Question); break;
        case kMbIconWarning: box->setIcon(QMessageBox::Warning); break;
        case kMbIconInformation: box->setIcon(QMessageBox::Information); break;
        default: break;
    }
    std::vector<ButtonChoice> buttons = ButtonsOf(flags);
    QMessageBox::StandardButtons set;
    for (const ButtonChoice& b : buttons) set |= b.button;
    box->setStandardButtons(set);
    // The third-button bit is tested first and wins if both are set. With kMbYesNo and 0x200, def
    // is 2 but there are two buttons, so the size check leaves the default to Qt.
    size_t def = (flags & kMbDefButton3) ? 2 : (flags & kMbDefButton2) ? 1 : 0;
    if (def < buttons.size()) box->setDefaultButton(buttons[def].button);
    if (flags & kMbHelp) {
        // Help shows the topic and leaves the box open, as the box's own
        // buttons do not.
        QPushButton* help = box->addButton(QMessageBox::Help);
        // disconnect() drops the connections the button already has, including the one through
        // which the box would close, so it must run before the new connect.
        help->disconnect();
        QObject::connect(help, &QPushButton::clicked, box, [box] { ShowHelpTopic(box, CurrentHelpTopic()); });
    }
    box->adjustSize();
    // Centring uses the size that adjustSize has just set. The check on parent is needed for
    // kNoOwner, because CenterWindowOnOwner would replace a null owner with the main window.
    if (parent) CenterWindowOnOwner(box, parent);
    return box;
}

int MessageBoxAnswer(QMessageBox* box) {
    QAbstractButton* clicked = box->clickedButton();
    QMessageBox::StandardButton b = clicked ? box->standardButton(clicked) : QMessageBox::NoButton;
    switch (b) {
        case QMessageBox::Ok: return kIdOk;
        case QMessageBox::Cancel: return kIdCancel;
        case QMessageBox::Abort: return kIdAbort;
        case QMessageBox::Retry: return kIdRetry;
        case QMessageBox::Ignore: return kIdIgnore;
        case QMessageBox::Yes: return kIdYes;
        case QMessageBox::No: return kIdNo;
        default: break;
    }
    // Closed without a button: the box's escape answer.
    QList<QAbstractButton*> all = box->buttons();
    // Cancel is looked for before No: Yes/No/Cancel closed without a click gives kIdCancel, Yes/No
    // gives kIdNo, and a lone OK button gives kIdOk.
    for (QAbstractButton* a : all)
        if (box->standardButton(a) == QMessageBox::Cancel) return kIdCancel;
    for (QAbstractButton* a : all)
        if (box->standardButton(a) == QMessageBox::No) return kIdNo;
    return kIdOk;
}

int MsgBox(QWidget* owner, const char16_t* text, const char16_t* caption, unsigned flags) {
    QMessageBox* box = MakeMessageBox(owner, FromU16(text), FromU16(caption), flags);
    ExecDialog(box);
    // The answer is read from the box's clicked button, so this has to come before the delete.
    int answer = MessageBoxAnswer(box);
    delete box;
    return answer;
}

int MsgBoxActive(const char16_t* text, const char16_t* caption, unsigned flags) {
    return MsgBox(QApplication::activeWindow(), text, caption, flags);
}

int MsgBoxWithHelp(QWidget* owner, const char16_t* text, const char16_t* caption, unsigned flags, int topic) {
    // The topic is stored before the box runs because the Help handler reads it at the moment of
    // the click. A topic of 0 or less is stored too, but leaves flags as they are.
    SetCurrentHelpTopic(topic);
    if (topic > 0) flags |= kMbHelp;
    return MsgBox(owner, text, caption, flags);
}

void InstallMessageBoxes() {
    SetMessageBoxHook([](void* owner, const char16_t* text, const char16_t* caption, unsigned flags) {
        QWidget* w = static_cast<QWidget*>(owner);
        if (!qApp || IsMainThread()) return MsgBox(w, text, caption, flags);
        // A call that can no longer reach the loop answers as a closed box.
        intptr_t answer = RunInMainThread([&]() -> intptr_t { return MsgBox(w, text, caption, flags); });
        // Zero is taken as no answer. A Yes/No box has no Cancel button, so it gives kIdNo; other
        // button sets give kIdCancel.
        return answer ? static_cast<int>(answer) : (flags & kMbButtonMask) == kMbYesNo ? kIdNo : kIdCancel;
    });
}
