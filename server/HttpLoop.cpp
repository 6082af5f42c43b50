#include "server/HttpLoop.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "server/AccessLog.h"
#include "server/ConnectionTally.h"
#include "server/ErrorLog.h"
#include "server/HttpWorkers.h"
#include "server/ProxyProtocol.h"
#include "server/ServerMetrics.h"

namespace server {
namespace {

bool SaysClose(const std::string& connection) {
  if (connection.size() != 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    char c = connection[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "close"[i]) return false;
  }
  return true;
}

// How long a new connection may wait for its first byte before it may be ended to make room.
constexpr auto kShedGrace = std::chrono::milliseconds(50);

}  // namespace

HttpLoop::HttpLoop(HttpLimits limits, HttpServer::Admission admit, HttpWorkers& workers, ConnectionTally& tally,
                   ErrorLog& log)
    : limits_(limits),
      admit_(std::move(admit)),
      workers_(workers),
      tally_(tally),
      log_(log),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HttpLoop::~HttpLoop() {
  for (auto& [id, c] : connections_) {
    ::close(c.fd);
    tally_.Give(c.address);
  }
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

void HttpLoop::Finished(std::uint64_t id, HttpResponse response) {
  {
    std::lock_guard lock(doneMutex_);
    done_.emplace_back(id, std::move(response));
  }
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
}

int HttpLoop::Bind(const std::string& address, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = std::string("bad address ") + address + ": " + gai_strerror(rc);
    return -1;
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  // SO_REUSEADDR only lets a restarted server bind over connections in TIME_WAIT; without
  // SO_REUSEPORT a second live server cannot bind the same port.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

void HttpLoop::Serve(int listener) {
  if (epoll_ < 0 || wake_ < 0 || listener < 0) return;
  listener_ = listener;
  // Exclusive: a new connection wakes one loop, not all of them.
  Watch(listener_, EPOLLIN | EPOLLEXCLUSIVE, kListenerTag);
  Watch(wake_, EPOLLIN, kWakeTag);
  epoll_event events[256];
  while (true) {
    if (stopping_ && !draining_) BeginDrain();
    if (draining_ && Busy() == 0) break;
    int n = epoll_wait(epoll_, events, 256, 100);
    for (int i = 0; i < n; ++i) {
      std::uint64_t tag = events[i].data.u64;
      if (tag == kListenerTag) {
        Accept();
      } else if (tag == kWakeTag) {
        std::uint64_t count;
        while (::read(wake_, &count, sizeof count) > 0) {
        }
        TakeFinished();
      } else {
        OnReady(tag, events[i].events);
      }
    }
    if (acceptPaused_ && !draining_ && Clock::now() >= acceptAgainAt_) {
      acceptPaused_ = false;
      Watch(listener_, EPOLLIN | EPOLLEXCLUSIVE, kListenerTag);
    }
    if (n == 0 || Clock::now() - lastSweep_ > std::chrono::milliseconds(100)) Sweep();
  }
}

void HttpLoop::Stop() {
  stopping_ = true;
  if (wake_ >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
  }
}

void HttpLoop::Watch(int fd, std::uint32_t events, std::uint64_t tag, bool modify) {
  epoll_event e{};
  e.events = events;
  e.data.u64 = tag;
  epoll_ctl(epoll_, modify ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &e);
}

std::size_t HttpLoop::Busy() const {
  std::size_t busy = 0;
  for (const auto& [id, c] : connections_) busy += c.phase == Phase::Handling || c.phase == Phase::Writing;
  return busy;
}

void HttpLoop::BeginDrain() {
  draining_ = true;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
  listener_ = -1;
  std::vector<std::uint64_t> idle;
  for (auto& [id, c] : connections_) {
    if (c.phase == Phase::Head || c.phase == Phase::Body) idle.push_back(id);
    c.closeAfterWrite = true;
  }
  for (auto id : idle) Close(id);
  drainUntil_ = Clock::now() + std::chrono::milliseconds(limits_.writeDeadlineMs);
}

void HttpLoop::Accept() {
  while (listener_ >= 0) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
      // accept4 takes a descriptor before it looks at the queue: with none free it fails even
      // when nobody is waiting (as after the connection just taken), and nothing should end then.
      const int error = errno;
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 0) != 1 || !(waiting.revents & POLLIN)) return;
      errno = error;
      if (OutOfDescriptors()) continue;
      return;
    }
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) return;  // nothing waiting (or a connection that went before it was taken)
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
    } else {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
    }
    const bool balancer =
        limits_.trustedProxies.expectsProxyHeader() && limits_.trustedProxies.Contains(text);
    const ConnectionTally::Verdict verdict = tally_.Take(text, balancer);
    if (verdict == ConnectionTally::Verdict::ServerFull) {
      ::close(fd);
      continue;
    }
    if (verdict == ConnectionTally::Verdict::AddressFull) {
      // Said at once and best effort: the peer has sent nothing yet, so closing resets nothing.
      const std::string busy =
          SerializeResponse(PlainRefusal(503, "too many connections from this address"), true);
      [[maybe_unused]] auto sent = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL);
      ::close(fd);
      continue;
    }
    const std::uint64_t id = nextId_++;
    Connection& added = connections_.try_emplace(id, limits_.maxHeadBytes).first->second;
    added.id = id;
    added.fd = fd;
    added.address = text;
    added.proxyHeader = balancer;
    added.deadline = Clock::now() + std::chrono::milliseconds(limits_.idleMs);
    SetInterest(added, EPOLLIN);
  }
}

