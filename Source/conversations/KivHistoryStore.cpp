/*
 * Hands out one shared KivHistory per contact directory, whether the main thread or a borrower
 * asks first. The main thread's histories stay in kept_ for the store's life, while borrowed_
 * holds weak pointers that end with the last borrower. One mutex guards both maps and the
 * observer.
 */
#include "KivHistoryStore.h"

#include <QDir>
#include <QFileInfo>

#include "KivHistoryObserver.h"
#include "KivMainThread.h"

namespace {

const QString kHistoryFile = QStringLiteral("history.vtq");

}  // namespace

KivHistoryStore::KivHistoryStore(const KivDataRoot& root, const QString& account)
    : root_(root), account_(KivDataRoot::escapeName(account)) {}

KivHistoryStore::~KivHistoryStore() = default;

KivHistory& KivHistoryStore::history(const QString& contact) {
    return historyInDirectory(KivDataRoot::escapeName(contact));
}

KivHistory& KivHistoryStore::historyInDirectory(const QString& directory) {
    assertMainThread();
    std::lock_guard<std::mutex> lock(mutex_);
    auto kept = kept_.constFind(directory);
    if (kept != kept_.constEnd()) return **kept;
    // A borrower may have the file open already: its handle moves to kept_ instead of a second one
    // being opened. For an unknown directory value() gives an empty weak pointer, and lock() then
    // yields null.
    std::shared_ptr<KivHistory> history = borrowed_.value(directory).lock();
    if (!history) history = open(directory);
    borrowed_.remove(directory);
    kept_.insert(directory, history);
    return *history;
}

std::shared_ptr<KivHistory> KivHistoryStore::borrow(const QString& directory) {
    if (!KivDataRoot::isSafeComponent(directory)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto kept = kept_.value(directory)) return kept;
    if (auto borrowed = borrowed_.value(directory).lock()) return borrowed;
    // Checked before open(), so a directory without a history file gets null and no entry in
    // borrowed_.
    if (!QFileInfo(root_.path({account_, directory, kHistoryFile})).isFile()) return nullptr;
    std::shared_ptr<KivHistory> history = open(directory);
    borrowed_.insert(directory, history);
    return history;
}

QStringList KivHistoryStore::historyDirectories() const {
    const QString accountPath = root_.path({account_});
    // QDir would take an empty path as the working directory.
    if (accountPath.isEmpty()) return {};
    QStringList directories;
    const QStringList entries =
        QDir(accountPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries)
        if (QFileInfo(accountPath + "/" + entry + "/" + kHistoryFile).isFile())
            directories.append(entry);
    return directories;
}

void KivHistoryStore::setObserver(KivHistoryObserver* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = observer;
    for (const auto& history : std::as_const(kept_)) history->setObserver(observer);
    for (const auto& weak : std::as_const(borrowed_))
        if (auto history = weak.lock()) history->setObserver(observer);
}

// Call with mutex_ held: it reads observer_, and the caller must enter the result in a map before
// another thread looks for it.
std::shared_ptr<KivHistory> KivHistoryStore::open(const QString& directory) {
    auto history =
        std::make_shared<KivHistory>(root_, QStringList{account_, directory, kHistoryFile});
    history->setObserver(observer_);
    return history;
}
