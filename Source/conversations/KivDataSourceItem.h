// One row of a history list: a stored message with its header (date and
// sender), its row text and its full rich text. A history browser makes the
// texts of a row only when they are first asked for, so that a long history
// opens at the cost of its file read.
#pragma once

#include <QColor>
#include <QString>
#include <QTextDocumentFragment>

#include <functional>
#include <optional>

class KivDataSourceItem {
  public:
    using FullMessageSource = std::function<QTextDocumentFragment()>;
    using TextSource = std::function<QString()>;

    // A row whose texts are given.
    KivDataSourceItem(const QString& date, const QString& nick, const QString& rowText,
                      bool outgoing, const QTextDocumentFragment& fullMessage, unsigned int msgId,
                      const QColor& bgColor);
    // A row whose full message and row text are made on first use.
    KivDataSourceItem(const QString& date, const QString& nick, bool outgoing, unsigned int msgId,
                      const QColor& bgColor, FullMessageSource fullMessage, TextSource rowText);

    unsigned int itemId() const { return itemId_; }
    // 0 received, 1 sent.
    int direction() const { return direction_; }
    const QString& briefHeaderDate() const { return briefHeaderDate_; }
    const QString& briefHeaderNick() const { return briefHeaderNick_; }
    // "date sender".
    QString briefHeader() const;
    const QString& briefText() const;
    const QTextDocumentFragment& fullMessage() const;
    // Invalid for none (a white pane).
    const QColor& bgColor() const { return bgColor_; }
    // The header in bold, red for a received and blue for a sent message, a
    // line break and the row text, as HTML with every text escaped.
    QString briefMessage() const;
    // The header and the row text as plain text on two lines.
    QString briefMessagePlain() const;

    static QColor headerColor(int direction);

  private:
    unsigned int itemId_;
    int direction_;
    QString briefHeaderDate_;
    QString briefHeaderNick_;
    QColor bgColor_;
    mutable std::optional<QString> briefText_;
    mutable std::optional<QTextDocumentFragment> fullMessage_;
    FullMessageSource fullMessageSource_;
    TextSource textSource_;
};
