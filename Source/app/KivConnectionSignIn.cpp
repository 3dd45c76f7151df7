#include "KivConnectionSignIn.h"

#include <QTimer>

void KivConnectionSignIn::connect(const QString& login, const QString& passwd, int status,
                                  const QString& statusTitle, std::function<void(int)> done) {
    const int refused = connection_.connect(login, passwd, status, statusTitle, {}, done);
    // A sign-in refused at once never calls `done`: answer it from the event
    // loop, as a finished attempt would be.
    if (refused != 0) QTimer::singleShot(0, &connection_, [done, refused] { done(refused); });
}