bool HttpLoop::OutOfDescriptors() {
  // The connection waiting longest for a request (the earliest idle deadline) goes: a phone
  // opens a new one when it next asks, while a new player would otherwise wait until idle
  // connections time out, and a listener that stays ready makes the loop spin.
  // A connection just taken has its moment to send: a player's request is often in the same
  // packet as its connection, and must not be ended for the connections queued behind it.
  // (An idle connection's deadline is the start of its idleness plus the idle time.)
  const auto latestDeadline = Clock::now() - kShedGrace + std::chrono::milliseconds(limits_.idleMs);
  auto idlest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    const Connection& c = it->second;
    if (c.phase != Phase::Head || c.headStarted || !c.in.empty() || c.deadline > latestDeadline) continue;
    if (idlest == connections_.end() || c.deadline < idlest->second.deadline) idlest = it;
  }
  log_.Report("out of file descriptors",
              std::string(std::strerror(errno)) + "; ending idle connections to take new ones (raise the open-files "
                                                  "limit, LimitNOFILE in the unit)");
  if (idlest != connections_.end()) {
    Close(idlest->first);
    tally_.Shed();
    return true;
  }
  // Nothing to end here: stop accepting for a moment instead of waking for the same connection.
  acceptPaused_ = true;
  acceptAgainAt_ = Clock::now() + kShedGrace;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
  return false;
}

void HttpLoop::SetInterest(Connection& c, std::uint32_t events) {
  if (events == c.interest) return;
  if (events == 0) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  } else {
    Watch(c.fd, events, c.id, c.interest != 0);
  }
  c.interest = events;
}

void HttpLoop::Close(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  if (it->second.interest) epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  ::close(it->second.fd);
  tally_.Give(it->second.address);
  connections_.erase(it);
}

void HttpLoop::OnReady(std::uint64_t id, std::uint32_t events) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  if (c.phase == Phase::Writing) {
    if (events & EPOLLOUT) Flush(c);
    return;
  }
  char buffer[16 * 1024];
  bool ended = false;
  while (true) {
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      if (c.phase == Phase::Closing) {
        c.dropped += static_cast<std::size_t>(n);
        if (c.dropped > 1024 * 1024) return Close(id);
        continue;
      }
      c.in.append(buffer, static_cast<std::size_t>(n));
      // Never hold more than one request's worth while reading it.
      if (c.in.size() > limits_.maxHeadBytes + c.framing.maxBody() + 64 * 1024) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    ended = true;  // the peer finished sending (or the connection failed)
    break;
  }
  if (c.phase == Phase::Closing) {
    if (ended) Close(id);
    return;
  }
  if (ended) c.closeAfterWrite = true;
  Advance(c);
  // A request cut short by the end of the input can never complete.
  auto still = connections_.find(id);
  if (ended && still != connections_.end() &&
      (still->second.phase == Phase::Head || still->second.phase == Phase::Body)) {
    Close(id);
  }
}

