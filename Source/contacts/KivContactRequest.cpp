#include "KivContactRequest.h"

#include "KivContactListTableRowController.h"
#include "KivContactOperations.h"

KivContactRequest::KivContactRequest(KivContactOperations& operations,
                                     KivContactViewController* contact,
                                     KivGroupViewController* group)
    : QObject(&operations), operations_(operations), contact_(contact), group_(group) {}

KivContactRequest::~KivContactRequest() = default;

void KivContactRequest::setPending(std::unique_ptr<Row> row) {
    pending_ = std::move(row);
}

std::unique_ptr<KivContactRequest::Row> KivContactRequest::takePending() {
    return std::move(pending_);
}

// Each answer is the last thing a request sees: it goes once the operations
// have applied it.
void KivContactRequest::contactModified(int status, int reqType, int intParam1) {
    // Groups and contacts are modified by the same packet: a group's request
    // takes the group's answer.
    if (group_)
        operations_.groupModified(*this, status, reqType, intParam1);
    else
        operations_.contactModified(*this, status, reqType, intParam1);
    deleteLater();
}

void KivContactRequest::addContactAfterRequest(const QString& email, const QString& nick, int id,
                                               int status, bool ignored) {
    operations_.addContactAfterRequest(*this, email, nick, id, status, ignored);
    deleteLater();
}

void KivContactRequest::addGroupAfterRequest(const QString& name, int id, int status) {
    operations_.addGroupAfterRequest(*this, name, id, status);
    deleteLater();
}

void KivContactRequest::groupModified(int status, int reqType, int intParam1) {
    operations_.groupModified(*this, status, reqType, intParam1);
    deleteLater();
}
