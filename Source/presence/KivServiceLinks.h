// The service's web addresses that the mail panel and the menus open. Hosts
// are configuration; the paths are the service's.
#pragma once

#include <QString>

struct KivServiceHosts {
    QString redirect = QStringLiteral("http://r.example.org");
    QString social = QStringLiteral("social.example.org");
    QString blog = QStringLiteral("blogs.example.org");
    QString games = QStringLiteral("games.example.org");
    QString photo = QStringLiteral("http://foto.example.org");
    QString video = QStringLiteral("video.example.org");
    QString content = QStringLiteral("content.example.org");
    QString answers = QStringLiteral("answers.example.org");
    QString chat = QStringLiteral("chat.example.org");
    QString travel = QStringLiteral("travel.example.org");
    QString horoscope = QStringLiteral("horo.example.org");
    QString cars = QStringLiteral("cars.example.org");
    QString partner = QStringLiteral("shop.example.org");
    QString webmail = QStringLiteral("http://mail.example.org");
    QString photoLogin = QStringLiteral("http://foto.example.org");
};

class KivServiceLinks {
  public:
    // The entries that open a page; the panel's buttons and the menus' items.
    enum class Entry {
        vimbo,  // the social network (panel button, main menu)
        blog,
        games,
        photo,
        video,
        mailingList,
        questions,
        chat,
        travel,
        horoscope,
        garage,
        goods,
        webmail,
    };

    explicit KivServiceLinks(KivServiceHosts hosts) : hosts_(std::move(hosts)) {}

    // The entry's address; `user` and `domainName` are the signed-in
    // account's (empty when none), for the personal addresses.
    QString address(Entry entry, const QString& user, const QString& domainName) const;
    // The own picture's address: the personal photo page, or the picture
    // upload page without an account.
    QString ownPictureAddress(const QString& user, const QString& domainName) const;

  private:
    KivServiceHosts hosts_;
};
