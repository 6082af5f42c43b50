#include "server/HttpServer.h"

#include "server/FormBody.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Content-Length as a client writes it: digits only.
std::optional<std::uint64_t> PlainLength(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

const char* Reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// The answer to a HEAD request is the head a GET would get, Content-Length and all, without the
// body.
std::string Serialize(const HttpResponse& r, bool close, bool withBody = true) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
  if (!r.contentType.empty()) out += "Content-Type: " + r.contentType + "\r\n";
  out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  if (withBody) out += r.body;
  return out;
}

HttpResponse Plain(int status, const char* msg) {
  HttpResponse r;
  r.status = status;
  r.body = std::string(R"({"errcd":3,"msg":")") + msg + "\"}";
  r.close = true;
  return r;
}

// Closing: the answer is out and our side shut; what the peer still sends is read and dropped
// for a moment, so that closing with unread bytes does not reset the connection under the
// answer before the peer has read it.
enum class Phase { Head, Body, Handling, Writing, Closing };

struct Connection {
  std::uint64_t id = 0;
  int fd = -1;
  std::string address;
  Phase phase = Phase::Head;
  std::uint32_t interest = 0;  // epoll events asked for; 0 = not registered
  bool headStarted = false;
  std::size_t dropped = 0;  // bytes read and thrown away while closing
  Clock::time_point deadline;
  std::string in;
  std::string out;
  std::size_t written = 0;
  bool closeAfterWrite = false;
  int served = 0;
  // The request being read.
  HttpRequest request;
  std::size_t maxBody = 0;
  bool chunked = false;
  std::uint64_t length = 0;
  std::size_t chunkLeft = 0;  // bytes of the current chunk still to come
  bool inChunkData = false;
  bool inTrailers = false;
};

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k == name) return v;
  }
  return {};
}

std::size_t HttpRequest::HeaderCount(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& h : headers) n += h.first == name;
  return n;
}

// The threads that run the handlers for every loop: a request may wait on the database, so it
// must not hold up the loop that read it, and a loop whose requests wait long must not leave
// the other loops' requests without a thread.
class HttpServer::Workers {
 public:
  Workers(int count, Handler handle) : count_(std::max(1, count)), handle_(std::move(handle)) {}
  ~Workers() { Stop(); }

  void Start() {
    for (int i = 0; i < count_; ++i) threads_.emplace_back([this] { Work(); });
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  void Add(Loop* loop, std::uint64_t id, HttpRequest request) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back({loop, id, std::move(request)});
    }
    ready_.notify_one();
  }

 private:
  struct Job {
    Loop* loop = nullptr;
    std::uint64_t id = 0;
    HttpRequest request;
  };
  void Work();

  const int count_;
  Handler handle_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> queue_;
  bool quit_ = false;
};

// The open connections over every loop, in all and by peer address.
class HttpServer::Tally {
 public:
  enum class Verdict { Taken, ServerFull, AddressFull };

  explicit Tally(const HttpLimits& limits) : limits_(limits) {}

  // Counts a new connection from `address` unless that is one too many.
  Verdict Take(const std::string& address) {
    std::lock_guard lock(mutex_);
    if (total_ >= limits_.maxConnections) return Verdict::ServerFull;
    int& fromThere = byAddress_[address];
    if (fromThere >= limits_.maxConnectionsPerAddress) return Verdict::AddressFull;
    ++fromThere;
    ++total_;
    return Verdict::Taken;
  }

  void Give(const std::string& address) {
    std::lock_guard lock(mutex_);
    --total_;
    auto from = byAddress_.find(address);
    if (from != byAddress_.end() && --from->second <= 0) byAddress_.erase(from);
  }

 private:
  const HttpLimits limits_;
  std::mutex mutex_;
  int total_ = 0;
  std::unordered_map<std::string, int> byAddress_;
};

// One thread multiplexing its share of the connections. The loops share the listening socket
// (each accepts what it is woken for) and the workers.
class HttpServer::Loop {
 public:
  // The wake-up is made here, before any thread can call Stop.
  Loop(HttpLimits limits, Admission admit, Workers& workers, Tally& tally)
      : limits_(limits),
        admit_(std::move(admit)),
        workers_(workers),
        tally_(tally),
        epoll_(epoll_create1(EPOLL_CLOEXEC)),
        wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

  ~Loop() {
    for (auto& [id, c] : connections_) {
      ::close(c.fd);
      tally_.Give(c.address);
    }
    if (epoll_ >= 0) ::close(epoll_);
    if (wake_ >= 0) ::close(wake_);
  }

