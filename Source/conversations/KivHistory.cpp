/*
 * Owns one handle of the C history library and translates between Qt values and its records. Both
 * addMessage() forms end in the one that fills a TImMessage, the bulk reads hand their records to
 * convert(), and delete, clear and merge report through rewritten(). The observer is called only
 * after the library has reported success, on the calling thread. A null handle makes the reads
 * return nothing and the changes return false.
 */
#include "KivHistory.h"

#include <QTextDocument>

#include <ctime>

#include "KivDataRoot.h"
#include "KivHistoryObserver.h"
#include "KivRtfWriter.h"
#include "imhistory.h"

namespace {

// A null string gives a null array, which dataOrNull() then passes on as NULL; constData() alone
// would give a pointer to an empty string and lose the difference.
QByteArray utf8OrNull(const QString& text) {
    return text.isNull() ? QByteArray() : text.toUtf8();
}

const char* dataOrNull(const QByteArray& bytes) {
    return bytes.isNull() ? nullptr : bytes.constData();
}

}  // namespace

QStringList KivHistory::contactFile(const QString& account, const QString& contact) {
    return {KivDataRoot::escapeName(account), KivDataRoot::escapeName(contact),
            QStringLiteral("history.vtq")};
}

QStringList KivHistory::spamFile(const QString& account) {
    return {KivDataRoot::escapeName(account), QStringLiteral("spam_history.vtq")};
}

KivHistory::KivHistory(const KivDataRoot& root, const QStringList& file) : file_(file) {
    const QString path = root.prepare(file);
    if (!path.isEmpty()) handle_ = dovOpenHistory(path.toUtf8().constData());
}

KivHistory::~KivHistory() {
    if (handle_) dovCloseHistory(handle_);
}

bool KivHistory::addMessage(const QString& email, const QString& strText, const QString& strPhone,
                            const QTextDocument* strRtf, quint32 flags, const QColor& background,
                            int direction, const QDateTime& date) {
    const QByteArray rtf = strRtf ? KivRtfWriter::write(*strRtf) : QByteArray();
    const QByteArray text = strRtf ? QByteArray() : utf8OrNull(strText);
    // Zero stands for "now" further down, so an invalid date becomes 0. A date before 1970, say -5
    // seconds, is raised to 0 and is therefore stored as now as well.
    const qint64 seconds = date.isValid() ? std::max<qint64>(date.toSecsSinceEpoch(), 0) : 0;
    // The temporary arrays live until this whole call returns, which keeps their pointers valid;
    // pointers taken in an earlier statement would dangle.
    return addMessage(dataOrNull(utf8OrNull(email)), dataOrNull(text),
                      dataOrNull(utf8OrNull(strPhone)), dataOrNull(rtf), flags,
                      packColor(background), direction, seconds);
}

bool KivHistory::addMessage(const char* email, const char* text, const char* phone, const char* rtf,
                            quint32 flags, int background, int direction, qint64 date) {
    // Service notices (and anything else) are shown only: the file holds
    // received and sent messages.
    if (!handle_ || (direction != idIn && direction != idOut)) return false;
    TImMessage message{};
    // The record only borrows the caller's strings, so nothing is freed here.
    message.email = const_cast<char*>(email);
    message.phone = const_cast<char*>(phone);
    message.text = const_cast<char*>(text);
    message.rtf = const_cast<char*>(rtf);
    message.background = background;
    message.flags = int(flags);
    message.dir = TImDirection(direction);
    message.time = time_t(date);
    // A positive result is the new number of records, so the new message has that number less one:
    // a result of 5 means record 4.
    const int count = dovAddToHistory(handle_, &message);
    if (count <= 0) return false;
    if (observer_) {
        // The record as stored, with the time the library filled in.
        message.id = unsigned(count - 1);
        if (message.time == 0) message.time = time(nullptr);
        // A record that fromRecord() refuses, such as a plain message without text, is not
        // reported to the observer.
        if (auto stored = KivHistoryMessage::fromRecord(message))
            observer_->historyAppended(*this, *stored);
    }
    return true;
}

