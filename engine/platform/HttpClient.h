#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncJob.h"
#include "engine/platform/FormEncoding.h"

namespace engine {

class Clock;
class DurableWriter;

enum class HttpResult {
  Success,
  ConnectionError,      // no connection, name resolution, time-out, TLS failure
  ProtocolError,        // the server answered with status >= 400 (the body is still there)
  DataProcessingError,  // the answer could not be taken in (e.g. the file could not be written)
};

const char* HttpResultName(HttpResult result);

struct HttpResponse {
  HttpResult result = HttpResult::ConnectionError;
  long status = 0;       // the final HTTP status, 0 when none arrived
  std::string body;      // GET and POST; empty for downloads
  std::string filePath;  // downloads: where the file is, set on Success only
  std::string error;     // a human-readable reason when result is not Success
  bool ok() const { return result == HttpResult::Success; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// The most an answer may bring. Addresses and answers come from servers we do not control: an
// endless or oversized answer ends as a DataProcessingError instead of filling memory or the disk.
struct HttpLimits {
  std::size_t answerBytes = 4u << 20;      // GET and POST bodies, kept in memory
  std::size_t downloadBytes = 256u << 20;  // downloads, written to a file
};

// HTTP over libcurl's multi interface. Every request is an AsyncJob on the given runner, so the
// frame loop drives it a little each frame and nothing ever blocks; any number may run at once.
// The callback (optional) runs on the main thread inside the job's last step. A cancelled job
// releases its connection and runs no callback; destroying the client releases every transfer
// still running and their jobs end quietly, also without callbacks. HTTPS peers are always
// verified (certificate chain and host name) with the system's certificates, plus one extra CA
// file when given; a peer that fails is a ConnectionError. Only http and https addresses are
// followed.
class HttpClient {
 public:
  // A download's last synced steps (fsync, rename, fsync of the folder) go through `writer` when
  // given (it must outlive the client), so that no frame waits on them.
  explicit HttpClient(JobRunner& runner, HttpLimits limits = {}, DurableWriter* writer = nullptr);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Time-outs count on this clock's real time (the steady clock until told otherwise), checked
  // at every step of a request: a test on the manual clock sees one fall due on the frame its
  // clock reaches it. The clock must outlive the client.
  void SetClock(const Clock& clock);

  // timeoutSeconds <= 0 means no limit.
  JobId Get(const std::string& url, double timeoutSeconds, HttpCallback done);
  // A form POST never follows a redirect: a 3xx answer is a ProtocolError, so the form (and any
  // credential in `headers`, full "Name: value" lines) never goes anywhere but `url`.
  JobId PostForm(const std::string& url, const std::vector<FormField>& fields, double timeoutSeconds,
                 HttpCallback done, const std::vector<std::string>& headers = {});
  // GET into a file: the bytes go to a temp file beside `path`, which is renamed over `path`
  // only when the whole answer arrived with a success status; the callback comes once the file
  // is there and durable.
  JobId Download(const std::string& url, const std::string& path, double timeoutSeconds, HttpCallback done);

  // Transfers holding a connection right now (for tests of release and for diagnostics).
  std::size_t ActiveTransfers() const;
  // Waits up to `maxMillis` until a transfer has news (bytes in or out, a connection made or
  // lost); false at once when no transfer is under way.
  bool WaitForActivity(int maxMillis);
  // Certificates of one more CA (PEM, may hold several) trusted beside the system's, for a
  // private deployment or a test's own CA; empty for the system's alone. Applies to requests
  // started afterwards. A file that cannot be read fails every HTTPS request: never silently
  // trusted less, nor more.
  void SetExtraCaFile(std::string pemFile);

  // From now on every request fails at its first step as a connection error, touching no network:
  // for a process that must talk to no one (the replay verifier plays the game offline).
  void GoOffline();

  // Loads libcurl on a worker thread now, so that the first request finds it ready instead of
  // loading it itself.
  void LoadInBackground();

  struct Core;

 private:
  JobRunner& runner_;
  HttpLimits limits_;
  std::shared_ptr<Core> core_;
  std::future<void> loading_;  // waited for when the client goes
};

}  // namespace engine
