// The texts of a stored message as the history browser and the search index
// show them: the full message as rich text with smiley pictures, and the
// row text with each smiley as its alternative text.
#pragma once

#include <QString>
#include <QTextDocumentFragment>

class KivHistoryMessage;
class KivSmilesSetController;
class QTextDocument;

class KivHistoryText {
  public:
    // The message's rich text, or its plain text, into `document`.
    static void fill(const KivHistoryMessage& message, QTextDocument* document);
    static QTextDocumentFragment fullMessage(const KivHistoryMessage& message,
                                             const KivSmilesSetController& smiles);
    static QString rowText(const KivHistoryMessage& message, const KivSmilesSetController& smiles);
};
