// The local limit on wake-ups to one contact: a wake-up within the same hour
// of the same day and at most 59 seconds after the previous one is refused.
#pragma once

#include <QDateTime>

class KivWakeupLimit {
  public:
    // True, and `now` becomes the last wake-up, when one may go out now.
    bool tryAt(const QDateTime& now);

  private:
    QDateTime last_;
};
