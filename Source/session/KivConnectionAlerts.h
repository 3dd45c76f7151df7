// The alerts for connection failures, one at a time: while one is open,
// further requests show nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KivAlertPresenter;

class KivConnectionAlerts {
  public:
    // `text` gives the language string of a number; `openHelp` opens the help
    // page (offered with a rejected login).
    KivConnectionAlerts(KivAlertPresenter& presenter, std::function<QString(int)> text,
                        std::function<void()> openHelp);

    // The alert for a core result code (-8 to -1 show one; -7 and others do
    // not). False, showing nothing, while another alert is open.
    bool showErrorMessage(int code);
    // A critical alert with `text` and one button; nothing while another alert
    // is open or without a text.
    void showCriticalMessage(const QString& text);
    // The same with up to three buttons (empty titles are left out); `answer`
    // gets 1 for the default, 0 for the alternate and -1 for the other button
    // (and -1 when dismissed). False, and no answer, when nothing was shown.
    bool showCriticalMessage(const QString& text, const QString& defaultButton,
                             const QString& alternateButton, const QString& otherButton,
                             std::function<void(int)> answer);

    // True while an alert of these is on screen.
    bool errorMessageShown() const { return *shown_; }

  private:
    KivAlertPresenter& presenter_;
    std::function<QString(int)> text_;
    std::function<void()> openHelp_;
    // Shared with the answers still to come, which may outlive this object.
    std::shared_ptr<bool> shown_ = std::make_shared<bool>(false);
};
