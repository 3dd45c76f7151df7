// Fills the "%@" places of a language text with the arguments, in order.
#pragma once

#include <QString>
#include <QStringList>

QString kivFormatText(const QString& format, const QStringList& arguments);
