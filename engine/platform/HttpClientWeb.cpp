// The browser build's HttpClient: the same requests and answers, carried by the page's fetch.
// The page's JavaScript keeps each request's state; the job polls it once a frame, so answers
// arrive inside the frame loop exactly as the desktop's do.
#include "engine/platform/HttpClient.h"

#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/platform/DurableWriter.h"
#include "engine/platform/Files.h"

// clang-format off
EM_JS(int, brondel_fetch_start, (const char* method, const char* url, const char* headers, const char* body,
                                 int bodyLength, int followRedirects, double maxBytes), {
  const state = Module.brondelFetches || (Module.brondelFetches = { next: 1, live: new Map() });
  const id = state.next++;
  const request = { done: false, kind: 0, status: 0, bytes: null, error: "", abort: new AbortController() };
  state.live.set(id, request);
  const fail = function (kind, error) { request.kind = kind; request.error = error; request.done = true; };
  let address;
  try {
    // A relative address resolves against the page's own: "data/a.json" asked for by a page in
    // /game/ becomes /game/data/a.json on the same host.
    address = new URL(UTF8ToString(url), location.href);
  } catch (e) {
    // A refused request still gets an id and stays in the map, already done, so the job reports it
    // at its next step like any other failure.
    fail(1, "not an address: " + UTF8ToString(url));
    return id;
  }
  // Addresses come from the server and the remote configuration: http and https only.
  if (address.protocol !== "http:" && address.protocol !== "https:") {
    fail(1, "only http and https addresses are followed");
    return id;
  }
  const init = { method: UTF8ToString(method), headers: new Headers(), signal: request.abort.signal,
                 redirect: followRedirects ? "follow" : "manual", credentials: "omit", cache: "no-store" };
  for (const line of UTF8ToString(headers).split("\n")) {
    // The split is at the first colon, so "X: a:b" gives the name X and the value "a:b". Lines
    // without a name, such as the empty piece after the last line feed, are skipped, and a header
    // the browser refuses is dropped while the request goes on.
    const colon = line.indexOf(":");
    if (colon > 0) {
      try { init.headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim()); } catch (e) {}
    }
  }
  if (bodyLength >= 0) init.body = HEAPU8.slice(body, body + bodyLength);
  // Plain promises, no destructuring: emscripten's JavaScript optimiser mangles newer forms.
  fetch(address.href, init).then(function (answer) {
    // A POST is never sent on to another address: its redirect is an error, as on the desktop.
    if (answer.type === "opaqueredirect") {
      // The browser hides the real status of a redirect it did not follow, so 302 stands in for
      // every 3xx.
      request.status = 302;
      fail(2, "HTTP status 302 (a form is not sent on)");
      return;
    }
    request.status = answer.status;
    // A missing length counts as 0 and an unreadable one becomes NaN; both pass this test, and the
    // count in `more` catches an oversized body.
    const declared = Number(answer.headers.get("Content-Length") || "0");
    if (declared > maxBytes) {
      request.abort.abort();
      fail(3, "the answer is larger than " + maxBytes + " bytes");
      return;
    }
    const parts = [];
    let total = 0;
    const finish = function () {
      // Chunks are joined in the order they came: chunks of 3 and 5 bytes land at offsets 0 and 3
      // of an 8-byte array. This happens before the status test, so an answer of 400 or above
      // keeps its body.
      const bytes = new Uint8Array(total);
      let at = 0;
      parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
      request.bytes = bytes;
      if (answer.status >= 400) fail(2, "HTTP status " + answer.status);
      else { request.kind = 0; request.done = true; }
    };
    if (!answer.body) return finish();
    const reader = answer.body.getReader();
    // Each call asks for the next chunk and returns that promise, so a read that breaks halfway
    // ends in the one catch below.
    const more = function (chunk) {
      if (request.done) return;
      if (chunk.done) return finish();
      // Counted before the chunk is kept, so what is held never passes the limit; a body of
      // exactly maxBytes is still accepted. fetch has already decompressed these bytes.
      total += chunk.value.length;
      if (total > maxBytes) {
        request.abort.abort();
        fail(3, "the answer is larger than " + maxBytes + " bytes");
        return;
      }
      parts.push(chunk.value);
      return reader.read().then(more);
    };
    return reader.read().then(more);
  }).catch(function (e) { if (!request.done) fail(1, String(e && e.message || e)); });
  return id;
});

// An id that was taken or aborted answers 0, the same as one still running, so callers must not go
// on polling it.
EM_JS(int, brondel_fetch_done, (int id), {
  const request = Module.brondelFetches && Module.brondelFetches.live.get(id);
  return request && request.done ? 1 : 0;
});

