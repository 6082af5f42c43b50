/*
 * Answers the game's HTTP requests: POSTs under the API path go to ApiService, while GET and HEAD
 * fetch files from the configured folders or a small generated settings page. HttpServer calls
 * back into this class twice: Admit judges the head and sets the body cap, then Handle builds the
 * answer through Answer and adds the cross-origin headers. Files are opened through OpenServed,
 * whose reserve descriptor is shared by all requests under spareMutex_. Bind has to come before
 * Serve or Start, because it also completes options_.publicUrl, which ServeFile later reads
 * without a lock.
 */
#include "server/GameServer.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "server/Answer.h"
#include "server/ByteRange.h"
#include "server/ServedConfig.h"

namespace server {
namespace {

// Builds the body by plain concatenation, so msg must hold no quote, backslash or control
// character. Json(404, 5, "not found") gives {"errcd":5,"msg":"not found"}.
HttpResponse Json(int status, int errcd, const char* msg) {
  HttpResponse r;
  r.status = status;
  r.body = std::string(R"({"errcd":)") + std::to_string(errcd) + R"(,"msg":")" + msg + "\"}";
  return r;
}

// Compares the media type alone, in any case: "Application/X-WWW-Form-Urlencoded ; charset=utf-8"
// passes once the parameter and the space before it are cut. Without a ";" find gives npos and
// substr keeps the whole text; an empty header is no form.
bool IsFormContentType(const std::string& type) {
  std::string t = type.substr(0, type.find(';'));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // std::tolower is undefined for a negative char, hence the step through unsigned char.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t == "application/x-www-form-urlencoded";
}

// Only the last extension counts, in any case: "a.PNG" is image/png, "a.html.gz" falls through to
// octet-stream.
std::string TypeOf(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".txt" || ext == ".json") return "application/json; charset=utf-8";  // the configuration files
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".mp4") return "video/mp4";
  if (ext == ".webm") return "video/webm";
  if (ext == ".html") return "text/html; charset=utf-8";  // the browser build's page
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  return "application/octet-stream";
}

// What replay uploads are counted as in the metrics.
constexpr const char* kReplayUploadScript = "v2/replay";

// ServeFile answers 404 for a file larger than this; one of exactly this size still goes out.
constexpr std::uintmax_t kMaxServedFile = 64 * 1024 * 1024;
// Tighter than kMaxServedFile because a configuration text is held in memory whole while it is
// rewritten.
constexpr std::uint64_t kMaxConfigurationFile = 1024 * 1024;

// Closes the file unless an answer took it.
struct OpenedFile {
  int fd = -1;
  ~OpenedFile() {
    if (fd >= 0) ::close(fd);
  }
  // Leaves -1 behind, so the destructor closes nothing; whoever takes the result must see to
  // closing it.
  int Release() { return std::exchange(fd, -1); }
};

}  // namespace

// The callbacks given to HttpServer hold `this`, and api_ is a reference: the ApiService must
// outlive this object, and the object must stay where it is.
GameServer::GameServer(ApiService& api, HttpOptions options)
    : api_(api), options_(std::move(options)), replayPath_(ApiService::ReplayPath(api.settings().apiPath)) {
  // A failure here is tolerated: spare_ stays -1 and OpenServed tries to fill it again.
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  HttpLimits limits;
  limits.workers = options_.workers;
  // The options count seconds, the limits milliseconds: the default 5 becomes 5000.
  limits.idleMs = options_.idleSeconds * 1000;
  limits.headDeadlineMs = options_.headDeadlineSeconds * 1000;
  limits.bodyDeadlineMs = options_.bodyDeadlineSeconds * 1000;
  limits.maxConnectionsPerAddress = options_.maxConnectionsPerAddress;
  limits.accessLog = options_.accessLog;
  limits.metrics = options_.metrics;
  limits.trustedProxies = options_.trustedProxies;
  http_ = std::make_unique<HttpServer>(
      limits, [this](const HttpRequest& head, std::size_t& maxBody) { return Admit(head, maxBody); },
      [this](const HttpRequest& request) { return Handle(request); });
}

