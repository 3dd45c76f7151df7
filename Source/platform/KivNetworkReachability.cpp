/*
 * Watches the system's reachability and emits connectionNeeded when the network returns while a
 * connection is wanted but missing. It reacts to the change from down to up, remembered in wasUp_,
 * not to the state itself. Without a backend the network counts as down and nothing is emitted.
 */
#include "KivNetworkReachability.h"

namespace {

// The network manager's view first (it knows about connections being set
// up); any other backend that reports reachability otherwise.
QNetworkInformation* loadNetworkInformation() {
    // The instance is shared by the whole process, so a backend loaded elsewhere is kept.
    if (QNetworkInformation::instance() == nullptr &&
        !QNetworkInformation::loadBackendByName(u"networkmanager"))
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return QNetworkInformation::instance();
}

bool isUp(QNetworkInformation::Reachability reachability) {
    using Reachability = QNetworkInformation::Reachability;
    // Unknown, Disconnected and Local all count as down.
    return reachability == Reachability::Online || reachability == Reachability::Site;
}

}  // namespace

KivNetworkReachability::KivNetworkReachability(QObject* parent)
    : QObject(parent), information_(loadNetworkInformation()) {
    if (information_ == nullptr) return;
    // Taken before connecting, so a first change from Online to Site is not mistaken for a return.
    wasUp_ = networkUp();
    connect(information_, &QNetworkInformation::reachabilityChanged, this,
            &KivNetworkReachability::reachabilityChanged);
}

bool KivNetworkReachability::networkUp() const {
    return information_ != nullptr && isUp(information_->reachability());
}

bool KivNetworkReachability::needsConnection() const {
    return wanted_ && !connected_ && networkUp();
}

void KivNetworkReachability::reachabilityChanged() {
    const bool up = networkUp();
    const bool cameBack = up && !wasUp_;
    // Updated before the signal and even when nothing is needed, so each return is considered
    // once.
    wasUp_ = up;
    if (cameBack && needsConnection()) Q_EMIT connectionNeeded();
}
