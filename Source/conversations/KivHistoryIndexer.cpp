/*
 * Compares every history file with the state recorded for it in the database and indexes those
 * that differ. start() has to run first, on the worker thread, as it makes the smiles set and
 * opens the database; until then appended() and rewritten() do nothing. indexContact() rebuilds a
 * contact from its file, appended() adds a single entry to a complete one, and both end in
 * recordFileState(), whose values let isCurrent() skip the file next time.
 */
#include "KivHistoryIndexer.h"

#include <QFileInfo>

#include "KivHistory.h"
#include "KivHistoryStore.h"
#include "KivHistoryText.h"
#include "KivSmilesSetController.h"

namespace {

struct FileState {
    qint64 size = -1;
    qint64 time = -1;
};

FileState fileState(const QString& path) {
    const QFileInfo info(path);
    // A missing file keeps -1 for both values, which no real file's size can equal.
    if (!info.isFile()) return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

}  // namespace

KivHistoryIndexer::KivHistoryIndexer(KivHistoryStore& store, const QString& databasePath,
                                     const std::atomic<bool>& stop)
    : store_(store), database_(databasePath), stop_(stop) {}

KivHistoryIndexer::~KivHistoryIndexer() = default;

QString KivHistoryIndexer::historyPath(const QString& directory) const {
    return store_.root().path({store_.account(), directory, QStringLiteral("history.vtq")});
}

void KivHistoryIndexer::start() {
    // Made here, so that it belongs to this thread.
    smiles_ = std::make_unique<KivSmilesSetController>();
    open_ = database_.openForWriting();
    if (!open_) {
        emit ready(false);
        return;
    }
    const QStringList directories = store_.historyDirectories();
    database_.beginBatch();
    // Contacts whose history directory has gone are dropped first, so that a search no longer
    // finds them.
    for (const QString& known : database_.contacts())
        if (!directories.contains(known)) database_.removeContact(known);
    int batched = 0;
    bool done = true;
    for (const QString& directory : directories) {
        // Once `stop_` is set the remaining contacts are passed over, and ready() is not emitted
        // at the end.
        if (stop_ || isCurrent(directory)) continue;
        if (!indexContact(directory)) {
            done = false;
            break;
        }
        // Whole contacts go in one transaction: a contact cut short by a
        // kill stays marked as not indexed and is read again next time.
        batched += database_.contactState(directory).records;
        // Contacts of 15000, 4000 and 3000 records reach 22000 at the third, so all three are
        // committed together.
        if (batched >= kEntriesPerBatch) {
            database_.commitBatch();
            database_.beginBatch();
            batched = 0;
        }
    }
    // This also runs after an early break and keeps the contacts finished so far.
    database_.commitBatch();
    if (!stop_) emit ready(done);
}

bool KivHistoryIndexer::isCurrent(const QString& directory) {
    const KivSearchDatabase::ContactState state = database_.contactState(directory);
    const FileState file = fileState(historyPath(directory));
    return state.complete && state.fileSize == file.size && state.fileTime == file.time;
}

bool KivHistoryIndexer::indexContact(const QString& directory) {
    const qint64 contact = database_.restartContact(directory);
    if (contact < 0) return false;
    std::shared_ptr<KivHistory> history = store_.borrow(directory);
    // An unreadable history counts as handled, not as a failure, so the build goes on with the
    // next contact.
    if (!history || !history->isOpen()) {
        database_.removeContact(directory);
        return true;
    }
    // Read in steps: a history is never held whole in memory.
    const int count = history->recordCount();
    // With 45000 records the steps start at 0, 20000 and 40000, and the last one yields at most
    // 5000.
    for (int from = 0; from < count; from += kReadStep) {
        if (stop_) return false;
        QList<KivSearchDatabase::Entry> entries;
        for (const KivHistoryMessage& message : history->readMessages(from, kReadStep))
            entries.append({message.msgId, message.dateTime.toSecsSinceEpoch(), message.dir,
                            KivHistoryText::rowText(message, *smiles_)});
        if (!database_.addEntries(contact, entries)) return false;
    }
    recordFileState(directory, contact, count);
    emit contactIndexed(directory);
    return true;
}

void KivHistoryIndexer::recordFileState(const QString& directory, qint64 contact, int records) {
    const FileState file = fileState(historyPath(directory));
    database_.setContactState(contact, true, file.size, file.time, records);
}

void KivHistoryIndexer::appended(const QString& directory, const KivSearchDatabase::Entry& entry) {
    if (!open_) return;
    const KivSearchDatabase::ContactState state = database_.contactState(directory);
    // An unknown or half-indexed contact is read whole; the new message is already in its file and
    // is picked up with the rest.
    if (state.id < 0 || !state.complete) {
        indexContact(directory);
        return;
    }
    // A full read made after the message was stored may already have added it, so it is looked up
    // first.
    if (!database_.hasEntry(state.id, entry.record) && !database_.addEntries(state.id, {entry}))
        return;
    // Record numbers start at 0, so record 7 means at least 8 records; the larger value keeps a
    // late append from lowering the count.
    recordFileState(directory, state.id, std::max<int>(state.records, int(entry.record) + 1));
}

void KivHistoryIndexer::rewritten(const QString& directory) {
    if (open_) indexContact(directory);
}