// Stop has to precede join, since the thread sits in Serve until then. The thread is joinable only
// after Start; a caller who runs Serve on a thread of its own must let it return before destroying
// this.
GameServer::~GameServer() {
  Stop();
  if (thread_.joinable()) thread_.join();
  if (spare_ >= 0) ::close(spare_);
}

// Returns a descriptor the caller owns, or -1 with errno telling why. When the process (EMFILE) or
// the system (ENFILE) is out of descriptors, the reserve is closed to free one and the open is
// tried once more.
int GameServer::OpenServed(const char* file) const {
  const auto open = [file] { return ::open(file, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); };
  int fd = open();
  int error = fd < 0 ? errno : 0;
  // Held over closing, retrying and refilling, so that two threads cannot close the same reserve
  // or take the place it freed from each other.
  std::lock_guard lock(spareMutex_);
  if (fd < 0 && (error == EMFILE || error == ENFILE) && spare_ >= 0) {
    ::close(spare_);
    spare_ = -1;
    fd = open();
    error = fd < 0 ? errno : 0;
  }
  // Right after the reserve was spent this often fails too; spare_ then stays -1 until a later
  // call finds a descriptor free.
  if (spare_ < 0) spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Refilling the reserve may have overwritten errno, and ServeFile chooses between 503 and 404 by
  // the error of the file itself.
  errno = error;
  return fd;
}

// nullopt lets the request in. maxBody is set in either case: on a POST the replay path gets its
// own cap and the other scripts maxBodyBytes (8192 by default), while any other request gets 0.
std::optional<HttpResponse> GameServer::Admit(const HttpRequest& head, std::size_t& maxBody) {
  const bool replay = head.path == replayPath_;
  const bool api = replay || head.path.starts_with(api_.settings().apiPath);
  // Only the scripts take a body; the game's biggest form is a few hundred bytes, a replay
  // record some kilobytes.
  maxBody = head.method != "POST" ? 0 : replay ? ApiService::kMaxReplayBody : api ? options_.maxBodyBytes : 0;
  // The second argument picks the bucket: true for whatever is not an API path, so heavy
  // downloading does not use up an address's script calls.
  if (!api_.AllowAddress(head.remoteAddress, !api)) {
    Count(api ? ServerMetrics::Refusal::LimitAddress : ServerMetrics::Refusal::LimitDownloads);
    HttpResponse r = Json(429, kTooManyRequests, "too many requests");
    // Counted under its script (an unknown name counts as other).
    if (api) r.script = head.path.substr(api_.settings().apiPath.size());
    return r;
  }
  return std::nullopt;
}

// Metrics are optional; without them nothing is counted.
void GameServer::Count(ServerMetrics::Refusal why) const {
  if (options_.metrics) options_.metrics->Refused(why);
}

// Has to cover the names Answer puts into HttpResponse::script. A new kind of answer counted there
// needs its name here as well.
std::vector<std::string> GameServer::ScriptsCounted() {
  std::vector<std::string> names = ApiService::ScriptNames();
  names.push_back(kReplayUploadScript);
  names.push_back("config");
  names.push_back("media");
  return names;
}

// All samples come from one Read, so they belong to the same moment as far as HttpServer provides
// it. In the text format a Family line goes ahead of its samples; the two refusal reasons share
// one family and differ by label.
void GameServer::WriteMetrics(MetricsText& out) const {
  const HttpServer::Facts facts = http_->Read();
  out.Family("brondel_connections_open", "gauge", "Connections open now.");
  out.Sample("brondel_connections_open", "", facts.openConnections);
  out.Family("brondel_connections_refused_total", "counter",
             "Connections refused: the server or the address held all it may.");
  out.Sample("brondel_connections_refused_total", MetricsText::Label("reason", "server_full"),
             static_cast<double>(facts.refusedServerFull));
  out.Sample("brondel_connections_refused_total", MetricsText::Label("reason", "address_full"),
             static_cast<double>(facts.refusedAddressFull));
  out.Family("brondel_connections_shed_total", "counter",
             "Idle connections ended to take new ones while no file descriptor was left.");
  out.Sample("brondel_connections_shed_total", "", static_cast<double>(facts.shed));
  out.Family("brondel_requests_waiting", "gauge", "Whole requests waiting for a worker thread.");
  out.Sample("brondel_requests_waiting", "", static_cast<double>(facts.waitingRequests));
}

