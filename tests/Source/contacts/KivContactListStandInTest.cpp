// The contact list against the stand-in: a list of 10,000 contacts in 50
// groups decoded by the core, copied on its event thread and handed to the
// main thread, then a storm of status changes from the stand-in's control
// port applied by the presence batch.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <memory>

#include "ContactTexts.h"
#include "KivContactListController.h"
#include "KivContactListModel.h"
#include "KivContactViewController.h"
#include "KivMainThread.h"
#include "KivPacketTranslator.h"
#include "KivTablePacketTranslator.h"
#include "KivTestWait.h"
#include "e2e_support.h"
#include "improto.h"

namespace {

using namespace std::chrono_literals;

// The generated world has 10,000 / 50 = 200 contacts in each group, the number the row checks
// below rely on.
constexpr const char* kCrowdWorld = R"({
  "ping_period": 30,
  "accounts": [{"login": "big@kiv.test", "password": "big-secret",
                "generate": {"groups": 50, "contacts": 10000}}]})";

// What the event side does with the two packets: copy on the event thread,
// hand over to the main thread (waiting for the list, queued for presence).
class EventBridge {
  public:
    explicit EventBridge(KivContactListController& container) : container_(container) {}

    // Static, because the core takes a plain function; the bridge itself comes back through the
    // data pointer given to dovSetHandler.
    static int callback(TDovConnection*, int code, TDovPacket* pkt, void* data) {
        auto* self = static_cast<EventBridge*>(data);
        if (code != 0 || !pkt) return 0;
        // Taken as a shared copy so that a queued call can still read the flag after the bridge is
        // gone.
        std::shared_ptr<std::atomic<bool>> alive = self->alive_;
        KivContactListController* container = &self->container_;
        if (pkt->msg == ZOLM_CS_CONTACT_LIST) {
            KivContactListSnapshot list;
            list.groups = KivTablePacketTranslator::groups(pkt->u.contact_list);
            list.contacts = KivTablePacketTranslator::contacts(pkt->u.contact_list);
            // Capturing by reference works here because runOnMain waits until the call has
            // finished. The presence branch returns at once, so its closure must own copies of all
            // it uses.
            runOnMain([&] {
                if (*alive) container->loadContactList(list);
            });
        } else if (pkt->msg == ZOLM_CS_USER_STATUS) {
            if (auto notification = KivPacketTranslator::userStatus(*pkt))
                postToMain([alive, container, info = notification->userInfo] {
                    if (*alive) container->setContactStatus(info);
                });
        }
        return 0;
    }
    // Calls already queued still run afterwards, but they find the flag cleared and leave the
    // container alone.
    void stop() { *alive_ = false; }

  private:
    KivContactListController& container_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

TEST(ContactListStandIn, TenThousandContactsAndAStatusStorm) {
    e2e::DevServer server(kCrowdWorld, "events");
    KivContactListController container(kContactTestTexts, [] { return true; });
    EventBridge bridge(container);
    TDovConnection* pcon = dovInit("127.0.0.1", server.port(), PROXY_TYPE_NONE, nullptr);
    ASSERT_NE(pcon, nullptr);
    dovSetHandler(pcon, &EventBridge::callback, &bridge);
    ASSERT_EQ(dovConnect(pcon, "big@kiv.test", "big-secret", 1, "STATUS_ONLINE", nullptr, "", 0x17,
                         "kiv-test", "ru", "kiv test", 10),
              DOV_OK);

    KivContactListModel& model = container.model();
    ASSERT_TRUE(kivtest::waitUntil([&] { return model.rowCount() == 50; }, 30s));
    EXPECT_EQ(container.contacts().size(), 10000u);
    EXPECT_EQ(model.rowCount(model.index(49, 0)), 200);
    KivContactViewController* last = container.contactWithEmail("contact9999@kiv.test");
    ASSERT_NE(last, nullptr);
    // Ids start at 20, so contact 9999 has id 10019.
    EXPECT_EQ(last->contactId(), 9999u + 20);
    EXPECT_EQ(last->displayStatus(), 9);

    // The spies are made after the list has arrived, so its own reset is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    EXPECT_EQ(server.control("storm big@kiv.test 10000 online"), "ok 10000");
    // Both conditions are needed: the batch runs in slices, so the last contact may be online
    // while others are still waiting.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return last->displayStatus() == 1 && !container.statusBatchRunning(); }, 30s));
    for (KivContactViewController* contact : container.contacts())
        ASSERT_EQ(contact->displayStatus(), 1) << contact->data().email().toStdString();
    // All 200 contacts of the group are now counted as online.
    EXPECT_EQ(model.index(0, 0).data().toString(), "Group 0 (200/200)");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(moved.count(), 0);

    // The order matters: the flag is cleared first, then the connection is freed, and the calls
    // still queued are run off while the container exists.
    bridge.stop();
    dovFree(pcon);
    kivtest::processEventsFor(50ms);
}

}  // namespace
