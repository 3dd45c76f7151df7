// A row of the contact list: wraps (and owns) either a group or a contact.
// The container's lists hold these wrappers; a group or contact gives its
// wrapper back through `parent()`. Made on the main thread only.
#pragma once

#include <QString>

#include <memory>

#include "KivContactData.h"

class KivGroupViewController;
class KivContactViewController;

class KivContactListTableRowController {
  public:
    ~KivContactListTableRowController();
    KivContactListTableRowController(const KivContactListTableRowController&) = delete;
    KivContactListTableRowController& operator=(const KivContactListTableRowController&) = delete;

    static std::unique_ptr<KivContactListTableRowController> controllerForGroup(const QString& name,
                                                                                quint32 groupId,
                                                                                quint32 groupIndex);
    static std::unique_ptr<KivContactListTableRowController> controllerForContact(
        KivContactData data, quint32 contactId, quint32 groupId);

    // The wrapped object: exactly one of them is set.
    KivGroupViewController* group() const { return group_.get(); }
    KivContactViewController* contact() const { return contact_.get(); }

  private:
    KivContactListTableRowController() = default;

    std::unique_ptr<KivGroupViewController> group_;
    std::unique_ptr<KivContactViewController> contact_;
};
