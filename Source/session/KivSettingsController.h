// The live values of the global options (the shared settings). Every group
// is loaded from the global data file when the controller is made; callers
// get copies, and a changed group is stored at once (the whole file is
// rewritten atomically) and announced, so that its users apply it:
//   common         the idle timer and launching at login
//   connection     the next connection
//   messages       the send shortcuts and the shared tabbed message window
//   contacts       the contact list
//   notifications  the notice kinds
// The proxy password lives in the secret store and arrives shortly after
// construction (connectionSettingsChanged).
#pragma once

#include "KivDataRoot.h"
#include "KivOptionRecords.h"
#include "string_numbers.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

class KivPasswordStore;

// Why a group was not taken or not stored, as the number of the language
// string that tells the user.
enum class KivSettingsRefusal {
    None = 0,
    ProxyPasswordHoldsAt =
        lng::kProxyPasswordHoldsAt,  // it would end the user part of the proxy address
    ProxyUserHoldsSeparator = lng::kProxyUserHoldsSeparator,  // "@" or ":" in the proxy user name
    NotStored = lng::kSettingsNotStored,  // taken, but the global data file could not be written
};

class KivSettingsController : public QObject {
    Q_OBJECT

  public:
    // Settings page identifiers, as stored in `settings/currentTab`: common,
    // connection, messages, contacts, notifications, antispam, language.
    static const QStringList& pageIdentifiers();

    KivSettingsController(const KivDataRoot& root, KivPasswordStore& passwords,
                          QObject* parent = nullptr);

    KivCommonSettings getCommonSettings() const { return common_; }
    KivConnectionSettings getConnectionSettings() const { return connection_; }
    KivMessagesSettings getMessagesSettings() const { return messages_; }
    KivContactsSettings getContactsSettings() const { return contacts_; }
    KivNotificationsSettings getNotificationsSettings() const { return notifications_; }
    KivAntispamSettings getAntispamSettings() const { return antispam_; }
    KivLanguageSettings getLanguageSettings() const { return language_; }
    KivServiceSettings getServiceSettings() const { return service_; }
    // Whether the saved proxy password has been asked for and not answered yet.
    bool isProxyPasswordPending() const { return proxyPasswordPending_; }

    // Each stores its group (after its range rules) and announces it. False
    // when the global data file could not be written; the live values then
    // still change, and the file keeps its old contents.
    bool setCommonSettings(const KivCommonSettings& settings);
    // Refuses a proxy user or password that cannot travel in the proxy
    // address; nothing changes then. The password goes to the secret store;
    // an empty one given before the saved one has arrived keeps the saved one.
    KivSettingsRefusal setConnectionSettings(const KivConnectionSettings& settings);
    bool setMessagesSettings(const KivMessagesSettings& settings);
    bool setContactsSettings(const KivContactsSettings& settings);
    bool setNotificationsSettings(const KivNotificationsSettings& settings);
    bool setAntispamSettings(const KivAntispamSettings& settings);
    // The new language is used from the next start.
    bool setLanguageSettings(const KivLanguageSettings& settings);
    bool setServiceSettings(const KivServiceSettings& settings);
    static KivSettingsRefusal validate(const KivConnectionSettings& settings);

    // One option changed from a toolbar button or a menu; its group is stored.
    bool setTabsInMessageWindow(bool tabs);
    bool sortGroups(bool byGroups);
    bool sortContacts(bool byStatus);  // false: alphabetically
    bool setShowNoPhoto(bool noPhoto);
    bool setShowOnlineContactsOnly(bool onlineOnly);
    bool enableMailNotifications(bool enable);

    // The settings page shown last ("tbiCommon" when none or an unknown one).
    QString currentTab() const;
    bool setCurrentTab(const QString& identifier);
    // The account that signed in last; empty when none.
    QString lastAccount() const;
    bool setLastAccount(const QString& account);
    // The contact-list window's frame, when one was stored that is wider
    // than 40 and higher than 20.
    std::optional<QRectF> contactListFrame() const;
    bool setContactListFrame(const QRectF& frame);

  signals:
    void commonSettingsChanged(const KivCommonSettings& settings);
    void connectionSettingsChanged(const KivConnectionSettings& settings);
    void messagesSettingsChanged(const KivMessagesSettings& settings);
    void contactsSettingsChanged(const KivContactsSettings& settings);
    void notificationsSettingsChanged(const KivNotificationsSettings& settings);
    void antispamSettingsChanged(const KivAntispamSettings& settings);
    void serviceSettingsChanged(const KivServiceSettings& settings);
    // Saving the proxy password failed, or fell back to the encrypted file.
    void proxyPasswordProblem(const QString& error);

  private:
    template <typename Record>
    bool storeGroup(const Record& record);
    bool storeValue(const QString& key, const QString& value);
    void loadProxyPassword();

    KivDataRoot root_;
    KivPasswordStore& passwords_;
    KivCommonSettings common_;
    KivConnectionSettings connection_;
    KivMessagesSettings messages_;
    KivContactsSettings contacts_;
    KivNotificationsSettings notifications_;
    KivAntispamSettings antispam_;
    KivLanguageSettings language_;
    KivServiceSettings service_;
    bool proxyPasswordPending_ = false;
};