HttpResponse GameServer::Handle(const HttpRequest& request) {
  HttpResponse r = Answer(request);
  // A page of a configured origin may read the answer; every other origin gets none of this,
  // and its page is refused by the browser itself.
  const std::string origin = request.Header("origin");
  // The whole origin is compared as text, so another scheme or port does not match.
  if (!origin.empty() && std::find(options_.webOrigins.begin(), options_.webOrigins.end(), origin) !=
                             options_.webOrigins.end()) {
    r.headers.emplace_back("Access-Control-Allow-Origin", origin);
    // Only the preflight needs these. Authorization and Range have to be named or the browser
    // withholds the real request; it may reuse the permission for 600 seconds, ten minutes.
    if (request.method == "OPTIONS" && r.status == 204) {
      r.headers.emplace_back("Access-Control-Allow-Methods", "POST, GET, HEAD");
      r.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type, Authorization, Range");
      r.headers.emplace_back("Access-Control-Max-Age", "600");
    }
  }
  // Added even when this origin did not match: a shared cache must not hand an answer made for one
  // origin to a page of another.
  if (!options_.webOrigins.empty()) r.headers.emplace_back("Vary", "Origin");
  return r;
}

// The first matching branch decides, so the order matters: API, configuration, media, then the web
// folder, whose "/" prefix would otherwise swallow the rest. A file missing under a matched prefix
// is a 404 and is not looked for in the next folder.
HttpResponse GameServer::Answer(const HttpRequest& request) {
  // A browser asks before it sends a form with the player's credentials to another origin.
  if (request.method == "OPTIONS" && !options_.webOrigins.empty()) {
    // Given for any path and origin; without the headers Handle adds for a configured origin, the
    // browser still refuses.
    HttpResponse r;
    r.status = 204;
    return r;
  }
  const std::string& apiPath = api_.settings().apiPath;
  const bool replay = request.path == replayPath_;
  // API paths end here whatever the method, so a GET on a script gets HandleApi's 404 and never
  // reaches the folders.
  if (replay || request.path.starts_with(apiPath)) {
    HttpResponse r = HandleApi(request);
    r.script = replay ? kReplayUploadScript : request.path.substr(apiPath.size());
    return r;
  }
  if (request.method == "GET" || request.method == "HEAD") {  // HEAD: the same, without the body
    const std::string& configPath = api_.settings().configPath;
    if (!options_.configDir.empty() && request.path.starts_with(configPath)) {
      // `true` asks for the rewriting of .txt files; media and web pages are sent as they are.
      HttpResponse r = ServeFile(request, options_.configDir, request.path.substr(configPath.size()), true);
      r.script = "config";
      return r;
    }
    if (!options_.staticDir.empty() && request.path.starts_with(options_.staticPath)) {
      HttpResponse r =
          ServeFile(request, options_.staticDir, request.path.substr(options_.staticPath.size()), false);
      r.script = "media";
      return r;
    }
    if (!options_.webDir.empty() && request.path == "/web-settings.json") {
      // The page served from here talks to this server: its paths, on the page's own origin.
      HttpResponse r;
      r.contentType = "application/json; charset=utf-8";
      // Answered ahead of the web folder, so a file of this name in it is not served. The json
      // library does the quoting of both paths.
      r.body = nlohmann::json{{"DefaultAppSVURL", apiPath}, {"URLBase", configPath}}.dump();
      r.headers.emplace_back("Cache-Control", "no-cache");
      return r;
    }
    if (!options_.webDir.empty() && request.path.starts_with("/")) {
      // The leading slash must go: ServeFile expects a path relative to the folder and refuses an
      // empty first segment.
      const std::string page = request.path == "/" ? "index.html" : request.path.substr(1);
      HttpResponse r = ServeFile(request, options_.webDir, page, false);
      // The page and its loader change with every build; the bulk is checked, not fetched again.
      if (r.status == 200 || r.status == 206) r.headers.emplace_back("Cache-Control", "no-cache");
      return r;
    }
  }
  return Json(404, kBadField, "not found");
}

