// The request layer's answer path: whatever bytes a server sends back to a form POST, through
// the HTTP client to the game's answer record. A loopback peer of our own plays the server and
// answers every request with the input, then closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "My/Script/DataClass/WebRequestData.h"
#include "engine/core/AsyncJob.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "fuzz/FuzzCheck.h"

namespace {
// Accepts one connection at a time, reads the request head and its body, sends the answer.
class Peer {
 public:
  Peer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    port_ = ntohs(a.sin_port);
  }
  int port() const { return port_; }

  // Serves one request with `answer` on a thread of its own.
  std::thread Serve(std::string answer) {
    return std::thread([this, answer = std::move(answer)] {
      const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      std::size_t need = std::string::npos;
      while (need == std::string::npos || request.size() < need) {
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
        const std::size_t head = request.find("\r\n\r\n");
        if (head != std::string::npos && need == std::string::npos) {
          const std::size_t cl = request.find("Content-Length: ");
          need = head + 4 +
                 (cl != std::string::npos && cl < head ? std::strtoul(request.c_str() + cl + 16, nullptr, 10)
                                                       : 0);
        }
      }
      std::size_t sent = 0;
      while (sent < answer.size()) {
        const ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(c, SHUT_RDWR);
      ::close(c);
    });
  }

 private:
  int listener_ = -1;
  int port_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Peer peer;
  static engine::JobRunner jobs;
  static engine::HttpClient http((engine::Log::SetMuted(true), jobs));
  std::thread server = peer.Serve(std::string(AsText(data, size)));
  bool done = false;
  const std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/ap/brondel/api/getrank.php";
  http.PostForm(url, {{"diu", "1"}, {"rand", "r"}, {"ck", "c"}}, 2.0,
                [&](const engine::HttpResponse& response) {
                  done = true;
                  if (response.ok()) {
                    FUZZ_CHECK(response.status < 400);
                    // As the game reads it: a record, or no answer at all.
                    WebRequestData::FromJson(response.body);
                  } else {
                    FUZZ_CHECK(!response.error.empty());
                  }
                });
  while (!done) jobs.StepAll();
  server.join();
  return 0;
}
