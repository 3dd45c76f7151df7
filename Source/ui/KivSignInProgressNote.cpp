/*
 * Each progress signal from the login controller is stored and written out as the window's
 * connection note. While the state is waiting, a timer replays the stored value, so the remaining
 * seconds fall without further signals.
 */
#include "KivSignInProgressNote.h"

#include "KivMainWindow.h"
#include "KivSignInProgressText.h"

KivSignInProgressNote::KivSignInProgressNote(KivLoginWindowController& controller,
                                             KivMainWindow& window, KivTextLookup text,
                                             QObject* parent)
    : QObject(parent), window_(window), text_(std::move(text)) {
    // Two ticks per displayed second keep a late tick from visibly skipping a number.
    countdown_.setInterval(500);
    connect(&countdown_, &QTimer::timeout, this, [this] { show(progress_); });
    connect(&controller, &KivLoginWindowController::progressChanged, this,
            &KivSignInProgressNote::show);
}

void KivSignInProgressNote::show(const KivSignInProgress& progress) {
    // On a timer tick the argument is progress_ itself, so this assigns the member to itself and
    // changes nothing.
    progress_ = progress;
    window_.setConnectionNote(kivSignInProgressText(progress, text_));
    if (progress.state == KivSignInProgress::State::waiting) {
        if (!countdown_.isActive()) countdown_.start();
    } else {
        countdown_.stop();
    }
}
