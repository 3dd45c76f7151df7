// The protocol core's event callback and the translator behind it. On the
// core's event thread it copies each packet into a notification of plain
// values and queues its delivery on the main thread; it never touches the
// model. Events about contacts wait with the core until the contact list of
// the session has been applied.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

#include "KivNotification.h"
#include "packet.h"

class KivPacketProcessor {
  public:
    // What the translation needs of the connection facade; called on the
    // main thread only.
    class Facade {
      public:
        virtual ~Facade() = default;
        virtual void setPingPeriod(unsigned seconds) = 0;
        virtual bool showErrorMessage(int code) = 0;
        virtual bool hasRequestWithId(int reqId) = 0;
        // Answers the pending web-session request `reqId`: with a ticket its
        // page opens signed in; without one it stays unopened. Either way
        // the request is done. Nothing happens when no such request is pending.
        virtual void webSessionReply(int reqId, const std::optional<QString>& ticket) = 0;
    };

    KivPacketProcessor(KivNotificationReceiver& receiver, Facade& facade);
    // Main thread, once the core no longer calls back (the connection freed
    // or its handler replaced). Deliveries still queued are dropped.
    ~KivPacketProcessor();
    KivPacketProcessor(const KivPacketProcessor&) = delete;
    KivPacketProcessor& operator=(const KivPacketProcessor&) = delete;

    // The callback to install on the core connection, with the processor as
    // its data. 0: the event is consumed; non-zero: the core keeps it and
    // offers it again later.
    static int callback(TDovConnection* connection, int code, TDovPacket* packet, void* processor);
    int eventCallback(int code, const TDovPacket& packet);
    // 1 to keep the event pending, 0 otherwise.
    int processEvent(const TDovPacket& packet);

    // True once the session's contact list has been applied; false again on
    // logout and when the user goes offline. Any thread.
    void contactsLoaded(bool loaded) { contactsLoaded_.store(loaded); }
    bool isContactsLoaded() const { return contactsLoaded_.load(); }

  private:
    struct Target {
        KivNotificationReceiver* receiver;
        Facade* facade;
    };

    void post(KivNotification notification);
    void postDetails(uint32_t seq, const TDovAnketa& anketa);
    int applyContactList(const TDovContactList& list);
    void error(int code);

    std::shared_ptr<Target> target_;
    std::atomic<bool> contactsLoaded_{false};
    // The server logged this session out: its closing is not a loss to
    // recover from. Cleared by the next session's contact list.
    std::atomic<bool> loggedOut_{false};
    // The current session's failure has been reported.
    std::atomic<bool> sessionLost_{false};
};
