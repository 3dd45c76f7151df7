/*
 * Reduces link text to an encoded URL of an accepted scheme, or to an empty string. The field
 * parser picks one argument out of an instruction and passes it to the URL check, so both entry
 * points accept the same set of targets.
 */
#include "KivRtfLink.h"

#include <QUrl>

QString kivSafeLinkTarget(const QString& target) {
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                     scheme == QLatin1String("ftp");
    // A mail address sits in the path and has no host, so mailto is tested on the path and the web
    // schemes on the host.
    if (web ? url.host().isEmpty() : scheme != QLatin1String("mailto") || url.path().isEmpty()) {
        return {};
    }
    return QString::fromLatin1(url.toEncoded());
}

QString kivHyperlinkFieldTarget(const QString& instruction) {
    const QStringView text = QStringView(instruction).trimmed();
    const QLatin1String keyword("HYPERLINK");
    if (!text.startsWith(keyword, Qt::CaseInsensitive)) return {};
    qsizetype pos = keyword.size();
    if (pos < text.size() && !text[pos].isSpace() && text[pos] != u'"') return {};

    // The first argument that is not a switch is the target.
    while (pos < text.size()) {
        while (pos < text.size() && text[pos].isSpace()) ++pos;
        if (pos >= text.size()) break;
        if (text[pos] == u'\\') {
            if (pos + 1 < text.size() && text[pos + 1] == u'l') return {};  // a local anchor
            while (pos < text.size() && !text[pos].isSpace()) ++pos;
            continue;
        }
        qsizetype end;
        if (text[pos] == u'"') {
            ++pos;
            end = text.indexOf(u'"', pos);
            // An unclosed quote runs to the end of the instruction.
            if (end < 0) end = text.size();
        } else {
            end = pos;
            while (end < text.size() && !text[end].isSpace()) ++end;
        }
        return kivSafeLinkTarget(text.mid(pos, end - pos).toString());
    }
    return {};
}
