#include "engine/platform/HttpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "engine/core/Background.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/platform/CurlLibrary.h"
#include "engine/platform/DurableWriter.h"
#include "engine/platform/Files.h"

#ifndef BRONDEL_VERSION
#define BRONDEL_VERSION "0.0.0"
#endif

namespace engine {

namespace {

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

HttpResult Classify(CURLcode code) {
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpResult::DataProcessingError;
    default:
      return HttpResult::ConnectionError;
  }
}

}  // namespace

struct Transfer;

struct HttpClient::Core {
  const curl::Calls* api = nullptr;  // set once open, kept after the close for the last releases
  std::string extraCaFile;           // trusted beside the system's store when not empty
  CURLM* multi = nullptr;
  bool closed = false;
  bool offline = false;  // GoOffline: every request fails before it is made
  DurableWriter* writer = nullptr;  // where downloads are made durable; null: at once
  const Clock* clock = nullptr;     // what time-outs count on; null: the steady clock
  std::uint64_t generation = 0;
  std::unordered_set<Transfer*> live;

  // Loads libcurl (unless it is already) and makes the transfer engine, at the first request.
  bool Open();
  void Poll();
  void Shutdown();
  std::int64_t NowNanos() const {
    if (clock) return clock->NowNanos();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// One request's curl state. Owned by its job; the core only lists it while it holds a connection.
struct Transfer {
  HttpClient::Core* core = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string postBody;  // curl reads it in place, so it lives as long as the transfer
  std::string body;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Downloads
  int fd = -1;
  std::string tempPath;
  std::string finalPath;
  bool writeFailed = false;
  std::size_t maxBytes = 0;  // the answer's limit (memory or file)
  std::size_t received = 0;
  bool tooLarge = false;
  bool redirectIsError = false;  // POSTs: a 3xx answer is not followed and not a success
  // Completion as reported by the multi handle
  bool finished = false;
  CURLcode code = CURLE_OK;
  std::uint64_t lastGeneration = 0;
  // When the request gives up, on the core's clock; 0: never.
  std::int64_t deadlineNanos = 0;
  double timeoutSeconds = 0;

  ~Transfer() { Release(); }

  // Idempotent: frees the easy handle and any half-written file.
  void Release() {
    if (easy) {
      if (core && !core->closed) {
        core->api->curl_multi_remove_handle(core->multi, easy);
        core->live.erase(this);
      }
      core->api->curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (headers) {
      core->api->curl_slist_free_all(headers);
      headers = nullptr;
    }
    DropFile();
  }

  void DropFile() {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
    if (!tempPath.empty()) {
      ::unlink(tempPath.c_str());
      tempPath.clear();
    }
  }

  // False (and the transfer ends with CURLE_WRITE_ERROR) once the answer passes its limit.
  bool Accept(size_t bytes) {
    if (bytes > maxBytes - received) {
      tooLarge = true;
      return false;
    }
    received += bytes;
    return true;
  }

  static size_t WriteToMemory(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->Accept(size * count)) return 0;
    t->body.append(data, size * count);
    return size * count;
  }

  static size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t total = size * count;
    if (!t->Accept(total)) return 0;
    size_t done = 0;
    while (done < total) {
      ssize_t n = ::write(t->fd, data + done, total - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        t->writeFailed = true;
        return 0;  // curl then ends the transfer with CURLE_WRITE_ERROR
      }
      done += static_cast<size_t>(n);
    }
    return total;
  }
};

bool HttpClient::WaitForActivity(int maxMillis) {
  if (core_->closed || core_->live.empty()) return false;
  core_->api->curl_multi_poll(core_->multi, nullptr, 0, std::max(maxMillis, 0), nullptr);
  return true;
}

bool HttpClient::Core::Open() {
  if (multi) return true;
  if (closed) return false;
  std::string error;
  api = curl::Load(error);
  if (api) multi = api->curl_multi_init();
  if (!multi) {
    Log::Error("http: cannot create the transfer engine" + (error.empty() ? "" : " (" + error + ")") +
               "; every request will fail");
    closed = true;
    return false;
  }
  // Like a browser: a few connections per host, the rest wait their turn inside curl. The game
  // server gets reused keep-alive connections instead of a burst of new ones.
  api->curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
  return true;
}

void HttpClient::Core::Poll() {
  if (closed || !multi) return;
  int running = 0;
  api->curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* msg = api->curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    api->curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    if (t && live.count(t)) {
      t->finished = true;
      t->code = msg->data.result;
    }
  }
}

