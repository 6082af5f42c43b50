/*
 * Works out which client a request counts for when it came through proxies. Every address is
 * parsed into the same 16-byte form, so a single prefix comparison serves both IPv4 and IPv6.
 * ClientOf first checks the peer against the ranges stored by Add, then splits the forwarding
 * headers into hops and walks them from the nearest backwards, writing each in canonical form
 * before testing it.
 */
#include "server/ClientAddress.h"

#include <arpa/inet.h>

#include <cstring>

#include "server/HttpMessage.h"

namespace server {
namespace {

using Bytes = std::array<std::uint8_t, 16>;

std::optional<Bytes> ParseAddress(std::string_view text) {
  // inet_pton needs a terminated string, hence the copy; text too long for any address is turned
  // away before it is made.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  const std::string z(text);
  Bytes b{};
  in_addr v4{};
  if (inet_pton(AF_INET, z.c_str(), &v4) == 1) {
    b[10] = b[11] = 0xff;
    std::memcpy(&b[12], &v4, 4);
    return b;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, z.c_str(), &v6) == 1) {
    std::memcpy(b.data(), &v6, 16);
    return b;
  }
  return std::nullopt;
}

bool IsMappedV4(const Bytes& b) {
  for (int i = 0; i < 10; ++i)
    if (b[i] != 0) return false;
  return b[10] == 0xff && b[11] == 0xff;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The comma-separated entries of every line of header `name`, in the order they were sent.
std::vector<std::string_view> Entries(const HttpRequest& head, std::string_view name) {
  // The views point into the request's headers and must not outlive it. Empty entries are kept:
  // they parse as no address and so end the walk in ClientOf.
  std::vector<std::string_view> out;
  for (const auto& [key, value] : head.headers) {
    if (key != name) continue;
    std::string_view rest = value;
    while (true) {
      const std::size_t comma = rest.find(',');
      out.push_back(Trim(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return out;
}

// The address of one Forwarded element's for= (quoted or not, "[v6]:port", "v4:port"); "" when
// it has none or names no address.
std::string_view ForwardedFor(std::string_view element) {
  while (!element.empty()) {
    const std::size_t semi = element.find(';');
    std::string_view pair = Trim(element.substr(0, semi));
    element = semi == std::string_view::npos ? std::string_view() : element.substr(semi + 1);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = Trim(pair.substr(0, eq));
    // Setting bit 0x20 lowers an ASCII letter, so "For" and "FOR" match too.
    if (key.size() != 3 || (key[0] | 0x20) != 'f' || (key[1] | 0x20) != 'o' || (key[2] | 0x20) != 'r') continue;
    std::string_view v = Trim(pair.substr(eq + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '[') {
      const std::size_t close = v.find(']');
      return close == std::string_view::npos ? std::string_view() : v.substr(1, close - 1);
    }
    if (const std::size_t colon = v.find(':'); colon != std::string_view::npos && v.find(':', colon + 1) == v.npos)
      v = v.substr(0, colon);  // IPv4 with a port
    return v;
  }
  return {};
}

}  // namespace

std::optional<std::string> CanonicalAddress(std::string_view text) {
  auto b = ParseAddress(text);
  if (!b) return std::nullopt;
  char out[INET6_ADDRSTRLEN] = "";
  // A mapped address is written as IPv4, so one client has one spelling whichever way its address
  // arrived.
  if (IsMappedV4(*b)) {
    inet_ntop(AF_INET, &(*b)[12], out, sizeof out);
  } else {
    inet_ntop(AF_INET6, b->data(), out, sizeof out);
  }
  return std::string(out);
}

bool TrustedProxies::Add(std::string_view cidr, std::string& error) {
  std::string_view address = cidr;
  // -1 stands for no prefix given, which becomes the full width below; -2 marks a malformed one
  // and fails the range check.
  int prefix = -1;
  if (const std::size_t slash = cidr.find('/'); slash != std::string_view::npos) {
    address = cidr.substr(0, slash);
    std::string_view digits = cidr.substr(slash + 1);
    if (digits.empty() || digits.size() > 3) prefix = -2;
    for (char c : digits) {
      if (c < '0' || c > '9') prefix = -2;
    }
    if (prefix == -1) prefix = std::stoi(std::string(digits));
  }
  auto b = ParseAddress(address);
  // Only a range written without a colon counts its prefix over 32 bits; a mapped one written as
  // IPv6 counts over all 128.
  const bool v4 = b && IsMappedV4(*b) && address.find(':') == std::string_view::npos;
  const int width = v4 ? 32 : 128;
  if (prefix == -1) prefix = width;
  if (!b || prefix < 0 || prefix > width) {
    error = "--trusted-proxy needs an address or a range (10.0.0.0/8, 127.0.0.1, fd00::/8): " + std::string(cidr);
    return false;
  }
  Range r{*b, v4 ? prefix + 96 : prefix};
  // Bits past the prefix do not count: "10.1.2.3/8" is 10.0.0.0/8.
  for (int bit = r.prefix; bit < 128; ++bit) r.bytes[bit / 8] &= static_cast<std::uint8_t>(~(0x80 >> (bit % 8)));
  ranges_.push_back(r);
  return true;
}

bool TrustedProxies::Contains(std::string_view address) const {
  auto b = ParseAddress(address);
  if (!b) return false;
  for (const Range& r : ranges_) {
    // The loop reaches the prefix only when every bit before it agrees; a prefix of 0 matches any
    // address at once.
    int bit = 0;
    for (; bit < r.prefix; ++bit) {
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
      if (((*b)[bit / 8] & mask) != (r.bytes[bit / 8] & mask)) break;
    }
    if (bit == r.prefix) return true;
  }
  return false;
}

std::string TrustedProxies::ClientOf(const std::string& peer, const HttpRequest& head) const {
  if (ranges_.empty() || !Contains(peer)) return peer;
  std::vector<std::string_view> hops = Entries(head, "x-forwarded-for");
  // Forwarded is read only when there is no X-Forwarded-For line at all; the two are never mixed.
  if (hops.empty()) {
    for (std::string_view element : Entries(head, "forwarded")) hops.push_back(ForwardedFor(element));
  }
  std::string client = peer;  // the nearest hop whose word we take so far
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    auto address = CanonicalAddress(*it);
    if (!address) break;
    client = *address;
    if (!Contains(client)) break;
  }
  return client;
}

}  // namespace server
