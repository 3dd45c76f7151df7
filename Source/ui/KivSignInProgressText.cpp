/*
 * Builds the sign-in note as up to two lines: the last failure, present only while waiting, then
 * the current attempt or the countdown. The clock is read on each call, so the same progress value
 * gives a smaller number later on.
 */
#include "KivSignInProgressText.h"

#include <QStringList>

#include "KivLoginWindowController.h"
#include "KivTextFormat.h"
#include "string_numbers.h"

QString kivSignInProgressText(const KivSignInProgress& progress, const KivTextLookup& text) {
    using State = KivSignInProgress::State;
    QStringList lines;
    if (progress.state == State::waiting && progress.attempt > 0 && progress.lastResult < 0) {
        // A zero text number means the result has no wording of its own, so the raw code is put
        // into a generic sentence instead.
        const int number = KivLoginWindowController::resultTextNumber(progress.lastResult);
        const QString reason = number ? text(number)
                                      : KivTextFormat::fill(text(lng::kSignInCoreErrorFormat),
                                                            {QString::number(progress.lastResult)});
        lines << KivTextFormat::fill(text(lng::kSignInFailedFormat),
                                     {QString::number(progress.attempt), reason});
    }
    if (progress.state == State::connecting) {
        lines << KivTextFormat::fill(text(lng::kSignInConnectingFormat),
                                     {QString::number(progress.attempt)});
    } else if (progress.state == State::waiting) {
        const qint64 left = QDateTime::currentDateTime().msecsTo(progress.nextAttempt);
        // Rounds up, so 1 ms left still shows 1 and 1001 ms shows 2; a moment already past would
        // go negative and is held at 0.
        const qint64 seconds = std::max<qint64>(0, (left + 999) / 1000);
        lines << KivTextFormat::fill(text(lng::kSignInNextAttemptFormat),
                                     {QString::number(seconds)});
    }
    // In other states no line was added and the result is an empty string.
    return lines.join('\n');
}
