// The OLE object service's exports (both drivers) and SetFuncAddress,
// which fills a host's 29-entry table with them. The containers, data
// objects and drop targets are in engine/ole_container.h and
// engine/ole_data_object.h.
//
// No exception leaves an export: an operation that fails answers 0 (or
// false, or null, or does nothing). OLESetData answers 0 for an image that
// is not a sound compound file, leaving the container empty; the host
// keeps its own copy of the bytes.
//
// Texts: libyovu.so takes and gives UTF-16, libyovw.so (YOVU_LEGACY_INIT)
// 8-bit text in the ANSI code page. Object captions are 8-bit in both.
// Threads: the host's GUI thread only.
#include <dlfcn.h>

#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <cstring>
#include <map>
#include <string>

#include "engine/ole_container.h"
#include "engine/ole_data_object.h"
#include "foundation/codepage.h"

#define YOVU_EXPORT extern "C" __attribute__((visibility("default")))

using namespace yovu;

#ifdef YOVU_LEGACY_INIT
using OleChar = char;
#else
using OleChar = char16_t;
#endif

extern "C" typedef int32_t (*OleNotifyFunc)(int32_t event, void* user);

namespace {

constexpr int32_t kServiceVersion = 272;
constexpr uint32_t kLButtonDown = 0x201, kMouseMove = 0x200, kRButtonUp = 0x205;

std::string g_app_name;

std::string ToAnsi(const std::u16string& wide) {
    if (wide.empty()) return {};
    const int n = WideToMultiByte(kCpAnsi, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideToMultiByte(kCpAnsi, wide.data(), static_cast<int>(wide.size()), out.data(), n);
    return out;
}

#ifdef YOVU_LEGACY_INIT
std::string HostText(const std::u16string& s) { return ToAnsi(s); }
#else
std::u16string HostText(const std::u16string& s) { return s; }
#endif

// The events the container raises go to the host's function with its value.
void Wire(TOleContainerEx* c) {
    auto forward = [](int event) {
        return [event](TOleContainerEx* sender) {
            if (auto f = reinterpret_cast<OleNotifyFunc>(sender->tag)) f(event, sender->user);
        };
    };
    c->OnDataChangeT = forward(0);
    c->OnSaveT = forward(1);
    c->OnCloseT = forward(2);
    c->OnRenameT = forward(3);
    c->OnViewChangeT = forward(4);
}

QGuiApplication* Gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

uint32_t KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    uint32_t k = 0;
    if (buttons & Qt::LeftButton) k |= kKeyLButton;
    if (buttons & Qt::RightButton) k |= kKeyRButton;
    if (buttons & Qt::MiddleButton) k |= kKeyMButton;
    if (mods & Qt::ShiftModifier) k |= kKeyShift;
    if (mods & Qt::ControlModifier) k |= kKeyControl;
    if (mods & Qt::AltModifier) k |= kKeyAlt;
    return k;
}

Qt::DropAction ActionOf(uint32_t effect, Qt::DropActions allowed) {
    if ((effect & kDropMove) && (allowed & Qt::MoveAction)) return Qt::MoveAction;
    if ((effect & kDropCopy) && (allowed & Qt::CopyAction)) return Qt::CopyAction;
    if ((effect & kDropLink) && (allowed & Qt::LinkAction)) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// The registration of a host window: an event filter that turns the
// window's drag events into the drop target's calls.
class DropFilter : public QObject {
public:
    DropFilter(QWidget* window, TDropTarget* target) : QObject(window), window_(window), target_(target) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const QPoint at = window_->mapToGlobal(e->position().toPoint());
            const uint32_t keys = KeyState(e->buttons(), e->modifiers());
            uint32_t effect = kDropNone;
            int32_t answer = kS_OK;
            if (event->type() == QEvent::DragMove) {
                target_->DragOver(keys, at.x(), at.y(), &effect);
            } else {
                TGenericDataObject* data = DataObjectFromMime(e->mimeData());
                answer = event->type() == QEvent::DragEnter ? target_->DragEnter(data, keys, at.x(), at.y(), &effect)
                                                            : target_->Drop(data, keys, at.x(), at.y(), &effect);
                data->Release();
            }
            const Qt::DropAction action = ActionOf(effect, e->possibleActions());
            if (event->type() == QEvent::DragEnter) {
                // Always taken, so that the window hears the rest of the
                // drag as a registered window does.
                e->setDropAction(action);
                e->accept();
            } else if (answer == kS_OK && (action != Qt::IgnoreAction || event->type() == QEvent::Drop)) {
                if (action != Qt::IgnoreAction) e->setDropAction(action);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            target_->DragLeave();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* window_;
    TDropTarget* target_;
};

std::map<TDropTarget*, QPointer<DropFilter>>& Registrations() {
    static std::map<TDropTarget*, QPointer<DropFilter>> map;
    return map;
}

// The source object of the service's drags (the hidden form's stand-in).
QObject* DragSource() {
    static QObject* source = new QObject;
    return source;
}

}  // namespace

YOVU_EXPORT int32_t OLEGetVersion() { return kServiceVersion; }

YOVU_EXPORT void OLESetAppName(const OleChar* name) try {
#ifdef YOVU_LEGACY_INIT
    g_app_name = name != nullptr ? name : "";
#else
    g_app_name = name != nullptr ? ToAnsi(name) : "";
#endif
} catch (...) {
}

YOVU_EXPORT void* OLECreateObject(const char* caption) try {
    TOleContainerEx* c = CreateOleContainer(caption != nullptr ? caption : "");
    Wire(c);
    return c;
} catch (...) {
    return nullptr;
}

YOVU_EXPORT void* OLECreateObjectFromDataObject(void* data_object, const char* caption, uint8_t link) try {
    TGenericDataObject* data = TGenericDataObject::Live(data_object);
    TOleContainerEx* c = static_cast<TOleContainerEx*>(OLECreateObject(caption));
    if (c == nullptr) return nullptr;
    std::vector<uint8_t> image;
    int32_t aspect = kAspectContent;
    // A link is made from the data's "Link Source", which no data object
    // here offers: a link request makes nothing.
    const bool made = data != nullptr && !link && EmbeddedImage(*data, image, aspect) &&
                      c->LoadFromBuffer(image.data(), image.size(), aspect);
    if (made) return c;
    c->DestroyObject();
    return nullptr;
} catch (...) {
    return nullptr;
}

YOVU_EXPORT void OLEDestroyObject(void* handle) try {
    if (TOleContainerEx* c = FindOleContainer(handle)) c->DestroyObject();
} catch (...) {
}

// The system's dialogs do not exist here: nothing is made or changed.
YOVU_EXPORT int32_t OLEInsertDialog(void*, intptr_t) { return 0; }
YOVU_EXPORT int32_t OLEPasteSpecial(void*, intptr_t) { return 0; }
YOVU_EXPORT int32_t OLEPropertyDialog(void*, intptr_t) { return 0; }
YOVU_EXPORT int32_t OLEChangeIconDialog(void*, intptr_t) { return 0; }

// dc: the host's QPainter.
YOVU_EXPORT void OLEDraw(void* handle, void* dc, const int32_t* origin) try {
    TOleContainerEx* c = FindOleContainer(handle);
    if (c == nullptr || dc == nullptr) return;
    auto* painter = static_cast<QPainter*>(dc);
    if (!painter->isActive()) return;
    c->Draw(*painter, origin ? origin[0] : 0, origin ? origin[1] : 0);
} catch (...) {
}

YOVU_EXPORT int32_t OLEGetRect(void* handle, intptr_t, int32_t* rect) try {
    TOleContainerEx* c = FindOleContainer(handle);
    int32_t w = 0, h = 0;
    if (c == nullptr || rect == nullptr || !c->NaturalSize(w, h)) return 0;
    rect[0] = 0, rect[1] = 0, rect[2] = w, rect[3] = h;
    return 1;
} catch (...) {
    return 0;
}

// No server runs an object here: a verb does nothing.
YOVU_EXPORT void OLEDoVerb(void*, int32_t) {}
YOVU_EXPORT void OLESetFocus(void*) {}

YOVU_EXPORT void OLESetCallback(void* handle, OleNotifyFunc function, void* user) try {
    if (TOleContainerEx* c = FindOleContainer(handle)) {
        c->tag = reinterpret_cast<void*>(function);
        c->user = user;
    }
} catch (...) {
}

// Kinds 0, 1 and 2 send a message to the container's window and answer
// its answer; other kinds (and a null handle) send nothing and answer -1.
YOVU_EXPORT intptr_t OLEMouse(void* handle, int32_t kind, int32_t keys, int32_t y, int32_t x) try {
    TOleContainerEx* c = FindOleContainer(handle);
    static const uint32_t kMessages[3] = {kLButtonDown, kMouseMove, kRButtonUp};
    if (c == nullptr || kind < 0 || kind > 2) return -1;
    const intptr_t l_param = static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                                   (static_cast<uint32_t>(y) & 0xFFFF) << 16);
    return c->SendMessage(kMessages[kind], static_cast<uintptr_t>(static_cast<uint32_t>(keys)), l_param);
} catch (...) {
    return -1;
}

YOVU_EXPORT void OLECopy(void* handle) try {
    TOleContainerEx* c = FindOleContainer(handle);
    QGuiApplication* gui = Gui();
    if (c == nullptr || !c->HasObject() || gui == nullptr) return;
    TGenericDataObject* data = BuildDataObject(*c);
    if (data == nullptr) {
        gui->clipboard()->clear();
        return;
    }
    gui->clipboard()->setMimeData(MimeFromDataObject(*data));
    data->Release();
} catch (...) {
}

YOVU_EXPORT int32_t OLECanPaste(intptr_t, uint8_t link) try {
    QGuiApplication* gui = Gui();
    if (gui == nullptr) return 0;
    const QMimeData* mime = gui->clipboard()->mimeData();
    if (mime == nullptr || !mime->hasFormat(kOleMimeType)) return 0;
    return link ? 0 : 1;  // the private format carries no link source
} catch (...) {
    return 0;
}

YOVU_EXPORT void OLEPaste(void* handle, uint8_t link) try {
    TOleContainerEx* c = FindOleContainer(handle);
    QGuiApplication* gui = Gui();
    if (c == nullptr || gui == nullptr) return;
    const QMimeData* mime = gui->clipboard()->mimeData();
    if (mime == nullptr || !mime->hasFormat(kOleMimeType)) return;
    TGenericDataObject* data = DataObjectFromMime(mime);
    std::vector<uint8_t> image;
    int32_t aspect = kAspectContent;
    const bool embedded = EmbeddedImage(*data, image, aspect);
    data->Release();
    if (!embedded) return;
    // Creation replaces the object; a link cannot be made from this data.
    c->DestroyObject();
    if (!link) c->LoadFromBuffer(image.data(), image.size(), aspect);
} catch (...) {
}

YOVU_EXPORT int32_t OLEAddVerbMenu(void*, void*, int32_t, int32_t, int32_t) { return 0; }

YOVU_EXPORT int32_t OLESetData(void* handle, const void* image, int32_t length, int32_t aspect) try {
    TOleContainerEx* c = FindOleContainer(handle);
    if (c == nullptr || image == nullptr || length <= 0) return 0;
    return c->LoadFromBuffer(static_cast<const uint8_t*>(image), static_cast<size_t>(length), aspect) ? length : 0;
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t OLEGetData(void* handle, void* buffer, int32_t* aspect) try {
    TOleContainerEx* c = FindOleContainer(handle);
    if (c == nullptr || !c->HasObject()) return 0;
    if (aspect != nullptr) *aspect = c->aspect();
    const std::vector<uint8_t>& image = c->image();
    if (buffer != nullptr) std::memcpy(buffer, image.data(), image.size());
    return static_cast<int32_t>(image.size());
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t OLEIsOpened(void*) { return 0; }
// An object is only ever loaded here: there is nothing running to close.
YOVU_EXPORT void OLEClose(void*) {}

YOVU_EXPORT int32_t OLEGetClassName(void* handle, OleChar* buffer) try {
    TOleContainerEx* c = FindOleContainer(handle);
    if (c == nullptr || !c->HasObject() || c->info().className.empty()) return 0;
    const auto name = HostText(c->info().className);
    if (buffer != nullptr) {
        std::memcpy(buffer, name.data(), name.size() * sizeof(OleChar));
        buffer[name.size()] = 0;
    }
    return static_cast<int32_t>(name.size());
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t OLEGetObjectType(void* handle) try {
    TOleContainerEx* c = FindOleContainer(handle);
    return c != nullptr ? c->ObjectKind() : 0;
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t OLECanDragDrop(void* handle) try {
    TOleContainerEx* c = FindOleContainer(handle);
    return c != nullptr && c->HasObject() && c->aspect() != kAspectIcon ? 1 : 0;
} catch (...) {
    return 0;
}

YOVU_EXPORT int32_t OLEDoDragDrop(void* handle, uint8_t* flag) try {
    TOleContainerEx* c = FindOleContainer(handle);
    if (c == nullptr || Gui() == nullptr) return 0;
    TGenericDataObject* data = BuildDataObject(*c);
    if (data == nullptr) return 0;
    auto* drag = new QDrag(DragSource());
    drag->setMimeData(MimeFromDataObject(*data));
    data->Release();
    Qt::DropActions allowed = Qt::CopyAction;
    if (flag != nullptr && *flag != 0) allowed |= Qt::MoveAction;
    const Qt::DropAction done = drag->exec(allowed, Qt::CopyAction);
    drag->deleteLater();
    if (done == Qt::IgnoreAction) return 0;
    if (flag != nullptr) *flag = done == Qt::MoveAction ? 1 : 0;
    return 1;
} catch (...) {
    return 0;
}

// window: the host's QWidget.
YOVU_EXPORT void* RegistTarget(void* window, intptr_t user, DropEnterFunc enter, DropOverFunc over,
                               DropLeaveFunc leave, DropFunc drop) try {
    auto* target = new TDropTarget;
    target->AddRef();  // the handle's reference
    target->AddRef();  // the registration's lock
    target->user = user;
    target->enter = enter;
    target->over = over;
    target->leave = leave;
    target->drop = drop;
    QPointer<DropFilter> filter;
    if (auto* widget = static_cast<QWidget*>(window)) {
        filter = new DropFilter(widget, target);
        widget->installEventFilter(filter);
        widget->setAcceptDrops(true);
    }
    Registrations()[target] = filter;
    return target;
} catch (...) {
    return nullptr;
}

YOVU_EXPORT void UnregistTarget(void* handle, void*) try {
    auto it = Registrations().find(static_cast<TDropTarget*>(handle));
    if (it == Registrations().end()) return;
    TDropTarget* target = it->first;
    if (it->second) delete it->second.data();  // removes the filter from its window
    Registrations().erase(it);
    target->Release();  // the lock
    target->Release();  // the handle
} catch (...) {
}

// The table's order; a name the module lacks leaves its slot null.
YOVU_EXPORT uint8_t SetFuncAddress(void* module, void** table) try {
    static const char* const kOleExports[29] = {
        "OLEGetVersion", "OLESetAppName", "OLECreateObject", "OLECreateObjectFromDataObject", "OLEDestroyObject",
        "OLEInsertDialog", "OLEDraw", "OLEGetRect", "OLEDoVerb", "OLESetFocus", "OLESetCallback", "OLEMouse",
        "OLECopy", "OLEPaste", "OLEPasteSpecial", "OLECanPaste", "OLEPropertyDialog", "OLEChangeIconDialog",
        "OLEAddVerbMenu", "OLESetData", "OLEGetData", "OLEIsOpened", "OLEClose", "OLEGetClassName",
        "OLEGetObjectType", "OLECanDragDrop", "OLEDoDragDrop", "RegistTarget", "UnregistTarget"};
    if (table == nullptr) return 0;
    for (int i = 0; i < 29; ++i) table[i] = module != nullptr ? dlsym(module, kOleExports[i]) : nullptr;
    return 1;
} catch (...) {
    return 0;
}
