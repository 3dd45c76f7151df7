// Fetches people's pictures on one worker thread of its own, one person at a
// time: for each size a header request, then (unless the host answers 404)
// a download into a private temporary file that is kept only when it decodes
// as a picture of at least 1 x 1. A kept picture replaces the cached file
// whole; a failed or refused one leaves the cache and the shown picture as
// they were. The worker never touches the contact list: results come back
// on the main thread as `fetched`.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "KivPrivateTempDir.h"
#include "KivProxyChoice.h"

struct KivAvatarJob {
    QString email;
    QString host;
    // The cache files; empty for a person outside the list, whose pictures
    // are only shown, never stored.
    QString smallPath;
    QString bigPath;
    KivProxyChoice proxy;
};

struct KivAvatarResult {
    QString email;
    // Null for a size that did not change.
    QImage small;
    QImage big;
};

class KivAvatarFetcher : public QObject {
    Q_OBJECT
  public:
    explicit KivAvatarFetcher(QObject* parent = nullptr);
    // Waits for the transfer in progress (the download library's time limits
    // bound it); queued jobs are dropped.
    ~KivAvatarFetcher() override;

    void fetch(KivAvatarJob job);
    // A job is queued or running.
    bool busy() const;

    // The picture of a file, or a null image for a missing file or one that
    // is not a picture of at least 1 x 1.
    static QImage loadPicture(const QString& path);

  signals:
    void fetched(const KivAvatarResult& result);

  private:
    void run();
    QImage fetchOne(const KivAvatarJob& job, bool big, int serial);

    KivPrivateTempDir temp_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<KivAvatarJob> jobs_;
    bool running_ = false;
    bool stop_ = false;
    std::thread worker_;
};
