/*
 * Runs the window of found users: rows arrive one by one through addRow(), and the call marked
 * last selects the first row, sets the button states and starts the picture walk. User actions ask
 * testForAuthWindow() first and change nothing while it answers true. The selection is a
 * persistent index and the walk a list of e-mails, so that both follow users, not row numbers,
 * when the rows are sorted. A switch of the view is passed back to the search form, which holds
 * the photo setting.
 */
#include "KivContactSearchResultsWindowController.h"

#include <utility>

#include "KivConnection.h"
#include "KivMainThread.h"
#include "KivSearchAlert.h"
#include "KivSearchContactWindowController.h"

// The model takes the lookup from services_, since the parameter is already moved from; this needs
// services_ declared before model_.
KivContactSearchResultsWindowController::KivContactSearchResultsWindowController(
    Services services, KivSearchContactWindowController& parent)
    : services_(std::move(services)), parent_(parent), model_(services_.text) {
    walkTimer_.setInterval(kAvatarWalkMs);
    connect(&walkTimer_, &QTimer::timeout, this,
            &KivContactSearchResultsWindowController::avatarWalkFired);
    // Rows that go away leave the walk too.
    connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // The signal comes while the rows still exist, so their e-mails can be read;
                // afterwards these numbers would name other users or none.
                for (int row = first; row <= last; ++row) walk_.removeOne(model_.user(row).email());
            });
}

KivContactSearchResultsWindowController::~KivContactSearchResultsWindowController() = default;

void KivContactSearchResultsWindowController::addRow(const KivContactData& user, bool shortView,
                                                     bool last) {
    assertMainThread();
    model_.append(user);
    if (last) {
        rowSelected(0);
        newSearch_ = true;
        nextPage_ = model_.rowCount() == kPageSize;
        startAvatarWalk();
    }
    // While the guard is up the switch is refused and displayState_ stays different, so the next
    // row tries again.
    if (displayState_ != shortView) switchViewButtonPressed(!shortView);
    emit stateChanged();
}

void KivContactSearchResultsWindowController::clearAllData() {
    assertMainThread();
    walkTimer_.stop();
    walk_.clear();
    model_.clear();
    selected_ = QPersistentModelIndex();
    sortColumn_ = -1;
    nextPage_ = newSearch_ = addContact_ = false;
    emit stateChanged();
}

// adding_ is empty until the first add and is not cleared afterwards; from then on the callback
// alone decides whether the guard holds.
bool KivContactSearchResultsWindowController::testForAuthWindow() {
    return !adding_.isEmpty() && services_.authorizationWindowShown &&
           services_.authorizationWindowShown(adding_);
}

void KivContactSearchResultsWindowController::setSelected(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    selected_ = model_.index(row, 0);
    addContact_ = true;
    emit stateChanged();
}

void KivContactSearchResultsWindowController::rowSelected(int row) {
    if (testForAuthWindow()) return;
    setSelected(row);
}

// The target is clamped to the rows: with 3 rows and row 2 selected, Down gives min(3, 2) = 2.
// With no rows, End gives -1 and the others 0; setSelected() refuses both, yet the key counts as
// handled.
bool KivContactSearchResultsWindowController::keyDown(int key) {
    const int count = model_.rowCount();
    const int current = selectedRow();
    int row = -1;
    if (key == Qt::Key_Home)
        row = 0;
    else if (key == Qt::Key_End)
        row = count - 1;
    else if (key == Qt::Key_Down)
        row = current < 0 ? 0 : qMin(current + 1, count - 1);
    else if (key == Qt::Key_Up)
        row = current < 0 ? 0 : qMax(current - 1, 0);
    else
        return false;
    rowSelected(row);
    return true;
}

void KivContactSearchResultsWindowController::sortButtonPressed(KivSearchSortCriterion column) {
    if (testForAuthWindow()) return;
    const int pressed = int(column);
    // Pressing the column in force flips the order; another column starts ascending.
    sortOrder_ = pressed == sortColumn_ ? !sortOrder_ : true;
    sortColumn_ = pressed;
    model_.sortBy(column, sortOrder_);
    emit stateChanged();
}

