#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "server/HttpFraming.h"
#include "server/HttpServer.h"

namespace server {

class ConnectionTally;
class ErrorLog;
class HttpWorkers;

// One thread multiplexing its share of the connections: it reads what they send, has
// HttpFraming make requests of it, hands whole requests to the workers and writes the answers
// back, and ends connections that pass their deadlines. The loops share the listening socket
// (each accepts what it is woken for), the workers and the tally.
class HttpLoop {
 public:
  // The wake-up is made here, before any thread can call Stop.
  HttpLoop(HttpLimits limits, HttpServer::Admission admit, HttpWorkers& workers, ConnectionTally& tally,
           ErrorLog& log);
  ~HttpLoop();
  HttpLoop(const HttpLoop&) = delete;
  HttpLoop& operator=(const HttpLoop&) = delete;

  // Binds exclusively; the listening socket or -1 with `error` set.
  static int Bind(const std::string& address, int port, std::string& error);
  // Serves until Stop and every answer under way is out; does not close `listener`.
  void Serve(int listener);
  // Any thread.
  void Stop();
  // A handler's answer for connection `id` of this loop (any thread).
  void Finished(std::uint64_t id, HttpResponse response);

 private:
  using Clock = std::chrono::steady_clock;
  // Closing: the answer is out and our side shut; what the peer still sends is read and dropped
  // for a moment, so that closing with unread bytes does not reset the connection under the
  // answer before the peer has read it.
  enum class Phase { Head, Body, Handling, Writing, Closing };

  struct Connection {
    explicit Connection(std::size_t maxHeadBytes) : framing(maxHeadBytes) {}
    std::uint64_t id = 0;
    int fd = -1;
    std::string address;
    Phase phase = Phase::Head;
    std::uint32_t interest = 0;  // epoll events asked for; 0 = not registered
    bool headStarted = false;
    bool proxyHeader = false;  // a load balancer's PROXY header is to come first
    std::size_t dropped = 0;  // bytes read and thrown away while closing
    Clock::time_point deadline;
    std::string in;
    std::string out;
    std::size_t written = 0;
    std::shared_ptr<const FileSpan> file;  // sent after `out`, straight from the disk
    std::uint64_t fileSent = 0;
    bool closeAfterWrite = false;
    int served = 0;
    Clock::time_point requestStart;  // the first byte of the request being answered
    HttpFraming framing;  // the request being read
  };

  static constexpr std::uint64_t kListenerTag = 0;
  static constexpr std::uint64_t kWakeTag = 1;

  void Watch(int fd, std::uint32_t events, std::uint64_t tag, bool modify = false);
  std::size_t Busy() const;
  void BeginDrain();
  void Accept();
  // accept found no descriptor left: makes room by ending the connection idle the longest, or
  // stops accepting for a moment when none is idle. True when accepting may go on now.
  bool OutOfDescriptors();
  void SetInterest(Connection& c, std::uint32_t events);
  void Close(std::uint64_t id);
  void OnReady(std::uint64_t id, std::uint32_t events);
  // Moves a connection through its request as far as the bytes in hand allow.
  void Advance(Connection& c);
  // Reads a load balancer's PROXY header off the front of what came in and takes the client it
  // names as the connection's address. False while it is incomplete or when it was refused.
  bool ReadProxyHeader(Connection& c);
  void Refuse(Connection& c, HttpResponse response);
  void Answer(Connection& c, const HttpResponse& response);
  // Writes what the peer takes now (the 100 Continue before a body).
  void SendNow(Connection& c);
  void Flush(Connection& c);
  void Dispatch(Connection& c);
  void TakeFinished();
  void Sweep();

  HttpLimits limits_;
  HttpServer::Admission admit_;
  HttpWorkers& workers_;
  ConnectionTally& tally_;
  ErrorLog& log_;
  int listener_ = -1;  // shared with the other loops; owned by the server
  const int epoll_;
  const int wake_;
  std::unordered_map<std::uint64_t, Connection> connections_;
  std::uint64_t nextId_ = 2;  // 0 and 1 tag the listener and the wake-up
  Clock::time_point lastSweep_ = Clock::now();
  Clock::time_point drainUntil_;
  std::atomic<bool> stopping_{false};
  bool draining_ = false;
  bool acceptPaused_ = false;  // out of descriptors with nothing idle to end
  Clock::time_point acceptAgainAt_;

  std::mutex doneMutex_;
  std::deque<std::pair<std::uint64_t, HttpResponse>> done_;
};

}  // namespace server
