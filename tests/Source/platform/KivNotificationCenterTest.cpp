/*
 * Checks which observers KivNotificationCenter calls, in what order and until when. The results
 * are read right after post, so delivery has to be finished when post returns.
 */
#include "KivNotificationCenter.h"

#include <gtest/gtest.h>

TEST(NotificationCenter, DeliversByNameInOrderWithTheDictionary) {
    KivNotificationCenter center;
    std::vector<QString> seen;
    center.addObserver(
        "KivA", [&](const QString&, const KivUserInfo& info) { seen.push_back("1" + info["k"]); });
    center.addObserver("KivB",
                       [&](const QString&, const KivUserInfo&) { seen.push_back("other"); });
    center.addObserver(
        "KivA", [&](const QString&, const KivUserInfo& info) { seen.push_back("2" + info["k"]); });
    center.post("KivA", {{"k", "v"}});
    EXPECT_EQ(seen, (std::vector<QString>{"1v", "2v"}));
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalled) {
    KivNotificationCenter center;
    int secondCalls = 0;
    KivNotificationCenter::Token second = 0;
    // Captures second by reference, so it sees the token stored by the next statement. This
    // observer is added first so that the removal comes before the other's turn.
    center.addObserver("KivA",
                       [&](const QString&, const KivUserInfo&) { center.removeObserver(second); });
    second = center.addObserver("KivA", [&](const QString&, const KivUserInfo&) { ++secondCalls; });
    center.post("KivA");
    // Now second is already removed, and removeObserver gets its token once more.
    center.post("KivA");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, ScopeRemovesItsObservers) {
    KivNotificationCenter center;
    int calls = 0;
    {
        KivObserverScope scope(center);
        scope.observe("KivA", [&](const QString&, const KivUserInfo&) { ++calls; });
        center.post("KivA");
    }
    center.post("KivA");
    EXPECT_EQ(calls, 1);
}
