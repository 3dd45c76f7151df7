/*
 * Builds the web addresses of the service's pages from the configured hosts. routeOf() maps an
 * entry to a counter path, a host and a tail; address() joins them behind the redirect host, or
 * returns the page's own address when the route has no counter. The user's personal page is chosen
 * only when both user and domain are known.
 */
#include "KivServiceLinks.h"

namespace {

struct Route {
    const char* counter;  // the redirect endpoint's click counter
    // A pointer to member: the route names a field, and address() reads the host from its own
    // hosts_.
    QString KivServiceHosts::*host;
    bool personal;
    const char* suffix;  // after the plain (not personal) address
};

Route routeOf(KivServiceLinks::Entry entry) {
    using E = KivServiceLinks::Entry;
    switch (entry) {
        case E::vimbo:
            return {"/cln4573/", &KivServiceHosts::social, true, ""};
        case E::blog:
            return {"/cln4574/", &KivServiceHosts::blog, true, ""};
        case E::games:
            return {"/cln4575/", &KivServiceHosts::games, true, ""};
        case E::photo:
            return {"/cln4576/", &KivServiceHosts::photo, true, ""};
        case E::video:
            return {"/cln4578/", &KivServiceHosts::video, true, ""};
        case E::mailingList:
            return {"/cln3568/", &KivServiceHosts::content, true, ""};
        case E::questions:
            return {"/cln3569/", &KivServiceHosts::answers, true, ""};
        case E::chat:
            return {"/cln3570/", &KivServiceHosts::chat, false, ""};
        case E::travel:
            return {"/cln3571/", &KivServiceHosts::travel, false, ""};
        case E::horoscope:
            return {"/cln3478/", &KivServiceHosts::horoscope, false, "/passport.html"};
        case E::garage:
            return {"/cln3820/", &KivServiceHosts::cars, true, "/"};
        case E::goods:
            return {"/cln2282/", &KivServiceHosts::partner, false, "/"};
        case E::webmail:
            // Webmail leaves the switch for the return below, and an entry added without a case
            // would end up there too. The null counter marks an address that is opened directly,
            // with its scheme and without the redirect.
            break;
    }
    return {nullptr, &KivServiceHosts::webmail, false, "/cgi-bin/start"};
}

// A host given without a scheme has none in the redirect target either.
QString stripScheme(const QString& host) {
    const qsizetype at = host.indexOf(QLatin1String("://"));
    return at < 0 ? host : host.mid(at + 3);
}

}  // namespace

QString KivServiceLinks::address(Entry entry, const QString& user,
                                 const QString& domainName) const {
    const Route route = routeOf(entry);
    const QString host = hosts_.*route.host;
    if (route.counter == nullptr) return host + QLatin1String(route.suffix);
    const bool signedIn = !user.isEmpty() && !domainName.isEmpty();
    QString target = stripScheme(host);
    // For user "anna" in domain "mail" the photo target ends in "/mail/anna", domain first. This
    // path replaces the suffix, so the garage entry gets its "/" only when user or domain is
    // missing. One arg() call fills both places, so a "%2" inside the domain is not taken for a
    // marker.
    if (route.personal && signedIn)
        target += QStringLiteral("/%1/%2").arg(domainName, user);
    else
        target += QLatin1String(route.suffix);
    return hosts_.redirect + QLatin1String(route.counter) + target;
}

QString KivServiceLinks::ownPictureAddress(const QString& user, const QString& domainName) const {
    // The picture's path needs both parts; with either one missing the login page is given
    // instead. Neither address goes through the redirect.
    if (user.isEmpty() || domainName.isEmpty())
        return hosts_.photoLogin + QStringLiteral("/cgi-bin/login?noclear=1&page=avatars");
    return hosts_.photo + QStringLiteral("/%1/%2/_myphoto").arg(domainName, user);
}
