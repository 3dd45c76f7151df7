// The alerts of the search windows: a title, a text and buttons, no check box.
#pragma once

#include "KivAlertPresenter.h"

inline KivAlert searchAlert(KivAlert::Style style, const QString& title, const QString& text,
                            const QStringList& buttons) {
    KivAlert alert;
    alert.style = style;
    alert.title = title;
    alert.text = text;
    alert.buttons = buttons;
    return alert;
}
