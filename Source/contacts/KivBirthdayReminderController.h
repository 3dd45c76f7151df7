// The birthday reminder about one contact: the text with the days left, the
// contact's picture page, and the buttons that open a conversation, the
// profile, a greeting card or the contact's pages on the service. The window
// (kivui) shows what this computes and reports the pressed button.
#pragma once

#include <QDate>
#include <QString>
#include <QUrl>

#include <functional>

#include "KivContactData.h"
#include "KivOptionRecords.h"
#include "KivTextLookup.h"

class KivContactViewController;

class KivBirthdayReminderController {
  public:
    enum class Button { message, card, details, zoom, world, blog, photo, video };

    struct Hooks {
        std::function<void(const QUrl& url, KivContactViewController& contact)> openUrl;
        std::function<void(KivContactViewController& contact)> showMessageWindow;
        std::function<void(KivContactViewController& contact)> showAnketaWindow;
        std::function<void()> close;
    };

    KivBirthdayReminderController(const KivContactData& own, KivServiceSettings service,
                                  KivTextLookup text, Hooks hooks);

    void setParent(KivContactViewController* contact) { parent_ = contact; }
    KivContactViewController* parent() const { return parent_; }

    // "Today", "tomorrow", "the day after tomorrow", or "in N days" with the
    // unit word by the Russian plural rule.
    static QString daysText(int days, const KivTextLookup& text);
    // The reminder's line for the contact on `today`.
    QString birthdayText(const QDate& today) const;
    // The page a button opens; empty for the buttons that open windows.
    QUrl pageFor(Button button, const QDate& today) const;
    static bool closesReminder(Button button) {
        return button == Button::message || button == Button::card;
    }
    // Fills the reminder anew and takes the contact's top event off; the
    // window shows it then.
    void showWindow();
    void buttonPressed(Button button, const QDate& today = QDate::currentDate());

  private:
    QString personalPage(const QString& code, const QString& host) const;

    const KivContactData& own_;
    KivServiceSettings service_;
    KivTextLookup text_;
    Hooks hooks_;
    KivContactViewController* parent_ = nullptr;
};
