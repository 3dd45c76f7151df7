// Account and proxy passwords in the desktop's secret store (the Secret
// Service or KWallet). Every call answers later, on the main thread; an
// answer with a non-empty `error` means the store could not be used (no
// service runs, it is locked, it timed out), so the caller falls back to its
// own encrypted file.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class KivSecretStore : public QObject {
    Q_OBJECT

  public:
    explicit KivSecretStore(QString service = QStringLiteral("Kiv"), QObject* parent = nullptr);

    void write(const QString& key, const QString& secret,
               std::function<void(bool ok, const QString& error)> done);
    // `found` false with an empty error: the store works and holds no such key.
    void read(const QString& key,
              std::function<void(bool found, const QString& secret, const QString& error)> done);
    // Removing a key that is not there succeeds.
    void remove(const QString& key, std::function<void(bool ok, const QString& error)> done);

    // How long one call may take before it is answered with an error.
    void setTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }

  private:
    QString service_;
    std::chrono::milliseconds limit_ = std::chrono::seconds(30);
};
