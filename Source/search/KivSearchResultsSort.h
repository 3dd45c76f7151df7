// The orders of the directory search results. Texts compare literally, code
// unit by code unit and case-sensitive; a missing name is the empty text.
// Sorting is stable: rows equal under a criterion keep their order.
#pragma once

class KivContactData;

enum class KivSearchSortCriterion { picture = 0, nick, email, name, surname, sex, age };

// The ascending order; the descending order is its mirror.
bool searchResultLess(const KivContactData& a, const KivContactData& b,
                      KivSearchSortCriterion criterion);
