/*
 * Builds the contact operations, picture walk, quick filter and waiting dialog over one shared set
 * of services, then turns menu choices into calls on them. showMenu() resolves the clicked row to
 * a contact or group, waits for the menu and hands the chosen number to performAction() or
 * performGroupAction(). Choices that need an answer first open a dialog or alert and finish in a
 * callback, which looks the contact or existing group up again by e-mail or id instead of keeping
 * its pointer.
 */
#include "KivContactActions.h"

#include <QMenu>
#include <QTreeView>

#include "KivAlertPresenter.h"
#include "KivAvatarWalk.h"
#include "KivConnection.h"
#include "KivContactListController.h"
#include "KivContactListModel.h"
#include "KivContactListTableRowController.h"
#include "KivContactMenu.h"
#include "KivContactMenuBuilder.h"
#include "KivContactOperations.h"
#include "KivContactViewController.h"
#include "KivGroupViewController.h"
#include "KivMainWindow.h"
#include "KivNameDialog.h"
#include "KivQuickFilter.h"
#include "KivQuickFilterPopup.h"
#include "KivRemoveContactDialog.h"
#include "KivRequestWaitingDialog.h"
#include "KivVisibilityListModel.h"
#include "KivVisibilityListWindow.h"
#include "download.h"

KivContactActions::KivContactActions(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Comes before the picture walk is made and is paired with DovDlGlobalFree() in the
    // destructor, so the library is up for the whole life of the walk.
    DovDlGlobalInit();
    operations_ = std::make_unique<KivContactOperations>(KivContactOperations::Services{
        services_.connection, services_.list, services_.alerts, services_.text, services_.ownNick});

    KivAvatarWalk::Services pictures;
    pictures.list = services_.list;
    pictures.root = services_.root;
    pictures.pictureHost = services_.pictureHost;
    pictures.ownEmail = services_.ownEmail;
    // The lambda holds the connection pointer and asks for the proxy at each call, so a changed
    // choice is seen without rebuilding the walk.
    KivConnection* connection = services_.connection;
    pictures.proxy = [connection] { return connection->proxyChoice(); };
    avatars_ = std::make_unique<KivAvatarWalk>(std::move(pictures));
    connect(connection, &KivConnection::timersSwitched, avatars_.get(),
            &KivAvatarWalk::setRefreshing);

    QTreeView& view = services_.window->contactView();
    filter_ = std::make_unique<KivQuickFilter>(*services_.list);
    // The popup is given the filter by reference; being declared after filter_, it is destroyed
    // before it.
    popup_ = std::make_unique<KivQuickFilterPopup>(services_.window->filterField(), view, *filter_,
                                                   services_.text(1019));
    connect(filter_.get(), &KivQuickFilter::conversationRequested, this,
            &KivContactActions::conversationRequested);

    waiting_ = new KivRequestWaitingDialog(services_.text(470), services_.text(471),
                                           services_.text(2), services_.window);
    // The operations only announce the wait. open() returns at once instead of blocking, and
    // hide() keeps the dialog for the next time.
    connect(operations_.get(), &KivContactOperations::waitingShown, waiting_, &QDialog::open);
    connect(operations_.get(), &KivContactOperations::waitingClosed, waiting_, &QDialog::hide);

    // Without this policy the signal below is not emitted. For a scroll area its position is in
    // viewport coordinates, as indexAt() and the mapping in showMenu() expect.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view, &QWidget::customContextMenuRequested, this, &KivContactActions::showMenu);
}

KivContactActions::~KivContactActions() {
    // The picture worker ends before the download library goes.
    avatars_.reset();
    DovDlGlobalFree();
}

