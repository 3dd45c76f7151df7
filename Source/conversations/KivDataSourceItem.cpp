/*
 * Holds one history row whose texts either come with the constructor or are made by callbacks on
 * the first read and cached in mutable optionals. Both brief forms go through briefText(), so
 * asking for either also runs that callback, while fullMessage() has its own. The caches are
 * filled without a lock, so one row must not be read from two threads at once.
 */
#include "KivDataSourceItem.h"

KivDataSourceItem::KivDataSourceItem(const QString& date, const QString& nick,
                                     const QString& rowText, bool outgoing,
                                     const QTextDocumentFragment& fullMessage, unsigned int msgId,
                                     const QColor& bgColor)
    : itemId_(msgId),
      direction_(outgoing ? 1 : 0),
      briefHeaderDate_(date),
      briefHeaderNick_(nick),
      bgColor_(bgColor),
      briefText_(rowText),
      fullMessage_(fullMessage) {}

KivDataSourceItem::KivDataSourceItem(const QString& date, const QString& nick, bool outgoing,
                                     unsigned int msgId, const QColor& bgColor,
                                     FullMessageSource fullMessage, TextSource rowText)
    : itemId_(msgId),
      direction_(outgoing ? 1 : 0),
      briefHeaderDate_(date),
      briefHeaderNick_(nick),
      bgColor_(bgColor),
      fullMessageSource_(std::move(fullMessage)),
      textSource_(std::move(rowText)) {}

QString KivDataSourceItem::briefHeader() const {
    return briefHeaderDate_ + QLatin1Char(' ') + briefHeaderNick_;
}

const QString& KivDataSourceItem::briefText() const {
    // An empty result also counts as made, so the source runs once at most; a row without a source
    // gets an empty text.
    if (!briefText_) briefText_ = textSource_ ? textSource_() : QString();
    return *briefText_;
}

const QTextDocumentFragment& KivDataSourceItem::fullMessage() const {
    if (!fullMessage_)
        fullMessage_ = fullMessageSource_ ? fullMessageSource_() : QTextDocumentFragment();
    return *fullMessage_;
}

QColor KivDataSourceItem::headerColor(int direction) {
    return direction == 1 ? QColor(Qt::blue) : QColor(Qt::red);
}

QString KivDataSourceItem::briefMessage() const {
    // Escaping comes first, otherwise the inserted line breaks would be escaped too.
    QString text = briefText().toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    // One arg() call with three strings fills the markers in a single pass, so a "%1" inside a
    // nick or message stays as typed.
    return QStringLiteral(
               "<span style=\"font-weight:bold; font-size:12pt; color:%1\">%2</span><br/>%3")
        .arg(headerColor(direction_).name(), briefHeader().toHtmlEscaped(), text);
}

QString KivDataSourceItem::briefMessagePlain() const {
    return briefHeader() + QLatin1Char('\n') + briefText();
}
