// The contact list as the events handler reaches it. Messages and
// authorizations go on to the contact they concern through hooks, as the
// conversation and authorization sides take them.
#pragma once

#include <functional>

#include "KivContactListController.h"
#include "KivEventsHandler.h"

class KivContactViewController;

class KivContactListEvents : public KivEventsHandler::ContactList {
  public:
    struct Hooks {
        std::function<void(KivContactViewController& contact, const KivIncomingMessage& message)>
            receiveMessage;
        std::function<void(KivContactViewController& contact)> contactAuthorized;
    };

    KivContactListEvents(KivContactListController& list, Hooks hooks)
        : list_(list), hooks_(std::move(hooks)) {}

    void setContactStatus(const KivUserInfo& info) override { list_.setContactStatus(info); }
    void beginContactList(const QList<KivEventsGroupData>& groups) override {
        list_.beginContactList(groups);
    }
    void addContacts(const QList<KivEventsContactData>& contacts) override {
        list_.addContacts(contacts);
    }
    void contactsLoaded() override { list_.contactsLoaded(); }
    bool receiveMessage(const KivIncomingMessage& message) override;
    void addTemporaryContact(const QString& email, const QString& nick) override {
        list_.addTemporaryContact(email, nick);
    }
    void contactAuthorized(const QString& email) override;

  private:
    KivContactListController& list_;
    Hooks hooks_;
};
