// What the settings window controller needs of its window: one page per
// option group, filled from records and read back into records.
#pragma once

#include "KivOptionRecords.h"

#include <QString>

class KivSettingsView {
  public:
    virtual ~KivSettingsView() = default;

    // Brings the page with this identifier (KivSettingsController::pageIdentifiers) to the front.
    virtual void showPage(const QString& identifier) = 0;
    // Tells the user why the page shown cannot be taken as it is.
    virtual void showProblem(const QString& text) = 0;

    virtual void setCommonPage(const KivCommonSettings& settings) = 0;
    virtual void setConnectionPage(const KivConnectionSettings& settings) = 0;
    virtual void setMessagesPage(const KivMessagesSettings& settings) = 0;
    virtual void setContactsPage(const KivContactsSettings& settings) = 0;
    virtual void setNotificationsPage(const KivNotificationsSettings& settings) = 0;
    virtual void setAntispamPage(const KivAntispamSettings& settings) = 0;
    virtual void setLanguagePage(const KivLanguageSettings& settings) = 0;

    virtual KivCommonSettings commonPage() const = 0;
    virtual KivConnectionSettings connectionPage() const = 0;
    virtual KivMessagesSettings messagesPage() const = 0;
    virtual KivContactsSettings contactsPage() const = 0;
    virtual KivNotificationsSettings notificationsPage() const = 0;
    virtual KivAntispamSettings antispamPage() const = 0;
    virtual KivLanguageSettings languagePage() const = 0;
};