// Checks method and content type before ApiService sees the body. The reply's status and body pass
// through unchanged; its errcd serves here only to choose a counter.
HttpResponse GameServer::HandleApi(const HttpRequest& request) {
  if (request.method != "POST") return Json(404, kBadField, "no such script");
  if (!IsFormContentType(request.Header("content-type"))) {
    return Json(415, kBadField, "body must be application/x-www-form-urlencoded");
  }
  ApiReply reply =
      request.path == replayPath_
          ? api_.HandleReplayUpload(request.body, request.Header("authorization"), request.remoteAddress)
          : api_.Handle(request.path.substr(api_.settings().apiPath.size()), request.body,
                        request.Header("authorization"), request.remoteAddress);
  using Refusal = ServerMetrics::Refusal;
  switch (reply.errcd) {
    case kBadCheckValue:
      Count(Refusal::CheckValue);
      break;
    case kReplayedRand:
      Count(Refusal::Replay);
      break;
    case kBadField:
      Count(Refusal::BadField);
      break;
    case kUnknownUser:
      Count(Refusal::UnknownUser);
      break;
    case kPlayerHeldElsewhere:
      Count(Refusal::HeldElsewhere);
      break;
    case kLegacyPlayerClosed:
      Count(Refusal::LegacyClosed);
      break;
    case kReplayQueueFull:
      Count(Refusal::ReplayQueueFull);
      break;
    case kTooManyRequests:
      // Three limits share this one code and only reply.limit tells them apart; anything but the
      // first two counts as the player's limit. The limit per address was already counted in
      // Admit.
      Count(reply.limit == ApiReply::Limit::NewIds      ? Refusal::LimitNewIds
            : reply.limit == ApiReply::Limit::Adoptions ? Refusal::LimitAdoptions
                                                        : Refusal::LimitPlayer);
      break;
    case kServerFailure:
      // A storage failure is the server's own fault and has a counter apart from the refusals, so
      // the null check of Count is repeated here.
      if (options_.metrics) options_.metrics->StorageFailed();
      break;
    default:
      break;  // handled, or no gift waiting: an answer, not a refusal
  }
  HttpResponse r;
  r.status = reply.status;
  r.contentType = "application/json; charset=utf-8";
  r.body = std::move(reply.body);
  r.userId = reply.userId;
  return r;
}

