/*
 * Prepares what the profile window shows about one user and builds the links to that user's pages,
 * giving an empty address where the data is insufficient. The extra phones live in three text
 * fields apart from the contact record: updateWindowContent fills them, setExtraPhone filters each
 * edit into them, and windowShouldClose checks them and writes them back. Only then are the record
 * and the server entry changed. The record is held by reference and must outlive the controller.
 */
#include "KivContactAnketaWindowController.h"

#include <QUrlQuery>

#include <utility>

#include "KivConnection.h"
#include "KivSearchAlert.h"
#include "KivTextFormat.h"

namespace {

// The client programs that have a page about them, by their user-agent name.
const char* const kClientPages[] = {"desktop", "macvesk", "mobile", "webchat", "webmail"};

// Turns the text of a field into the form without plus signs that is looked up and saved. A field
// holding only "+" becomes empty.
QString trimPluses(QString phone) {
    while (phone.startsWith(u'+')) phone.remove(0, 1);
    while (phone.endsWith(u'+')) phone.chop(1);
    return phone;
}

// Returns exactly three lines, so fields can be addressed by index 0 to 2. One phone "7123" gives
// "+7123" and two empty lines; a fourth phone is dropped.
QStringList threeLines(const QStringList& phones) {
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines.append(i < phones.size() ? QStringLiteral("+") + phones[i] : QString());
    return lines;
}

}  // namespace

KivContactAnketaWindowController::KivContactAnketaWindowController(Services services,
                                                                   KivContactData& contact,
                                                                   int groupId, QObject* parent)
    : QObject(parent), services_(std::move(services)), contact_(contact), groupId_(groupId) {
    // The signal sent from here comes before anyone can connect to it, so the window has to read
    // the first contents itself.
    updateWindowContent();
}

QString KivContactAnketaWindowController::text(int number) const {
    return services_.text ? services_.text(uint16_t(number)) : QString();
}

// Decides both whether edits are accepted and whether closing saves anything. The group is fixed
// at construction.
bool KivContactAnketaWindowController::extraPhonesEditable() const {
    return groupId_ != kNotInListGroup && groupId_ != kTemporaryGroup;
}

QString KivContactAnketaWindowController::statusText() const {
    const QString title = contact_.statusTitle(services_.text);
    const QString description = contact_.statusDescription();
    // The two-argument arg() fills both places in one pass, so a "%2" inside a title is not taken
    // for a placeholder.
    return description.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, description);
}

QString KivContactAnketaWindowController::clientText() const {
    return contact_.userAgent().isEmpty() ? text(417) : contact_.userAgentString(services_.text);
}

QStringList KivContactAnketaWindowController::profilePhones() const {
    return threeLines(contact_.phones(false));
}

// Rereads the fields from the record and so discards edits that have not been saved.
void KivContactAnketaWindowController::updateWindowContent() {
    extraPhones_ = threeLines(contact_.phones(true));
    emit contentChanged();
}

// Compares against "0" to "9" because QChar::isDigit would also accept digits of other scripts. "8
// (012) 34-5" becomes "+8012345". The plus counts towards the 12 characters, which leaves room for
// 11 digits, and text without any digit gives a lone "+".
QString KivContactAnketaWindowController::phoneNumber(const QString& text) {
    if (text.isEmpty()) return text;
    QString number = QStringLiteral("+");
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') number.append(c);
    return number.left(kPhoneFieldLength);
}

// An unknown field or a contact that may not be edited gives an empty text and changes nothing.
QString KivContactAnketaWindowController::setExtraPhone(int field, const QString& text) {
    if (field < 0 || field >= extraPhones_.size() || !extraPhonesEditable()) return {};
    extraPhones_[field] = phoneNumber(text);
    return extraPhones_[field];
}