void HttpClient::Core::Shutdown() {
  if (closed) return;
  for (Transfer* t : live) {
    api->curl_multi_remove_handle(multi, t->easy);
    api->curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    t->DropFile();
  }
  live.clear();
  if (multi) api->curl_multi_cleanup(multi);
  multi = nullptr;
  closed = true;
}

namespace {

// A finished download's file, made durable and moved into its place (on the writer's thread when
// there is one); `response` is complete once `stored` is set.
struct StoredDownload {
  int fd = -1;
  std::string tempPath;
  std::string finalPath;
  HttpResponse response;
  std::atomic<bool> stored{false};

  void Store() {
    int error = ::fsync(fd) == 0 ? 0 : errno;
    // Closed once whatever happens: a second close could hit a descriptor opened meanwhile.
    if (::close(fd) != 0 && error == 0) error = errno;
    fd = -1;
    if (error != 0) {
      ::unlink(tempPath.c_str());
      response.result = HttpResult::DataProcessingError;
      response.error = "cannot write " + tempPath + ": " + std::strerror(error);
    } else if (::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
      const int error = errno;
      ::unlink(tempPath.c_str());
      response.result = HttpResult::DataProcessingError;
      response.error = "cannot store " + finalPath + ": " + std::strerror(error);
    } else {
      Files::SyncDirectory(Files::ParentOf(finalPath));
      response.filePath = finalPath;
    }
    stored.store(true, std::memory_order_release);
  }
};

class HttpJob final : public AsyncJob {
 public:
  HttpJob(std::shared_ptr<HttpClient::Core> core, std::unique_ptr<Transfer> transfer, HttpCallback done,
          std::string setupError)
      : core_(std::move(core)),
        transfer_(std::move(transfer)),
        done_(std::move(done)),
        setupError_(std::move(setupError)) {}

  bool Step() override {
    if (core_->closed) return true;  // the client went away; its transfers are gone with it
    if (storing_) {
      if (!storing_->stored.load(std::memory_order_acquire)) return false;
      Finish(storing_->response);
      return true;
    }
    if (!setupError_.empty()) {
      HttpResponse response;
      response.result = setupErrorKind_;
      response.error = setupError_;
      Finish(response);
      return true;
    }
    // Drive curl once per frame, not once per job: the first job stepped twice in the same
    // generation starts a new one (a new frame) and pumps the multi handle for everyone.
    if (transfer_->lastGeneration == core_->generation) {
      ++core_->generation;
      core_->Poll();
    }
    transfer_->lastGeneration = core_->generation;
    if (!transfer_->finished) {
      // An answer that came in this step still counts; time runs out only for one still missing.
      if (!transfer_->deadlineNanos || core_->NowNanos() < transfer_->deadlineNanos) return false;
      HttpResponse response;
      response.result = HttpResult::ConnectionError;
      response.error = "no answer within " + FormatSeconds(transfer_->timeoutSeconds);
      transfer_->Release();
      Finish(response);
      return true;
    }
    HttpResponse response = Complete();
    if (storing_) return Step();  // done at once without a writer, else in a later frame
    Finish(response);
    return true;
  }

  void Abandon() override { transfer_->Release(); }

  void SetSetupErrorKind(HttpResult kind) { setupErrorKind_ = kind; }