// Each return before the end leaves the descriptor to `opened`, which closes it; only a streamed
// answer carries it away.
HttpResponse GameServer::ServeFile(const HttpRequest& request, const std::string& dir, const std::string& relative,
                                   bool configuration) const {
  // Only plain names below the folder: no "..", no ".", no empty segment, no backslash.
  std::stringstream segments(relative);
  std::string segment;
  bool any = false;
  while (std::getline(segments, segment, '/')) {
    // The empty segment matters most at the front: for the web path "//etc/x" the relative part is
    // "/etc/x", and joining an absolute path to the folder would drop the folder.
    if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos) {
      return Json(404, kBadField, "not found");
    }
    any = true;
  }
  // getline yields no empty segment after a final slash ("a/b/" gives "a" and "b"), so that slash
  // is checked apart. `any` is false for an empty path, which keeps back() off an empty string.
  if (!any || relative.back() == '/') return Json(404, kBadField, "not found");
  const std::filesystem::path file = std::filesystem::path(dir) / relative;
  // From here the descriptor is the file: what the path names next does not matter. Non-blocking,
  // so that a pipe put in the folder holds up nothing before it is refused as no regular file.
  OpenedFile opened{OpenServed(file.c_str())};
  const int fd = opened.fd;
  // A passing shortage gets 503, so that a client does not take the file for missing.
  if (fd < 0 && (errno == EMFILE || errno == ENFILE)) return Json(503, kServerFailure, "busy, try again");
  if (fd < 0) return Json(404, kBadField, "not found");
  struct stat facts {};
  // Folders open for reading as well and are turned away here.
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || static_cast<std::uintmax_t>(facts.st_size) > kMaxServedFile)
    return Json(404, kBadField, "not found");
  const auto size = static_cast<std::uint64_t>(facts.st_size);
  HttpResponse r;
  r.contentType = TypeOf(file.string());
  if (configuration && file.extension() == ".txt") {
    // A configuration text is rewritten for the media it names: small, and read whole.
    if (size > kMaxConfigurationFile) return Json(404, kBadField, "not found");
    r.body.resize(static_cast<std::size_t>(size));
    // A short read, as when the file shrank after fstat, counts as a failure, so no cut-off
    // configuration goes out.
    if (::pread(fd, r.body.data(), r.body.size(), 0) != static_cast<ssize_t>(size))
      return Json(500, kServerFailure, "cannot read");
    MediaSite site{options_.publicUrl, options_.staticPath, options_.staticDir};
    // Without a result the text goes out as read. This branch returns before the range handling,
    // since rewriting can change the length and offsets of the file would no longer fit.
    if (auto served = ServedConfiguration(r.body, site)) r.body = std::move(*served);
    return r;
  }
  // Everything else goes from the disk as the peer takes it, in the part a player asks for.
  r.headers.emplace_back("Accept-Ranges", "bytes");
  const std::string range = request.Header("range");
  // A range of a file that may have changed since (If-Range) is answered with the whole file.
  const ByteRange wanted =
      range.empty() || request.HeaderCount("if-range") ? ByteRange{} : ParseByteRange(range, size);
  if (wanted.kind == ByteRange::Kind::Unsatisfiable) {
    HttpResponse refused = Json(416, kBadField, "range not satisfiable");
    refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return refused;
  }
  const std::uint64_t first = wanted.kind == ByteRange::Kind::Part ? wanted.first : 0;
  // Both ends are inclusive: bytes 100-199 of 1000 give first 100 and length 199 - 100 + 1 = 100,
  // with the header "bytes 100-199/1000".
  const std::uint64_t length = wanted.kind == ByteRange::Kind::Part ? wanted.last - first + 1 : size;
  if (wanted.kind == ByteRange::Kind::Part) {
    r.status = 206;
    r.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(wanted.last) +
                                                "/" + std::to_string(size));
  }
  // Release empties `opened`, so returning does not close the file while the answer is still to be
  // sent from it.
  r.file = std::make_shared<FileSpan>(opened.Release(), first, length);
  return r;
}

// Besides binding, settles publicUrl: a missing one is made from the bound address, and trailing
// slashes are dropped from a given one too.
int GameServer::Bind() {
  // The listener is handed over once; exchange leaves -1, so a further call would bind an address
  // instead of adopting the same socket again.
  int port = options_.listener >= 0 ? http_->Adopt(std::exchange(options_.listener, -1))
                                    : http_->Bind(options_.bind, options_.port, bindError_);
  if (port > 0 && options_.publicUrl.empty()) {
    // A wildcard address is no address to give out; loopback is right at least on this host.
    std::string host = options_.bind == "0.0.0.0" || options_.bind.empty() ? "127.0.0.1"
                       : options_.bind == "::"                             ? "[::1]"
                       : options_.bind.find(':') != std::string::npos      ? "[" + options_.bind + "]"
                                                                           : options_.bind;
    // Uses the port actually bound, as options_.port may be 0. IPv6 hosts were bracketed above
    // because their colons would run into the port.
    options_.publicUrl = "http://" + host + ":" + std::to_string(port);
  }
  while (!options_.publicUrl.empty() && options_.publicUrl.back() == '/') options_.publicUrl.pop_back();
  return port;
}

void GameServer::Serve() {
  http_->Serve();
}

// Call it once at most: assigning to a std::thread that is still joinable ends the process.
void GameServer::Start() {
  thread_ = std::thread([this] { Serve(); });
}

// Only asks HttpServer to stop and does not wait for the thread; the destructor joins it. The
// destructor also calls this again after an explicit Stop, so a repeated call must stay harmless.
void GameServer::Stop() {
  http_->Stop();
}

}  // namespace server
