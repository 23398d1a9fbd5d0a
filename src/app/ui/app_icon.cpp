#include "app/ui/app_icon.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/path_utils.h"

namespace {

// One size of the built-in icon, drawn in a 64-unit square.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2f, 0x6f, 0xc0));
    tile.setColorAt(1, QColor(0x1a, 0x44, 0x8a));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // An open book: two pages meeting at the spine.
    QPainterPath left, right;
    left.moveTo(31, 18);
    left.cubicTo(24, 14, 16, 14, 10, 16);
    left.lineTo(10, 48);
    left.cubicTo(16, 46, 24, 46, 31, 50);
    left.closeSubpath();
    right.moveTo(33, 18);
    right.cubicTo(40, 14, 48, 14, 54, 16);
    right.lineTo(54, 48);
    right.cubicTo(48, 46, 40, 46, 33, 50);
    right.closeSubpath();
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.drawPath(left);
    p.drawPath(right);
    // Lines of text on the pages.
    p.setPen(QPen(QColor(0x1a, 0x44, 0x8a), 2.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        double y = 24 + i * 6;
        p.drawLine(QPointF(15, y), QPointF(27, y + 1));
        p.drawLine(QPointF(37, y + 1), QPointF(49, y));
    }
    return pixmap;
}

}  // namespace

QIcon BuiltInAppIcon() {
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) made.addPixmap(DrawIcon(size));
        return made;
    }();
    return icon;
}

QIcon LoadAppIcon(const char16_t* ico_path, bool* from_file) {
    if (from_file) *from_file = false;
    QString path = QString::fromUtf16(ico_path ? ico_path : u"");
    QIcon icon;
    if (!path.isEmpty()) {
        // Every image the file holds, as the desktop picks its size.
        QImageReader reader(path);
        do {
            QImage image = reader.read();
            if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
        } while (reader.jumpToNextImage());
    }
    if (icon.isNull()) {
        if (!path.isEmpty() && FileExists(ico_path)) DebugLogPrintf("Icon %ws unreadable: built-in icon", ico_path);
        return BuiltInAppIcon();
    }
    if (from_file) *from_file = true;
    return icon;
}

void SetApplicationIcon() {
    __tnstrW path = ChangeFileExt(ProgramPath().c_str(), u"ico");
    QGuiApplication::setWindowIcon(LoadAppIcon(path.c_str()));
}
