#include "app/ui/shell/status_text.h"

#include "foundation/text_utils.h"

namespace {

QString Grouped(int value) { return QString::fromUtf16(FormatNumber(value).c_str()); }

}  // namespace

QString FormatRightStatus(const QString& head, int count, int total, int number, int elapsedMs) {
    QString out = head;
    if (count != -1) {
        const int shown = total != 0 ? total - count : count;
        out += QLatin1Char('[') + Grouped(shown);
        if (total != 0) out += QLatin1Char('/') + Grouped(total);
        out += QStringLiteral("] ");
    }
    if (number != -1) {
        out += QLatin1Char('[');
        // The magnitude of INT_MIN does not fit an int.
        out += number >= 0 ? Grouped(number)
                           : QLatin1Char('>') + QString::fromUtf16(FormatNumber64(-static_cast<int64_t>(number)).c_str());
        out += QLatin1Char(']');
    }
    if (elapsedMs > 299) {
        out += QStringLiteral("[%1.%2]").arg(elapsedMs / 1000).arg((elapsedMs % 1000) / 10, 2, 10, QLatin1Char('0'));
    }
    return out;
}

QString WarningCaption(const QString& text) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}
