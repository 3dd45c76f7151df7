#include "KivTextFormat.h"

QString kivFormatText(const QString& format, const QStringList& arguments) {
    QString result;
    result.reserve(format.size());
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == '%' && i + 1 < format.size() && format.at(i + 1) == '@') {
            result += arguments.value(next++);
            ++i;
        } else {
            result += format.at(i);
        }
    }
    return result;
}
