/*
 * Builds a connection for a test, signs it in and records what it reports. Events reach handler on
 * the event thread, which stores copies under mutex_; the test takes them out with waitForEvent.
 * The detached_ flag, under the same mutex, makes handler ignore events while a connection is
 * being replaced or destroyed. makeFacade has to come before signIn, which uses facade_ unchecked.
 */
#include "FacadeFixture.h"

#include <QPointer>
#include <QString>

#include "KivConnectionBridge.h"
#include "KivMainThread.h"
#include "KivTestWait.h"

// The connection goes first, since the core must not be shut down under it.
void FacadeFixture::TearDown() {
    dropFacade();
    dovShutdown();
}

void FacadeFixture::dropFacade() {
    {
        // A handler still running on the event thread finishes first.
        std::lock_guard lock(mutex_);
        detached_ = true;
    }
    // The mutex is free again here, so an event arriving during destruction can take it, see the
    // flag and return without touching facade_.
    facade_.reset();
}

KivConnectionConfig FacadeFixture::config(int port, int timeout) const {
    KivConnectionConfig config = KivConnectionConfig::fromService({});
    if (port != 0) {
        config.serverHost = "127.0.0.1";
        config.serverPort = port;
    }
    config.timeout = timeout;
    config.webSignIn.endpoint = "http://127.0.0.1:1/cgi-bin/auth";
    return config;
}

// The old connection is dropped first. The flag is cleared only once facade_ holds the new one,
// because handler dereferences it, and before the handler is set, so that no event is discarded.
KivConnection& FacadeFixture::makeFacade(int port, int timeout) {
    KivConnectionServices services;
    services.center = &center_;
    services.alerts = &presenter_;
    services.text = [](int number) { return QStringLiteral("#%1").arg(number); };
    services.commonSettings = [this] { return common_; };
    services.connectionSettings = [this] { return proxy_; };
    services.reachability = reachability_;
    services.openUrl = [this](const QUrl& url) {
        EXPECT_TRUE(isMainThread());
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
    };
    dropFacade();
    facade_ = std::make_unique<KivConnection>(config(port, timeout), std::move(services));
    {
        std::lock_guard lock(mutex_);
        detached_ = false;
    }
    facade_->setHandler(&FacadeFixture::handler, this);
    return *facade_;
}

int FacadeFixture::handler(TDovConnection*, int code, TDovPacket* pkt, void* data) {
    auto* self = static_cast<FacadeFixture*>(data);
    std::lock_guard lock(self->mutex_);
    if (self->detached_) return 0;
    SeenEvent event{code, pkt->msg, pkt->seq, 0, self->facade_->connected()};
    // The packet body is a union, so a member is read only after the message type has shown which
    // one is valid.
    if (code == 0 && pkt->msg == ZOLM_CS_MESSAGE_STATUS)
        event.status = pkt->u.message_status.status;
    if (code == 0 && pkt->msg == ZOLM_CS_GET_WEBS_SESSION_ACK) {
        // As the packet processor does: the answer goes to the main thread.
        std::optional<QString> ticket;
        if (pkt->u.webs_session.status == 1)
            ticket = QString::fromUtf8(pkt->u.webs_session.session);
        // The connection may be destroyed before the main thread gets to the posted call; the
        // guarded pointer is then null and the answer is dropped. A status other than 1 is passed
        // on as an empty ticket.
        QPointer<KivConnection> facade(self->facade_.get());
        postToMain([facade, seq = static_cast<int>(pkt->seq), ticket] {
            if (facade) KivConnectionBridge(*facade).webSessionReply(seq, ticket);
        });
    }
    self->events_.push_back(event);
    return 0;
}

// An error at the start is returned at once, and then no outcome is awaited. If none comes within
// 30 seconds the result is 1.
int FacadeFixture::signIn(const QString& login, const QString& password, int status) {
    std::optional<int> result;
    const int started =
        facade_->connect(login, password, status, {}, {}, [&](int r) { result = r; });
    if (started != DOV_OK) return started;
    if (!kivtest::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(30))) return 1;
    return *result;
}

// The match is removed, so a second call with the same message finds the next one. Other events
// stay for later calls, and a timeout gives an empty result.
std::optional<SeenEvent> FacadeFixture::waitForEvent(uint32_t msg,
                                                     std::chrono::milliseconds limit) {
    std::optional<SeenEvent> found;
    kivtest::waitUntil(
        [&] {
            std::lock_guard lock(mutex_);
            for (auto it = events_.begin(); it != events_.end(); ++it) {
                if (it->code == 0 && it->msg == msg) {
                    found = *it;
                    events_.erase(it);
                    return true;
                }
            }
            return false;
        },
        limit);
    return found;
}

std::vector<QUrl> FacadeFixture::openedUrls() {
    std::lock_guard lock(mutex_);
    return opened_;
}
