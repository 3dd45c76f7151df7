// The object recorded with one contact-list request: it carries what the
// request is about (a contact, a group, or a new group or contact that exists
// only until the answer) and the pending value the answer applies, and hands
// the server's answer to the operations that sent it. One per request, so a
// pending name or target belongs to its own contact.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "KivRequestAnswers.h"

class KivContactListTableRowController;
class KivContactOperations;
class KivContactViewController;
class KivGroupViewController;

class KivContactRequest : public QObject,
                          public KivContactModifyAnswer,
                          public KivContactAddAnswer,
                          public KivGroupModifyAnswer {
    Q_OBJECT
  public:
    using Row = KivContactListTableRowController;

    KivContactRequest(KivContactOperations& operations, KivContactViewController* contact,
                      KivGroupViewController* group);
    ~KivContactRequest() override;

    KivContactViewController* contact() const { return contact_; }
    KivGroupViewController* group() const { return group_; }
    // A new group or phone contact, owned until the answer places it.
    void setPending(std::unique_ptr<Row> row);
    std::unique_ptr<Row> takePending();
    Row* pending() const { return pending_.get(); }
    // The name a rename asked for, or the name of a new group.
    QString pendingName;
    qint64 pendingGroupId = -1;

    void contactModified(int status, int reqType, int intParam1) override;
    void addContactAfterRequest(const QString& email, const QString& nick, int id, int status,
                                bool ignored) override;
    void addGroupAfterRequest(const QString& name, int id, int status) override;
    void groupModified(int status, int reqType, int intParam1) override;

  private:
    KivContactOperations& operations_;
    KivContactViewController* contact_;
    KivGroupViewController* group_;
    std::unique_ptr<Row> pending_;
};
