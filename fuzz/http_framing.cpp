// The server's request reader on its own. The first byte sets the body cap, the second how the
// rest arrives: as one read, or in pieces of 1 to 64 bytes. Either way the same requests must
// come out and the same refusal end them, and no body may pass its cap or its stated length.
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "server/HttpFraming.h"

namespace {

struct Outcome {
  std::vector<std::string> requests;  // method, path, query and body of each
  int refusal = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome Read(std::string_view stream, std::size_t maxBody, std::size_t piece) {
  server::HttpFraming framing(1024);
  Outcome outcome;
  std::string in;
  std::size_t at = 0;
  while (true) {
    const std::size_t take = std::min(piece, stream.size() - at);
    in.append(stream.substr(at, take));
    at += take;
    bool more = false;
    while (!more) {
      switch (framing.Feed(in)) {
        case server::HttpFraming::Progress::More:
          more = true;
          break;
        case server::HttpFraming::Progress::Head:
          framing.AllowBody(maxBody);
          break;
        case server::HttpFraming::Progress::Request: {
          const server::HttpRequest& r = framing.request();
          FUZZ_CHECK(r.body.size() <= maxBody);
          // The stated length may carry leading zeros ("05" is five bytes, as HTTP allows).
          const std::string length = r.Header("content-length");
          if (!length.empty()) {
            const std::size_t digits = length.find_first_not_of('0');
            const std::string value = digits == std::string::npos ? "0" : length.substr(digits);
            FUZZ_CHECK(value == std::to_string(r.body.size()));
          }
          FUZZ_CHECK(!r.path.empty() && r.path.front() == '/');
          for (char c : r.path) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
          for (const auto& [name, value] : r.headers) {
            for (char c : name) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
          }
          outcome.requests.push_back(r.method + " " + r.path + "?" + r.query + "\n" + r.body);
          framing.Reset();
          break;
        }
        case server::HttpFraming::Progress::Refused:
          outcome.refusal = framing.refusal().status;
          FUZZ_CHECK(outcome.refusal >= 400 && outcome.refusal < 500);
          return outcome;
      }
    }
    if (at == stream.size()) return outcome;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t maxBody = data[0] < 16 ? 0 : std::size_t{data[0]} * 16;
  const std::size_t piece = 1 + data[1] % 64;
  const std::string_view stream = AsText(data + 2, size - 2);
  const Outcome whole = Read(stream, maxBody, stream.size() + 1);
  const Outcome pieces = Read(stream, maxBody, piece);
  FUZZ_CHECK(whole == pieces);
  return 0;
}
