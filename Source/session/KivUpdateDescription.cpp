/*
 * Reads the XML in one streaming pass, using the nesting depth and two flags to pick out the
 * elements of one client. Values are collected into a local offer that is returned only after the
 * whole document has been read without error, so damage near the end also discards what was found
 * before it. Addresses and the build number are taken as written; judging them is left to the
 * caller.
 */
#include "KivUpdateDescription.h"

#include <QXmlStreamReader>

// Spaces and case do not matter: " YES " and "01" count as yes, while "true", "2" and an empty
// text count as no.
bool KivUpdateDescription::isYes(const QString& text) {
    const QString lower = text.trimmed().toLower();
    bool isNumber = false;
    const int number = lower.toInt(&isNumber);
    return lower == u"yes" || lower == u"y" || (isNumber && number == 1);
}

std::optional<KivUpdateDescription> KivUpdateDescription::parse(const QByteArray& document,
                                                                const QString& client,
                                                                QString* error) {
    auto fail = [error](const QString& why) -> std::optional<KivUpdateDescription> {
        if (error) *error = why;
        return std::nullopt;
    };
    QXmlStreamReader xml(document);
    KivUpdateDescription offer;
    bool found = false, inOffer = false, hasInfo = false;
    int depth = 0;
    // An XML error also ends this loop, which is why hasError() is asked after it.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Entities could expand without bound; the document never needs them.
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("document type not allowed"));
        if (token == QXmlStreamReader::StartElement) {
            // Depth is raised before the tests here and lowered after the test at the end tag, so
            // an element sees the same number both times: 1 for the root, 2 for an update, 3 for
            // its children.
            ++depth;
            const auto attributes = xml.attributes();
            if (depth == 2 && xml.name() == u"update" && !found &&
                attributes.value(QLatin1String("client")) == client) {
                found = inOffer = true;
            } else if (depth == 3 && inOffer && xml.name() == u"info") {
                hasInfo = true;
                // A missing or non-numeric build becomes 0.
                offer.build = attributes.value(QLatin1String("build")).toInt();
                offer.force = isYes(attributes.value(QLatin1String("force")).toString());
                offer.title = attributes.value(QLatin1String("title")).toString();
                // Text that is not valid Base64 yields an empty array, the same as a missing
                // signature.
                offer.signature =
                    QByteArray::fromBase64(attributes.value(QLatin1String("signature")).toLatin1(),
                                           QByteArray::AbortOnBase64DecodingErrors);
            } else if (depth == 3 && inOffer && xml.name() == u"urls") {
                offer.application = QUrl(attributes.value(QLatin1String("application")).toString());
                offer.html = QUrl(attributes.value(QLatin1String("html")).toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Closing the chosen update stops collection. As found stays set, a later update for
            // the same client is not entered.
            if (depth == 2) inOffer = false;
            --depth;
        }
    }
    if (xml.hasError()) return fail(QStringLiteral("damaged document: ") + xml.errorString());
    if (!found) return fail(QStringLiteral("no update for this client"));
    if (!hasInfo) return fail(QStringLiteral("no update information"));
    return offer;
}
