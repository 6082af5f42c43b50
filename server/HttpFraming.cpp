/*
 * Turns received bytes into one parsed request through a small state machine that Feed drives by
 * stage. ParseHead checks and splits the head, settles how the body is framed, then parks in
 * Admission until the caller answers through AllowBody. ReadBody then gathers the body by length
 * or chunk by chunk. What is consumed is erased from the caller's buffer, so bytes after a
 * finished request stay there for the next one, which needs a Reset first.
 */
#include "server/HttpFraming.h"

#include <optional>
#include <string_view>

#include "server/FormBody.h"

namespace server {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}


constexpr std::size_t kMaxChunkLine = 1024;

}  // namespace

// A refusal sticks: Feed keeps answering Refused and consumes nothing until Reset.
HttpFraming::Progress HttpFraming::Refuse(int status, const char* reason) {
  stage_ = Stage::Refused;
  refusal_ = {status, reason};
  return Progress::Refused;
}

// Only the parse state goes back to its start; the head limit stays, and so do pipelined bytes,
// which live in the caller's buffer.
void HttpFraming::Reset() {
  stage_ = Stage::Head;
  request_ = HttpRequest{};
  refusal_ = {};
  maxBody_ = 0;
  chunked_ = false;
  length_ = 0;
  chunkLeft_ = 0;
  inChunkData_ = false;
  inTrailers_ = false;
}

HttpFraming::Progress HttpFraming::Feed(std::string& in) {
  switch (stage_) {
    case Stage::Head: {
      std::size_t end = in.find("\r\n\r\n");
      if (end == std::string::npos) {
        // With no blank line found yet, one arriving later must end beyond in.size(), so this
        // refuses nothing that the check below would have let through.
        if (in.size() > maxHeadBytes_) return Refuse(431, "request head too large");
        return Progress::More;
      }
      if (end + 4 > maxHeadBytes_) return Refuse(431, "request head too large");
      // A copy, because erasing from `in` would pull the bytes from under the view ParseHead works
      // on.
      const std::string head = in.substr(0, end);
      in.erase(0, end + 4);
      return ParseHead(head);
    }
    // Without AllowBody a further Feed consumes nothing and repeats Head, so no body byte is read
    // before its cap is known.
    case Stage::Admission:
      return Progress::Head;
    case Stage::Body:
      return ReadBody(in);
    case Stage::Done:
      return Progress::Request;
    case Stage::Refused:
      return Progress::Refused;
  }
  return Progress::Refused;
}

HttpFraming::Progress HttpFraming::ParseHead(std::string_view head) {
  HttpRequest& r = request_;
  // Lines end in CR LF only, and no value holds a NUL: a peer behind us may read a bare LF or
  // CR as a line's end (or a NUL as a value's), and see other requests in the same bytes.
  for (std::size_t i = 0; i < head.size(); ++i) {
    const char c = head[i];
    if (c == '\0' || (c == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) ||
        (c == '\n' && (i == 0 || head[i - 1] != '\r'))) {
      return Refuse(400, "bad header");
    }
  }
  std::size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  std::size_t s1 = line.find(' '), s2 = line.rfind(' ');
  if (s1 == std::string_view::npos || s2 == s1) return Refuse(400, "bad request line");
  r.method = std::string(line.substr(0, s1));
  std::string_view target = line.substr(s1 + 1, s2 - s1 - 1);
  r.version = std::string(line.substr(s2 + 1));
  if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0") return Refuse(400, "bad version");
  if (target.empty() || target.front() != '/') return Refuse(400, "bad target");
  // The query is split off before decoding, so an encoded %3F stays part of the path; the query
  // itself is stored undecoded.
  std::size_t q = target.find('?');
  if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
  auto path = PercentDecode(target.substr(0, q), false);
  if (!path) return Refuse(400, "bad path");
  // A NUL would cut a file name short while its type came from the rest of the path.
  for (char ch : *path) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast every UTF-8 path
    // would be refused here.
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return Refuse(400, "bad path");
  }
  r.path = std::move(*path);
  std::size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    std::size_t next = head.find("\r\n", at);
    if (next == std::string_view::npos) next = head.size();
    std::string_view field = head.substr(at, next - at);
    at = next + 2;
    std::size_t colon = field.find(':');
    // The name must touch both the line start and the colon: "Host : x" has its colon at 5 but
    // trims to 4 characters, and a folded continuation line begins with a blank. Both are refused.
    if (colon == std::string_view::npos || colon == 0 || field.front() == ' ' || field.front() == '\t' ||
        Trim(field.substr(0, colon)).size() != colon) {
      return Refuse(400, "bad header");
    }
    // Repeated headers stay separate entries, which is what lets the counts below notice
    // duplicates.
    r.headers.emplace_back(LowerText(field.substr(0, colon)), std::string(Trim(field.substr(colon + 1))));
    if (r.headers.size() > 100) return Refuse(431, "too many headers");
  }

  // HTTP/1.1 names the host it asks, exactly once.
  if (r.version == "HTTP/1.1" && r.HeaderCount("host") != 1) return Refuse(400, "a request needs one Host");
  if (r.HeaderCount("host") > 1) return Refuse(400, "a request needs one Host");

  const std::size_t lengths = r.HeaderCount("content-length");
  const std::size_t codings = r.HeaderCount("transfer-encoding");
  chunked_ = codings > 0;
  length_ = 0;
  if (lengths > 1 || codings > 1 || (lengths && codings)) return Refuse(400, "bad body framing");
  if (codings && LowerText(r.Header("transfer-encoding")) != "chunked") return Refuse(400, "bad body framing");
  if (lengths) {
    auto length = PlainDigits(r.Header("content-length"));
    if (!length) return Refuse(400, "bad body framing");
    length_ = *length;
  }
  // Other methods may omit both headers: length_ stays 0 and the body completes without taking a
  // byte.
  if (!lengths && !codings && (r.method == "POST" || r.method == "PUT" || r.method == "PATCH")) {
    return Refuse(400, "a body needs a length");
  }
  stage_ = Stage::Admission;
  return Progress::Head;
}

