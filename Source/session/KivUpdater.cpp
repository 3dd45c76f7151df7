/*
 * Carries an update through a chain of asynchronous steps: fetch the description, compare builds,
 * fetch the archive, store it, then verify and install on a worker thread. The offer is kept
 * between the first and second half, since the user's answer may come much later through
 * performUpdate(). A busy flag lets one chain run at a time; it drops when the description arrives
 * and, in the second half, stays set until the worker has finished or a step fails. Apart from the
 * worker's job, the steps run on the updater's own thread.
 */
#include "KivUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include "KivMainThread.h"
#include "KivUpdateArchive.h"
#include "KivUpdateSignature.h"

namespace {

// Five minutes. Qt applies this to a transfer on which no bytes move, not to the total duration,
// so a slow but steady download is not cut off.
constexpr int kTransferLimitMs = 5 * 60 * 1000;
// 1 MiB: at most this much of the description reaches the parser, and a document cut there
// normally fails as damaged.
constexpr qint64 kDocumentLimit = 1 << 20;

// The host test is needed because an address with a scheme and a path but no host can still be a
// valid QUrl.
bool isWebUrl(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

}  // namespace

KivUpdater::KivUpdater(Config config, QObject* parent)
    : QObject(parent), config_(std::move(config)) {
    network_.setTransferTimeout(kTransferLimitMs);
}

KivUpdater::~KivUpdater() = default;

QUrl KivUpdater::updateAddress() const {
    QFile file(QDir(config_.homeDirectory).filePath(QStringLiteral("vesk_update.url")));
    // With an empty home directory the path would be relative to the working directory, so that
    // case is excluded before opening. A file without a usable web address falls through to the
    // default.
    if (!config_.homeDirectory.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QUrl address(QString::fromUtf8(file.read(4096)).trimmed());
        if (isWebUrl(address)) return address;
    }
    return config_.defaultAddress;
}

void KivUpdater::checkForUpdates(const QString& account) {
    assertMainThread();
    // A call while a step is running is dropped, not queued.
    if (account.isEmpty() || busy_) return;
    const QUrl address = updateAddress();
    if (!isWebUrl(address)) return;
    qInfo("update url: %s", qPrintable(address.toString()));
    busy_ = true;
    QNetworkReply* reply = network_.get(QNetworkRequest(address));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { descriptionArrived(reply); });
}

void KivUpdater::descriptionArrived(QNetworkReply* reply) {
    reply->deleteLater();
    // Cleared before anything else because a forced offer calls performUpdate() below, which
    // returns at once while busy.
    busy_ = false;
    if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());
    QString error;
    auto offer = KivUpdateDescription::parse(reply->read(kDocumentLimit), config_.client, &error);
    if (!offer) return fail(error);
    // With build 91221 running, an offer of 91221 ends here and 91222 goes on. Stopping is silent
    // and leaves any earlier stored offer in place.
    if (config_.runningBuild >= offer->build) return;  // nothing newer
    offer_ = std::move(offer);
    // An unusable notes address becomes an empty QUrl, whose isValid() is false, so the tests
    // below need no second check.
    const QUrl notes = isWebUrl(offer_->html) ? offer_->html : QUrl();
    if (config_.packageManaged) {
        // The package manager owns these files; the user updates through it.
        if (notes.isValid()) emit updateOffered(offer_->title, notes, true);
        return;
    }
    // A forced update needs neither title nor notes, since nobody is asked.
    if (offer_->force) return performUpdate();
    if (!offer_->title.isEmpty() && notes.isValid())
        emit updateOffered(offer_->title, notes, false);
}

void KivUpdater::performUpdate() {
    assertMainThread();
    // Callers may come without an offer, twice, or for a packaged installation; each case returns
    // without a signal.
    if (!offer_ || busy_ || config_.packageManaged) return;
    if (!isWebUrl(offer_->application)) return fail(QStringLiteral("no archive address"));
    qInfo("Downloading...");
    busy_ = true;
    QNetworkReply* reply = network_.get(QNetworkRequest(offer_->application));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { archiveArrived(reply); });
}