// Shows nothing in multi-selection mode or for a click outside the rows. exec() blocks until the
// menu closes and returns null when it is dismissed, so no action runs then.
void KivContactActions::showMenu(const QPoint& at) {
    QTreeView& view = services_.window->contactView();
    if (view.selectionMode() == QAbstractItemView::MultiSelection) return;
    const QModelIndex index = view.indexAt(at);
    if (!index.isValid()) return;
    view.setCurrentIndex(index);
    const bool sessionUp = services_.connection->connected();
    KivContactListController& list = *services_.list;
    if (index.data(KivContactListModel::KindRole).toString() == QLatin1String("group")) {
        KivGroupViewController* group =
            list.groupWithId(index.data(KivContactListModel::GroupIdRole).toUInt());
        std::unique_ptr<QMenu> menu(KivContactMenuBuilder::buildGroupMenu(&view));
        if (QAction* chosen = menu->exec(view.viewport()->mapToGlobal(at)))
            performGroupAction(group, chosen->data().toInt());
        return;
    }
    KivContactViewController* contact =
        list.contactWithId(index.data(KivContactListModel::ContactIdRole).toUInt());
    if (!contact) return;
    // An unset popupStatus counts as off: the && keeps an empty std::function from being called,
    // which would throw.
    const auto description = KivContactMenu::describe(
        *contact, list, sessionUp, services_.popupStatus && services_.popupStatus());
    std::unique_ptr<QMenu> menu(KivContactMenuBuilder::buildContactMenu(description, &view));
    QAction* chosen = menu->exec(view.viewport()->mapToGlobal(at));
    if (!chosen) return;
    // A move entry carries the text "move" and its target in the groupId property; other entries
    // carry an action number. The text has to be tested first, since toInt() on "move" gives 0,
    // which would pass for a number.
    if (chosen->data().toString() == QLatin1String("move"))
        operations_->moveToGroupWithId(contact, chosen->property("groupId").toUInt());
    else
        performAction(contact, chosen->data().toInt(), chosen->isChecked());
}

// `contact` must not be null; showMenu() returns earlier for a row without one. `checked` matters
// to ContactNotify alone.
void KivContactActions::performAction(KivContactViewController* contact, int action, bool checked) {
    const KivContactData& data = contact->data();
    // With no e-mail the first phone stands in; with neither, value(0) on the empty list yields an
    // empty string instead of failing.
    const QString key = data.email().isEmpty() ? data.phonesAll().value(0) : data.email();
    switch (action) {
        case ContactSendMessage:
            emit conversationRequested(key, 0);
            break;
        case ContactSendSms:
            emit conversationRequested(key, 1);
            break;
        case ContactFriendship:
        case ContactSendMail:
        case ContactProfile:
        case ContactHistory:
            emit pageRequested(action, key);
            break;
        case ContactRename:
            rename(contact);
            break;
        case ContactDelete:
            remove(contact);
            break;
        case ContactIgnore:
            ignore(contact);
            break;
        case ContactVisibleList:
        case ContactInvisibleList:
            // The new value is worked out from the current visibility and the list's number, 4 for
            // visible and 2 for invisible, not from the item's check mark.
            operations_->setVisibility(
                contact, KivContactOperations::toggledList(data.visibility(),
                                                           action == ContactVisibleList ? 4 : 2));
            break;
        case ContactNotify:
            contact->setNotify(checked);
            break;
        case ContactRequestAuthorization:
        case ContactAdd: {
            // Into the first regular group, asking with the standard text.
            quint32 target = 0;
            // The first match in list order wins: with groups 103, 1000, 5 and 7 the target is 5.
            // With no match it stays 0.
            for (const auto& row : services_.list->groups())
                if (row->group()->groupId() <= 999 && row->group()->groupId() != 103) {
                    target = row->group()->groupId();
                    break;
                }
            operations_->addContact(contact, data.alias(), target, {});
            break;
        }
        case ContactAddEmail:
            emit searchRequested(key);
            break;
        default:
            break;
    }
}

