// The export GaijiEdit: the gaiji table editor, modal over the host's
// window (a QWidget, or null), on the host's GUI thread. Without a Qt
// application there is no editor and nothing happens. The editor's
// messages come from the driver's text resource (its path with the
// extension "txr").
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <QApplication>
#include <string>

#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "ui/gaiji_edit_form.h"
#include "yovu.h"

namespace {

std::u16string DriverText(uint32_t id) {
    static TTextResource* texts = [] {
        auto* t = new TTextResource(0x10000000);
        Dl_info info;
        char resolved[PATH_MAX];
        if (dladdr(reinterpret_cast<void*>(&DriverText), &info) != 0 && info.dli_fname != nullptr) {
            std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
            const size_t slash = path.rfind('/'), dot = path.rfind('.');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
            t->Open(PathFromNative((path + ".txr").c_str()).c_str());
        }
        return t;
    }();
    __tnstrW line;
    if (!texts->Read(id, line)) return {};
    return TTextResource::TextOfLine(line.view());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GaijiEdit(void* owner, const char16_t* catalog,
                                                                 const char16_t* table, EPHelpFunc help,
                                                                 GaijiEditParam* param) try {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    yovu::TGaijiEditForm::SetTextSource(&DriverText);
    yovu::RunGaijiEdit(owner, catalog, table, help, param);
} catch (...) {
}
