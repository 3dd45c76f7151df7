// The logic of the profile window of one user: the facts to show, the links
// to the user's pages on the service's sites, and the three extra phones the
// account owner keeps for a listed contact, edited here and saved to the
// server when the window closes.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

#include "KivContactData.h"
#include "KivOptionRecords.h"

class KivAlertPresenter;
class KivConnection;

class KivContactAnketaWindowController : public QObject {
    Q_OBJECT
  public:
    static constexpr int kNotInListGroup = 10200;
    static constexpr int kTemporaryGroup = 10100;
    static constexpr int kPhoneFieldLength = 12;

    // A contact of the list, as the profile needs it.
    struct ListedContact {
        QString email;
        QString alias;
        int contactId = 0;
        int groupId = 0;
    };

    struct Services {
        KivConnection* connection = nullptr;
        KivAlertPresenter* alerts = nullptr;
        KivTextLookup text;
        KivServiceSettings hosts;
        std::function<std::optional<ListedContact>(const QString& phone)> contactWithPhone;
        std::function<std::optional<ListedContact>(const QString& email)> contactWithEmail;
    };

    enum class Page { picture, social, blog, photo, video };

    // `contact` is the shown user's record, kept by its owner for the
    // window's life; `groupId` the group of the contact that owns it.
    KivContactAnketaWindowController(Services services, KivContactData& contact, int groupId,
                                     QObject* parent = nullptr);

    const KivContactData& contactData() const { return contact_; }
    bool extraPhonesEditable() const;

    // Texts of the window.
    QString statusText() const;
    QString clientText() const;
    // Three lines, "+number" or empty.
    QStringList profilePhones() const;
    const QStringList& extraPhones() const { return extraPhones_; }

    // The data changed: the extra-phone fields are filled again.
    void updateWindowContent();
    // A field was edited; the filtered text it shows now.
    QString setExtraPhone(int field, const QString& text);
    // "+" and the ASCII digits of `text` (at most 12 characters); empty stays empty.
    static QString phoneNumber(const QString& text);

    // Addresses of the links and buttons; empty when there is none.
    QUrl emailUrl() const;
    QUrl horoscopeUrl() const;
    QUrl clientUrl() const;
    QUrl helpUrl() const;
    QUrl pageUrl(Page page) const;
    // Opens one of the addresses above through the facade.
    void open(const QUrl& url);

    // Saves the extra phones; false (the window stays open, `focusField`
    // names the field) when another contact of the list has one of them.
    bool windowShouldClose();

  signals:
    void contentChanged();
    void focusField(int field);

  private:
    QString text(int number) const;

    Services services_;
    KivContactData& contact_;
    int groupId_;
    QStringList extraPhones_{QString(), QString(), QString()};
};
