// The conversation as a document a read-only rich-text view shows: each entry
// is a header "caption (time):" in the direction's colour and then the
// message, followed by an empty line. Only the newest pictures stay pictures;
// older smileys turn into their alt texts, which bounds the number of live,
// animated images.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QTextCursor>
#include <QTimer>

#include <deque>

#include "KivSmileTextDocument.h"

class KivSmile;
class KivSmilesSetController;

class KivConversationDocument : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMaxSmileys = 20;
    enum Direction { Incoming = 0, Outgoing = 1, Service = 2 };

    explicit KivConversationDocument(const KivSmilesSetController& smiles,
                                     QObject* parent = nullptr);

    QTextDocument* document() { return &document_; }
    const QTextDocument& document() const { return document_; }

    // The font headers and plain bodies are written in.
    static QFont baseFont();
    static QColor captionColor(int direction);
    // "%d.%m.%y %H:%M" for a day before today, else "%H:%M".
    static QString headerTime(const QDateTime& date, const QDateTime& now);

    // Appends one entry. `body` is the message as rich text with smiley tags;
    // it is changed on the way (links marked, tags turned into pictures, or
    // into alt texts unless `graphicSmileys`). An invalid date means now.
    // Text that came from a peer has been cleared of foreign content first.
    void append(int direction, const QString& caption, QTextDocument& body, const QDateTime& date,
                bool graphicSmileys);

    // Animated smileys step through their frames while enabled (the view is
    // shown); a view repaints on framesAdvanced.
    void setAnimationEnabled(bool enabled);
    bool isAnimating() const { return animation_.isActive(); }

    // The view's background colour.
    QColor background() const { return background_; }
    void setBackground(const QColor& color);

  signals:
    void backgroundChanged(const QColor& color);
    void entryAppended();
    void framesAdvanced();

  private:
    void keepNewestSmileys(int insertedFrom);
    // The animated smiley whose picture follows the cursor, or nullptr.
    const KivSmile* animatedSmileAt(const QTextCursor& at) const;
    void updateAnimation();
    void advanceFrames();

    const KivSmilesSetController& smiles_;
    KivSmileTextDocument document_;
    QColor background_ = Qt::white;
    // One cursor before each picture, oldest first; cursors follow edits.
    std::deque<QTextCursor> smileys_;
    QTimer animation_;
    bool animationEnabled_ = true;
    int frame_ = 0;
};
