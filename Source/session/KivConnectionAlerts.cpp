/*
 * Turns core result codes and ready-made texts into alerts for the presenter, with one shared flag
 * that turns requests away while an alert that set it is open. A request tests the flag, fills a
 * KivAlert and presents it, and the answer callback clears the flag before it runs any follow-up.
 * The callback holds the flag weakly, so an answer that arrives after this object is gone does
 * nothing.
 */
#include "KivConnectionAlerts.h"

#include "KivAlertPresenter.h"
#include "KivMainThread.h"
#include "dov_codes.h"

namespace {

constexpr int kTitleString = 1000;
constexpr int kOkString = 1;
constexpr int kHelpString = 8;

// The informative text of the alert for a core result, or 0 for none.
int errorTextString(int code) {
    switch (code) {
        case DOV_INVALID_CONNECTION:
            return 1034;
        case DOV_ALREADY_CONNECTED:
            return 1035;
        case DOV_NOT_CONNECTED:
            return 1036;
        case DOV_UNKNOWN_HOST:
            return 1037;
        case DOV_CANNOT_CONNECT:
            return 1017;
        case DOV_CLOSED_BY_PEER:
            return 1016;
        case DOV_LOGIN_REJECT:
            return 1015;
        default:
            return 0;
    }
}

}  // namespace

KivConnectionAlerts::KivConnectionAlerts(KivAlertPresenter& presenter,
                                         std::function<QString(int)> text,
                                         std::function<void()> openHelp)
    : presenter_(presenter), text_(std::move(text)), openHelp_(std::move(openHelp)) {}

bool KivConnectionAlerts::showErrorMessage(int code) {
    assertMainThread();
    if (*shown_) return false;
    const int textString = errorTextString(code);
    // A code without a text counts as handled: the result is true although no alert opens, so
    // false means that another alert is in the way.
    if (textString == 0) return true;

    KivAlert alert;
    alert.style = KivAlert::Style::warning;
    alert.title = text_(kTitleString);
    alert.text = text_(textString);
    alert.buttons = {text_(kOkString)};
    const bool offerHelp = code == DOV_LOGIN_REJECT;
    if (offerHelp) alert.buttons << text_(kHelpString);
    // A closed connection is reported each time, even over another alert.
    const bool guard = code != DOV_CLOSED_BY_PEER;
    if (guard) *shown_ = true;
    // The flag is already set here, so an answer given from inside present() would still leave it
    // cleared afterwards.
    presenter_.present(alert, [shown = std::weak_ptr(shown_), guard, offerHelp,
                               openHelp = openHelp_](const KivAlertAnswer& answer) {
        auto flag = shown.lock();
        if (!flag) return;
        // Cleared before openHelp runs, so that function can request an alert of its own.
        if (guard) *flag = false;
        if (offerHelp && answer.button == 1 && openHelp) openHelp();
    });
    return true;
}

void KivConnectionAlerts::showCriticalMessage(const QString& text) {
    // The two empty titles are dropped and the empty answer function is skipped in the callback,
    // which leaves one button and no reply.
    showCriticalMessage(text, text_(kOkString), {}, {}, {});
}

bool KivConnectionAlerts::showCriticalMessage(const QString& text, const QString& defaultButton,
                                              const QString& alternateButton,
                                              const QString& otherButton,
                                              std::function<void(int)> answer) {
    assertMainThread();
    if (*shown_ || text.isEmpty()) return false;
    KivAlert alert;
    alert.style = KivAlert::Style::critical;
    alert.title = text_(kTitleString);
    alert.text = text;
    // The platform's answers for the three places: default, alternate, other.
    QList<int> results;
    // `results` grows in step with the buttons, so a button's index finds its answer even when
    // titles are left out. With an empty alternate title the buttons are default and other,
    // `results` is {1, -1}, and index 1 gives -1.
    for (auto [title, result] :
         {std::pair{defaultButton, 1}, std::pair{alternateButton, 0}, std::pair{otherButton, -1}}) {
        if (title.isEmpty()) continue;
        alert.buttons << title;
        results << result;
    }
    *shown_ = true;
    presenter_.present(alert, [shown = std::weak_ptr(shown_), results,
                               answer = std::move(answer)](const KivAlertAnswer& a) {
        auto flag = shown.lock();
        if (!flag) return;
        *flag = false;
        if (answer) answer(a.button >= 0 && a.button < results.size() ? results[a.button] : -1);
    });
    return true;
}
