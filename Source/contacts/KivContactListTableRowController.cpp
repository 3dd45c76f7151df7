/*
 * Builds list rows through two factories, the only makers of a row since the constructor is
 * private, so each row comes out holding its one object. The object receives a raw pointer to its
 * wrapper, which stays valid while the `unique_ptr` moves between owners.
 */
#include "KivContactListTableRowController.h"

#include "KivContactViewController.h"
#include "KivGroupViewController.h"
#include "KivMainThread.h"

// Defaulted here, where both wrapped types are complete, as `unique_ptr` needs for deleting them.
KivContactListTableRowController::~KivContactListTableRowController() = default;

std::unique_ptr<KivContactListTableRowController>
KivContactListTableRowController::controllerForGroup(const QString& name, quint32 groupId,
                                                     quint32 groupIndex) {
    assertMainThread();
    std::unique_ptr<KivContactListTableRowController> row(new KivContactListTableRowController);
    row->group_ = std::make_unique<KivGroupViewController>(name, groupId, groupIndex, row.get());
    return row;
}

std::unique_ptr<KivContactListTableRowController>
KivContactListTableRowController::controllerForContact(KivContactData data, quint32 contactId,
                                                       quint32 groupId) {
    assertMainThread();
    std::unique_ptr<KivContactListTableRowController> row(new KivContactListTableRowController);
    row->contact_ =
        std::make_unique<KivContactViewController>(std::move(data), contactId, groupId, row.get());
    return row;
}
