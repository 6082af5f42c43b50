/*
 * Runs the game server for tests in two ways, inside the test process on a loopback port or as the
 * real binary in a child process, and talks to it as a game client would. A scratch database
 * supplies the storage for the first way. The client signs its fields with keys from the same
 * settings file the in-process server loads, adds the secret it was given for the user, and turns
 * the answer into a Reply. Storage is created before a server and must outlive it, and a user has
 * to be made through the client that later acts for it.
 */
#include "tests/server/ServerHarness.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/platform/Crypto.h"
#include "engine/platform/FormEncoding.h"
#include "server/Options.h"
#include "server/Settings.h"
#include "server/StorageFactory.h"
#include "tests/server/PgCluster.h"
#ifdef BRONDEL_SERVER_WITH_POSTGRES
#include "server/PgConnection.h"
#endif

namespace server::test {
namespace fs = std::filesystem;

// Also used as the suffix of parameterized test names, where GoogleTest takes only letters, digits
// and underscores.
std::string BackendName(Backend backend) {
  return backend == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// Returns null with the reason in `why` when PostgreSQL cannot be had, so that callers can skip. A
// folder that cannot be made throws instead.
std::unique_ptr<ScratchDatabase> ScratchDatabase::Create(Backend backend, std::string& why) {
  auto db = std::make_unique<ScratchDatabase>();
  if (backend == Backend::Sqlite) {
    std::string pattern = (fs::temp_directory_path() / "brondel-server-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so `pattern` holds the real folder
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    db->folder_ = pattern;
    db->target_ = pattern + "/server.db";
  } else {
#ifdef BRONDEL_SERVER_WITH_POSTGRES
    PgCluster* cluster = PgCluster::Shared(why);
    if (!cluster) return nullptr;
    db->target_ = cluster->conninfo();
    PgConnection admin(db->target_);
    // The cluster is shared, so what an earlier test left is dropped first. Creating a second
    // PostgreSQL scratch database therefore wipes the first: only one can be in use at a time.
    admin.ExecScript("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
#else
    why = "this build has no PostgreSQL support";
    return nullptr;
#endif
  }
  db->storage_ = OpenStorage(db->target_);
  return db;
}

ScratchDatabase::~ScratchDatabase() {
  // The storage closes its files before their folder is removed. folder_ stays empty for
  // PostgreSQL, where nothing is deleted here.
  storage_.reset();
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

// A missing file or key throws from the JSON library, so a wrong asset folder shows up here and
// not later as refused check values.
ClientSettings LoadClientSettings() {
  const char* assets = std::getenv("BRONDEL_ASSET_DIR");
  std::ifstream in(std::string(assets ? assets : "assets") + "/settings.json");
  auto json = nlohmann::json::parse(in);
  ClientSettings s;
  s.head = json.at("KeyForHashHead").get<std::string>();
  s.tail = json.at("KeyForHashTail").get<std::string>();
  s.apiPath = PathOfUrl(json.at("DefaultAppSVURL").get<std::string>());
  s.configPath = PathOfUrl(json.at("URLBase").get<std::string>());
  return s;
}

GameClient::GameClient(int port, ClientSettings settings)
    : settings_(std::move(settings)), http_("127.0.0.1", port) {
  http_.set_connection_timeout(5);
  http_.set_read_timeout(10);
  http_.set_tcp_nodelay(true);
}

// For an origin given with its scheme: the server's certificate must verify against caFile, or the
// request gets no response.
GameClient::GameClient(const std::string& origin, ClientSettings settings, const std::string& caFile)
    : settings_(std::move(settings)), http_(origin) {
  http_.set_ca_cert_path(caFile.c_str());
  http_.enable_server_certificate_verification(true);
  http_.set_connection_timeout(5);
  http_.set_read_timeout(20);
  http_.set_tcp_nodelay(true);
}

std::string GameClient::Encode(const Fields& fields) {
  std::vector<engine::FormField> form;
  for (const auto& [k, v] : fields) form.push_back({k, v});
  return engine::EncodeForm(form);
}

// Hashes the values only, without names or separators, in the order they stand: diu=5 and rand=R
// give MD5 of head + "5" + "R" + tail. Reordering the fields changes the result.
std::string GameClient::CheckValueOf(const Fields& fields) const {
  std::string text = settings_.head;
  for (const auto& f : fields) text += f.second;
  return engine::Md5Hex(text + settings_.tail);
}

Reply GameClient::Call(const std::string& script, const Fields& fields) {
  return CallWithRand(script, fields, engine::RandomUuid());
}

std::string GameClient::SecretOf(std::int32_t uid) const {
  auto found = secrets_.find(uid);
  return found == secrets_.end() ? std::string() : found->second;
}

// Picks the secret by the "diu" field, comparing as text so that a malformed id simply matches
// nothing. The result is empty for users this client did not create, and PostBodyAt then sends no
// Authorization header.
std::string GameClient::AuthorizationOf(const Fields& fields) const {
  for (const auto& [key, value] : fields) {
    if (key != "diu") continue;
    for (const auto& [uid, secret] : secrets_) {
      if (std::to_string(uid) == value) return "Bearer " + secret;
    }
  }
  return {};
}

Reply GameClient::CallWithRand(const std::string& script, const Fields& fields, const std::string& rand) {
  Fields all = fields;
  all.emplace_back("rand", rand);
  // Added last, because the check value covers every field before it, the rand included.
  all.emplace_back("ck", CheckValueOf(all));
  return PostBody(script, Encode(all), AuthorizationOf(fields));
}

// Signs like CallWithRand but takes the authorization from the caller, so a test can send a wrong
// one or none.
Reply GameClient::CallAuthorized(const std::string& script, const Fields& fields,
                                 const std::string& authorization) {
  Fields all = fields;
  all.emplace_back("rand", engine::RandomUuid());
  all.emplace_back("ck", CheckValueOf(all));
  return PostBody(script, Encode(all), authorization);
}

Reply GameClient::PostBody(const std::string& script, const std::string& body,
                           const std::string& authorization) {
  return PostBodyAt(settings_.apiPath + script, body, authorization);
}

Reply GameClient::UploadReplay(std::int32_t uid, const std::string& replay) {
  const Fields fields = {{"diu", std::to_string(uid)}, {"replay", replay}};
  Fields all = fields;
  all.emplace_back("rand", engine::RandomUuid());
  all.emplace_back("ck", CheckValueOf(all));
  return PostBodyAt(ApiService::ReplayPath(settings_.apiPath), Encode(all), AuthorizationOf(fields));
}

// Without a response the Reply comes back untouched. A body that is not a JSON object still leaves
// its status and text there, with `json` not set.
Reply GameClient::PostBodyAt(const std::string& path, const std::string& body, const std::string& authorization) {
  Reply reply;
  httplib::Headers headers;
  if (!authorization.empty()) headers.emplace("Authorization", authorization);
  auto res = http_.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
  if (!res) return reply;
  reply.status = res->status;
  reply.body = res->body;
  // The last argument turns off exceptions: broken JSON gives a discarded value, which the next
  // line checks.
  auto json = nlohmann::json::parse(res->body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return reply;
  reply.json = true;
  // An object without "errcd" reads as -1, so it cannot pass for the 0 of success.
  reply.errcd = json.value("errcd", -1);
  reply.msg = json.value("msg", "");
  reply.userid = json.value("userid", "");
  reply.secret = json.value("secret", "");
  reply.lbname = json.value("lbname", "");
  reply.code = json.value("code", "");
  reply.userrank = json.value("userrank", std::int64_t{0});
  reply.score = json.value("score", std::int64_t{0});
  reply.val = json.value("val", std::int64_t{0});
  if (json.contains("list_userid")) {
    reply.hasLists = true;
    reply.ids = json["list_userid"].get<std::vector<std::int64_t>>();
    reply.scores = json["list_score"].get<std::vector<std::int64_t>>();
    reply.names = json["list_username"].get<std::vector<std::string>>();
  }
  return reply;
}

std::int32_t GameClient::NewUser() {
  Reply r = Call("newuid.php", {{"os", "Linux 6.1"}, {"dvname", "Test Device"}, {"lang_jp", "0"}});
  if (r.errcd != 0 || r.userid.empty()) throw std::runtime_error("newuid failed: " + r.body);
  auto uid = static_cast<std::int32_t>(std::stol(r.userid));
  // Kept for AuthorizationOf, which sends it with each later call whose "diu" is this user.
  secrets_[uid] = r.secret;
  return uid;
}

Reply GameClient::EnterCourse(std::int32_t uid, int course, std::int64_t s1, std::int64_t s2, std::int64_t s3,
                              std::int64_t courseBest, std::int64_t total) {
  return Call("entryrank.php", {{"diu", std::to_string(uid)},
                                {"scores1", std::to_string(s1)},
                                {"scores2", std::to_string(s2)},
                                {"scores3", std::to_string(s3)},
                                {"scorec", std::to_string(courseBest)},
                                {"scoret", std::to_string(total)},
                                {"course", std::to_string(course)}});
}

// Course 0 with stage 0 asks for the total board. An error throws, so it is not mistaken for a
// rank.
std::int64_t GameClient::TotalRank(std::int32_t uid) {
  Reply r = Call("getrank.php", {{"diu", std::to_string(uid)}, {"course", "0"}, {"stage", "0"}});
  if (r.errcd != 0) throw std::runtime_error("getrank failed: " + r.body);
  return r.userrank;
}

HttpOptions ShippedFolders() {
  ServerOptions defaults = DefaultServerOptions();
  HttpOptions http;
  http.configDir = defaults.configDir;
  http.staticDir = defaults.staticDir;
  return http;
}

// A million in every rate limit, so that no test is throttled by accident. Tests adjust the other
// limits on the returned copy.
ApiLimits RunningServer::Generous() {
  ApiLimits limits;
  limits.perAddress = {1e6, 1e6};
  limits.perAddressDownloads = {1e6, 1e6};
  limits.perUser = {1e6, 1e6};
  return limits;
}

RunningServer::RunningServer(Storage& storage, ApiLimits limits, HttpOptions http, ReplayStore* replay)
    : settings_(LoadClientSettings()) {
  const char* assets = std::getenv("BRONDEL_ASSET_DIR");
  GameSettings game = LoadGameSettings(std::string(assets ? assets : "assets") + "/settings.json");
  api_ = std::make_unique<ApiService>(game, storage, clock_, limits, replay);
  http.bind = "127.0.0.1";
  // Port 0 lets the system choose a free one, which Bind returns, so servers in the same or in
  // parallel runs do not collide.
  http.port = 0;
  server_ = std::make_unique<GameServer>(*api_, http);
  port_ = server_->Bind();
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  server_->Start();
}

RunningServer::~RunningServer() {
  server_.reset();  // stops and joins before the service goes
  api_.reset();
}

// Starts the binary and blocks until it has printed its first line or closed its output, so the
// port is known once the constructor returns.
ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                             int openFiles) {
  const std::string binary = "bin/brondel-server";
  if (!fs::exists(binary)) throw std::runtime_error("run from the build folder: no " + binary);
  std::string pattern = (fs::temp_directory_path() / "brondel-process-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv = {binary, "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string errors = dir_ + "/stderr.log";
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    // Standard error goes to a file and not into the pipe, which keeps the first line of output
    // clean and lets ErrorOutput read the log at any time.
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, 2);
    // putenv keeps the pointer and makes no copy. The strings live in the child's copy of `env`
    // until execv replaces the process.
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    if (openFiles > 0) {
      // Sets the soft and the hard limit alike, and both survive execv, so the binary starts with
      // this cap.
      const rlimit files{static_cast<rlim_t>(openFiles), static_cast<rlim_t>(openFiles)};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<char*> words;
    for (auto& a : argv) words.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    words.push_back(nullptr);
    execv(words[0], words.data());
    // Reached only if execv failed. _exit leaves out the exit handlers and stream buffers copied
    // from the test process, which would otherwise run or be written twice.
    _exit(127);
  }
  // With the parent's write end still open, read would never report the end of output, and a child
  // that died early would hang the loop below.
  close(out[1]);
  out_ = out[0];
  // Read one byte at a time so that nothing after the newline is consumed: the next line is left
  // in the pipe for NextLine.
  char c;
  while (firstLine_.find('\n') == std::string::npos && read(out_, &c, 1) == 1) firstLine_ += c;
  // "brondel-server: listening on http://127.0.0.1:PORT/ap/brondel/api/"
  auto colon = firstLine_.rfind(':');
  if (firstLine_.find("listening") != std::string::npos && colon != std::string::npos)
    port_ = std::atoi(firstLine_.c_str() + colon + 1);
}

// Returns the exit code, or -1 if a signal ended the process or it was already stopped. The
// destructor may therefore call it again after a test did.
int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  // waitpid also fails when a signal interrupts it, so it is asked again until the child has been
  // collected.
  while (waitpid(pid_, &status, 0) < 0) {
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Blocks until a whole line or the end of output. At the end it returns what was read so far, so
// an empty result can mean either an empty line or no more output.
std::string ServerProcess::NextLine() {
  std::string line;
  char c;
  while (read(out_, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

std::string ServerProcess::ErrorOutput() const {
  std::ifstream in(dir_ + "/stderr.log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ServerProcess::~ServerProcess() {
  // The process ends before its folder is deleted, since its error log is open in there.
  Stop();
  if (out_ >= 0) close(out_);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

}  // namespace server::test
