/*
 * Builds the reminder text for one contact, parent_, and carries out its buttons. Texts come from
 * a numbered lookup and outside effects go through hooks, each tested before it is called.
 * buttonPressed() opens a window for two of the buttons and asks pageFor() for a web address for
 * the others. The current day is always passed in by the caller, so the class reads no clock.
 */
#include "KivBirthdayReminderController.h"

#include "KivBirthday.h"
#include "KivContactViewController.h"
#include "KivTextFormat.h"

#include <utility>

namespace {
// Keys for the text lookup; 823 to 825 are the unit forms that daysText() picks by number.
constexpr uint16_t kToday = 828, kTomorrow = 827, kDayAfter = 826, kInDays = 822;
constexpr uint16_t kDayOne = 823, kDaysFew = 824, kDaysMany = 825, kReminderLine = 821;
}  // namespace

KivBirthdayReminderController::KivBirthdayReminderController(const KivContactData& own,
                                                             KivServiceSettings service,
                                                             KivTextLookup text, Hooks hooks)
    : own_(own), service_(std::move(service)), text_(std::move(text)), hooks_(std::move(hooks)) {}

QString KivBirthdayReminderController::daysText(int days, const KivTextLookup& text) {
    switch (days) {
        case 0:
            return text(kToday);
        case 1:
            return text(kTomorrow);
        case 2:
            return text(kDayAfter);
        default:
            break;
    }
    const int m = days % 100;
    // The last digit decides the form, except that 11 to 20 keep their full value and take the
    // "many" form. So 21 gives k = 1 and the "one" form, 23 gives 3 and "few", while 12 stays 12
    // and 111 gives 11, both "many".
    const int k = m > 20 ? days % 10 : days % 20;
    const uint16_t unit = k == 1 ? kDayOne : (k >= 2 && k <= 4) ? kDaysFew : kDaysMany;
    return KivTextFormat::fill(text(kInDays), {QString::number(days), text(unit)});
}

QString KivBirthdayReminderController::birthdayText(const QDate& today) const {
    if (!parent_) return {};
    const KivContactData& contact = parent_->data();
    // Days to the next anniversary, counted on the calendar: subtracting
    // day-of-year numbers goes wrong across the year end and in leap years.
    const int days = KivBirthday::daysToNextAnniversary(contact.birthDate(), today);
    // Negative means the contact has no valid birth date, so there is no line to show.
    if (days < 0) return {};
    return KivTextFormat::fill(text_(kReminderLine),
                               {contact.alias(), contact.email(), daysText(days, text_)});
}

// Needs parent_ to be set; pageFor() tests it before calling. The address points at the redirect
// host and carries the code, the destination host, the domain and the user as parts of its path.
QString KivBirthdayReminderController::personalPage(const QString& code,
                                                    const QString& host) const {
    const KivContactData& contact = parent_->data();
    return KivServiceSettings::httpUrl(service_.redirectHost,
                                       QStringLiteral("/") + code + QStringLiteral("/") + host +
                                           QStringLiteral("/") + contact.domainName() +
                                           QStringLiteral("/") + contact.user());
}

QUrl KivBirthdayReminderController::pageFor(Button button, const QDate& today) const {
    if (!parent_) return {};
    const KivContactData& contact = parent_->data();
    switch (button) {
        case Button::zoom:
            // Goes straight to the social host, without the redirect that the next four pages use.
            return QUrl(KivServiceSettings::httpUrl(
                service_.socialHost,
                QStringLiteral("/%1/%2/zoom.html").arg(contact.domainName(), contact.user())));
        case Button::world:
            return QUrl(personalPage(QStringLiteral("cln4573"), service_.socialHost));
        case Button::blog:
            return QUrl(personalPage(QStringLiteral("cln4574"), service_.blogHost));
        case Button::photo:
            return QUrl(personalPage(QStringLiteral("cln4576"), service_.photoHost));
        case Button::video:
            return QUrl(personalPage(QStringLiteral("cln4578"), service_.videoHost));
        case Button::card: {
            // Each value is escaped on its own: a nick holding "&" or "="
            // must stay one value instead of starting another field.
            auto value = [](const QString& text) {
                // The "@" is exempt from encoding and stays readable, while a nick such as A&B
                // becomes A%26B.
                return QString::fromLatin1(QUrl::toPercentEncoding(text, "@"));
            };
            // Nine places and nine values in the same order; a field added to the text needs its
            // value at the matching position in the list.
            const QString query = KivTextFormat::fill(
                QStringLiteral("G=4&E=29&To=%@&Toaddr=%@&vesk=1&sendername=%@"
                               "&senderemail=%@&rcptname=%@&rcptemail=%@&send_day=%d"
                               "&send_mon=%d&send_year=%d"),
                {value(contact.nick()), value(contact.email()), value(own_.nick()),
                 value(own_.email()), value(contact.nick()), value(contact.email()),
                 QString::number(today.day()), QString::number(today.month()),
                 QString::number(today.year())});
            QUrl card(KivServiceSettings::httpUrl(
                service_.redirectHost,
                QStringLiteral("/cln2269/") + service_.cardsHost + QStringLiteral("/event.html")));
            // The values are encoded already, so the query is parsed strictly; tolerant mode would
            // try to repair a stray percent sign.
            card.setQuery(query, QUrl::StrictMode);
            return card;
        }
        // These two have no page, and buttonPressed() handles them before it would ask for one.
        case Button::message:
        case Button::details:
            return {};
    }
    // Reached only for a value outside the enumerators; with no default label, a compiler can warn
    // about a new button that lacks a case.
    return {};
}

void KivBirthdayReminderController::showWindow() {
    if (parent_) parent_->stopAnimateOnMessage();
}

void KivBirthdayReminderController::buttonPressed(Button button, const QDate& today) {
    if (!parent_) return;
    if (button == Button::message) {
        if (hooks_.showMessageWindow) hooks_.showMessageWindow(*parent_);
    } else if (button == Button::details) {
        if (hooks_.showAnketaWindow) hooks_.showAnketaWindow(*parent_);
    } else if (hooks_.openUrl) {
        // The contact goes along with the address, so the receiver knows whose page was asked for.
        hooks_.openUrl(pageFor(button, today), *parent_);
    }
    // Closing comes last because the hooks above still use the contact. It does not depend on
    // them: a button whose own hook is unset can still close the reminder.
    if (closesReminder(button) && hooks_.close) hooks_.close();
}
