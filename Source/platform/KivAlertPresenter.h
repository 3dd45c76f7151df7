// Alerts asked by the logic and answered by the widget library: a question
// with up to three buttons and an optional check box, placed above the main
// window. The answer comes back through `done`; nothing blocks.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct KivAlert {
    enum class Style { informational, warning, critical };
    Style style = Style::warning;
    QString title;
    QString text;
    QStringList buttons;   // first is the default; at most three; empty: "OK"
    QString checkBoxText;  // empty: no check box
    bool checkBoxChecked = false;
};

struct KivAlertAnswer {
    int button = 0;  // index into KivAlert::buttons; -1 when dismissed
    bool checkBoxChecked = false;
};

class KivAlertPresenter {
  public:
    virtual ~KivAlertPresenter() = default;
    // Main thread only. Presenters show one alert at a time: a second one
    // waits until the first is answered.
    virtual void present(const KivAlert& alert,
                         std::function<void(const KivAlertAnswer&)> done) = 0;
};