void HttpLoop::Advance(Connection& c) {
  HttpFraming& framing = c.framing;
  if (c.phase == Phase::Head && !c.in.empty() && !c.headStarted) {
    // The head clock starts with its first byte; the idle clock ran until then.
    c.headStarted = true;
    c.requestStart = Clock::now();
    c.deadline = c.requestStart + std::chrono::milliseconds(limits_.headDeadlineMs);
  }
  if (c.proxyHeader && !ReadProxyHeader(c)) return;
  HttpFraming::Progress progress = framing.Feed(c.in);
  if (progress == HttpFraming::Progress::Head) {
    // Limits and logs meter the client, which a trusted proxy names; anybody else is its own.
    framing.request().remoteAddress = limits_.trustedProxies.ClientOf(c.address, framing.request());
    std::size_t maxBody = 0;
    if (auto refused = admit_(framing.request(), maxBody)) return Refuse(c, *refused);
    if (!framing.AllowBody(maxBody)) {
      const HttpRefusal& why = framing.refusal();
      return Refuse(c, PlainRefusal(why.status, why.reason));
    }
    c.phase = Phase::Body;
    c.deadline = Clock::now() + std::chrono::milliseconds(limits_.bodyDeadlineMs);
    const std::string expect = framing.request().Header("expect");
    if (!expect.empty() && expect[0] == '1' && framing.expectsBody()) {
      c.out = "HTTP/1.1 100 Continue\r\n\r\n";
      SendNow(c);
    }
    progress = framing.Feed(c.in);
  }
  if (progress == HttpFraming::Progress::Refused) {
    const HttpRefusal& why = framing.refusal();
    return Refuse(c, PlainRefusal(why.status, why.reason));
  }
  if (progress == HttpFraming::Progress::Request) Dispatch(c);
}

bool HttpLoop::ReadProxyHeader(Connection& c) {
  const ProxyHeader header = server::ReadProxyHeader(c.in);
  if (header.progress == ProxyHeader::Progress::More) return false;
  if (header.progress == ProxyHeader::Progress::Refused) {
    Refuse(c, PlainRefusal(400, header.reason));
    return false;
  }
  c.in.erase(0, header.length);
  c.proxyHeader = false;
  if (!header.client.empty() && header.client != c.address) {
    // From here on the connection is the client's: its share of connections, its limits, its log.
    if (tally_.Move(c.address, header.client) != ConnectionTally::Verdict::Taken) {
      Refuse(c, PlainRefusal(503, "too many connections from this address"));
      return false;
    }
    c.address = header.client;
  }
  if (c.in.empty()) {
    // Balancers send the header as they connect; the client's request may be a while coming.
    c.headStarted = false;
    c.deadline = Clock::now() + std::chrono::milliseconds(limits_.idleMs);
  }
  return true;
}

void HttpLoop::Refuse(Connection& c, HttpResponse response) {
  response.close = true;
  Answer(c, response);
}

void HttpLoop::Answer(Connection& c, const HttpResponse& response) {
  const HttpRequest& request = c.framing.request();
  if (limits_.accessLog || limits_.metrics) {
    const auto start = c.headStarted ? c.requestStart : Clock::now();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (limits_.metrics) limits_.metrics->Answered(response.script, response.status, seconds);
    // The client a trusted proxy named once the head is in; the peer for what came before.
    const std::string& who = request.remoteAddress.empty() ? c.address : request.remoteAddress;
    if (limits_.accessLog)
      limits_.accessLog->Request(who, request.method.empty() ? "-" : request.method,
                                 request.path.empty() ? "-" : request.path, response.status,
                                 response.BodyLength(), seconds * 1000, response.userId);
  }
  const bool close = response.close || c.closeAfterWrite || request.version == "HTTP/1.0" ||
                     SaysClose(request.Header("connection")) || c.served + 1 >= limits_.maxRequestsPerConnection;
  c.closeAfterWrite = close;
  const bool withBody = request.method != "HEAD";
  c.out = SerializeResponse(response, close, withBody);
  c.written = 0;
  c.file = withBody ? response.file : nullptr;
  c.fileSent = 0;
  c.phase = Phase::Writing;
  c.deadline = Clock::now() + std::chrono::milliseconds(limits_.writeDeadlineMs);
  Flush(c);
}

