/*
 * Passes jobs from the caller to one worker thread and results back. fetch() queues a job and
 * wakes run(), which takes jobs in order, fetches the big and then the small picture and posts the
 * result as a queued call to the object's own thread, where fetched is emitted. The mutex guards
 * the queue and both flags and is not held during a transfer.
 */
#include "KivAvatarFetcher.h"

#include <QFile>
#include <QSaveFile>

#include "KivAvatarDownload.h"
#include "download.h"

// worker_ is the last member declared, so the thread starts when the mutex, queue and flags it
// uses already exist.
KivAvatarFetcher::KivAvatarFetcher(QObject* parent) : QObject(parent), worker_([this] { run(); }) {}

KivAvatarFetcher::~KivAvatarFetcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // The worker uses the members until it returns, and destroying a thread that is still joinable
    // would terminate the program.
    worker_.join();
}

void KivAvatarFetcher::fetch(KivAvatarJob job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

bool KivAvatarFetcher::busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ || !jobs_.empty();
}

QImage KivAvatarFetcher::loadPicture(const QString& path) {
    if (path.isEmpty()) return {};
    QImage image(path);
    // A null QImage measures 0 by 0, so this test also covers a missing file and one that does not
    // decode.
    if (image.width() < 1 || image.height() < 1) return {};
    return image;
}

void KivAvatarFetcher::run() {
    int serial = 0;
    for (;;) {
        KivAvatarJob job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate guards against spurious wake-ups and against a stop or job that came
            // before the wait began.
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the removal, so busy() cannot see the job in neither
            // place.
            running_ = true;
        }
        KivAvatarResult result;
        result.email = job.email;
        // Two numbers per job, 1 and 2 for the first, 3 and 4 for the second, keep the temporary
        // names apart.
        result.big = fetchOne(job, true, ++serial);
        result.small = fetchOne(job, false, ++serial);
        // Delivered to the main thread; dropped when this object is gone.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    running_ = false;
                }
                emit fetched(result);
            },
            Qt::QueuedConnection);
    }
}

QImage KivAvatarFetcher::fetchOne(const KivAvatarJob& job, bool big, int serial) {
    const QString url = KivAvatarDownload::prepareUrl(job.host, job.email, big);
    if (url.isEmpty() || !temp_.isValid()) return {};
    const QByteArray address = url.toLatin1();
    const char* proxy = job.proxy.url.empty() ? nullptr : job.proxy.url.c_str();
    TContentInfo info{};
    if (DovDlGetContentInfo(address.constData(), &info, proxy, job.proxy.type) != DL_OK) return {};
    // A picture the host does not have keeps the one shown and stored.
    if (info.statusCode != 200) return {};
    const QString file = temp_.filePath(QStringLiteral("picture-%1").arg(serial));
    const QByteArray path = QFile::encodeName(file);
    QImage image;
    if (DovDlDownload(address.constData(), path.constData(), proxy, job.proxy.type,
                      DL_PICTURE_SIZE_LIMIT) == DL_OK)
        image = loadPicture(file);
    if (!image.isNull()) {
        const QString target = big ? job.bigPath : job.smallPath;
        QFile downloaded(file);
        QSaveFile stored(target);
        if (!target.isEmpty() && downloaded.open(QIODevice::ReadOnly) &&
            stored.open(QIODevice::WriteOnly)) {
            // QSaveFile remembers a failed write and then refuses to commit, so the old file
            // survives although the result is not checked here.
            stored.write(downloaded.readAll());
            stored.commit();
        }
    }
    // Also reached after a failed download, so a partial file is not left behind.
    QFile::remove(file);
    return image;
}