// Copies what arrived into the heap (a buffer made with malloc, or 0 for none) and forgets the
// request; the first four ints at `out` get the kind, the status, the body's length and pointer.
EM_JS(void, brondel_fetch_take, (int id, int* out, char* error, int errorSize), {
  const state = Module.brondelFetches;
  const request = state && state.live.get(id);
  if (!request) return;
  state.live.delete(id);
  const bytes = request.bytes || new Uint8Array(0);
  const where = bytes.length > 0 ? _malloc(bytes.length) : 0;
  if (where) HEAPU8.set(bytes, where);
  HEAP32[out >> 2] = request.kind;
  HEAP32[(out >> 2) + 1] = request.status;
  HEAP32[(out >> 2) + 2] = where ? bytes.length : 0;
  HEAP32[(out >> 2) + 3] = where;
  stringToUTF8(request.error, error, errorSize);
});

// Does nothing for an id already taken or aborted. The rejection that abort causes only marks a
// request object no id leads to any more.
EM_JS(void, brondel_fetch_abort, (int id), {
  const state = Module.brondelFetches;
  const request = state && state.live.get(id);
  if (!request) return;
  state.live.delete(id);
  request.abort.abort();
});
// clang-format on

namespace engine {

// Shared by the client and its jobs through shared_ptr, so a job that outlives the client can
// still read `closed`.
struct HttpClient::Core {
  DurableWriter* writer = nullptr;
  const Clock* clock = nullptr;
  bool closed = false;
  std::unordered_set<int> live;

  std::int64_t NowNanos() const {
    if (clock) return clock->NowNanos();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Zeroes the caller's id so that a second call, such as the destructor's after Abandon, does
  // nothing. Real ids start at 1, which leaves 0 free to mean none.
  void Release(int& id) {
    if (id <= 0) return;
    brondel_fetch_abort(id);
    live.erase(id);
    id = 0;
  }
};

namespace {

// The numbers are those the JavaScript side puts in request.kind; 1 falls to the default.
HttpResult KindOf(int kind) {
  switch (kind) {
    case 0:
      return HttpResult::Success;
    case 2:
      return HttpResult::ProtocolError;
    case 3:
      return HttpResult::DataProcessingError;
    default:
      return HttpResult::ConnectionError;
  }
}

// Steps through up to two waits: first for the page's fetch, then, for a successful download, for
// the file to be stored. `storing_` is null during the first and set during the second.
class FetchJob final : public AsyncJob {
 public:
  FetchJob(std::shared_ptr<HttpClient::Core> core, int id, double timeoutSeconds, std::string downloadPath,
           HttpCallback done)
      : core_(std::move(core)), id_(id), timeoutSeconds_(timeoutSeconds), path_(std::move(downloadPath)),
        done_(std::move(done)) {
    // Rounding up keeps even a tiny limit from shrinking to nothing: 0.5 s adds 500000000 ns, a
    // tenth of a nanosecond adds 1. A deadline of 0 means none.
    if (timeoutSeconds > 0)
      deadlineNanos_ = core_->NowNanos() + static_cast<std::int64_t>(std::ceil(timeoutSeconds * 1e9));
  }
  ~FetchJob() override { core_->Release(id_); }

  bool Step() override {
    // Must come first: the client's destructor has made the page forget this id, so
    // brondel_fetch_done would answer 0 from then on and a job without a deadline would never end.
    if (core_->closed) return true;
    if (storing_) {
      if (!*storing_) return false;
      Finish(response_);
      return true;
    }
    // The answer is looked for before the clock, so one that is ready at this step counts even if
    // the deadline has passed.
    if (!brondel_fetch_done(id_)) {
      if (!deadlineNanos_ || core_->NowNanos() < deadlineNanos_) return false;
      core_->Release(id_);
      // Keeps the defaults of HttpResponse: ConnectionError, with status 0.
      HttpResponse late;
      late.error = "no answer within " + std::to_string(timeoutSeconds_) + " s";
      Finish(late);
      return true;
    }
    int out[4] = {};
    char error[256] = {};
    brondel_fetch_take(id_, out, error, sizeof error);
    // The take already removed the request on the page's side, so only the bookkeeping here is
    // left; with id_ at 0 the destructor has nothing to abort.
    core_->live.erase(id_);
    id_ = 0;
    response_.result = KindOf(out[0]);
    response_.status = out[1];
    response_.error = error;
    // The buffer came from malloc on the JavaScript side and belongs to this job now: copy it,
    // then free it. An empty body comes as pointer 0.
    if (out[3] != 0) {
      char* bytes = reinterpret_cast<char*>(static_cast<std::intptr_t>(out[3]));
      response_.body.assign(bytes, static_cast<std::size_t>(out[2]));
      std::free(bytes);
    }
    // In-memory answers and failed downloads end here. A failed download drops its body, so an
    // error page's text is not handed on as content.
    if (path_.empty() || !response_.ok()) {
      if (!path_.empty()) response_.body.clear();
      Finish(response_);
      return true;
    }
    // A download that arrived whole takes its place once it is durable, through the same writer
    // as everything else the game keeps.
    std::vector<std::uint8_t> file(response_.body.begin(), response_.body.end());
    response_.body.clear();
    // From here on Step takes its storing branch and no longer touches the fetch.
    storing_ = std::make_shared<bool>(false);
    auto stored = [this, flag = storing_](bool ok) {
      if (ok) {
        response_.filePath = path_;
      } else {
        // The status stays as the server sent it, so a response can carry 200 and still be a
        // failure.
        response_.result = HttpResult::DataProcessingError;
        response_.error = "cannot store " + path_;
      }
      *flag = true;
    };
    if (core_->writer) {
      core_->writer->WriteFile(path_, std::move(file), 0644, stored);
    } else {
      stored(Files::WriteBytes(path_, file));
    }
    // Goes straight to the storing branch: without a writer the flag is already set and the
    // callback runs in this same step; otherwise a later step finds it set.
    return Step();
  }

