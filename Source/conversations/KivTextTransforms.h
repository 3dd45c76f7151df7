// The conversions between the three forms of message text:
// - rich text as the user edits and reads it (a QTextDocument in which a
//   smiley is an inline image named by its picture's file name, e.g.
//   "angel_a.gif", with the picture as the document's image resource);
// - the text that travels and is stored (smileys as tags, links as text);
// - SMS text (plain, optionally transliterated to Latin letters).
// Positions and lengths are UTF-16 code units. Every operation is stateless.
#pragma once

#include <QList>
#include <QString>

class KivSmile;
class KivSmilesSetController;
class QTextCursor;
class QTextDocument;

class KivTextTransforms {
  public:
    // The only schemes that become links, in the order they are marked.
    static const QStringList& linkPrefixes();

    // Marks the links of every prefix in `message`.
    static void collectHyperlinksInMessage(QTextDocument* message);
    // Marks links that start with `pattern` (exact case): from the prefix to
    // the first character that a link cannot hold. A candidate that is not a
    // valid address stays plain text.
    static void collectHyperlinks(QTextDocument* message, const QString& pattern);

    // Pictures back to text, from the last to the first: the last `smileCount`
    // pictures stay (0: none stays); the others become the smiley's tag
    // (`withTag`) or its alt text, or nothing when the picture is unknown.
    static void replaceSmiles(QTextDocument* message, bool withTag, int smileCount,
                              const KivSmilesSetController& smiles);
    // Smiley tags to pictures, or to their alt texts when `onlyAlt`. A tag of
    // an unknown smiley becomes the tag's own alt text; a malformed tag stays
    // as typed.
    static void replaceTagWithSmiles(QTextDocument* message, bool onlyAlt,
                                     const KivSmilesSetController& smiles);

    // One picture at `position` back to its tag or alt text (nothing when the
    // picture is unknown).
    static void replaceSmileAt(QTextDocument* message, int position, bool withTag,
                               const KivSmilesSetController& smiles);
    // Positions of the named pictures at or after `from`, in order.
    static QList<int> smilePositions(const QTextDocument& message, int from = 0);

    // Rich text that came from a peer keeps only characters and formats: any
    // picture or other object is removed and a link whose target is not a
    // web, file-transfer or mail address loses its link.
    static void removeForeignContent(QTextDocument* message);

    // Inserts the smiley's picture at the cursor, in the cursor's character
    // format, and makes sure the document holds the picture.
    static void insertSmile(QTextCursor& cursor, const KivSmile& smile);
    // The number of smiley pictures in the document.
    static int smileCount(const QTextDocument& message);

    // Cyrillic letters to Latin ones; other characters stay.
    static QString transliteratedString(const QString& text);
    // The length an SMS of `text` counts, with or without transliteration.
    static int getSmsLength(const QString& text, bool transliterate);
    // The SMS limit for `text`: 140, or 40 for untransliterated Cyrillic.
    static int smsLimit(const QString& text, bool transliterate);
};
