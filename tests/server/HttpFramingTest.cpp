// The request reader on its own: what it refuses in a head, and that a request arriving in
// pieces reads as it does whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/HttpFraming.h"

namespace server::test {
namespace {

// The status a lone head is refused with, or 0 when it reads as a request.
int Verdict(const std::string& bytes, std::size_t maxBody = 64) {
  HttpFraming framing(8 * 1024);
  std::string in = bytes;
  auto progress = framing.Feed(in);
  // Feed stops at Head before it reads a body, so AllowBody has to set the limit before the second
  // Feed goes on with what is left in `in`.
  if (progress == HttpFraming::Progress::Head) {
    framing.AllowBody(maxBody);
    progress = framing.Feed(in);
  }
  if (progress == HttpFraming::Progress::Refused) return framing.refusal().status;
  // -1 marks a head that neither finished nor was refused, so it matches no case in the table.
  return progress == HttpFraming::Progress::Request ? 0 : -1;
}

TEST(HttpFramingTest, HeadsThatOtherPeersCouldReadDifferentlyAreRefused) {
  struct Case {
    const char* what;
    std::string head;
    int status;
  };
  // The NUL case passes its length because a string made from the literal alone would end at the
  // NUL: 17 bytes of request line, 9 of Host, 8 of X-B and 4 of line ends make 38.
  const std::vector<Case> cases = {
      {"a sound request", "GET /a HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n", 0},
      {"HTTP/1.0 needs no host", "GET /a HTTP/1.0\r\n\r\n", 0},
      {"a bare line feed between fields", "GET /a HTTP/1.1\r\nHost: x\nX-B: y\r\n\r\n", 400},
      {"a bare line feed after the request line", "GET /a HTTP/1.1\nHost: x\r\n\r\n", 400},
      {"a bare carriage return in a value", "GET /a HTTP/1.1\r\nHost: x\rX-B: y\r\n\r\n", 400},
      {"a NUL in a value", std::string("GET /a HTTP/1.1\r\nHost: x\r\nX-B: a\0b\r\n\r\n", 38), 400},
      {"no Host", "GET /a HTTP/1.1\r\nAccept: */*\r\n\r\n", 400},
      {"two Hosts", "GET /a HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", 400},
      {"two Hosts on HTTP/1.0", "GET /a HTTP/1.0\r\nHost: x\r\nHost: y\r\n\r\n", 400},
  };
  for (const auto& c : cases) EXPECT_EQ(Verdict(c.head), c.status) << c.what;
}

TEST(HttpFramingTest, PipelinedRequestsReadTheSameInPiecesOfAnySize) {
  const std::string stream =
      "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
      "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"
      "GET /g?q=1 HTTP/1.1\r\nHost: x\r\n\r\n";
  // Single bytes split the stream inside line ends and chunk sizes too; stream.size() hands over
  // all three requests at once.
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, stream.size()}) {
    HttpFraming framing(8 * 1024);
    std::vector<std::string> got;
    std::string in;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      in.append(stream, at, piece);
      // One piece can finish several steps, so Feed runs until it reports neither Head nor
      // Request. A refusal ends the loop too and shows as a request missing from `got`.
      for (bool more = false; !more;) {
        switch (framing.Feed(in)) {
          case HttpFraming::Progress::Head:
            framing.AllowBody(64);
            break;
          case HttpFraming::Progress::Request:
            got.push_back(framing.request().method + " " + framing.request().path + " " + framing.request().body);
            framing.Reset();
            break;
          default:
            more = true;
        }
      }
    }
    // The chunks of 3 and 2 bytes join to abcde, and the path comes without its query, so the last
    // entry ends in a space before an empty body.
    EXPECT_EQ(got, (std::vector<std::string>{"POST /p hello", "POST /c abcde", "GET /g "})) << piece;
  }
}

}  // namespace
}  // namespace server::test
