// The rules of the phone contact form: what a phone field keeps while it is
// typed in, and which of the three numbers count.
#pragma once

#include <QString>
#include <QStringList>

namespace KivPhoneContactForm {
// A "+" in the first place stays, every other character that is not a digit
// goes, and the text is cut to 12 characters.
QString filterPhone(const QString& typed);
// The numbers that count, in order: longer than one character and not equal
// to an earlier one.
QStringList countingPhones(const QString& p1, const QString& p2, const QString& p3);
}  // namespace KivPhoneContactForm
