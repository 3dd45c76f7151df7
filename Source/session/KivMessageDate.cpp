#include "KivMessageDate.h"

#include <QLocale>
#include <QRegularExpression>

namespace KivMessageDate {

QDateTime parse(const QString& text) {
    // "%a, %e %b %Y %H:%M:%S": the day may be padded with a space or a zero.
    static const QRegularExpression shape(QStringLiteral(
        R"(^\s*([A-Za-z]{3}),\s+(\d{1,2})\s+([A-Za-z]{3})\s+(\d{4})\s+(\d{1,2}):(\d{2}):(\d{2}))"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch()) return {};
    // The day name adds nothing to the date; a wrong one is not worth a
    // lost date.
    const QString normal =
        QStringLiteral("%1 %2 %3 %4:%5:%6")
            .arg(m.captured(2).rightJustified(2, u'0'), m.captured(3), m.captured(4),
                 m.captured(5).rightJustified(2, u'0'), m.captured(6), m.captured(7));
    QDateTime date = QLocale::c().toDateTime(normal, QStringLiteral("dd MMM yyyy HH:mm:ss"));
    if (!date.isValid()) return {};
    date.setTimeSpec(Qt::LocalTime);
    return date;
}

}  // namespace KivMessageDate
