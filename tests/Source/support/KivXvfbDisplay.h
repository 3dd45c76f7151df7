// A virtual X display for one test: Xvfb on a display number it picks itself
// from the free ones, no TCP listener, ended with the fixture.
#pragma once

#include "KivTestProcess.h"

#include <QProcessEnvironment>
#include <QSize>
#include <QString>

class KivXvfbDisplay {
  public:
    explicit KivXvfbDisplay(QSize screen = {1280, 1024});

    bool started() const { return !display_.isEmpty(); }
    const QString& error() const { return error_; }
    // ":N", the value for DISPLAY.
    const QString& display() const { return display_; }

    // The system environment with DISPLAY pointing here, for helper programs.
    QProcessEnvironment environment() const;
    // Points this process's DISPLAY here.
    void exportDisplay() const;

  private:
    kivtest::TestProcess server_;
    QString display_;
    QString error_;
};
