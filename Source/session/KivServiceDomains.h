// The service's mail domains: the public ones offered in the sign-in window's
// list, and the corporate one, listed only while its account is shown. An
// address typed in full is accepted only with one of these domains.
#pragma once

#include <QString>
#include <QStringList>

struct KivServiceDomains {
    QStringList publicDomains;
    QString corporateDomain;

    static KivServiceDomains defaults();
    // Reads a comma-separated list and one domain; an empty or damaged value
    // keeps the default.
    static KivServiceDomains fromSettings(const QString& publicList, const QString& corporate);

    bool accepts(const QString& domain) const;
    // The list's entries ("@domain"), with the corporate domain added when the
    // shown account belongs to it.
    QStringList entriesFor(const QString& shownDomain) const;
};