  // A handler's answer for connection `id` of this loop (any thread).
  void Finished(std::uint64_t id, HttpResponse response) {
    {
      std::lock_guard lock(doneMutex_);
      done_.emplace_back(id, std::move(response));
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
  }

  // Binds exclusively; the listening socket or -1 with `error` set.
  static int Bind(const std::string& address, int port, std::string& error) {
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

  // Serves until Stop and every answer under way is out; does not close `listener`.
  void Serve(int listener) {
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
      if (n == 0 || Clock::now() - lastSweep_ > std::chrono::milliseconds(100)) Sweep();
    }
  }

  void Stop() {
    stopping_ = true;
    if (wake_ >= 0) {
      std::uint64_t one = 1;
      [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    }
  }

 private:
  static constexpr std::uint64_t kListenerTag = 0;
  static constexpr std::uint64_t kWakeTag = 1;

  void Watch(int fd, std::uint32_t events, std::uint64_t tag, bool modify = false) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = tag;
    epoll_ctl(epoll_, modify ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &e);
  }

  std::size_t Busy() const {
    std::size_t busy = 0;
    for (const auto& [id, c] : connections_) busy += c.phase == Phase::Handling || c.phase == Phase::Writing;
    return busy;
  }

  void BeginDrain() {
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

  void Accept() {
    while (listener_ >= 0) {
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or out of descriptors: the next round tries again
      int yes = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      char text[INET6_ADDRSTRLEN] = "";
      if (peer.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr, text, sizeof text);
      } else {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
      }
      const Tally::Verdict verdict = tally_.Take(text);
      if (verdict == Tally::Verdict::ServerFull) {
        ::close(fd);
        continue;
      }
      if (verdict == Tally::Verdict::AddressFull) {
        // Said at once and best effort: the peer has sent nothing yet, so closing resets nothing.
        const std::string busy = Serialize(Plain(503, "too many connections from this address"), true);
        [[maybe_unused]] auto sent = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL);
        ::close(fd);
        continue;
      }
      Connection c;
      c.id = nextId_++;
      c.fd = fd;
      c.address = text;
      c.deadline = Clock::now() + std::chrono::milliseconds(limits_.idleMs);
      auto& added = connections_.emplace(c.id, std::move(c)).first->second;
      SetInterest(added, EPOLLIN);
    }
  }

  void SetInterest(Connection& c, std::uint32_t events) {
    if (events == c.interest) return;
    if (events == 0) {
      epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    } else {
      Watch(c.fd, events, c.id, c.interest != 0);
    }
    c.interest = events;
  }

  void Close(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    if (it->second.interest) epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    ::close(it->second.fd);
    tally_.Give(it->second.address);
    connections_.erase(it);
  }

  void OnReady(std::uint64_t id, std::uint32_t events) {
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
        if (c.in.size() > limits_.maxHeadBytes + c.maxBody + 64 * 1024) break;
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

  // Moves a connection through its request as far as the bytes in hand allow.
  void Advance(Connection& c) {
    if (c.phase == Phase::Head) {
      std::size_t end = c.in.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (c.in.size() > limits_.maxHeadBytes) return Refuse(c, Plain(431, "request head too large"));
        if (!c.in.empty() && !c.headStarted) {
          // The head clock starts with its first byte; the idle clock ran until then.
          c.headStarted = true;
          c.deadline = Clock::now() + std::chrono::milliseconds(limits_.headDeadlineMs);
        }
        return;
      }
      if (end + 4 > limits_.maxHeadBytes) return Refuse(c, Plain(431, "request head too large"));
      std::string head = c.in.substr(0, end);
      c.in.erase(0, end + 4);
      if (auto refused = ParseHead(c, head)) return Refuse(c, *refused);
      c.phase = Phase::Body;
      c.deadline = Clock::now() + std::chrono::milliseconds(limits_.bodyDeadlineMs);
      if (Lower(c.request.Header("expect")[0]) == '1' && (c.chunked || c.length > 0)) {
        c.out = "HTTP/1.1 100 Continue\r\n\r\n";
        SendNow(c);
      }
    }
    if (c.phase == Phase::Body) {
      if (auto refused = ReadBody(c)) return Refuse(c, *refused);
      if (c.phase == Phase::Body) return;  // more to come
      Dispatch(c);
    }
  }

