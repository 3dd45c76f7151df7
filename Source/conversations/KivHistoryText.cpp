/*
 * Builds a message's row text and its full text by filling a temporary document and then replacing
 * the smiley tags in it, with a shortcut for plain text that can hold no tag.
 */
#include "KivHistoryText.h"

#include <QTextCursor>

#include "KivConversationDocument.h"
#include "KivHistoryMessage.h"
#include "KivSmileTextDocument.h"
#include "KivTextTransforms.h"

void KivHistoryText::fill(const KivHistoryMessage& message, QTextDocument* document) {
    document->setDefaultFont(KivConversationDocument::baseFont());
    if (message.hasRtf())
        QTextCursor(document).insertFragment(message.rtf());
    else
        document->setPlainText(message.text);
}

QTextDocumentFragment KivHistoryText::fullMessage(const KivHistoryMessage& message,
                                                  const KivSmilesSetController& smiles) {
    KivSmileTextDocument document(smiles);
    fill(message, &document);
    KivTextTransforms::replaceTagWithSmiles(&document, false, smiles);
    // The fragment holds its own copy of the content, so it outlives the local document.
    return QTextDocumentFragment(&document);
}

QString KivHistoryText::rowText(const KivHistoryMessage& message,
                                const KivSmilesSetController& smiles) {
    // Smiley tags start with "<": plain text without one is its own row text.
    if (!message.hasRtf() && !message.text.contains(QLatin1Char('<'))) return message.text;
    // Rich text and plain text such as "a < b" come here; "hello" has returned above.
    QTextDocument document;
    fill(message, &document);
    KivTextTransforms::replaceTagWithSmiles(&document, true, smiles);
    return document.toPlainText();
}