// Only opens the dialog; the renaming happens in the nameChosen handler, which closes the dialog
// after a rename and leaves it open on a refusal, so another name can be tried.
void KivContactActions::rename(KivContactViewController* contact) {
    const QString email = contact->data().email();
    auto* dialog = new KivNameDialog(services_.text(480), {}, 64, services_.text(1),
                                     services_.text(2), services_.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setName(contact->data().alias());
    // The contact is looked up again: the list may have changed meanwhile.
    connect(dialog, &KivNameDialog::nameChosen, this, [this, dialog, email](const QString& text) {
        KivContactViewController* target = services_.list->contactWithEmail(email);
        const QString name = KivContactData::validateName(text);
        if (!target || name.isEmpty()) return;
        // An empty string means the name is acceptable. It has to be asked before renameContact(),
        // while the dialog can still show the reason.
        const QString refusal = operations_->renameRefusal(target, name);
        if (!refusal.isEmpty()) {
            dialog->refuse(refusal);
            return;
        }
        operations_->renameContact(target, name);
        dialog->close();
    });
    dialog->open();
}

void KivContactActions::remove(KivContactViewController* contact) {
    const KivContactData& data = contact->data();
    const QString named = contact->groupId() == 103 ? data.alias() : data.email();
    // The id is captured, not the pointer, because the list may change while the dialog is open.
    // If the contact has gone by then, the lookup gives null and nothing is removed.
    const quint32 id = contact->contactId();
    auto* dialog = new KivRemoveContactDialog(
        services_.text(490), services_.text(491).replace(QLatin1String("%@"), named),
        services_.text(492), services_.text(6), services_.text(7), services_.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The history choice can still be read here: delete-on-close goes through the event loop, so
    // the dialog outlives this signal.
    connect(dialog, &QDialog::accepted, this, [this, dialog, id] {
        if (KivContactViewController* target = services_.list->contactWithId(id))
            operations_->removeContact(target, dialog->deleteHistory());
    });
    dialog->open();
}

void KivContactActions::ignore(KivContactViewController* contact) {
    if (!services_.alerts) return;
    KivAlert alert;
    alert.title = services_.text(1000);
    alert.text = QStringLiteral("%1 %2 %3")
                     .arg(services_.text(1007), contact->data().alias(), services_.text(1008));
    // The order fixes the meaning of the answer: button 0, the first text, is the one that goes
    // ahead.
    alert.buttons = QStringList{services_.text(6), services_.text(7)};
    const QString email = contact->data().email();
    services_.alerts->present(alert, [this, email](const KivAlertAnswer& answer) {
        KivContactViewController* target = services_.list->contactWithEmail(email);
        // Adds the lowest bit and keeps the others, using the visibility at the time of the
        // answer: 4 becomes 5, and 1 stays 1.
        if (answer.button == 0 && target)
            operations_->setVisibility(target, target->data().visibility() | 1);
    });
}

void KivContactActions::performGroupAction(KivGroupViewController* group, int action) {
    switch (action) {
        case 0:
            emit addContactRequested();
            break;
        case 1:
            nameGroup(nullptr);
            break;
        case 2:
            nameGroup(group);
            break;
        case 3:
            if (group) operations_->removeGroup(group);
            break;
        case 4:
        // One loop serves both: 4 collapses every group and 5 expands them.
        case 5:
            for (const auto& row : services_.list->groups())
                services_.list->expandGroup(row->group(), action == 5);
            break;
        // Triggers the window's own action, so whatever is connected to it runs just as when it is
        // chosen there.
        case 6:
            services_.window->onlineOnlyAction().trigger();
            break;
        case 7:
            services_.window->sortGroupsAction().trigger();
            break;
        default:
            break;
    }
}

// A null `group` asks for a new one, carried into the handler as -1. The signed 64-bit type keeps
// that apart from every quint32 id, 0 included.
void KivContactActions::nameGroup(KivGroupViewController* group) {
    const qint64 groupId = group ? qint64(group->groupId()) : -1;
    auto* dialog = new KivNameDialog(services_.text(810), services_.text(811), 32,
                                     services_.text(1), services_.text(2), services_.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (group) dialog->setName(group->groupName());
    connect(dialog, &KivNameDialog::nameChosen, this, [this, dialog, groupId](const QString& text) {
        const QString name = KivContactData::validateName(text);
        if (name.isEmpty()) return;
        if (groupId < 0)
            operations_->addGroup(name);
        else if (KivGroupViewController* target = services_.list->groupWithId(quint32(groupId)))
            operations_->renameGroup(target, name);
        // Reached also when the group to rename has gone meanwhile; nothing is renamed then.
        dialog->close();
    });
    dialog->open();
}

// The model comes first because the window is built on it. Both are kept, so later calls only
// bring the same window forward, and the member order destroys the window before the model.
void KivContactActions::showVisibilityLists() {
    if (!visibilityWindow_) {
        visibilityModel_ = std::make_unique<KivVisibilityListModel>(*services_.list, *operations_);
        visibilityWindow_ =
            std::make_unique<KivVisibilityListWindow>(*visibilityModel_, services_.text);
    }
    visibilityWindow_->show();
    visibilityWindow_->raise();
}
