/*
 * Wires the search form, its results, the picture fetcher and the profile window together through
 * callbacks. The form announces a results controller, which gets its window here; the results then
 * call back to check the contact list, add a user, open a profile or request a picture. Fetched
 * pictures return by signal to whichever results are current. Search criteria go to a settings
 * object opened on demand for the signed-in account.
 */
#include "KivDirectorySearch.h"

#include <utility>

#include "KivConnection.h"
#include "KivContactListController.h"
#include "KivContactListTableRowController.h"
#include "KivContactOperations.h"
#include "KivSettingsController.h"

namespace {
// Where the how-to-search page lives on the service's site.
constexpr const char* kHelpPath = "/help/7/1.html?lang=ru";
}  // namespace

KivDirectorySearch::KivDirectorySearch(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    const KivServiceSettings hosts = services_.settings->getServiceSettings();
    KivSearchContactWindowController::Services s;
    s.connection = services_.connection;
    s.alerts = services_.alerts;
    s.center = services_.center;
    s.text = services_.text;
    s.domains = hosts.mailDomains();
    // Passed as a callback because the account can differ from one call to the next.
    s.accountSettings = [this] { return accountSettings(); };
    s.helpUrl = KivServiceSettings::httpUrl(hosts.webHost, QString::fromLatin1(kHelpPath));
    auto& r = s.results;
    r.connection = services_.connection;
    r.alerts = services_.alerts;
    r.text = services_.text;
    r.helpUrl = s.helpUrl;
    r.inContactList = [this](const QString& email) {
        return services_.contacts->contactWithEmail(email) != nullptr;
    };
    r.addContact = [this](const KivContactData& user) {
        if (services_.operations == nullptr) return;
        // A found user has no row in the list, so a row controller is made just for this call,
        // with the nick as the name.
        services_.operations->addContact(
            KivContactListTableRowController::controllerForContact(user, 2000, 10200), user.nick(),
            0, QString());
    };
    r.showProfile = [this](const KivContactData& user) { showProfile(user); };
    r.requestAvatars = [this](const KivContactData& user) {
        KivAvatarJob job;
        job.email = user.email();
        // Read anew for each picture, unlike the domains and help address, which are fixed at
        // construction.
        job.host = services_.settings->getServiceSettings().pictureHost;
        job.proxy = services_.connection->proxyChoice();
        fetcher_.fetch(std::move(job));
    };
    form_ = std::make_unique<KivSearchContactWindowController>(std::move(s));
    formWindow_ = std::make_unique<KivSearchContactWindow>(*form_, services_.text);
    connect(form_.get(), &KivSearchContactWindowController::resultsWindowCreated, this,
            [this](KivContactSearchResultsWindowController* results) {
                resultsWindow_ =
                    std::make_unique<KivContactSearchResultsWindow>(*results, services_.text);
                resultsWindow_->show();
            });
    connect(&fetcher_, &KivAvatarFetcher::fetched, this, [this](const KivAvatarResult& result) {
        // A picture can arrive when there are no results to show it, or come back null; both are
        // dropped.
        if (form_->searchResultsWindow() != nullptr && !result.small.isNull())
            form_->searchResultsWindow()->avatarUpdated(result.email, result.small);
    });
}

KivDirectorySearch::~KivDirectorySearch() = default;

void KivDirectorySearch::showWindow() {
    // The pointer alone is not enough: a closed results window still exists, only hidden, and then
    // the form is shown instead.
    if (resultsWindow_ && resultsWindow_->isVisible()) {
        resultsWindow_->raise();
        resultsWindow_->activateWindow();
        return;
    }
    form_->disableAll(false);
    form_->showWindow();
    formWindow_->show();
    formWindow_->raise();
}

// Takes the old profile down from the outside in: the window was built on the controller, and the
// controller on profileData_, so the data is replaced only once both are gone.
void KivDirectorySearch::showProfile(const KivContactData& user) {
    profileWindow_.reset();
    profile_.reset();
    profileData_ = user;
    KivContactAnketaWindowController::Services s;
    s.connection = services_.connection;
    s.alerts = services_.alerts;
    s.text = services_.text;
    s.hosts = services_.settings->getServiceSettings();
    // A found user is not in the list: its extra phones are neither edited nor saved.
    profile_ = std::make_unique<KivContactAnketaWindowController>(
        std::move(s), profileData_, KivContactAnketaWindowController::kNotInListGroup);
    profileWindow_ = std::make_unique<KivContactAnketaWindow>(*profile_, services_.text);
    profileWindow_->show();
    profileWindow_->raise();
}

// The returned pointer is borrowed, and null when nobody is signed in or the file is not valid.
// The object is reused while the account stays the same; a different account replaces it, which
// ends the life of any pointer handed out before.
KivSettings* KivDirectorySearch::accountSettings() {
    const QString account = services_.account ? services_.account() : QString();
    if (account.isEmpty()) return nullptr;
    if (!accountFile_ || accountFileOwner_ != account) {
        const QStringList file = KivSettings::accountFile(account);
        KivSettings::prepare(services_.root, file);
        accountFile_ = std::make_unique<KivSettings>(services_.root, file);
        accountFileOwner_ = account;
    }
    return accountFile_->isValid() ? accountFile_.get() : nullptr;
}
