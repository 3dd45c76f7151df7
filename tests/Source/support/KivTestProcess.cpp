/*
 * Holds at most one child: start() ends an earlier one first, and after stop() or a failed start
 * process_ is null, which readLine(), running() and stop() accept. All waits are blocking QProcess
 * calls, so they work without a running event loop.
 */
#include "KivTestProcess.h"

#include <QDeadlineTimer>

#include <sys/prctl.h>
#include <csignal>

namespace kivtest {

bool TestProcess::start(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment) {
    stop();
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    // A test killed by its time limit takes its helpers along.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_->start(program, arguments);
    if (!process_->waitForStarted(5000)) {
        // The text is taken before reset(), which destroys the QProcess that holds it.
        error_ = QStringLiteral("%1: %2").arg(program, process_->errorString());
        process_.reset();
        return false;
    }
    return true;
}

QString TestProcess::readLine(std::chrono::milliseconds limit) {
    if (!process_) return {};
    QDeadlineTimer deadline(limit);
    while (!process_->canReadLine()) {
        // Tested only when no whole line is buffered, so a line printed just before the exit is
        // still returned.
        if (deadline.hasExpired() || process_->state() != QProcess::Running) return {};
        // The floor of 1 ms covers a deadline that runs out after the check above.
        process_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromUtf8(process_->readLine()).trimmed();
}

bool TestProcess::running() const {
    return process_ != nullptr && process_->state() == QProcess::Running;
}

void TestProcess::stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(1000)) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
    process_.reset();
}

}  // namespace kivtest
