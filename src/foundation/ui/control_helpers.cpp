/*
 * Small helpers around Qt widgets: they translate numeric colour, alignment, cursor and key codes,
 * check a spin box, and steer focus and modeless forms. Most keep no state. The exception is the
 * post target, one window and message number that SetPostTarget stores for PostToTarget to use
 * later.
 */
#include "foundation/ui/control_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include "foundation/seams.h"
#include "platform/ui/app_message.h"

namespace {

uint32_t ColorRef(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

}  // namespace

// Only the two symbolic values are looked up, in the current application palette; other colours
// pass through unchanged.
uint32_t ResolveSysColor(uint32_t colour) {
    if (colour == kColorWindow) return ColorRef(QApplication::palette().color(QPalette::Base));
    if (colour == kColorWindowText) return ColorRef(QApplication::palette().color(QPalette::Text));
    return colour;
}

unsigned AlignToDrawTextFlags(unsigned bits) {
    static const unsigned kMap[][2] = {{1, 4}, {2, 0}, {4, 8}, {8, 1}, {16, 2}, {32, 16}};
    // The first matching row wins and the rest are ignored: bits 10 (2 and 8) give 0 from the
    // second row, not 1.
    for (const auto& m : kMap)
        if (bits & m[0]) return m[1];
    return 0;
}

unsigned EllipsisToDrawTextFlags(unsigned bits) {
    // Here the bits add up: 3 gives 0x2000A000.
    unsigned f = 0;
    if (bits & 1) f |= 0x2000;
    if (bits & 2) f |= 0x20008000;
    if (bits & 4) f |= 0x4000;
    return f;
}

void SetControlCursor(QWidget* control, int cursor_id) {
    if (!control) return;
    switch (cursor_id) {
        case 0: control->unsetCursor(); break;
        case 32512: control->setCursor(Qt::ArrowCursor); break;
        case 32649: control->setCursor(Qt::PointingHandCursor); break;
        // An unknown id keeps the cursor the control has.
        default: break;
    }
}

int ShiftStateToKeyFlag(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    // One flag is answered, by precedence: Shift with Control gives 4, and Alt gives 0 even while
    // a mouse button is down.
    if (modifiers & Qt::ShiftModifier) return 4;
    if (modifiers & Qt::AltModifier) return 0;
    if (modifiers & Qt::ControlModifier) return 8;
    if (buttons & Qt::LeftButton) return 1;
    if (buttons & Qt::RightButton) return 2;
    if (buttons & Qt::MiddleButton) return 16;
    return 0;
}

bool CheckEditRange(QSpinBox* spin) {
    if (!spin || !spin->isVisible()) return true;
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    if (!edit) return true;
    // Judges the text as typed, since value() stays within the limits. With a range of 1 to 10,
    // "25" fails; empty or non-numeric text passes, as does a hidden box.
    QString text = edit->text();
    text.remove(spin->prefix());
    text.remove(spin->suffix());
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    return !ok || (value >= spin->minimum() && value <= spin->maximum());
}

void ShowModelessForm(QWidget* form, QWidget* owner) {
    // Disabling the owner imitates a modal dialog, so each call needs a matching close function to
    // enable it again.
    if (owner) owner->setEnabled(false);
    if (form) form->show();
}

void CloseModelessForm(QWidget* form, QWidget* owner) {
    if (owner) owner->setEnabled(true);
    if (form) form->close();
}

void CloseModelessFormAndFocus(QWidget* form, QWidget* owner) {
    // The owner is enabled first because a disabled widget cannot take the focus; pending events
    // run before the focus moves, and the form closes last.
    if (owner) owner->setEnabled(true);
    QApplication::processEvents();
    if (owner) owner->setFocus();
    if (form) form->close();
}

void SkipActiveControlOfClass(QWidget* form, const char* class_name) {
    if (!form) return;
    QWidget* focused = form->focusWidget();
    if (!focused || !focused->parentWidget()) return;
    // The class name must match exactly; a derived class with its own Q_OBJECT does not count.
    if (qstrcmp(focused->metaObject()->className(), class_name) != 0) return;
    QWidget* next = focused->nextInFocusChain();
    // The focus chain is a ring, so coming back to the start means no other control qualifies and
    // the focus stays.
    while (next && next != focused && !(next->focusPolicy() & Qt::TabFocus && next->isEnabled() && next->isVisible()))
        next = next->nextInFocusChain();
    if (next && next != focused) next->setFocus(Qt::TabFocusReason);
}

namespace {
// Becomes null by itself when the window is destroyed; PostToTarget then answers false.
QPointer<QObject> g_post_target;
uint32_t g_post_message = 0;
}  // namespace

QARN_SEAM("SetPostTarget", [] { return g_post_target.isNull(); });

void SetPostTarget(QObject* window, uint32_t message) {
    g_post_target = window;
    g_post_message = message;
}

bool PostToTarget(intptr_t parameter) {
    QObject* target = g_post_target.data();
    return target && PostAppMessage(target, g_post_message, 0, parameter);
}

void RunControlCommand(int command, QWidget* window) {
    if (command == 0 && window) window->setFocus();
}

// Bounded by time, about one millisecond, not by a count of events; it returns early when none are
// pending.
void PumpOneMessage() { QApplication::processEvents(QEventLoop::AllEvents, 1); }
