/*
 * Keeps one history window with its controller for each contact key, and a separate search panel
 * over the same results model. showHistory() makes or raises a window, and showMessage() builds on
 * it to select one record, also for clicks on search results. Signals of each controller are
 * passed on with the contact's key added. A closed window is dropped from the table through the
 * event loop, so the next request builds a new one.
 */
#include "KivHistoryWindows.h"

#include <QLineEdit>

#include "KivContactData.h"
#include "KivHistorySearchPanel.h"
#include "KivHistoryStore.h"
#include "KivHistoryWindow.h"
#include "KivHistoryWindowController.h"
#include "KivLanguage.h"
#include "KivSearchResultsModel.h"
#include "string_numbers.h"

// Members are destroyed in reverse order, so the window goes first. Its destructor still calls the
// controller, so this order must be kept.
struct KivHistoryWindows::Open {
    std::unique_ptr<KivHistoryWindowController> controller;
    std::unique_ptr<KivHistoryWindow> window;
};

KivHistoryWindows::KivHistoryWindows(KivHistoryStore& store, KivHistorySearchIndex* index,
                                     const KivLanguage& language,
                                     const KivSmilesSetController& smiles,
                                     KivAlertPresenter& alerts, ContactLookup lookup,
                                     QObject* parent)
    : QObject(parent),
      store_(store),
      language_(language),
      smiles_(smiles),
      alerts_(alerts),
      lookup_(std::move(lookup)) {
    if (index) {
        results_ = std::make_unique<KivSearchResultsModel>(*index);
        // The results show the contact's alias, or the bare address or number when the lookup
        // finds no one.
        results_->setDisplayName([this](const QString& contact) {
            const KivContactData* data = lookup_ ? lookup_(contact) : nullptr;
            return data ? data->alias() : contact;
        });
    }
}

KivHistoryWindows::~KivHistoryWindows() {
    // The panel is created without a parent, so it has to be deleted here, before results_ goes
    // with the other members. If it was closed earlier, the guarded pointer is null and this does
    // nothing.
    delete search_;
    // Windows go before their controllers.
    for (const auto& open : std::as_const(open_)) open->window.reset();
}

// The key is the e-mail address, or the first phone number when there is none. A contact with
// neither gives an empty key, for which showHistory() opens nothing.
QString KivHistoryWindows::keyOf(const KivContactData& contact) {
    const QString email = contact.email();
    return email.isEmpty() ? contact.phonesAll().value(0) : email;
}

KivHistoryWindow* KivHistoryWindows::showHistory(const KivContactData& contact) {
    const QString key = keyOf(contact);
    if (key.isEmpty()) return nullptr;
    auto found = open_.constFind(key);
    if (found == open_.constEnd()) {
        auto open = std::make_shared<Open>();
        open->controller = std::make_unique<KivHistoryWindowController>(
            contact, store_.history(key), userNick_, options_, language_, smiles_, alerts_);
        open->window =
            std::make_unique<KivHistoryWindow>(*open->controller, language_, results_.get());
        connect(open->window.get(), &KivHistoryWindow::openMessageWanted, this,
                &KivHistoryWindows::showMessage);
        connect(open->controller.get(), &KivHistoryWindowController::sendTextWanted, this,
                [this, key](const QString& text) { emit sendTextWanted(key, text); });
        connect(open->controller.get(), &KivHistoryWindowController::historyCleared, this,
                [this, key] { emit historyCleared(key); });
        // Closing lets the window go; it is made anew next time.
        connect(open->controller.get(), &KivHistoryWindowController::closed, this, [this, key] {
            emit historyWindowWasClosed(key);
            // The controller is still emitting closed at this point. Removing the entry at once
            // would destroy the controller and its window in the middle of their own calls, so the
            // removal waits for the event loop.
            QMetaObject::invokeMethod(
                this, [this, key] { open_.remove(key); }, Qt::QueuedConnection);
        });
        found = open_.insert(key, open);
    }
    KivHistoryWindow* window = (*found)->window.get();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Returns false when no window can be opened for the contact, and otherwise whatever the
// controller answers for the record.
bool KivHistoryWindows::showMessage(const QString& contact, unsigned int record) {
    const KivContactData* data = lookup_ ? lookup_(contact) : nullptr;
    KivContactData stranger;
    if (!data) {
        // A history whose contact is no longer in the list still opens.
        if (contact.contains(QLatin1Char('@')))
            stranger.setEmail(contact);
        else
            stranger.setPhones({contact}, false);
        stranger.setAlias(contact);
        data = &stranger;
    }
    if (!showHistory(*data)) return false;
    // The entry is certain to exist: showHistory() has just found or inserted it under the same
    // key, and removals are queued.
    return open_.value(keyOf(*data))->controller->selectMessage(record);
}

KivHistorySearchPanel* KivHistoryWindows::showSearch() {
    if (!results_) return nullptr;
    // The panel deletes itself on closing, which sets search_ to null, so the next call builds a
    // new one.
    if (!search_) {
        search_ = new KivHistorySearchPanel(*results_, language_);
        search_->setAttribute(Qt::WA_DeleteOnClose);
        search_->setWindowTitle(language_.string(lng::kHistorySearchAll));
        search_->resize(720, 420);
        connect(search_, &KivHistorySearchPanel::openMessageWanted, this,
                &KivHistoryWindows::showMessage);
    }
    search_->show();
    search_->raise();
    search_->activateWindow();
    search_->field().setFocus();
    return search_;
}