void HttpLoop::SendNow(Connection& c) {
  while (!c.out.empty()) {
    ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    c.out.erase(0, static_cast<std::size_t>(n));
  }
  c.out.clear();
}

void HttpLoop::Flush(Connection& c) {
  // The head (and a body in memory) first, then a file body straight from the disk. A peer that
  // takes the answer in keeps it going; one that takes nothing for the write deadline is dropped.
  while (c.written < c.out.size() || (c.file && c.fileSent < c.file->length)) {
    ssize_t n;
    if (c.written < c.out.size()) {
      n = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
      if (n > 0) c.written += static_cast<std::size_t>(n);
    } else {
      off_t at = static_cast<off_t>(c.file->offset + c.fileSent);
      const std::uint64_t left = c.file->length - c.fileSent;
      n = ::sendfile(c.fd, c.file->fd, &at, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 20)));
      if (n > 0) c.fileSent += static_cast<std::uint64_t>(n);
    }
    if (n > 0) {
      c.deadline = Clock::now() + std::chrono::milliseconds(limits_.writeDeadlineMs);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      SetInterest(c, EPOLLOUT);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    return Close(c.id);  // the peer is gone (or the file shrank under us)
  }
  c.file.reset();
  if (c.closeAfterWrite) {
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Phase::Closing;
    c.in.clear();
    c.deadline = Clock::now() + std::chrono::milliseconds(1000);
    SetInterest(c, EPOLLIN);
    return;
  }
  ++c.served;
  c.out.clear();
  c.written = 0;
  c.framing.Reset();
  c.headStarted = false;
  c.phase = Phase::Head;
  c.deadline = Clock::now() + std::chrono::milliseconds(limits_.idleMs);
  SetInterest(c, EPOLLIN);
  if (!c.in.empty()) Advance(c);  // a pipelined request already in hand
}

void HttpLoop::Dispatch(Connection& c) {
  c.phase = Phase::Handling;
  SetInterest(c, 0);  // no reading while the handler runs
  workers_.Add(this, c.id, c.framing.request());
}

void HttpLoop::TakeFinished() {
  std::deque<std::pair<std::uint64_t, HttpResponse>> finished;
  {
    std::lock_guard lock(doneMutex_);
    finished.swap(done_);
  }
  for (auto& [id, response] : finished) {
    auto it = connections_.find(id);
    if (it != connections_.end()) Answer(it->second, response);
  }
}

void HttpLoop::Sweep() {
  lastSweep_ = Clock::now();
  std::vector<std::uint64_t> expired;
  std::vector<std::uint64_t> late;
  for (auto& [id, c] : connections_) {
    if (c.phase == Phase::Handling || lastSweep_ < c.deadline) continue;
    // A slow body gets told why; an idle or trickling head and a stuck write just end.
    (c.phase == Phase::Body ? late : expired).push_back(id);
  }
  for (auto id : expired) Close(id);
  for (auto id : late) {
    auto it = connections_.find(id);
    if (it != connections_.end()) Refuse(it->second, PlainRefusal(408, "request too slow"));
  }
  if (draining_ && lastSweep_ > drainUntil_) {
    std::vector<std::uint64_t> all;
    for (auto& [id, c] : connections_) {
      if (c.phase != Phase::Handling) all.push_back(id);
    }
    for (auto id : all) Close(id);
  }
}

}  // namespace server
