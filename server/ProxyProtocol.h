#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// The header a TCP load balancer sends before the first byte of a connection it passes on, to
// name the client it came from: version 1 is a line of text ("PROXY TCP4 203.0.113.7 10.0.0.5
// 51234 443\r\n"), version 2 a binary block after a twelve-byte signature. Read without any
// I/O from the bytes a connection received so far; the event loop and the fuzzer drive it alike.
//
// Strict, as what follows is taken on its word: a version 1 line of at most 107 bytes with
// single spaces, addresses of the family it names and ports of 0-65535; a version 2 block of
// version 2 whose addresses fit the length it states. The load balancer's own checks (version 2
// LOCAL) and headers that name no IP client (UNKNOWN, UNIX sockets, an unspecified family) are
// read to their end and leave the peer's address in force. Extensions (TLVs) are skipped.
struct ProxyHeader {
  enum class Progress {
    More,     // needs more bytes to tell
    Read,     // `length` bytes were the header; `client` is the address it names, or "" for none
    Refused,  // not a header of either version; `reason` says why
  };
  Progress progress = Progress::More;
  std::size_t length = 0;
  std::string client;
  const char* reason = "";
};

// A version 2 block above this size is refused rather than waited for (the addresses need at
// most 216 bytes; load balancers add a few small extensions).
constexpr std::size_t kMaxProxyHeaderBytes = 4096;

ProxyHeader ReadProxyHeader(std::string_view in);

}  // namespace server