QUrl KivContactAnketaWindowController::emailUrl() const {
    QUrl url(KivServiceSettings::httpUrl(services_.hosts.webmailHost,
                                         QStringLiteral("/cgi-bin/sentmsg")));
    // The address is a query value: "&", "#" and "+" in it must not change
    // what the page is asked.
    url.setQuery(QStringLiteral("To=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(contact_.email())));
    return url;
}

QUrl KivContactAnketaWindowController::horoscopeUrl() const {
    const QDate& birth = contact_.birthDate();
    // Both the sign, 1 to 12, and a full valid date are required, since the query carries day,
    // month and year.
    if (contact_.zodiac() < 1 || contact_.zodiac() > 12 || !birth.isValid()) return {};
    QUrl url(KivServiceSettings::httpUrl(services_.hosts.horoscopeHost,
                                         QStringLiteral("/passport.html")));
    // 5 March 1990 gives "day=5&month=3&year=1990". Only the year is padded, to four digits.
    url.setQuery(QStringLiteral("action=get_sign&day=%1&month=%2&year=%3")
                     .arg(birth.day())
                     .arg(birth.month())
                     .arg(birth.year(), 4, 10, QLatin1Char('0')));
    return url;
}

// The match is exact and case-sensitive. Since only names from the table reach the path, it needs
// no escaping.
QUrl KivContactAnketaWindowController::clientUrl() const {
    const QString name = contact_.userAgentName();
    for (const char* client : kClientPages)
        if (name == QLatin1String(client))
            return QUrl(KivServiceSettings::httpUrl(services_.hosts.webHost,
                                                    QStringLiteral("/client/%1.html").arg(name)));
    return {};
}

QUrl KivContactAnketaWindowController::helpUrl() const {
    return QUrl(KivServiceSettings::httpUrl(services_.hosts.webHost,
                                            QStringLiteral("/help/7/6.html?lang=ru")));
}

QUrl KivContactAnketaWindowController::pageUrl(Page page) const {
    const QString domain = contact_.domainName();
    const QString user = contact_.user();
    if (domain.isEmpty() || user.isEmpty()) return {};
    // The parts are encoded separately, so a "/" or "?" inside one cannot start a new path segment
    // or a query.
    const QString path =
        QStringLiteral("/%1/%2").arg(QString::fromLatin1(QUrl::toPercentEncoding(domain)),
                                     QString::fromLatin1(QUrl::toPercentEncoding(user)));
    switch (page) {
        case Page::picture:
            return QUrl(KivServiceSettings::httpUrl(services_.hosts.socialHost,
                                                    path + QStringLiteral("/zoom.html")));
        case Page::social:
            return QUrl(KivServiceSettings::httpUrl(services_.hosts.socialHost, path));
        case Page::blog:
            return QUrl(KivServiceSettings::httpUrl(services_.hosts.blogHost, path));
        case Page::photo:
            return QUrl(KivServiceSettings::httpUrl(services_.hosts.photoHost, path));
        case Page::video:
            return QUrl(KivServiceSettings::httpUrl(services_.hosts.videoHost, path));
    }
    return {};
}

// Empty addresses are ignored, so the result of the methods above can be passed on without a test.
// The fully encoded form keeps escapes such as %26 intact.
void KivContactAnketaWindowController::open(const QUrl& url) {
    if (url.isValid() && !url.isEmpty() && services_.connection != nullptr)
        services_.connection->openUrlInBrowser(url.toString(QUrl::FullyEncoded), this);
}

// Works in two passes: all fields are checked before the record is touched, so a conflict leaves
// the saved phones as they were. Contacts whose phones are not editable close at once without
// saving.
bool KivContactAnketaWindowController::windowShouldClose() {
    if (!extraPhonesEditable()) return true;
    QStringList phones;
    // Empty fields are kept in the list, so an index in phones is also the field number sent with
    // focusField.
    for (const QString& field : extraPhones_) phones.append(trimPluses(field));
    for (int i = 0; i < phones.size(); ++i) {
        if (phones[i].isEmpty() || !services_.contactWithPhone) continue;
        const auto other = services_.contactWithPhone(phones[i]);
        // Finding the shown contact itself is no conflict; its own phones would otherwise block
        // closing. The first conflict ends the check.
        if (other && other->email != contact_.email()) {
            emit focusField(i);
            if (services_.alerts)
                services_.alerts->present(
                    searchAlert(KivAlert::Style::warning, text(1000),
                                KivTextFormat::fill(text(1042), {other->alias}), {text(1)}),
                    [](const KivAlertAnswer&) {});
            return false;
        }
    }
    // The old extra phones go first, so a field the user emptied removes its number. Entries
    // shorter than two digits are not saved.
    contact_.setPhones({}, true);
    for (const QString& phone : phones)
        if (phone.size() >= 2) contact_.addPhone(phone, true);
    // The server is told only about a contact found in the list. The phones sent are read from the
    // record, so this must follow the update above.
    const auto listed =
        services_.contactWithEmail ? services_.contactWithEmail(contact_.email()) : std::nullopt;
    if (listed && services_.connection != nullptr)
        services_.connection->modifyContact(
            listed->contactId, listed->groupId, 0, contact_.email(), contact_.alias(),
            QString::fromUtf8(contact_.phonesCString(true)), 4, 0, nullptr);
    // The fields are now blank while the record has the phones. Call updateWindowContent before
    // using the window again, or another close would save the blank fields.
    extraPhones_ = {QString(), QString(), QString()};
    return true;
}
