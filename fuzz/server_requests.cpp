// The server's whole request handling, without the network: a session of requests against an
// in-memory database. The database lives for the whole run (making one costs more than a
// session); two days pass between inputs, so no "rand" and no rate limit carries over. Requests are separated
// by NUL bytes; each is "script?body". A request that starts with "!" gets the right "ck" appended, so the
// fuzzer reaches what lies behind the check value as well as the refusals in front of it.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "server/ApiService.h"
#include "server/CheckValue.h"
#include "server/FormBody.h"
#include "server/StorageFactory.h"

namespace {
const server::GameSettings kSettings{"brd4", "k8Tq2zWm", "/ap/brondel/api/", "/ap/adorder/"};

std::string WithCheckValue(std::string body) {
  const auto pairs = server::ParseFormBody(body);
  if (!pairs) return body;
  std::vector<std::string> values;
  for (const server::FormPair& p : *pairs) values.push_back(p.value);
  return body + (body.empty() ? "" : "&") +
         "ck=" + server::CheckValue(kSettings.hashHead, values, kSettings.hashTail);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  static const auto storage = server::OpenStorage(":memory:", 1);
  static server::ManualClock clock;
  static server::ApiService api(kSettings, *storage, clock);
  clock.AdvanceMs(2LL * 24 * 3600 * 1000);
  std::size_t start = 0;
  for (int n = 0; start <= input.size() && n < 32; ++n) {
    std::size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view request = input.substr(start, end - start);
    start = end + 1;
    const bool sign = request.starts_with("!");
    if (sign) request.remove_prefix(1);
    const std::size_t q = request.find('?');
    const std::string script(request.substr(0, q));
    std::string body(q == std::string_view::npos ? "" : request.substr(q + 1));
    if (sign) body = WithCheckValue(std::move(body));
    const server::ApiReply reply = api.Handle(script, body);
    FUZZ_CHECK(reply.status >= 200 && reply.status < 600);
    // Every answer of a known script is a JSON object with its errcd.
    if (reply.status != 404) {
      const auto json = nlohmann::json::parse(reply.body, nullptr, false);
      FUZZ_CHECK(json.is_object() && json.contains("errcd") && json["errcd"].is_number_integer());
    }
    clock.AdvanceMs(1000);
  }
  return 0;
}
