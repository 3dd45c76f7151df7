/*
 * Walks a document block by block and fragment by fragment to turn it into one comparable string,
 * with a line break between blocks.
 */
#include "ConversationTestSupport.h"

#include <QTextBlock>
#include <QTextDocument>

namespace kivtest {

QString describe(const QTextDocument& document) {
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) out += u'\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                const QString name = fragment.charFormat().toImageFormat().name();
                // Neighbouring pictures of the same format share one fragment, so its length is
                // their number: length 2 gives "[name][name]".
                for (int k = 0; k < fragment.length(); ++k) out += u'[' + name + u']';
            } else {
                out += fragment.text();
            }
        }
    }
    return out;
}

}  // namespace kivtest
