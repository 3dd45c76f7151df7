// Sockets of the stand-in: the messaging port, the broker port and the
// control port, served by one poll() loop.
#pragma once

#include <csignal>
#include <map>
#include <string>

#include "service.h"

namespace devserver {

struct Endpoints {
    std::string host = "127.0.0.1";
    int port = 0;
    int broker_port = 0;
    int control_port = 0;
};

class Network : public Outbox {
  public:
    Network(TrafficLog& log, const Endpoints& endpoints);
    ~Network() override;
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Binds the three ports; throws std::runtime_error when one cannot be had.
    void open();
    const Endpoints& bound() const { return bound_; }

    // Serves until `stop` becomes non-zero or a control client says "quit".
    void run(Service& service, volatile std::sig_atomic_t& stop);

    void send(int session, Bytes bytes) override;
    void close(int session, bool flush) override;
    void stall(int session, Clock::duration duration) override;

  private:
    struct Conn {
        int fd = -1;
        bool control = false;
        std::string in;
        std::string out;
        bool closing = false;
        bool flush = false;
        Clock::time_point close_by{};
        Clock::time_point stalled_until{};
    };

    void accept_all(int listener, bool control, Service& service);
    void answer_broker();
    void read_client(int id, Conn& conn, Service& service);
    void read_control(Conn& conn, Service& service);
    void write_out(Conn& conn);
    void reap(Service& service, Clock::time_point now);
    int poll_timeout(const Service& service, Clock::time_point now) const;

    TrafficLog& log_;
    Endpoints wanted_;
    Endpoints bound_;
    int server_fd_ = -1;
    int broker_fd_ = -1;
    int control_fd_ = -1;
    std::map<int, Conn> conns_;
    int next_id_ = 1;
    bool quit_ = false;
};

}  // namespace devserver
