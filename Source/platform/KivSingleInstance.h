// One running client per user and data root. The first start listens on a
// local socket in the user's private runtime folder; a second start finds it,
// asks it to come to the front and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class KivSingleInstance : public QObject {
    Q_OBJECT

  public:
    explicit KivSingleInstance(const QString& dataRoot, QObject* parent = nullptr);

    // True: this is the first instance and now listens. False: another one
    // runs and has been asked to come to the front, or the socket could not
    // be made (then `error()` says why).
    bool claim();
    const QString& error() const { return error_; }
    const QString& socketPath() const { return socketPath_; }

    // The socket path for `dataRoot`: the user's runtime folder and a digest
    // of the root, so that two roots (two test runs, two profiles) never meet.
    static QString socketPathFor(const QString& dataRoot);

  Q_SIGNALS:
    // A second start asked this instance to come to the front.
    void activationRequested();

  private:
    bool askRunningInstance();
    void serve();

    QString socketPath_;
    QLocalServer server_;
    QString error_;
};
