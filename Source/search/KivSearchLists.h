// The choice lists of the directory search form: each entry is a language
// string and the number sent to the server for it.
#pragma once

#include <QList>

struct KivSearchChoice {
    int text;  // language string number
    int tag;   // the value sent
};

namespace KivSearchLists {
QList<KivSearchChoice> sexes();
QList<KivSearchChoice> days();  // text 0 for the numbers: show the tag itself
QList<KivSearchChoice> months();
QList<KivSearchChoice> zodiacs();
QList<KivSearchChoice> countries();
// "Any region" and the country's regions; empty for a country without regions.
QList<KivSearchChoice> regions(int country);
}  // namespace KivSearchLists
