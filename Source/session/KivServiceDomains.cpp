/*
 * Holds the accepted mail domains, read from settings texts with built-in ones to fall back on.
 * Texts are trimmed and lowered before they are checked and kept, so later comparisons need to
 * lower only the other side.
 */
#include "KivServiceDomains.h"

namespace {

// Capitals fail here, so callers must lower the text first.
bool isDomainName(const QString& text) {
    if (text.isEmpty() || text.startsWith('.') || text.endsWith('.')) return false;
    for (QChar c : text) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

KivServiceDomains KivServiceDomains::defaults() {
    return {{"quorla.test", "inbox.quorla.test", "list.quorla.test", "bk.quorla.test"},
            "corp.quorla.test"};
}

KivServiceDomains KivServiceDomains::fromSettings(const QString& publicList,
                                                  const QString& corporate) {
    KivServiceDomains domains = defaults();
    QStringList listed;
    for (const QString& piece : publicList.split(',', Qt::SkipEmptyParts)) {
        const QString domain = piece.trimmed().toLower();
        // One bad piece discards the whole list: "a.test,b_c" keeps the default public domains,
        // not just "a.test".
        if (!isDomainName(domain)) return domains;
        listed << domain;
    }
    if (!listed.isEmpty()) domains.publicDomains = listed;
    const QString corporateDomain = corporate.trimmed().toLower();
    if (isDomainName(corporateDomain)) domains.corporateDomain = corporateDomain;
    return domains;
}

bool KivServiceDomains::accepts(const QString& domain) const {
    const QString lower = domain.toLower();
    return publicDomains.contains(lower) || lower == corporateDomain;
}

QStringList KivServiceDomains::entriesFor(const QString& shownDomain) const {
    QStringList entries;
    for (const QString& domain : publicDomains) entries << "@" + domain;
    // Without the empty check, an empty shown domain would match an empty corporate one and add a
    // bare "@".
    if (!corporateDomain.isEmpty() && shownDomain.toLower() == corporateDomain)
        entries << "@" + corporateDomain;
    return entries;
}
