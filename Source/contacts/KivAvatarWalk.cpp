/*
 * Walks the contact list with a timer and hands one person at a time to the fetcher.
 * updateAvatars() copies the e-mails into pending_, step() takes one from the front and calls
 * fetch(), and apply() puts the returned images into the contact's record. Contacts are looked up
 * again by e-mail at each stage, so one that left the list in the meantime is simply skipped. The
 * refresh timer only starts new walks, and stop() leaves it running.
 */
#include "KivAvatarWalk.h"

#include "KivAvatarDownload.h"
#include "KivAvatarFetcher.h"
#include "KivContactListController.h"
#include "KivContactListModel.h"
#include "KivContactViewController.h"
#include "KivDataRoot.h"
#include "KivMainThread.h"

namespace {

constexpr quint32 kPhoneGroup = 103;

}  // namespace

KivAvatarWalk::KivAvatarWalk(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), fetcher_(new KivAvatarFetcher(this)) {
    stepTimer_.setInterval(services_.step);
    refreshTimer_.setInterval(services_.refresh);
    connect(&stepTimer_, &QTimer::timeout, this, &KivAvatarWalk::step);
    connect(&refreshTimer_, &QTimer::timeout, this, &KivAvatarWalk::updateAvatars);
    connect(fetcher_, &KivAvatarFetcher::fetched, this, &KivAvatarWalk::apply);
    connect(services_.list, &KivContactListController::listLoaded, this, [this] {
        // Cached pictures go in first, so the rows have something to show while the walk is under
        // way.
        reloadAvatars();
        updateAvatars();
    });
    // Signing out ends a walk.
    connect(services_.list, &KivContactListController::registeredViewChanged, this,
            [this](int state) {
                // This ends the current walk only; the refresh timer keeps running until
                // setRefreshing(false).
                if (state != KivContactListController::kSignedIn) stop();
            });
}

KivAvatarWalk::~KivAvatarWalk() = default;

// Only people in the list keep their pictures on disk.
bool KivAvatarWalk::stored(const KivContactViewController& contact) const {
    // Contacts in these two groups get no file paths in fetch() and are passed over by
    // reloadAvatars().
    return contact.groupId() != 10100 && contact.groupId() != 10200;
}

void KivAvatarWalk::updateAvatars() {
    assertMainThread();
    // Empties the pending list first, so a refresh in the middle of a walk starts over instead of
    // adding everyone twice.
    stop();
    for (const KivContactViewController* contact : services_.list->contacts())
        pending_ << contact->data().email();
    stepTimer_.start();
}

void KivAvatarWalk::stop() {
    stepTimer_.stop();
    pending_.clear();
}

void KivAvatarWalk::setRefreshing(bool on) {
    if (on)
        refreshTimer_.start();
    else
        refreshTimer_.stop();
}

void KivAvatarWalk::step() {
    // Catches a walk started while signed out, for example by the refresh timer; it ends at its
    // first tick.
    if (services_.list->registeredView() != KivContactListController::kSignedIn) {
        stop();
        return;
    }
    // One person at a time: a tick that finds the fetcher busy waits.
    if (fetcher_->busy()) return;
    // Tested after busy(), so a walk whose last person is still being fetched is not yet ended.
    if (pending_.isEmpty()) {
        stop();
        return;
    }
    const QString email = pending_.takeFirst();
    const KivContactViewController* contact = services_.list->contactWithEmail(email);
    // A person passed over still uses up the tick: at the default 500 ms step, 20 of them in a row
    // take 10 seconds.
    if (!contact || email.isEmpty() || contact->groupId() == kPhoneGroup ||
        contact->data().isIgnored())
        return;
    fetch(email);
    emit contactFetched(email);
}

void KivAvatarWalk::fetch(const QString& email) {
    assertMainThread();
    KivAvatarJob job;
    job.email = email;
    // Without a host the picture address comes out empty, and the job ends with two null images
    // and no request.
    job.host = services_.pictureHost ? services_.pictureHost() : QString();
    if (services_.proxy) job.proxy = services_.proxy();
    const KivContactViewController* contact = services_.list->contactWithEmail(email);
    const QString own = services_.ownEmail ? services_.ownEmail() : QString();
    if (contact && stored(*contact) && services_.root) {
        const QString small = KivAvatarDownload::cachePath(*services_.root, own, email, false);
        // The path is empty when the own address or the person's is; the job then carries no files
        // and nothing is stored. Otherwise the root and its slash are cut off, so
        // root/own/person/avatar_small leaves three names for prepare().
        if (!small.isEmpty()) {
            // Creates the person's directory (0700 each level).
            services_.root->prepare(small.mid(services_.root->root().size() + 1).split('/'));
            job.smallPath = small;
            job.bigPath = KivAvatarDownload::cachePath(*services_.root, own, email, true);
        }
    }
    // Queued without asking busy(), so a direct call during a walk waits its turn in the fetcher.
    fetcher_->fetch(std::move(job));
}

void KivAvatarWalk::reloadAvatars() {
    assertMainThread();
    if (!services_.root) return;
    const QString own = services_.ownEmail ? services_.ownEmail() : QString();
    for (KivContactViewController* contact : services_.list->contacts()) {
        const QString email = contact->data().email();
        if (email.isEmpty() || !stored(*contact)) continue;
        const QImage small = KivAvatarFetcher::loadPicture(
            KivAvatarDownload::cachePath(*services_.root, own, email, false));
        const QImage big = KivAvatarFetcher::loadPicture(
            KivAvatarDownload::cachePath(*services_.root, own, email, true));
        // With nothing cached the record keeps what it has. With only one size cached, the other
        // is set to a null image, unlike in apply().
        if (small.isNull() && big.isNull()) continue;
        contact->data().setAvatarSmall(small);
        contact->data().setAvatarBig(big);
        services_.list->model().contactChanged(contact);
    }
}

void KivAvatarWalk::apply(const KivAvatarResult& result) {
    KivContactViewController* contact = services_.list->contactWithEmail(result.email);
    if (!contact || (result.small.isNull() && result.big.isNull())) return;
    // Each size is set on its own, so a size that failed does not wipe the picture already shown.
    if (!result.small.isNull()) contact->data().setAvatarSmall(result.small);
    if (!result.big.isNull()) contact->data().setAvatarBig(result.big);
    services_.list->model().contactChanged(contact);
    emit avatarUpdated(result.email);
}
