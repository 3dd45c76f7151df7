// Every history file of one account, each opened once. A file must have only
// one open handle in the process: a second one would miss the first one's
// appends and keep writing to a file that a delete has replaced. So the
// conversations, the history browser and the search index all take their
// histories from here.
//
// history() and everything that changes a file run on the main thread; the
// search index borrows histories from its worker to read them.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

#include "KivDataRoot.h"
#include "KivHistory.h"

class KivHistoryObserver;

class KivHistoryStore {
  public:
    KivHistoryStore(const KivDataRoot& root, const QString& account);
    ~KivHistoryStore();
    KivHistoryStore(const KivHistoryStore&) = delete;
    KivHistoryStore& operator=(const KivHistoryStore&) = delete;

    const KivDataRoot& root() const { return root_; }
    const QString& account() const { return account_; }

    // The history of a contact (its e-mail address, or its first phone
    // number), opened on first use and kept while the store lives.
    KivHistory& history(const QString& contact);
    // The same, by the contact's directory name (an escaped name).
    KivHistory& historyInDirectory(const QString& directory);

    // Any thread: the history in `directory`, open already or opened for the
    // borrower alone; null when the directory holds no history file.
    std::shared_ptr<KivHistory> borrow(const QString& directory);
    // The directories of the account that hold a history file.
    QStringList historyDirectories() const;

    // Given to every history the store opens, now and later.
    void setObserver(KivHistoryObserver* observer);

  private:
    std::shared_ptr<KivHistory> open(const QString& directory);

    KivDataRoot root_;
    QString account_;
    mutable std::mutex mutex_;
    KivHistoryObserver* observer_ = nullptr;
    // Kept open for the main thread.
    QHash<QString, std::shared_ptr<KivHistory>> kept_;
    // Open only while a borrower holds them.
    QHash<QString, std::weak_ptr<KivHistory>> borrowed_;
};
