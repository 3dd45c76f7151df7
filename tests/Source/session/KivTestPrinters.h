// Readable GoogleTest output for Qt values.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand in the global
// namespace, where Qt declares its types.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(", ").toStdString() << ']';
}

inline void PrintTo(const QHash<QString, QString>& hash, std::ostream* out) {
    *out << '{';
    // QHash has no fixed order, so pairs may print in another order.
    for (auto it = hash.begin(); it != hash.end(); ++it)
        *out << it.key().toStdString() << '=' << it.value().toStdString() << ' ';
    *out << '}';
}
