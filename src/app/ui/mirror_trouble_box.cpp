#include "app/ui/mirror_trouble_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

#include "foundation/error_messages.h"
#include "foundation/message_ids.h"
#include "foundation/path_utils.h"
#include "foundation/ui/screens.h"

std::u16string MirrorTroubleText(const MirrorTrouble& trouble) {
    const char16_t* name = GetFileNamePtr(trouble.text_file.c_str());
    if (trouble.cause == MirrorTrouble::kChangedElsewhere)
        return FormatMessageText(kMsgMirrorChangedElsewhere, "ww", name, trouble.text_file.c_str()).ToWideString();
    // The engine's text of the cause names the text file; without a number
    // the file alone says where.
    const __tnstrW cause = trouble.error > 0 ? FormatErrorMessage(trouble.error, trouble.text_file.c_str())
                                             : __tnstrW(trouble.text_file.c_str());
    return FormatMessageText(kMsgMirrorNotWritten, "ww", name, cause.c_str()).ToWideString();
}

void ShowMirrorTrouble(const MirrorTrouble& trouble) {
    const QString text = QString::fromStdU16String(MirrorTroubleText(trouble));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [text] {
            auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                                        QMessageBox::Ok, MainWindowHandle());
            box->setObjectName(QStringLiteral("MirrorTroubleBox"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            box->show();
        },
        Qt::QueuedConnection);
}
