// One history file below the data root, in the application's terms: strings,
// rich text, colours and dates in, KivHistoryMessage out. A history whose
// file cannot be opened behaves as empty: adds are dropped and reads give
// nothing.
//
// Files: "<account>/<contact>/history.vtq" for a contact (its e-mail address,
// or its first phone number when it has none) and "<account>/spam_history.vtq"
// for the antispam filter. Addresses and numbers come from the server, so each
// becomes one escaped path component and can never leave the account's
// directory.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "KivHistoryMessage.h"

class KivDataRoot;
class KivHistoryObserver;
class QTextDocument;
struct TImHistory;

class KivHistory {
  public:
    static constexpr quint32 kFlagRtf = 0x80;
    static constexpr quint32 kFlagSms = 0x800;
    static constexpr int kNoColor = -1;

    // Path components below the data root.
    static QStringList contactFile(const QString& account, const QString& contact);
    static QStringList spamFile(const QString& account);

    // Creates the file's directories and opens it.
    KivHistory(const KivDataRoot& root, const QStringList& file);
    ~KivHistory();
    KivHistory(const KivHistory&) = delete;
    KivHistory& operator=(const KivHistory&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    TImHistory* handle() const { return handle_; }
    // The path components below the data root it was opened with.
    const QStringList& file() const { return file_; }

    // Told of every append, delete, clear and merge (null: nobody).
    void setObserver(KivHistoryObserver* observer) { observer_ = observer; }
    // The number of records in the file.
    int recordCount() const;
    // Up to `count` messages from record index `from` on, oldest first.
    QList<KivHistoryMessage> readMessages(int from, int count) const;

    // Stores a message: its RTF when `rtf` is given (the plain text is then
    // not stored), else the plain text. `direction` is 0 (received) or 1
    // (sent); an invalid date means now. False when nothing was stored.
    bool addMessage(const QString& email, const QString& strText, const QString& strPhone,
                    const QTextDocument* strRtf, quint32 flags, const QColor& background,
                    int direction, const QDateTime& date = {});
    // The same with values already in the file's form: UTF-8 strings (NULL
    // for none), RTF bytes, a packed colour and seconds since 1970 (0: now).
    bool addMessage(const char* email, const char* text, const char* phone, const char* rtf,
                    quint32 flags, int background, int direction, qint64 date);

    // Oldest first; records that lack the text their kind needs are skipped.
    QList<KivHistoryMessage> readAllMessages() const;
    // The newest `count` messages, oldest first.
    QList<KivHistoryMessage> readLastMessages(int count) const;
    // When the newest received message was stored; invalid when none was.
    QDateTime lastMessageTime() const;

    bool deleteMessagesWithId(const QList<unsigned int>& ids);
    bool clear();
    // Adds the other history's messages that this one lacks, in time order.
    bool mergeWith(const KivHistory& other);

    // Colours are stored as 0x00BBGGRR, -1 for none.
    static int packColor(const QColor& color);
    static QColor unpackColor(int packed);

  private:
    QList<KivHistoryMessage> convert(TImMessage* records, int read) const;
    // Tells the observer when `done`; returns it.
    bool rewritten(bool done);

    TImHistory* handle_ = nullptr;
    QStringList file_;
    KivHistoryObserver* observer_ = nullptr;
};
