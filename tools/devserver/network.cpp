/*
 * Runs one thread's poll() loop over three listening sockets and the connections accepted from two
 * of them. Received bytes gather in each connection's input buffer, are cut into frames or text
 * lines and go to the Service. The Outbox calls send(), close() and stall() do no socket work:
 * they change entries in conns_, and the loop writes and closes later in its pass. For that reason
 * a reference to a connection stays valid while the Service handles its packet. open() must
 * succeed before run(), which polls the listeners it creates.
 */
#include "network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "wire.h"

namespace devserver {

namespace {

constexpr size_t kMaxBody = 1024 * 1024;
// Bounds the unsent bytes of one session, so a client that stops reading cannot make its queue
// grow without end.
constexpr size_t kMaxOutput = 64 * 1024 * 1024;
constexpr size_t kMaxControlLine = 64 * 1024;
constexpr size_t kMaxClients = 4096;
constexpr size_t kMaxControlClients = 16;
// Longest time a flushing close waits for the client to take the queued bytes.
constexpr auto kFlushLimit = std::chrono::seconds(2);

// The accept loops below end only when accept4() fails, so a blocking listener would hang the
// whole server once its queue was empty.
void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int listen_on(const std::string& host, int port, int& bound_port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int one = 1;
    // Lets a restarted server bind its port again while connections of the previous run are still
    // in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 128) != 0) {
        // The error text is taken before ::close(), which may overwrite errno.
        std::string why = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error(host + ":" + std::to_string(port) + ": " + why);
    }
    // Port 0 asks the kernel for a free port, so the real number has to be read back from the
    // socket.
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    bound_port = ntohs(addr.sin_port);
    set_nonblocking(fd);
    return fd;
}

std::string peer_name(const sockaddr_in& addr) {
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace

// bound_ starts as a copy of wanted_; open() then replaces its port numbers with the real ones.
Network::Network(TrafficLog& log, const Endpoints& endpoints)
    : log_(log), wanted_(endpoints), bound_(endpoints) {}

Network::~Network() {
    for (auto& [id, conn] : conns_) ::close(conn.fd);
    for (int fd : {server_fd_, broker_fd_, control_fd_})
        if (fd >= 0) ::close(fd);
}

// Each descriptor is stored as soon as it exists, so if a later port fails, the destructor closes
// the earlier ones. The control port stays on loopback whatever host is configured.
void Network::open() {
    server_fd_ = listen_on(wanted_.host, wanted_.port, bound_.port);
    broker_fd_ = listen_on(wanted_.host, wanted_.broker_port, bound_.broker_port);
    control_fd_ = listen_on("127.0.0.1", wanted_.control_port, bound_.control_port);
}

// Only queues the bytes. An unknown or closing session is ignored, so a late answer to a client
// that has gone does no harm.
void Network::send(int session, Bytes bytes) {
    auto it = conns_.find(session);
    if (it == conns_.end() || it->second.closing) return;
    Conn& conn = it->second;
    if (conn.out.size() + bytes.size() > kMaxOutput) {
        log_.event(session, "", "dropped: the client does not read its input");
        close(session, false);
        return;
    }
    conn.out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Marks the session and leaves the descriptor and map entry to reap(). The first call wins: a
// second one changes neither the flush choice nor the deadline.
void Network::close(int session, bool flush) {
    auto it = conns_.find(session);
    if (it == conns_.end() || it->second.closing) return;
    it->second.closing = true;
    it->second.flush = flush;
    it->second.close_by = Clock::now() + kFlushLimit;
}

// From the next pass on, run() leaves the session out of poll() until the time is over. A new call
// replaces the earlier end time, even with a sooner one.
void Network::stall(int session, Clock::duration duration) {
    auto it = conns_.find(session);
    if (it != conns_.end()) it->second.stalled_until = Clock::now() + duration;
}

void Network::accept_all(int listener, bool control, Service& service) {
    for (;;) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        int fd = accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Control and messaging clients are counted apart, so a full messaging port does not lock
        // out the control port.
        size_t count = 0;
        for (const auto& [id, conn] : conns_) count += conn.control == control;
        // The surplus connection is accepted and closed at once; left in the queue, it would wake
        // poll() again on every pass.
        if (count >= (control ? kMaxControlClients : kMaxClients)) {
            log_.event(0, "", "connection refused: too many clients");
            ::close(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Ids start at 1, which leaves 0 for log events that belong to no session.
        int id = next_id_++;
        Conn& conn = conns_[id];
        conn.fd = fd;
        conn.control = control;
        // The entry is complete before this call, so a send() made from inside it already finds
        // the session.
        if (!control) service.connected(id, peer_name(addr), Clock::now());
    }
}

void Network::answer_broker() {
    std::string host = bound_.host == "0.0.0.0" ? "127.0.0.1" : bound_.host;
    std::string answer = host + ":" + std::to_string(bound_.port) + "\n";
    for (;;) {
        int fd = accept4(broker_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // The answer is far smaller than any socket buffer; a client that
        // cannot take it at once gets what fits.
        (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(fd);
        log_.event(0, "", "broker answered");
    }
}

// Makes one recv() per pass; poll() reports any bytes left in the socket again. One read may hold
// several packets or part of one, and the part waits in conn.in.
void Network::read_client(int id, Conn& conn, Service& service) {
    char buf[65536];
    ssize_t n = recv(conn.fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        close(id, false);
        return;
    }
    if (n < 0) return;
    conn.in.append(buf, size_t(n));
    Frame frame;
    for (;;) {
        FrameResult result = take_frame(conn.in, kMaxBody, frame);
        if (result == FrameResult::NeedMore) return;
        if (result != FrameResult::Ready) {
            log_.event(id, "",
                       result == FrameResult::BadMagic ? "dropped: bad packet header"
                                                       : "dropped: packet too large");
            close(id, false);
            return;
        }
        service.received(id, frame, Clock::now());
        // received() may have closed this session; packets still in the buffer are then not
        // handled.
        if (conn.closing) return;
    }
}

void Network::read_control(Conn& conn, Service& service) {
    char buf[4096];
    ssize_t n = recv(conn.fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        conn.closing = true;
        return;
    }
    if (n < 0) return;
    conn.in.append(buf, size_t(n));
    size_t end;
    // With "a\nb" in the buffer, "a" is answered now and "b" stays until its newline arrives.
    while ((end = conn.in.find('\n')) != std::string::npos) {
        std::string line = conn.in.substr(0, end);
        conn.in.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "quit") {
            // run() finishes the current pass before it stops, and that pass still tries to send
            // the "ok".
            quit_ = true;
            conn.out += "ok\n";
        } else {
            conn.out += service.control(line, Clock::now()) + "\n";
        }
    }
    if (conn.in.size() > kMaxControlLine) {
        conn.out += "error line too long\n";
        conn.closing = true;
        conn.flush = true;
    }
}

// Sends until the queue is empty or the socket is full; what remains waits for POLLOUT.
// MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would end
// the process.
void Network::write_out(Conn& conn) {
    while (!conn.out.empty()) {
        ssize_t n = ::send(conn.fd, conn.out.data(), conn.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                conn.out.clear();
                conn.closing = true;
                conn.flush = false;
            }
            return;
        }
        conn.out.erase(0, size_t(n));
    }
}

// The only place where run() removes connections, kept apart from the handlers that hold
// references to them.
void Network::reap(Service& service, Clock::time_point now) {
    for (auto it = conns_.begin(); it != conns_.end();) {
        Conn& conn = it->second;
        bool done = conn.closing && (!conn.flush || conn.out.empty() || now >= conn.close_by);
        if (!done) {
            ++it;
            continue;
        }
        ::close(conn.fd);
        int id = it->first;
        bool control = conn.control;
        it = conns_.erase(it);
        // Called after the erase, so a send() to this id from inside finds nothing. The other
        // Outbox calls add and remove no entries, so the iterator stays valid.
        if (!control) service.disconnected(id);
    }
}

int Network::poll_timeout(const Service& service, Clock::time_point now) const {
    Clock::time_point next = service.next_deadline(now);
    for (const auto& [id, conn] : conns_) {
        if (conn.closing && conn.flush && conn.close_by < next) next = conn.close_by;
        if (conn.stalled_until > now && conn.stalled_until < next) next = conn.stalled_until;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    // Clamps the wait: -5 gives 0, 250 stays 250 and 5000 becomes 1000. The upper bound also
    // limits how long a stop flag set just before poll() goes unnoticed.
    return int(ms < 0 ? 0 : ms > 1000 ? 1000 : ms);
}

void Network::run(Service& service, volatile std::sig_atomic_t& stop) {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    while (!stop && !quit_) {
        Clock::time_point now = Clock::now();
        fds.clear();
        ids.clear();
        // The listeners fill slots 0 to 2, so the client in ids[i] belongs to fds[i + 3]; both
        // lists must grow together.
        for (int fd : {server_fd_, broker_fd_, control_fd_}) fds.push_back({fd, POLLIN, 0});
        for (const auto& [id, conn] : conns_) {
            if (conn.stalled_until > now) continue;
            // A closing connection is no longer read, but poll() still reports errors and hangups
            // with no events requested.
            short events = conn.closing ? 0 : POLLIN;
            if (!conn.out.empty()) events |= POLLOUT;
            fds.push_back({conn.fd, events, 0});
            ids.push_back(id);
        }
        // After a signal the loop goes on: each revents was set to 0 above, so nothing is handled
        // by mistake.
        if (poll(fds.data(), fds.size(), poll_timeout(service, now)) < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        if (fds[0].revents & POLLIN) accept_all(server_fd_, false, service);
        if (fds[1].revents & POLLIN) answer_broker();
        if (fds[2].revents & POLLIN) accept_all(control_fd_, true, service);
        for (size_t i = 0; i < ids.size(); ++i) {
            auto it = conns_.find(ids[i]);
            short revents = fds[i + 3].revents;
            if (it == conns_.end() || revents == 0) continue;
            Conn& conn = it->second;
            if ((revents & (POLLIN | POLLHUP | POLLERR)) && !conn.closing) {
                if (conn.control)
                    read_control(conn, service);
                else
                    read_client(ids[i], conn, service);
            }
            if (!conn.out.empty()) write_out(conn);
        }
        // Answers queued while handling other clients go out on this pass.
        for (auto& [id, conn] : conns_)
            if (!conn.out.empty() && conn.stalled_until <= Clock::now()) write_out(conn);
        // Output queued by tick() goes out on the next pass. reap() comes last to carry out the
        // closes decided anywhere in this one.
        service.tick(Clock::now());
        reap(service, Clock::now());
    }
}

}  // namespace devserver
