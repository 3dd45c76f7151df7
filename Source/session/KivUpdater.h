// Looks for a newer build after a sign-in, offers it, and installs it:
// the description document and the archive are fetched asynchronously, the
// archive lands in a private temporary directory, its signature is checked
// with the publisher's key (a setting) before anything is unpacked, the same
// file is unpacked into a staging directory next to the installation, and
// the staging directory replaces the installation before the launcher
// restarts the client. An installation owned by the system's package manager
// is never overwritten: the offer then only carries the release notes.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "KivPrivateTempDir.h"
#include "KivUpdateDescription.h"

class QNetworkReply;

class KivUpdater : public QObject {
    Q_OBJECT

  public:
    struct Config {
        QString client = QStringLiteral("kivlinux");
        int runningBuild = 91221;
        QUrl defaultAddress;    // the update host's "/update_mac/version.xml"
        QByteArray publicKey;   // 32 raw bytes
        QString homeDirectory;  // where "vesk_update.url" may name another address
        QString installation;   // the directory the archive's contents replace
        bool packageManaged = false;
        // Starts the client again after the installation was replaced.
        std::function<void()> restart;
    };

    explicit KivUpdater(Config config, QObject* parent = nullptr);
    ~KivUpdater() override;

    // The address of the description document.
    QUrl updateAddress() const;
    // Nothing for an empty account; otherwise fetches the document.
    void checkForUpdates(const QString& account);
    // The user agreed to the offer.
    void performUpdate();

    // An installation under /usr that the package database lists as its own.
    static bool isPackageManaged(const QString& executablePath);

  Q_SIGNALS:
    // A newer build: ask the user, or (packaged) only show the notes.
    void updateOffered(const QString& title, const QUrl& releaseNotes, bool notesOnly);
    // The attempt ended without installing, with the reason.
    void updateFailed(const QString& reason);
    // The new build is in place; the restart follows.
    void updateInstalled();

  private:
    void descriptionArrived(QNetworkReply* reply);
    void archiveArrived(QNetworkReply* reply);
    void install(const QString& archive);
    void fail(const QString& reason);

    Config config_;
    QNetworkAccessManager network_;
    std::unique_ptr<KivPrivateTempDir> downloads_;
    std::optional<KivUpdateDescription> offer_;
    bool busy_ = false;
};
