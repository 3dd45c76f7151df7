/*
 * Filters phone text as it is typed and picks the distinct numbers.
 */
#include "KivPhoneContactForm.h"

QString KivPhoneContactForm::filterPhone(const QString& typed) {
    QString kept;
    for (qsizetype i = 0; i < typed.size() && kept.size() < 12; ++i) {
        const QChar c = typed.at(i);
        // The position is that in the typed text: " +48" loses its plus and gives "48".
        if ((c == '+' && i == 0) || (c >= '0' && c <= '9')) kept += c;
    }
    return kept;
}

QStringList KivPhoneContactForm::countingPhones(const QString& p1, const QString& p2,
                                                const QString& p3) {
    QStringList counting;
    for (const QString& phone : {p1, p2, p3})
        if (phone.size() > 1 && !counting.contains(phone)) counting << phone;
    return counting;
}
