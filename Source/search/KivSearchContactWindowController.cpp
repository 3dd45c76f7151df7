/*
 * Carries a search from the form to the results window: searchButtonPressed() checks info_ and
 * sends it through the connection, and addSearchContactResult() takes the answers one user at a
 * time. An accepted request disables the form; the last record, a null record or a lost session
 * enables it again. The results window is made at the first found user and kept, and it calls back
 * here to repeat a search, show the form or change the photo setting. Criteria are read from the
 * settings only while info_.valid is false.
 */
#include "KivSearchContactWindowController.h"

#include <utility>

#include "KivConnection.h"
#include "KivMainThread.h"
#include "KivNotification.h"
#include "KivSearchAlert.h"
#include "KivSettings.h"

KivSearchContactWindowController::KivSearchContactWindowController(Services services,
                                                                   QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // A search whose answer is lost with the session must not leave the
    // form disabled.
    if (services_.center != nullptr) {
        observers_ = std::make_unique<KivObserverScope>(*services_.center);
        observers_->observe(KivNotificationName::disconnect,
                            [this](const QString&, const KivUserInfo&) { disableAll(false); });
    }
    if (services_.connection != nullptr)
        connect(services_.connection, &KivConnection::timersSwitched, this, [this](bool on) {
            if (!on) disableAll(false);
        });
}

KivSearchContactWindowController::~KivSearchContactWindowController() = default;

QString KivSearchContactWindowController::text(int number) const {
    return services_.text ? services_.text(uint16_t(number)) : QString();
}

void KivSearchContactWindowController::alert(int textNumber) {
    if (services_.alerts == nullptr) return;
    services_.alerts->present(
        searchAlert(KivAlert::Style::warning, text(1000), text(textNumber), {text(1)}),
        [](const KivAlertAnswer&) {});
}

// The caller's valid flag is dropped, because it tells whether the saved criteria were already
// read; losing it would let the next showWindow() overwrite what was typed. Ages keep their first
// two digits: "1a23" becomes "12".
void KivSearchContactWindowController::setInfo(const KivSearchInfo& info) {
    const bool valid = info_.valid;
    info_ = info;
    info_.valid = valid;
    info_.nick = cutString(info_.nick, 24);
    info_.name = cutString(info_.name, 24);
    info_.surname = cutString(info_.surname, 24);
    info_.ageFrom = pureInteger(info_.ageFrom, 2);
    info_.ageTo = pureInteger(info_.ageTo, 2);
}

void KivSearchContactWindowController::popupCountrySelected(int country) {
    // Stored first, because regions() looks up the list by info_.country. A country without
    // regions leaves listed false, so the region becomes 0.
    info_.country = country;
    bool listed = false;
    for (const KivSearchChoice& choice : regions()) listed = listed || choice.tag == info_.region;
    if (!listed) info_.region = 0;
    emit infoChanged();
}

void KivSearchContactWindowController::showWindow() {
    restoreSearchResults();
    emit showRequested();
}

void KivSearchContactWindowController::searchButtonPressed() {
    assertMainThread();
    const KivSearchRequest request =
        KivSearchRequest::make(info_, !regions().isEmpty(), services_.domains);
    if (request.error() != KivSearchRequest::Error::none) {
        alert(searchErrorText(request.error()));
        return;
    }
    // record() only points into the strings of request, which must therefore live through this
    // call.
    const int result = services_.connection != nullptr
                           ? services_.connection->searchContact(request.record(), this)
                           : DOV_INVALID_CONNECTION;
    if (result < 0) {
        if (services_.connection != nullptr) services_.connection->showErrorMessage(result);
    } else {
        disableAll(true);
    }
    // Reached for accepted and refused requests alike, but not for criteria that failed the check
    // above.
    storeSearchResults();
}

void KivSearchContactWindowController::addSearchContactResult(const KivContactData* record,
                                                              bool last) {
    assertMainThread();
    if (record == nullptr) {
        disableAll(false);
        if (services_.alerts == nullptr) return;
        services_.alerts->present(
            searchAlert(KivAlert::Style::critical, text(1000), text(1019), {text(14), text(1)}),
            [this](const KivAlertAnswer& answer) {
                // There is no results window yet if no search has found anybody so far.
                if (results_) emit results_->closeRequested();
                if (answer.button == 0)
                    emit showRequested();
                else
                    emit closeRequested();
            });
        return;
    }
    if (!results_) {
        results_ =
            std::make_unique<KivContactSearchResultsWindowController>(services_.results, *this);
        // Announced before showRequested() below, so that a view can connect in time for the first
        // one.
        emit resultsWindowCreated(results_.get());
    }
    emit results_->showRequested();
    emit closeRequested();
    if (last) disableAll(false);
    results_->addRow(*record, !info_.showPhoto, last);
}

void KivSearchContactWindowController::disableAll(bool disable) {
    // A lost session can call this twice, through the observer and through timersSwitched; only a
    // real change is signalled.
    if (disabled_ == disable) return;
    disabled_ = disable;
    emit disabledChanged(disable);
}

void KivSearchContactWindowController::switchShowPhoto(bool showPhoto) {
    // Ends the echo from addRow(), whose view switch comes back here with the value info_ already
    // has.
    if (info_.showPhoto == showPhoto) return;
    info_.showPhoto = showPhoto;
    emit infoChanged();
}

void KivSearchContactWindowController::storeSearchResults() {
    KivSettings* settings = services_.accountSettings ? services_.accountSettings() : nullptr;
    if (settings == nullptr) return;
    KivSearchStore::store(*settings, info_);
}

void KivSearchContactWindowController::restoreSearchResults() {
    KivSettings* settings = services_.accountSettings ? services_.accountSettings() : nullptr;
    if (settings == nullptr) return;
    // Criteria already in memory win over the file, but the signal goes out either way so that the
    // view fills its fields.
    if (!info_.valid) info_ = KivSearchStore::restore(*settings);
    emit infoChanged();
}

void KivSearchContactWindowController::windowWillClose() {
    storeSearchResults();
    // The next opening reads the file again.
    info_.valid = false;
}

void KivSearchContactWindowController::linkPressed() {
    if (services_.connection != nullptr && !services_.helpUrl.isEmpty())
        services_.connection->openUrlInBrowser(services_.helpUrl, this);
}
