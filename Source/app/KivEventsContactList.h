// What the events handler changes in the contact list, applied to the
// contacts container. An incoming message marks its contact with an unseen
// event (its conversation shows the text).
#pragma once

#include "KivContactListController.h"
#include "KivEventsHandler.h"

class KivEventsContactList : public KivEventsHandler::ContactList {
  public:
    explicit KivEventsContactList(KivContactListController& contacts) : contacts_(contacts) {}

    void setContactStatus(const KivUserInfo& info) override { contacts_.setContactStatus(info); }
    void beginContactList() override;
    void addGroup(const KivEventsGroupData& group) override;
    void addContact(const KivContactData& record, quint32 contactId, quint32 groupId) override;
    void contactsLoaded() override { contacts_.contactsLoaded(); }
    bool receiveMessage(const KivIncomingMessage& message) override;
    void addTemporaryContact(const KivContactData& record) override;
    void contactAuthorized(const QString& email) override;

  private:
    KivContactListController& contacts_;
};