 private:
  HttpResponse Complete() {
    Transfer& t = *transfer_;
    HttpResponse response;
    t.core->api->curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (t.tooLarge || t.code == CURLE_FILESIZE_EXCEEDED) {
      response.result = HttpResult::DataProcessingError;
      response.error = "the answer is larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (t.code != CURLE_OK) {
      response.result = t.writeFailed ? HttpResult::DataProcessingError : Classify(t.code);
      response.error = t.errorBuffer[0] ? t.errorBuffer : t.core->api->curl_easy_strerror(t.code);
    } else if (response.status >= 400 || (t.redirectIsError && response.status >= 300)) {
      response.result = HttpResult::ProtocolError;
      response.error = "HTTP status " + std::to_string(response.status);
    } else {
      response.result = HttpResult::Success;
    }
    response.body = std::move(t.body);

    if (t.fd >= 0 && response.result == HttpResult::Success) {
      // A download that arrived whole: the file takes its place once it is durable. What went
      // wrong otherwise leaves no file (Release drops the temporary).
      storing_ = std::make_shared<StoredDownload>();
      storing_->fd = std::exchange(t.fd, -1);
      storing_->tempPath = std::exchange(t.tempPath, {});
      storing_->finalPath = t.finalPath;
      storing_->response = std::move(response);
      if (DurableWriter* writer = core_->writer) {
        writer->Post([stored = storing_] { stored->Store(); });
      } else {
        storing_->Store();
      }
    }
    t.Release();
    return response;
  }

  void Finish(const HttpResponse& response) {
    if (!response.ok())
      Log::Info(std::string("http: ") + HttpResultName(response.result) + ": " + response.error);
    if (done_) done_(response);
  }

  std::shared_ptr<HttpClient::Core> core_;
  std::unique_ptr<Transfer> transfer_;
  std::shared_ptr<StoredDownload> storing_;  // a finished download on its way to the disk
  HttpCallback done_;
  std::string setupError_;
  HttpResult setupErrorKind_ = HttpResult::ConnectionError;
};

std::unique_ptr<Transfer> MakeTransfer(HttpClient::Core* core, const std::string& url, double timeoutSeconds,
                                       std::size_t maxBytes) {
  auto t = std::make_unique<Transfer>();
  t->core = core;
  t->maxBytes = maxBytes;
  if (core->offline || !core->Open()) return t;
  t->easy = core->api->curl_easy_init();
  if (!t->easy) return t;
  CURL* e = t->easy;
  const auto setopt = core->api->curl_easy_setopt;
  setopt(e, CURLOPT_URL, url.c_str());
  setopt(e, CURLOPT_PRIVATE, t.get());
  setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Addresses come from the server and the remote configuration: never let one reach a local
  // file or another protocol, neither directly nor through a redirect.
  setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  setopt(e, CURLOPT_MAXREDIRS, 10L);
  setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  setopt(e, CURLOPT_USERAGENT, "Brondel/" BRONDEL_VERSION);
  // Peers are verified, always. An extra CA file replaces libcurl's bundle file only: the
  // system's hashed certificate folder (CAPATH, libcurl's default) is searched as before.
  setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!core->extraCaFile.empty()) setopt(e, CURLOPT_CAINFO, core->extraCaFile.c_str());
  // A declared length over the limit is refused before any byte arrives; the write callbacks
  // count what actually arrives (chunked answers declare nothing, and compressed ones grow).
  setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  if (timeoutSeconds > 0) {
    t->timeoutSeconds = timeoutSeconds;
    t->deadlineNanos = core->NowNanos() + static_cast<std::int64_t>(std::ceil(timeoutSeconds * 1e9));
  }
  setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::WriteToMemory);
  setopt(e, CURLOPT_WRITEDATA, t.get());
  return t;
}

std::string TempDownloadName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

HttpClient::HttpClient(JobRunner& runner, HttpLimits limits, DurableWriter* writer)
    : runner_(runner), limits_(limits), core_(std::make_shared<Core>()) {
  core_->writer = writer;
}

