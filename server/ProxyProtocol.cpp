/*
 * Recognises a PROXY protocol header at the start of the bytes received so far and reports whether
 * it needs more, has read one, or refuses. ReadProxyHeader picks the version by the first bytes
 * and hands over to ReadText or ReadBinary. No state is kept between calls: after More, the caller
 * passes the same bytes again from the start with the new ones behind them.
 */
#include "server/ProxyProtocol.h"

#include <arpa/inet.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "server/ClientAddress.h"

namespace server {
namespace {

constexpr std::string_view kTextStart = "PROXY ";
// The length is given because the signature holds a zero byte; without it the view would end after
// the first four bytes.
constexpr std::string_view kSignature{"\r\n\r\n\0\r\nQUIT\n", 12};
constexpr std::size_t kMaxTextLine = 107;  // CR LF included
constexpr std::size_t kBinaryHead = 16;    // signature, version and command, family, length

ProxyHeader Refused(const char* reason) {
  ProxyHeader h;
  h.progress = ProxyHeader::Progress::Refused;
  h.reason = reason;
  return h;
}

ProxyHeader Read(std::size_t length, std::string client) {
  ProxyHeader h;
  h.progress = ProxyHeader::Progress::Read;
  h.length = length;
  h.client = std::move(client);
  return h;
}

// Compares only as far as both reach, so "PRO" already counts as a start of "PROXY ". The caller
// tells a partial match from a full one by the size.
bool StartsLike(std::string_view in, std::string_view start) {
  const std::size_t n = std::min(in.size(), start.size());
  return in.substr(0, n) == start.substr(0, n);
}

// The address as the server writes them, when `text` is one of `family` exactly.
std::optional<std::string> AddressOf(int family, std::string_view text) {
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  // inet_pton needs a terminated string, which a view into the input is not.
  const std::string z(text);
  unsigned char bytes[16];
  if (inet_pton(family, z.c_str(), bytes) != 1) return std::nullopt;
  return CanonicalAddress(z);
}

bool IsPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (true) {
    const std::size_t space = line.find(' ');
    // Two spaces in a row give an empty word, which spoils the count of six or fails a later
    // check.
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return words;
    line.remove_prefix(space + 1);
  }
}

ProxyHeader ReadText(std::string_view in) {
  // The search is cut at 107 bytes, so a CR LF further on does not count. With fewer bytes and no
  // line end the answer is More.
  const std::size_t end = in.substr(0, kMaxTextLine).find("\r\n");
  if (end == std::string_view::npos) {
    return in.size() >= kMaxTextLine ? Refused("PROXY line too long") : ProxyHeader{};
  }
  const std::string_view line = in.substr(0, end);
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return Refused("control character in the PROXY line");
  const std::vector<std::string_view> words = Words(line);
  // Whatever follows UNKNOWN is skipped, and this has to come before the count of six words, as a
  // bare "PROXY UNKNOWN" has two.
  if (words.size() >= 2 && words[1] == "UNKNOWN") return Read(end + 2, "");
  if (words.size() != 6) return Refused("malformed PROXY line");
  int family = 0;
  if (words[1] == "TCP4") {
    family = AF_INET;
  } else if (words[1] == "TCP6") {
    family = AF_INET6;
  } else {
    return Refused("unknown protocol in the PROXY line");
  }
  const auto source = AddressOf(family, words[2]);
  if (!source || !AddressOf(family, words[3])) return Refused("bad address in the PROXY line");
  if (!IsPort(words[4]) || !IsPort(words[5])) return Refused("bad port in the PROXY line");
  return Read(end + 2, *source);
}

ProxyHeader ReadBinary(std::string_view in) {
  if (in.size() < kBinaryHead) return {};
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(in[i]); };
  if (byte(12) >> 4 != 2) return Refused("unknown PROXY protocol version");
  const int command = byte(12) & 0x0f;
  if (command > 1) return Refused("unknown PROXY command");
  const int family = byte(13) >> 4, transport = byte(13) & 0x0f;
  // The two length bytes are big-endian and count what follows the first 16: 0x00 0x0C gives 16 +
  // 12 = 28. An oversized length is refused below before any waiting for its bytes.
  const std::size_t length = kBinaryHead + (static_cast<std::size_t>(byte(14)) << 8 | byte(15));
  if (length > kMaxProxyHeaderBytes) return Refused("PROXY header too long");
  if (in.size() < length) return {};
  if (command == 0) return Read(length, "");  // the balancer's own connection (a health check)
  if (family > 3 || transport > 2) return Refused("unknown address family in the PROXY header");
  if (family == 0 || family == 3) return Read(length, "");  // no IP client to name
  if (transport != 1) return Refused("a PROXY header for datagrams on a stream");
  // Two addresses and two ports of 2 bytes: 4 + 4 + 2 + 2 = 12 for IPv4, 16 + 16 + 2 + 2 = 36 for
  // IPv6. Anything beyond that is an extension and is skipped through `length`.
  const std::size_t addresses = family == 1 ? 12 : 36;
  if (length - kBinaryHead < addresses) return Refused("PROXY addresses longer than the header");
  char text[INET6_ADDRSTRLEN] = "";
  // The source address comes first, right after the head, so the client is read from there.
  if (!inet_ntop(family == 1 ? AF_INET : AF_INET6, in.data() + kBinaryHead, text, sizeof text))
    return Refused("bad address in the PROXY header");
  const auto client = CanonicalAddress(text);
  if (!client) return Refused("bad address in the PROXY header");
  return Read(length, *client);
}

}  // namespace

ProxyHeader ReadProxyHeader(std::string_view in) {
  if (in.empty()) return {};
  // The two starts differ in their first byte, so one byte is enough to settle on a version.
  if (StartsLike(in, kTextStart)) return in.size() < kTextStart.size() ? ProxyHeader{} : ReadText(in);
  if (StartsLike(in, kSignature)) return in.size() < kSignature.size() ? ProxyHeader{} : ReadBinary(in);
  return Refused("no PROXY protocol header");
}

}  // namespace server
