// A connection facade built the way the application builds it, with the
// desktop services replaced by recorders: alerts, opened URLs, and the
// core's events as plain copies. Its event handler hands web-session answers
// to the facade's bridge on the main thread, as the application's packet
// processor does.
#pragma once

#include <gtest/gtest.h>

#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "KivConnection.h"
#include "KivNotificationCenter.h"
#include "RecordingAlertPresenter.h"

struct SeenEvent {
    int code = 0;
    uint32_t msg = 0;
    uint32_t seq = 0;
    uint32_t status = 0;
    // What the facade said on the event thread as the event arrived.
    bool connected = false;
};

class FacadeFixture : public ::testing::Test {
  protected:
    void TearDown() override;

    // A facade signing in to 127.0.0.1:`port` (0: no server configured).
    KivConnection& makeFacade(int port, int timeout = 10);
    KivConnectionConfig config(int port, int timeout) const;
    // Destroys the facade; its handler is not called any more.
    void dropFacade();

    // Signs in and waits for the outcome; the core's result.
    int signIn(const QString& login, const QString& password, int status = 1);

    std::optional<SeenEvent> waitForEvent(
        uint32_t msg, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<QUrl> openedUrls();

    static int handler(TDovConnection* pcon, int code, TDovPacket* pkt, void* data);

    KivNotificationCenter center_;
    RecordingAlertPresenter presenter_;
    KivCommonSettings common_;
    KivConnectionSettings proxy_;
    KivNetworkReachability* reachability_ = nullptr;
    std::unique_ptr<KivConnection> facade_;

    std::mutex mutex_;
    std::vector<SeenEvent> events_;
    std::vector<QUrl> opened_;
    bool detached_ = false;
};