void KivUpdater::archiveArrived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        busy_ = false;
        qWarning("Download failed! Error: %s - %s", qPrintable(reply->errorString()),
                 qPrintable(reply->url().toString()));
        return fail(reply->errorString());
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray body = reply->readAll();
    // If the server announced 5000 bytes and 4990 arrived, the download is refused. Without the
    // header this test is skipped.
    if (length.isValid() && length.toLongLong() != body.size()) {
        busy_ = false;
        return fail(QStringLiteral("the download is incomplete"));
    }
    // A directory only this user can enter: nobody can put a file of their
    // own under the archive's name, or swap it between the check and the
    // unpacking.
    downloads_ = std::make_unique<KivPrivateTempDir>();
    const QString archive = downloads_->filePath(QStringLiteral("update.zip"));
    QFile file(archive);
    // write() may only fill a buffer, so flush() is included to bring out errors such as a full
    // disk before the file is used.
    if (archive.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(body) != body.size() ||
        !file.flush()) {
        busy_ = false;
        return fail(QStringLiteral("the download could not be stored"));
    }
    file.close();
    qInfo("Download finished!");
    // The busy flag is still set here and is cleared when the worker's result arrives.
    install(archive);
}

void KivUpdater::install(const QString& archive) {
    // Hashing, unpacking and swapping run on a worker thread; the result comes
    // back to the main thread.
    const Config config = config_;
    // The worker gets copies of everything it needs, so it does not touch members that the main
    // thread may change meanwhile.
    const int build = offer_->build;
    const QByteArray signature = offer_->signature;
    auto work = [config, build, signature, archive]() -> QString {
        if (signature.isEmpty()) return QStringLiteral("the update is not signed");
        // The build comes from the offer: an archive signed as 91222 but described as 91230
        // produces a different text and fails. This must stay ahead of the unpacking.
        if (!KivUpdateSignature::verify(config.publicKey,
                                        KivUpdateSignature::signedText(archive, build), signature))
            return QStringLiteral("the update's signature is not valid");
        const QFileInfo target(config.installation);
        // For "/opt/kiv" this gives "/opt/.kiv.staging". A sibling directory is used because the
        // later swap is a rename, which does not work across file systems.
        const QString staging = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                QStringLiteral(".staging");
        // unpack() refuses an existing directory, so the remains of an interrupted run have to go
        // first.
        QDir(staging).removeRecursively();
        QString error;
        if (!KivUpdateArchive::unpack(archive, staging, &error)) return error;
        if (!KivUpdateArchive::replaceInstallation(staging, config.installation, &error)) {
            // unpack() cleans up after its own failures, but replaceInstallation() leaves the
            // staging directory to its caller.
            QDir(staging).removeRecursively();
            return error;
        }
        return {};
    };
    auto* watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture() so that a job finishing quickly is not missed. With this object
    // as context the handler runs on its thread.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QString error = watcher->result();
        busy_ = false;
        // The worker reads the archive from this directory, so it must be kept until the job is
        // over.
        downloads_.reset();
        if (!error.isEmpty()) {
            qWarning("Application NOT updated");
            return fail(error);
        }
        qInfo("Application updated");
        emit updateInstalled();
        if (config_.restart) config_.restart();
    });
    watcher->setFuture(QtConcurrent::run(work));
}

// The stored offer is left as it is, so performUpdate() can be called again after a failure.
void KivUpdater::fail(const QString& reason) {
    emit updateFailed(reason);
}

bool KivUpdater::isPackageManaged(const QString& executablePath) {
    // Links are resolved first: a link in /usr/bin to a program under /opt is not counted as
    // packaged. A path that does not exist gives an empty text and so false.
    const QString path = QFileInfo(executablePath).canonicalFilePath();
    if (!path.startsWith(QStringLiteral("/usr/"))) return false;
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), path});
    // Blocks the caller for up to ten seconds. It is also false when dpkg-query cannot be started,
    // so a system under /usr without that tool counts as managed.
    if (!query.waitForFinished(10 * 1000)) {
        query.kill();
        query.waitForFinished();
        return true;  // unknown: leave the files alone
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
}
