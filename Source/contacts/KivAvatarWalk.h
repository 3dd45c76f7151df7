// Keeps the contacts' pictures fresh: loads the cached pictures when a list
// arrives, then walks the list one contact per tick (0.5 s), fetching one
// person at a time, and starts a new walk every two hours while signed in.
// Phone contacts and ignored contacts are passed over. Fetched pictures are
// put into the contact records on the main thread and their rows redrawn.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

#include "KivProxyChoice.h"

class KivAvatarFetcher;
class KivContactListController;
class KivContactViewController;
class KivDataRoot;
struct KivAvatarResult;

class KivAvatarWalk : public QObject {
    Q_OBJECT
  public:
    struct Services {
        KivContactListController* list = nullptr;
        const KivDataRoot* root = nullptr;
        // The picture host (a setting), the signed-in account, the proxy.
        std::function<QString()> pictureHost;
        std::function<QString()> ownEmail;
        std::function<KivProxyChoice()> proxy;
        std::chrono::milliseconds step{500};
        std::chrono::milliseconds refresh{std::chrono::seconds(7200)};
    };

    explicit KivAvatarWalk(Services services, QObject* parent = nullptr);
    ~KivAvatarWalk() override;

    // A fresh walk from the first contact.
    void updateAvatars();
    void stop();
    bool walking() const { return stepTimer_.isActive(); }
    // The two-hourly refresh runs while signed in.
    void setRefreshing(bool on);
    // The cached pictures of every contact into their records.
    void reloadAvatars();
    // Fetches one person now (a profile opened, a search result shown).
    void fetch(const QString& email);

    KivAvatarFetcher& fetcher() { return *fetcher_; }

  signals:
    // A contact's pictures changed: its conversation and profile follow.
    void avatarUpdated(const QString& email);
    // The walk met this contact and asked for its pictures.
    void contactFetched(const QString& email);

  private:
    void step();
    void apply(const KivAvatarResult& result);
    bool stored(const KivContactViewController& contact) const;

    Services services_;
    KivAvatarFetcher* fetcher_;
    QTimer stepTimer_;
    QTimer refreshTimer_;
    QStringList pending_;
};