void KivContactSearchResultsWindowController::switchViewButtonPressed(bool showPictures) {
    if (testForAuthWindow()) {
        emit stateChanged();  // the button goes back to its state
        return;
    }
    // displayState_ is true for short rows, the opposite sense of showPictures, so equal values
    // mean a change: from short rows (true), a press with true stores false and tells the form to
    // show photos.
    if (showPictures == displayState_) {
        displayState_ = !showPictures;
        parent_.switchShowPhoto(showPictures);
    }
    emit stateChanged();
}

void KivContactSearchResultsWindowController::more50ContactsButtonPressed() {
    if (testForAuthWindow()) return;
    clearAllData();
    parent_.searchButtonPressed();
    nextPage_ = false;
    emit stateChanged();
}

void KivContactSearchResultsWindowController::searchAgainButtonPressed() {
    if (testForAuthWindow()) return;
    clearAllData();
    emit closeRequested();
    parent_.disableAll(false);
    parent_.showWindow();
}

void KivContactSearchResultsWindowController::addContactButtonPressed() {
    if (testForAuthWindow()) return;
    const int row = selectedRow();
    if (row < 0) {
        addContact_ = false;
        emit stateChanged();
        return;
    }
    // A copy, because user() returns a reference into the model's rows, which a service called
    // below might change.
    const KivContactData user = model_.user(row);
    auto text = [this](int number) {
        return services_.text ? services_.text(uint16_t(number)) : QString();
    };
    if (services_.inContactList && services_.inContactList(user.email())) {
        const KivAlert alert =
            searchAlert(KivAlert::Style::warning, text(1020), text(1011), {text(4), text(16)});
        const QString email = user.email();
        if (services_.alerts)
            services_.alerts->present(alert, [this, email](const KivAlertAnswer& answer) {
                if (answer.button == 1 && services_.openConversation)
                    services_.openConversation(email);
            });
        return;
    }
    const bool up = services_.connected
                        ? services_.connected()
                        : services_.connection != nullptr && services_.connection->connected();
    if (!up) {
        if (services_.alerts)
            services_.alerts->present(
                searchAlert(KivAlert::Style::warning, text(1020), text(1036), {text(1)}),
                [](const KivAlertAnswer&) {});
        return;
    }
    // Set before the request goes out, so that the guard knows the user even if the authorization
    // window opens during the call.
    adding_ = user.email();
    if (services_.addContact) services_.addContact(user);
}

void KivContactSearchResultsWindowController::anketaButtonPressed(int row) {
    if (testForAuthWindow()) return;
    setSelected(row);
    if (row >= 0 && row < model_.rowCount() && services_.showProfile)
        services_.showProfile(model_.user(row));
}

void KivContactSearchResultsWindowController::linkPressed() {
    if (testForAuthWindow()) return;
    if (services_.connection != nullptr && !services_.helpUrl.isEmpty())
        services_.connection->openUrlInBrowser(services_.helpUrl, this);
}

bool KivContactSearchResultsWindowController::windowShouldClose() {
    if (testForAuthWindow()) return false;
    clearAllData();
    return true;
}

void KivContactSearchResultsWindowController::disableControls(bool disable) {
    controlsDisabled_ = disable;
    emit stateChanged();
}

void KivContactSearchResultsWindowController::avatarUpdated(const QString& email,
                                                            const QImage& small) {
    model_.setAvatarSmall(email, small);
}

// The first request goes out one interval after the start, so 50 rows at 200 ms each take 10
// seconds. A new start replaces a walk still running.
void KivContactSearchResultsWindowController::startAvatarWalk() {
    walkTimer_.stop();
    walk_.clear();
    for (int row = 0; row < model_.rowCount(); ++row) walk_.append(model_.user(row).email());
    if (!walk_.isEmpty()) walkTimer_.start();
}

void KivContactSearchResultsWindowController::avatarWalkFired() {
    // Removed rows can empty the list between two ticks without stopping the timer, and
    // takeFirst() needs a list that is not empty.
    if (walk_.isEmpty()) {
        walkTimer_.stop();
        return;
    }
    const int row = model_.rowWithEmail(walk_.takeFirst());
    if (row >= 0 && services_.requestAvatars) services_.requestAvatars(model_.user(row));
    if (walk_.isEmpty()) walkTimer_.stop();
}
