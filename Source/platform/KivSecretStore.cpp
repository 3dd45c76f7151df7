/*
 * Wraps each keychain job in a callback with a time limit. The public calls build a job on the
 * main thread, hand it to `runJob` and translate its outcome for `done`. Failures and timeouts
 * both arrive there as a non-empty text, while an entry that does not exist counts as an ordinary
 * result for reading and removing.
 */
#include "KivSecretStore.h"

#include "KivGioSessionBus.h"
#include "KivMainThread.h"

#include <qt6keychain/keychain.h>
#include <QTimer>

#include <memory>

namespace {

// Runs `job` and answers exactly once: when it finishes, or with an error
// when it has not finished within `limit` (its late result is then dropped).
void runJob(QKeychain::Job* job, std::chrono::milliseconds limit,
            std::function<void(QKeychain::Job&, const QString& timeout)> answer) {
    // Shared by both handlers, since either may come first; the later one finds it true and does
    // nothing.
    auto answered = std::make_shared<bool>(false);
    // A child of the job, so it goes with the job and cannot fire for one already deleted.
    auto timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [job, answered, answer] {
        if (*answered) return;
        *answered = true;
        // The job is not cancelled here; it runs on and deletes itself once it finishes.
        answer(*job, QStringLiteral("the secret store did not answer in time"));
    });
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [answered, answer](QKeychain::Job* finished) {
                         if (*answered) return;
                         *answered = true;
                         answer(*finished, {});
                     });
    job->setAutoDelete(true);
    // Never the keychain library's plain-text settings file in place of a store.
    job->setInsecureFallback(false);
    // The limit is the one set when the call was made; a later setTimeLimit does not change a
    // running job.
    timer->start(limit);
    job->start();
}

// Callers take an empty text as success, so a failure that brings no text of its own gets a fixed
// one.
QString errorText(const QKeychain::Job& job) {
    if (job.error() == QKeychain::NoError) return {};
    QString text = job.errorString();
    return text.isEmpty() ? QStringLiteral("the secret store failed") : text;
}

}  // namespace

KivSecretStore::KivSecretStore(QString service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {
    keepGioSessionBusFromEndingTheProcess();
}

void KivSecretStore::write(const QString& key, const QString& secret,
                           std::function<void(bool, const QString&)> done) {
    assertMainThread();
    // The store is the parent: if it is destroyed first, the pending job goes with it and `done`
    // is not called.
    auto job = new QKeychain::WritePasswordJob(service_, this);
    job->setKey(key);
    job->setTextData(secret);
    runJob(job, limit_, [done](QKeychain::Job& finished, const QString& timeout) {
        const QString error = timeout.isEmpty() ? errorText(finished) : timeout;
        done(error.isEmpty(), error);
    });
}

void KivSecretStore::read(const QString& key,
                          std::function<void(bool, const QString&, const QString&)> done) {
    assertMainThread();
    auto job = new QKeychain::ReadPasswordJob(service_, this);
    job->setKey(key);
    runJob(job, limit_, [done](QKeychain::Job& finished, const QString& timeout) {
        if (!timeout.isEmpty()) return done(false, {}, timeout);
        // Tested before errorText, which would turn a missing entry into a failure of the store
        // and send the caller to its fallback.
        if (finished.error() == QKeychain::EntryNotFound) return done(false, {}, {});
        const QString error = errorText(finished);
        if (!error.isEmpty()) return done(false, {}, error);
        done(true, static_cast<QKeychain::ReadPasswordJob&>(finished).textData(), {});
    });
}

void KivSecretStore::remove(const QString& key, std::function<void(bool, const QString&)> done) {
    assertMainThread();
    auto job = new QKeychain::DeletePasswordJob(service_, this);
    job->setKey(key);
    runJob(job, limit_, [done](QKeychain::Job& finished, const QString& timeout) {
        if (!timeout.isEmpty()) return done(false, timeout);
        // Here too the missing entry has to be caught before errorText reports it as an error.
        if (finished.error() == QKeychain::EntryNotFound) return done(true, {});
        const QString error = errorText(finished);
        done(error.isEmpty(), error);
    });
}