bool HttpFraming::AllowBody(std::size_t maxBody) {
  if (stage_ != Stage::Admission) return stage_ != Stage::Refused;
  // A chunked body states no total, so here it is refused only when no body is allowed; otherwise
  // ReadBody applies the cap chunk by chunk.
  if (length_ > maxBody || (chunked_ && maxBody == 0)) {
    Refuse(413, "body too large");
    return false;
  }
  maxBody_ = maxBody;
  stage_ = Stage::Body;
  return true;
}

HttpFraming::Progress HttpFraming::ReadBody(std::string& in) {
  HttpRequest& r = request_;
  if (!chunked_) {
    // AllowBody has held length_ to a size_t cap, so the cast loses nothing.
    std::size_t want = static_cast<std::size_t>(length_) - r.body.size();
    std::size_t take = std::min(want, in.size());
    r.body.append(in, 0, take);
    in.erase(0, take);
    if (r.body.size() < length_) return Progress::More;
    stage_ = Stage::Done;
    return Progress::Request;
  }
  while (true) {
    if (inChunkData_) {
      std::size_t take = std::min(chunkLeft_, in.size());
      r.body.append(in, 0, take);
      in.erase(0, take);
      chunkLeft_ -= take;
      if (chunkLeft_ > 0) return Progress::More;
      // The CR LF after the data may arrive in a later read; chunkLeft_ is then 0, so the next
      // call takes no data and returns to this check.
      if (in.size() < 2) return Progress::More;
      if (in.compare(0, 2, "\r\n") != 0) return Refuse(400, "bad chunk");
      in.erase(0, 2);
      inChunkData_ = false;
      continue;
    }
    // A size line or trailer is short; how long one may be does not depend on how it arrived.
    std::size_t end = in.find("\r\n");
    if (end == std::string::npos ? in.size() > kMaxChunkLine : end > kMaxChunkLine) return Refuse(400, "bad chunk");
    if (end == std::string::npos) return Progress::More;
    std::string line = in.substr(0, end);
    in.erase(0, end + 2);
    // Trailer lines are dropped unread; the empty one ends the request.
    if (inTrailers_) {
      if (line.empty()) {
        stage_ = Stage::Done;
        return Progress::Request;
      }
      continue;
    }
    // A chunk extension is cut off: "1a;x=y" leaves "1a", which is 26 bytes.
    std::string_view size = Trim(std::string_view(line).substr(0, line.find(';')));
    // Eight hex digits fit in 32 bits, so the sum below cannot overflow.
    if (size.empty() || size.size() > 8) return Refuse(400, "bad chunk");
    std::size_t value = 0;
    for (char ch : size) {
      int h = HexDigitValue(ch);
      if (h < 0) return Refuse(400, "bad chunk");
      value = value * 16 + static_cast<std::size_t>(h);
    }
    if (value == 0) {
      inTrailers_ = true;
      continue;
    }
    // Checked before the chunk's data is taken: with a cap of 10 and 8 bytes held, a chunk of 2
    // fits and one of 3 is refused.
    if (r.body.size() + value > maxBody_) return Refuse(413, "body too large");
    chunkLeft_ = value;
    inChunkData_ = true;
  }
}

}  // namespace server
