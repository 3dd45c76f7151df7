// The pending requests: answers find the oldest request with their number,
// and the list stays sound while two threads use it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "KivRequestList.h"

namespace {

// Numbers may repeat across objects and types. A search by number alone gives the request added
// first, while getRequest needs object, type and number to match.
TEST(RequestList, SameNumberTwiceFindsTheOlder) {
    KivRequestList list;
    QObject first, second;
    KivRequestRef older = list.addRequest(&first, RequestMessage, 5, "bob@kiv.test", {}, 1);
    KivRequestRef newer = list.addRequest(&second, RequestAddGroup, 5, "Work");
    EXPECT_EQ(list.getRequestWithId(5), older);
    EXPECT_EQ(list.getRequest(&second, RequestAddGroup, 5), newer);
    // Each part of this question fits some request, but no single request fits all three.
    EXPECT_EQ(list.getRequest(&first, RequestAddGroup, 5), nullptr);
    list.delRequest(older);
    EXPECT_EQ(list.getRequestWithId(5), newer);
}

// Removal goes by identity, not by content: a request already removed, or a copy with the same
// fields, must leave the list as it is.
TEST(RequestList, RemovingTwiceOrAStrangerLeavesTheRestAlone) {
    KivRequestList list;
    KivRequestRef kept = list.addRequest(nullptr, RequestSearch, 1);
    KivRequestRef gone = list.addRequest(nullptr, RequestSearch, 2);
    list.delRequest(gone);
    list.delRequest(gone);
    list.delRequest(std::make_shared<KivProtocolRequest>(*kept));  // equal, but not this one
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getRequestWithId(1), kept);
}

// The shared reference keeps a found request readable after the list has dropped it.
TEST(RequestList, FoundRequestOutlivesItsRemoval) {
    KivRequestList list;
    list.addRequest(nullptr, RequestWebSession, 3, "http://mail.example.org/");
    KivRequestRef found = list.getRequestWithId(3);
    list.delRequest(found);
    EXPECT_EQ(found->strParam1, "http://mail.example.org/");
}

TEST(RequestList, AskerGoneLeavesTheRequestWithoutObject) {
    KivRequestList list;
    auto asker = std::make_unique<QObject>();
    KivRequestRef request = list.addRequest(asker.get(), RequestMessage, 4);
    // Destroying the QObject must clear the request's pointer to it, while the request itself
    // lives on.
    asker.reset();
    EXPECT_EQ(request->object, nullptr);
}

TEST(RequestList, AnswersOnAnotherThreadWhileRequestsAreAdded) {
    KivRequestList list;
    constexpr int kRequests = 2000;
    std::atomic<int> resolved{0};
    std::thread answers([&] {
        // The id moves on only after a hit, so one asked for too early is tried again; a lost
        // request would keep this loop from ending.
        for (int id = 0; id < kRequests;) {
            if (KivRequestRef request = list.getRequestWithId(id)) {
                list.delRequest(request);
                ++resolved;
                ++id;
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (int id = 0; id < kRequests; ++id) list.addRequest(nullptr, RequestMessage, id);
    // The locals must outlive the thread that uses them, and the count is final only after the
    // join.
    answers.join();
    EXPECT_EQ(resolved.load(), kRequests);
    EXPECT_EQ(list.size(), 0u);
}

}  // namespace