  void Abandon() override { core_->Release(id_); }

 private:
  void Finish(const HttpResponse& response) {
    if (!response.ok()) Log::Info(std::string("http: ") + HttpResultName(response.result) + ": " + response.error);
    if (done_) done_(response);
  }

  std::shared_ptr<HttpClient::Core> core_;
  int id_ = 0;
  double timeoutSeconds_ = 0;
  std::int64_t deadlineNanos_ = 0;
  std::string path_;  // downloads: where the file goes
  HttpCallback done_;
  HttpResponse response_;
  std::shared_ptr<bool> storing_;  // a download on its way to storage: true once it is there
};

// A null `body` is passed as length -1 and sends none, while an empty string still sends a body of
// 0 bytes. The JavaScript copies the strings and the body during the call, so the caller's may go
// afterwards. A non-empty `downloadPath` is what makes the job store a file.
JobId Start(JobRunner& runner, const std::shared_ptr<HttpClient::Core>& core, const char* method,
            const std::string& url, const std::string& headers, const std::string* body, std::size_t maxBytes,
            bool follow, double timeoutSeconds, std::string downloadPath, HttpCallback done) {
  const int id = brondel_fetch_start(method, url.c_str(), headers.c_str(), body ? body->data() : nullptr,
                                     body ? static_cast<int>(body->size()) : -1, follow ? 1 : 0,
                                     static_cast<double>(maxBytes));
  // Listed even if the request was refused at once; the job unlists it when it takes the answer.
  core->live.insert(id);
  return runner.Add(std::make_unique<FetchJob>(core, id, timeoutSeconds, std::move(downloadPath), std::move(done)));
}

}  // namespace

HttpClient::HttpClient(JobRunner& runner, HttpLimits limits, DurableWriter* writer)
    : runner_(runner), limits_(limits), core_(std::make_shared<Core>()) {
  core_->writer = writer;
}

HttpClient::~HttpClient() {
  // Calls the abort directly because Core::Release would erase from the set being walked.
  for (int id : core_->live) brondel_fetch_abort(id);
  core_->live.clear();
  core_->closed = true;
}

void HttpClient::SetClock(const Clock& clock) {
  core_->clock = &clock;
}

// The browser checks certificates against its own store; a page cannot add a CA.
void HttpClient::SetExtraCaFile(std::string pemFile) {
  if (!pemFile.empty()) Log::Warning("http: the browser trusts its own CAs; " + pemFile + " is not used");
}

// fetch is part of the browser, so there is no library to load and `loading_` stays empty.
void HttpClient::LoadInBackground() {}

std::size_t HttpClient::ActiveTransfers() const {
  // Includes requests whose answer is complete but not yet taken by their job's step.
  return core_->live.size();
}

bool HttpClient::WaitForActivity(int) {
  return false;  // the page's thread never waits: answers come between frames
}

JobId HttpClient::Get(const std::string& url, double timeoutSeconds, HttpCallback done) {
  return Start(runner_, core_, "GET", url, "", nullptr, limits_.answerBytes, true, timeoutSeconds, {},
               std::move(done));
}

JobId HttpClient::PostForm(const std::string& url, const std::vector<FormField>& fields, double timeoutSeconds,
                           HttpCallback done, const std::vector<std::string>& headers) {
  // The JavaScript splits this text at line feeds, so every header ends with one. A header holding
  // a line break is left out whole and the others are still sent.
  std::string lines = "Content-Type: application/x-www-form-urlencoded\n";
  for (const std::string& header : headers) {
    // One header a line: a line break inside one would forge another.
    if (header.find_first_of("\r\n") == std::string::npos) lines += header + "\n";
  }
  const std::string body = EncodeForm(fields);
  // `false` stops fetch from following a redirect, which then comes back as a ProtocolError.
  return Start(runner_, core_, "POST", url, lines, &body, limits_.answerBytes, false, timeoutSeconds, {},
               std::move(done));
}

JobId HttpClient::Download(const std::string& url, const std::string& path, double timeoutSeconds,
                           HttpCallback done) {
  // The whole answer is gathered in memory before it is written, so downloadBytes (268435456 by
  // default) bounds memory here as well as the file.
  return Start(runner_, core_, "GET", url, "", nullptr, limits_.downloadBytes, true, timeoutSeconds, path,
               std::move(done));
}

}  // namespace engine
