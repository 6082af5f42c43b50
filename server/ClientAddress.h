#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct HttpRequest;

// The proxies in front of the server whose word on the client's address is taken (nginx, a
// load balancer): ranges of addresses, IPv4 ("10.0.0.0/8", "127.0.0.1") and IPv6 ("fd00::/8").
// From any other peer the forwarding headers are ignored: anybody can write them.
class TrustedProxies {
 public:
  // False with `error` when `cidr` is not an address with an optional prefix length.
  bool Add(std::string_view cidr, std::string& error);
  bool empty() const { return ranges_.empty(); }
  bool Contains(std::string_view address) const;
  // These peers are TCP load balancers that begin every connection with a PROXY protocol
  // header naming the client (--proxy-protocol): one of them without it is refused, and from
  // any other peer such a header is no more than a bad request.
  void ExpectProxyHeader(bool expect) { proxyHeader_ = expect; }
  bool expectsProxyHeader() const { return proxyHeader_; }

  // The address a request from `peer` is metered and logged under. From a trusted peer: the
  // rightmost address of X-Forwarded-For (every such line, in order) that is not itself a
  // trusted proxy, or without that header the same of the Forwarded header's for= values; when
  // every hop is trusted, the leftmost. An entry that is no address (an obfuscated name,
  // "unknown", garbage) ends the walk at the trusted hop that passed it on. From any other
  // peer, or without those headers: `peer`.
  std::string ClientOf(const std::string& peer, const HttpRequest& head) const;

 private:
  struct Range {
    std::array<std::uint8_t, 16> bytes;  // IPv4 as IPv4-mapped IPv6
    int prefix;                          // of the 128 bits
  };
  std::vector<Range> ranges_;
  bool proxyHeader_ = false;
};

// An address as the server writes them ("203.0.113.7", "2001:db8::1"; an IPv4-mapped IPv6
// address as IPv4), or nullopt when `text` is none.
std::optional<std::string> CanonicalAddress(std::string_view text);

}  // namespace server
