// Whether the network needs the client to sign in again. The system's network
// information says when the network goes down and comes back; the session
// layer says whether a session is wanted and whether it is up. When the
// network comes back while a session is wanted and not connected,
// `connectionNeeded` fires once; it never fires while connected, nor when the
// system has no network information at all.
#pragma once

#include <QNetworkInformation>
#include <QObject>

class KivNetworkReachability : public QObject {
    Q_OBJECT

  public:
    explicit KivNetworkReachability(QObject* parent = nullptr);

    // False when no network information backend could be loaded.
    bool hasBackend() const { return information_ != nullptr; }
    bool networkUp() const;
    // A session is wanted, it is not connected and the network is up.
    bool needsConnection() const;

    void setSessionWanted(bool wanted) { wanted_ = wanted; }
    void setSessionConnected(bool connected) { connected_ = connected; }

  Q_SIGNALS:
    void connectionNeeded();

  private:
    void reachabilityChanged();

    QNetworkInformation* information_ = nullptr;
    bool wasUp_ = false;
    bool wanted_ = false;
    bool connected_ = false;
};
