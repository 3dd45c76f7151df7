// What the objects that asked the server something receive when the answer
// arrives. An object recorded with a request (a QObject) implements the
// interface of the answers it expects; the events handler finds it by cast.
#pragma once

#include <QString>

class KivContactData;

class KivMessageDeliveryAnswer {
  public:
    virtual ~KivMessageDeliveryAnswer() = default;
    // `number` and `email` are the message's, as recorded with the request.
    virtual void messageDeliveryStatus(int number, const QString& email, int status) = 0;
};

class KivContactAddAnswer {
  public:
    virtual ~KivContactAddAnswer() = default;
    virtual void addContactAfterRequest(const QString& email, const QString& nick, int id,
                                        int status, bool ignored) = 0;
    virtual void addGroupAfterRequest(const QString& name, int id, int status) = 0;
};

class KivContactModifyAnswer {
  public:
    virtual ~KivContactModifyAnswer() = default;
    virtual void contactModified(int status, int reqType, int intParam1) = 0;
};

class KivGroupModifyAnswer {
  public:
    virtual ~KivGroupModifyAnswer() = default;
    virtual void groupModified(int status, int reqType, int intParam1) = 0;
};

class KivSearchAnswer {
  public:
    virtual ~KivSearchAnswer() = default;
    // One result after the other; `record` null when the answer had none.
    virtual void addSearchContactResult(const KivContactData* record, bool last) = 0;
};