void HttpClient::SetClock(const Clock& clock) {
  core_->clock = &clock;
}

void HttpClient::SetExtraCaFile(std::string pemFile) {
  core_->extraCaFile = std::move(pemFile);
}

void HttpClient::LoadInBackground() {
  if (!loading_.valid())
    loading_ = InBackground([] {
      std::string error;
      curl::Load(error);  // a failure is reported by the first request
    });
}

HttpClient::~HttpClient() {
  core_->Shutdown();
}

std::size_t HttpClient::ActiveTransfers() const {
  return core_->live.size();
}

namespace {

JobId Launch(JobRunner& runner, const std::shared_ptr<HttpClient::Core>& core, std::unique_ptr<Transfer> t,
             HttpCallback done, std::string setupError, HttpResult setupKind = HttpResult::ConnectionError) {
  if (setupError.empty() && core->offline) setupError = "offline";
  if (setupError.empty() && core->closed) setupError = "http client unavailable";
  if (setupError.empty() && !t->easy) setupError = "cannot create a transfer";
  if (setupError.empty()) {
    CURLMcode added = core->api->curl_multi_add_handle(core->multi, t->easy);
    if (added != CURLM_OK) {
      setupError = core->api->curl_multi_strerror(added);
    } else {
      core->live.insert(t.get());
      t->lastGeneration = core->generation;
    }
  }
  if (!setupError.empty()) t->Release();
  auto job = std::make_unique<HttpJob>(core, std::move(t), std::move(done), std::move(setupError));
  job->SetSetupErrorKind(setupKind);
  return runner.Add(std::move(job));
}

}  // namespace

void HttpClient::GoOffline() {
  core_->offline = true;
}

JobId HttpClient::Get(const std::string& url, double timeoutSeconds, HttpCallback done) {
  auto t = MakeTransfer(core_.get(), url, timeoutSeconds, limits_.answerBytes);
  if (t->easy) core_->api->curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
  return Launch(runner_, core_, std::move(t), std::move(done), {});
}

JobId HttpClient::PostForm(const std::string& url, const std::vector<FormField>& fields,
                           double timeoutSeconds, HttpCallback done,
                           const std::vector<std::string>& headers) {
  auto t = MakeTransfer(core_.get(), url, timeoutSeconds, limits_.answerBytes);
  t->postBody = EncodeForm(fields);
  t->redirectIsError = true;
  if (t->easy) {
    core_->api->curl_easy_setopt(t->easy, CURLOPT_FOLLOWLOCATION, 0L);
    t->headers = core_->api->curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
    // No "Expect: 100-continue" round trip for larger forms.
    t->headers = core_->api->curl_slist_append(t->headers, "Expect:");
    for (const std::string& header : headers)
      t->headers = core_->api->curl_slist_append(t->headers, header.c_str());
    core_->api->curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
    core_->api->curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
    core_->api->curl_easy_setopt(t->easy, CURLOPT_POSTFIELDS, t->postBody.c_str());
    core_->api->curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(t->postBody.size()));
  }
  return Launch(runner_, core_, std::move(t), std::move(done), {});
}

JobId HttpClient::Download(const std::string& url, const std::string& path, double timeoutSeconds,
                           HttpCallback done) {
  auto t = MakeTransfer(core_.get(), url, timeoutSeconds, limits_.downloadBytes);
  std::string setupError;
  t->finalPath = path;
  t->tempPath = TempDownloadName(path);
  t->fd = ::open(t->tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (t->fd < 0) {
    setupError = "cannot create " + t->tempPath + ": " + std::strerror(errno);
    t->tempPath.clear();
  } else if (t->easy) {
    core_->api->curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
    core_->api->curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, &Transfer::WriteToFile);
  }
  return Launch(runner_, core_, std::move(t), std::move(done), std::move(setupError),
                HttpResult::DataProcessingError);
}

}  // namespace engine