  // nullopt when the head is sound and admitted; sets the body framing.
  std::optional<HttpResponse> ParseHead(Connection& c, const std::string& head) {
    HttpRequest& r = c.request;
    r = HttpRequest{};
    r.remoteAddress = c.address;
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = std::string_view(head).substr(0, lineEnd);
    std::size_t s1 = line.find(' '), s2 = line.rfind(' ');
    if (s1 == std::string_view::npos || s2 == s1) return Plain(400, "bad request line");
    r.method = std::string(line.substr(0, s1));
    std::string_view target = line.substr(s1 + 1, s2 - s1 - 1);
    r.version = std::string(line.substr(s2 + 1));
    if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0") return Plain(400, "bad version");
    if (target.empty() || target.front() != '/') return Plain(400, "bad target");
    std::size_t q = target.find('?');
    if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
    auto path = PercentDecode(target.substr(0, q), false);
    if (!path) return Plain(400, "bad path");
    // A NUL would cut a file name short while its type came from the rest of the path.
    for (char ch : *path) {
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return Plain(400, "bad path");
    }
    r.path = std::move(*path);
    std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
      std::size_t next = head.find("\r\n", at);
      if (next == std::string::npos) next = head.size();
      std::string_view field = std::string_view(head).substr(at, next - at);
      at = next + 2;
      std::size_t colon = field.find(':');
      if (colon == std::string_view::npos || colon == 0 || field.front() == ' ' || field.front() == '\t' ||
          Trim(field.substr(0, colon)).size() != colon) {
        return Plain(400, "bad header");
      }
      r.headers.emplace_back(LowerText(field.substr(0, colon)), std::string(Trim(field.substr(colon + 1))));
      if (r.headers.size() > 100) return Plain(431, "too many headers");
    }

