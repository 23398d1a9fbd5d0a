/*
 * Reads window state from a settings key, fits it to the screen with the rectangle functions of
 * geometry.h and applies it to the widget; the save functions write the same value names. Form
 * positions are offsets from the reference window's top left corner, so loading and saving need
 * the same reference. LoadWindowPlacement uses absolute coordinates instead and also weighs
 * g_startup_show, which must be set before it runs to have an effect.
 */
#include "foundation/ui/form_position.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>

#include "foundation/ui/geometry.h"
#include "foundation/ui/screens.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

int g_startup_show = -1;

QPoint Origin(QWidget* reference) {
    // Without a reference the offsets are plain screen positions.
    if (!reference) return QPoint(0, 0);
    return WindowRect(reference).topLeft();
}

std::u16string ColumnName(int i) { return u"LVColWidth_" + std::u16string(__tnstrW(i).view()); }

}  // namespace

bool FormIsSizeable(QWidget* form) {
    if (!form) return false;
    if (form->windowFlags().testFlag(Qt::Tool)) return true;
    // setFixedSize() makes the two equal, which marks a form as not resizable.
    return form->minimumSize() != form->maximumSize();
}

void PlaceNewForm(QWidget* form, QWidget* owner) {
    // Qt sets WA_Moved once a window is explicitly moved, so a form that already has a place is
    // not centred again.
    if (!form || form->testAttribute(Qt::WA_Moved)) return;
    QSize size = form->size().expandedTo(form->sizeHint());
    if (auto* main = qobject_cast<QMainWindow*>(form); main && main->menuWidget() && !main->menuWidget()->isHidden())
        size.setWidth(std::max(size.width(), main->menuWidget()->sizeHint().width()));
    QRect work;
    GetRectWorkArea(WindowRect(owner ? owner->window() : form), &work);
    const QSize frame = WindowRect(form).size() - form->size();  // the decorations, once known
    // The limit applies to the form without its frame: a work area 1000 high and a frame taking 30
    // leave 970. A negative difference counts as 0, so it cannot raise the limit.
    size = size.boundedTo(work.size() - frame.expandedTo(QSize(0, 0)));
    if (size != form->size()) form->resize(size);
    CenterWindowOnOwner(form, owner ? owner->window() : nullptr);
}

void LoadFormPos(TRegKey* key, QWidget* form, QWidget* reference) {
    if (!key || !form) return;
    PlaceNewForm(form, reference ? reference : form->parentWidget());
    QPoint origin = Origin(reference);
    QPoint current = form->pos();
    // With the origin at 200, a stored 50 gives 250. A missing value falls back to the current
    // offset, and adding the origin returns the current position.
    int left = key->ReadInteger(u"Left", current.x() - origin.x()) + origin.x();
    int top = key->ReadInteger(u"Top", current.y() - origin.y()) + origin.y();
    QSize size = form->size();
    if (FormIsSizeable(form)) {
        size.setWidth(key->ReadInteger(u"Width", size.width()));
        size.setHeight(key->ReadInteger(u"Height", size.height()));
        form->resize(size);
        // The form's own size limits may have changed what was asked for, so the real size is read
        // back for the fitting below.
        size = form->size();
    }
    QRect wanted(QPoint(left, top), size);
    QRect work;
    // The work area is looked up for the stored place, not for where the form is now.
    GetRectWorkArea(wanted, &work);
    form->move(KeepFormInWorkArea(wanted, work).topLeft());
}

void SaveFormPos(TRegKey* key, QWidget* form, QWidget* reference) {
    if (!key || !form) return;
    QPoint origin = Origin(reference);
    // pos() includes the frame, as move() does on loading; width() and height() below exclude it,
    // as resize() does.
    key->WriteInteger(u"Left", form->pos().x() - origin.x());
    key->WriteInteger(u"Top", form->pos().y() - origin.y());
    if (FormIsSizeable(form)) {
        key->WriteInteger(u"Width", form->width());
        key->WriteInteger(u"Height", form->height());
    }
}

void LoadFormPosByName(const char16_t* key_name, QWidget* form) {
    LoadFormPos(AppProfile().SelectSection(key_name), form, nullptr);
}

void SaveFormPosByName(const char16_t* key_name, QWidget* form) {
    SaveFormPos(AppProfile().SelectSection(key_name), form, nullptr);
}

void SetStartupShowCommand(int show) { g_startup_show = show; }
int StartupShowCommand() { return g_startup_show; }

int LoadWindowPlacement(TRegKey* key, QWidget* window, const char16_t* rect_name, const char16_t* max_name,
                        int startup_hint, QRect* rect_out) {
    QRect work;
    GetMonitorRects(window, &work, nullptr);
    RegRect stored;
    if (key) key->ReadRect(rect_name, stored);
    bool maximized = key && key->ReadInteger(max_name, 0) != 0;
    QRect rect;
    // A rectangle of zero height counts as nothing stored.
    if (stored.top == stored.bottom) {
        QScreen* primary = QGuiApplication::primaryScreen();
        rect = DefaultWindowRect(work, primary ? primary->geometry() : work);
    } else {
        rect = LimitWindowRect(QRect(stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top), work);
    }
    if (rect_out) *rect_out = rect;
    if (window) {
        int show = PlacementShowState(startup_hint, g_startup_show, maximized);
        // The rectangle is set before the state, so a maximized window has it to return to.
        window->setGeometry(rect);
        // 3 maximizes and -2 leaves the state alone; other values clear just the maximized bit.
        if (show == 3) window->setWindowState(window->windowState() | Qt::WindowMaximized);
        else if (show != -2) window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    }
    // The answer follows the stored flag, not the state applied: a start-up request of 3 with a
    // stored 0 still answers 0.
    return maximized ? 3 : 0;
}

void SaveWindowPlacement(TRegKey* key, QWidget* window, const char16_t* rect_name, const char16_t* max_name) {
    if (!key || !window) return;
    QRect normal = window->normalGeometry();
    // normalGeometry() is the size before maximizing; it is invalid for a child widget, whose
    // current geometry is then used.
    if (!normal.isValid()) normal = window->geometry();
    // QRect::right() is left + width - 1, so the far edges are computed: left 100 and width 800
    // store 900, and loading subtracts back to 800.
    RegRect r{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
    key->WriteRect(rect_name, r);
    key->WriteInteger(max_name, window->isMaximized() ? 1 : 0);
}

void CenterFormOver(QWidget* form, QWidget* control) { CenterWindowOnOwner(form, control ? control->window() : nullptr); }

void LoadListViewColumns(TRegKey* key, QHeaderView* header) {
    if (!key || !header) return;
    // The index is the logical one, so a width stays with its column even when the user has
    // dragged it elsewhere.
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, key->ReadInteger(ColumnName(i).c_str(), header->sectionSize(i)));
}

void SaveListViewColumns(TRegKey* key, QHeaderView* header) {
    if (!key || !header) return;
    for (int i = 0; i < header->count(); ++i) key->WriteInteger(ColumnName(i).c_str(), header->sectionSize(i));
}
