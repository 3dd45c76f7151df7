/*
 * Turns a sort criterion into a three-way comparison of two contacts and reports whether the first
 * comes strictly before the second. Rows that compare equal answer false in both directions, so a
 * stable sort leaves them where they were.
 */
#include "KivSearchResultsSort.h"

#include "KivContactData.h"

namespace {

int compareText(const QString& a, const QString& b) {
    return QString::compare(a, b);
}

// Negative, 0 or positive as `a` comes before, with or after `b` ascending.
int compareAscending(const KivContactData& a, const KivContactData& b,
                     KivSearchSortCriterion criterion) {
    switch (criterion) {
        // The operands are swapped on purpose: with a picture only on `a` the result is 0 - 1 =
        // -1, which puts `a` first.
        case KivSearchSortCriterion::picture:
            // Users with a small picture first.
            return int(b.hasAvatarSmall()) - int(a.hasAvatarSmall());
        case KivSearchSortCriterion::nick:
            return compareText(a.nick(), b.nick());
        case KivSearchSortCriterion::email:
            return compareText(a.email(), b.email());
        case KivSearchSortCriterion::name:
            return compareText(a.name(), b.name());
        case KivSearchSortCriterion::surname:
            return compareText(a.surname(), b.surname());
        case KivSearchSortCriterion::sex:
            return int(a.sex()) - int(b.sex());
        case KivSearchSortCriterion::age:
            return a.age() - b.age();
    }
    return 0;
}

}  // namespace

bool searchResultLess(const KivContactData& a, const KivContactData& b,
                      KivSearchSortCriterion criterion) {
    return compareAscending(a, b, criterion) < 0;
}
