/*
 * Builds a list of history rows into one HTML string in memory and saves it as UTF-8, the charset
 * its header declares. Each row's header and text pass through escaped(), and reading the text
 * makes it if the row has not done so yet, so exporting a long history builds all its row texts.
 * safeFileName() works apart from this, on a display name alone.
 */
#include "KivHistoryHtmlExport.h"

#include <QSaveFile>

namespace {

const char kHeader[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
    "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
    "<html><head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<title>@QUORLA</title>\n"
    "<style type=\"text/css\">\n"
    ".headerin {font-weight: bold; font-size: 12px; color: #ff0000; "
    "font-family: Tahoma, Verdana, Arial, Sans Serif;}\n"
    ".headerout {font-weight: bold; font-size: 12px; color: #0000ff; "
    "font-family: Tahoma, Verdana, Arial, Sans Serif;}\n"
    ".msg {font-size: 12px; color: #000000; font-family: Tahoma, Verdana, Arial, Sans Serif;}\n"
    "</style></head>\n"
    "<body bgcolor=\"#ffffff\" leftmargin=\"4\" topmargin=\"4\" marginwidth=\"4\" "
    "marginheight=\"4\" link=\"#000099\" vlink=\"#000099\" alink=\"#cc0000\">\n"
    "<table>\n";
const char kFooter[] = "</table></body></html>\n";

}  // namespace

QString KivHistoryHtmlExport::escaped(const QString& text) {
    QString html = text.toHtmlEscaped();
    // toHtmlEscaped() covers the angle brackets, the ampersand and the double quote but leaves the
    // apostrophe.
    html.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    // Pairs are folded before single carriage returns; in the other order "a\r\nb" would end up
    // with two line breaks.
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    html.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    html.replace(QChar::LineSeparator, QLatin1Char('\n'));
    html.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    html.replace(QLatin1Char('\n'), QLatin1String("<BR/>"));
    return html;
}

QString KivHistoryHtmlExport::document(const QList<KivTableDataSource::Row>& rows) {
    QString html = QString::fromLatin1(kHeader);
    for (const KivTableDataSource::Row& row : rows) {
        // The class names must match the style rules in kHeader.
        html += row->direction() == 1 ? QLatin1String("<TR><TD><FONT class=\"headerout\">")
                                      : QLatin1String("<TR><TD><FONT class=\"headerin\">");
        html += escaped(row->briefHeader());
        html += QLatin1String("</FONT><BR/>");
        html += escaped(row->briefText());
        html += QLatin1String("</TD></TR>\n");
    }
    html += QLatin1String(kFooter);
    return html;
}

bool KivHistoryHtmlExport::write(const QString& path, const QList<KivTableDataSource::Row>& rows) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = document(rows).toUtf8();
    // A short write is cancelled, which leaves a file already at the path untouched; commit()
    // replaces it only when everything was written.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString KivHistoryHtmlExport::safeFileName(const QString& displayName) {
    QString name;
    name.reserve(displayName.size());
    for (const QChar c : displayName) {
        // Each unsafe character is replaced one for one, so "a/b" becomes "a_b".
        const bool unsafe = c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                            c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                            c == QChar::ParagraphSeparator;
        name += unsafe ? QLatin1Char('_') : c;
    }
    // Leading dots go after the replacement: "../x" is first ".._x" and then "_x". This also rules
    // out "." and ".." as names.
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == QLatin1Char('.')) ++dots;
    name.remove(0, dots);
    // Trimming serves only the test for emptiness; spaces around a real name are kept.
    return name.trimmed().isEmpty() ? QStringLiteral("history") : name;
}