    const std::size_t lengths = r.HeaderCount("content-length");
    const std::size_t codings = r.HeaderCount("transfer-encoding");
    c.chunked = codings > 0;
    c.length = 0;
    if (lengths > 1 || codings > 1 || (lengths && codings)) return Plain(400, "bad body framing");
    if (codings && LowerText(r.Header("transfer-encoding")) != "chunked")
      return Plain(400, "bad body framing");
    if (lengths) {
      auto length = PlainLength(r.Header("content-length"));
      if (!length) return Plain(400, "bad body framing");
      c.length = *length;
    }
    if (!lengths && !codings && (r.method == "POST" || r.method == "PUT" || r.method == "PATCH")) {
      return Plain(400, "a body needs a length");
    }
    std::size_t maxBody = 0;
    if (auto refused = admit_(r, maxBody)) {
      refused->close = refused->close || c.chunked || c.length > 0;
      return refused;
    }
    if (c.length > maxBody || (c.chunked && maxBody == 0)) return Plain(413, "body too large");
    c.maxBody = maxBody;
    c.chunkLeft = 0;
    c.inChunkData = false;
    c.inTrailers = false;
    return std::nullopt;
  }

  // Takes body bytes from `in`; leaves the phase at Body while more must come.
  std::optional<HttpResponse> ReadBody(Connection& c) {
    HttpRequest& r = c.request;
    if (!c.chunked) {
      std::size_t want = static_cast<std::size_t>(c.length) - r.body.size();
      std::size_t take = std::min(want, c.in.size());
      r.body.append(c.in, 0, take);
      c.in.erase(0, take);
      if (r.body.size() == c.length) c.phase = Phase::Handling;
      return std::nullopt;
    }
    while (true) {
      if (c.inChunkData) {
        std::size_t take = std::min(c.chunkLeft, c.in.size());
        r.body.append(c.in, 0, take);
        c.in.erase(0, take);
        c.chunkLeft -= take;
        if (c.chunkLeft > 0) return std::nullopt;
        if (c.in.size() < 2) return std::nullopt;
        if (c.in.compare(0, 2, "\r\n") != 0) return Plain(400, "bad chunk");
        c.in.erase(0, 2);
        c.inChunkData = false;
        continue;
      }
      std::size_t end = c.in.find("\r\n");
      if (end == std::string::npos) {
        if (c.in.size() > 1024) return Plain(400, "bad chunk");
        return std::nullopt;
      }
      std::string line = c.in.substr(0, end);
      c.in.erase(0, end + 2);
      if (c.inTrailers) {
        if (line.empty()) {
          c.phase = Phase::Handling;
          return std::nullopt;
        }
        continue;
      }
      std::string_view size = Trim(std::string_view(line).substr(0, line.find(';')));
      if (size.empty() || size.size() > 8) return Plain(400, "bad chunk");
      std::size_t value = 0;
      for (char ch : size) {
        int h = HexDigitValue(ch);
        if (h < 0) return Plain(400, "bad chunk");
        value = value * 16 + static_cast<std::size_t>(h);
      }
      if (value == 0) {
        c.inTrailers = true;
        continue;
      }
      if (r.body.size() + value > c.maxBody) return Plain(413, "body too large");
      c.chunkLeft = value;
      c.inChunkData = true;
    }
  }

  void Refuse(Connection& c, HttpResponse response) {
    response.close = true;
    Answer(c, response);
  }

  void Answer(Connection& c, const HttpResponse& response) {
    const bool close = response.close || c.closeAfterWrite || c.request.version == "HTTP/1.0" ||
                       LowerText(c.request.Header("connection")) == "close" ||
                       c.served + 1 >= limits_.maxRequestsPerConnection;
    c.closeAfterWrite = close;
    c.out = Serialize(response, close, c.request.method != "HEAD");
    c.written = 0;
    c.phase = Phase::Writing;
    c.deadline = Clock::now() + std::chrono::milliseconds(limits_.writeDeadlineMs);
    Flush(c);
  }

  // Writes what the peer takes now (the 100 Continue before a body).
  void SendNow(Connection& c) {
    while (!c.out.empty()) {
      ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      c.out.erase(0, static_cast<std::size_t>(n));
    }
    c.out.clear();
  }

  void Flush(Connection& c) {
    while (c.written < c.out.size()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
      if (n > 0) {
        c.written += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        SetInterest(c, EPOLLOUT);
        return;
      }
      if (n < 0 && errno == EINTR) continue;
      return Close(c.id);
    }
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
    c.request = HttpRequest{};
    c.maxBody = 0;
    c.headStarted = false;
    c.phase = Phase::Head;
    c.deadline = Clock::now() + std::chrono::milliseconds(limits_.idleMs);
    SetInterest(c, EPOLLIN);
    if (!c.in.empty()) Advance(c);  // a pipelined request already in hand
  }

  void Dispatch(Connection& c) {
    c.phase = Phase::Handling;
    SetInterest(c, 0);  // no reading while the handler runs
    workers_.Add(this, c.id, c.request);
  }

  void TakeFinished() {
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

  void Sweep() {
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
      if (it != connections_.end()) Refuse(it->second, Plain(408, "request too slow"));
    }
    if (draining_ && lastSweep_ > drainUntil_) {
      std::vector<std::uint64_t> all;
      for (auto& [id, c] : connections_) {
        if (c.phase != Phase::Handling) all.push_back(id);
      }
      for (auto id : all) Close(id);
    }
  }

  HttpLimits limits_;
  Admission admit_;
  Workers& workers_;
  Tally& tally_;
  int listener_ = -1;  // shared with the other loops; owned by the server
  const int epoll_;
  const int wake_;
  std::unordered_map<std::uint64_t, Connection> connections_;
  std::uint64_t nextId_ = 2;  // 0 and 1 tag the listener and the wake-up
  Clock::time_point lastSweep_ = Clock::now();
  Clock::time_point drainUntil_;
  std::atomic<bool> stopping_{false};
  bool draining_ = false;

  std::mutex doneMutex_;
  std::deque<std::pair<std::uint64_t, HttpResponse>> done_;
};

void HttpServer::Workers::Work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    HttpResponse response;
    try {
      response = handle_(job.request);
    } catch (const std::exception&) {
      response = Plain(500, "server failure");
      response.close = false;
    }
    job.loop->Finished(job.id, std::move(response));
  }
}

HttpServer::HttpServer(HttpLimits limits, Admission admit, Handler handle)
    : workers_(std::make_unique<Workers>(limits.workers, std::move(handle))),
      tally_(std::make_unique<Tally>(limits)) {
  for (int i = 0; i < std::max(1, limits.loops); ++i)
    loops_.push_back(std::make_unique<Loop>(limits, admit, *workers_, *tally_));
}

HttpServer::~HttpServer() {
  if (listener_ >= 0) ::close(listener_);
}

int HttpServer::Bind(const std::string& address, int port, std::string& error) {
  listener_ = Loop::Bind(address, port, error);
  if (listener_ < 0) return -1;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void HttpServer::Serve() {
  if (listener_ < 0) return;
  workers_->Start();
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < loops_.size(); ++i)
    others.emplace_back([this, i] { loops_[i]->Serve(listener_); });
  loops_[0]->Serve(listener_);
  for (auto& t : others) t.join();
  // Every loop is done with its answers, so no handler runs any more for a loop.
  workers_->Stop();
  ::close(listener_);
  listener_ = -1;
}

void HttpServer::Stop() {
  for (auto& loop : loops_) loop->Stop();
}

}  // namespace server
