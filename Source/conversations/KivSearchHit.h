// One message found by the search across every history of the account.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct KivSearchHit {
    // The contact's directory below the account (its escaped address or phone).
    QString directory;
    // Its address or phone number as the user knows it.
    QString contact;
    unsigned int record = 0;
    QDateTime time;
    int dir = 0;
    QString text;
    // Start and length of each matched word prefix in `text`.
    QList<QPair<int, int>> highlights;
};
