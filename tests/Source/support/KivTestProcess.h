// A helper program started by a test fixture and ended with it: terminated,
// then killed when it does not stop within a second; killed as well when the
// test process dies first.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace kivtest {

class TestProcess {
  public:
    TestProcess() = default;
    ~TestProcess() { stop(); }
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // Starts `program`; false (with `error()`) when it cannot run.
    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // Reads standard output until a whole line arrived; empty on time-out or exit.
    QString readLine(std::chrono::milliseconds limit);
    bool running() const;
    void stop();

    QProcess& process() { return *process_; }
    const QString& error() const { return error_; }

  private:
    std::unique_ptr<QProcess> process_;
    QString error_;
};

}  // namespace kivtest
