// A history saved as one HTML document: every row's header and text, each
// text escaped (a newline becomes a line break), so that a message holding
// markup shows as the text it is.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "KivTableDataSource.h"

class KivHistoryHtmlExport {
  public:
    static QString document(const QList<KivTableDataSource::Row>& rows);
    // Writes the document whole, in UTF-8, through a temporary file.
    static bool write(const QString& path, const QList<KivTableDataSource::Row>& rows);
    // A display name made into a file name: "/" and control characters
    // become "_", leading dots go; "history" when nothing is left.
    static QString safeFileName(const QString& displayName);

    // The text escaped for HTML, its line breaks as <BR/>.
    static QString escaped(const QString& text);
};
