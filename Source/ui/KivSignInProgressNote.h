// Keeps the main window's line about the sign-in current: the attempt under
// way, the last failure and a countdown to the next attempt.
#pragma once

#include <QObject>
#include <QTimer>

#include "KivLoginWindowController.h"

class KivMainWindow;

class KivSignInProgressNote : public QObject {
    Q_OBJECT

  public:
    KivSignInProgressNote(KivLoginWindowController& controller, KivMainWindow& window,
                          KivTextLookup text, QObject* parent = nullptr);

  private:
    void show(const KivSignInProgress& progress);

    KivMainWindow& window_;
    KivTextLookup text_;
    KivSignInProgress progress_;
    QTimer countdown_;
};