int KivHistory::recordCount() const {
    if (!handle_) return 0;
    // The count is read under the handle's own mutex because histories are used by the indexing
    // thread as well as the main thread.
    pthread_mutex_lock(&handle_->mutex);
    const int count = handle_->count;
    pthread_mutex_unlock(&handle_->mutex);
    return count;
}

QList<KivHistoryMessage> KivHistory::readMessages(int from, int count) const {
    if (!handle_ || from < 0 || count <= 0) return {};
    TImMessage* records = nullptr;
    const int read = dovReadFromHistory(handle_, from, count, &records);
    return convert(records, read);
}

// Takes over the record array and frees it after copying out what the messages need. A negative
// `read` is treated as 0, and the result can be shorter than `read` because unusable records are
// skipped.
QList<KivHistoryMessage> KivHistory::convert(TImMessage* records, int read) const {
    QList<KivHistoryMessage> messages;
    messages.reserve(std::max(read, 0));
    for (int i = 0; i < read; ++i)
        if (auto message = KivHistoryMessage::fromRecord(records[i])) messages.append(*message);
    // Entries past the ones read hold no strings.
    dovFreeHistoryMessages(records, std::max(read, 0));
    return messages;
}

QList<KivHistoryMessage> KivHistory::readAllMessages() const {
    if (!handle_) return {};
    TImMessage* records = nullptr;
    const int read = dovReadAllFromHistory(handle_, &records);
    return convert(records, read);
}

QList<KivHistoryMessage> KivHistory::readLastMessages(int count) const {
    if (!handle_ || count <= 0) return {};
    TImMessage* records = nullptr;
    const int read = dovReadBackwardFromHistory(handle_, count, &records);
    return convert(records, read);
}

QDateTime KivHistory::lastMessageTime() const {
    if (!handle_) return {};
    const time_t time = dovGetLastMessageTime(handle_);
    return time > 0 ? QDateTime::fromSecsSinceEpoch(qint64(time)) : QDateTime();
}

bool KivHistory::deleteMessagesWithId(const QList<unsigned int>& ids) {
    if (!handle_ || ids.isEmpty()) return false;
    // The library call takes a writable array, so it gets a copy and the caller's list stays as it
    // was.
    QList<unsigned int> copy = ids;
    // Any result from 0 up counts as done here, while clear() and mergeWith() accept exactly 0.
    return rewritten(dovDeleteFromHistory(handle_, copy.data(), int(copy.size())) >= 0);
}

bool KivHistory::clear() {
    return handle_ && rewritten(dovDeleteAllFromHistory(handle_) == 0);
}

bool KivHistory::mergeWith(const KivHistory& other) {
    // Both files must be open; only this history's observer is told, since the other one is just
    // the source.
    return handle_ && other.handle_ && rewritten(dovMergeHistories(handle_, other.handle_) == 0);
}

bool KivHistory::rewritten(bool done) {
    if (done && observer_) observer_->historyRewritten(*this);
    return done;
}

int KivHistory::packColor(const QColor& color) {
    if (!color.isValid()) return kNoColor;
    const QColor rgb = color.toRgb();
    // Each component is cut to a whole byte and red goes lowest: red 1.0, green 0.5, blue 0 give
    // 255, 127 and 0, packed as 0x007FFF. The result is never negative, so it can't be mistaken
    // for kNoColor. Alpha is dropped.
    auto byte = [](float component) { return int(component * 255.0f) & 0xFF; };
    return byte(rgb.redF()) | byte(rgb.greenF()) << 8 | byte(rgb.blueF()) << 16;
}

QColor KivHistory::unpackColor(int packed) {
    // Every negative value means no colour, not just -1.
    if (packed < 0) return {};
    return QColor::fromRgbF(float(packed & 0xFF) / 255.0f, float((packed >> 8) & 0xFF) / 255.0f,
                            float((packed >> 16) & 0xFF) / 255.0f, 1.0f);
}
