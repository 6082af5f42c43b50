// A load balancer's PROXY header as the server reads it, from bytes anybody could send. However
// the bytes are cut, a shorter piece never tells another story than the whole: what asks for
// more may become anything, but a header read or refused stays so, with the same length and
// client, and a header is never longer than the bytes or the cap, its client a written address.
#include <string>

#include "fuzz/FuzzCheck.h"
#include "server/ClientAddress.h"
#include "server/ProxyProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = AsText(data, size);
  const server::ProxyHeader whole = server::ReadProxyHeader(in);
  using P = server::ProxyHeader::Progress;
  if (whole.progress == P::Read) {
    FUZZ_CHECK(whole.length > 0 && whole.length <= in.size() && whole.length <= server::kMaxProxyHeaderBytes);
    if (!whole.client.empty()) FUZZ_CHECK(server::CanonicalAddress(whole.client) == whole.client);
  }
  if (whole.progress == P::Refused) FUZZ_CHECK(whole.reason[0] != '\0');
  for (std::size_t cut = 0; cut < in.size(); cut += 1 + cut / 8) {
    const server::ProxyHeader part = server::ReadProxyHeader(in.substr(0, cut));
    if (part.progress == P::More) continue;
    FUZZ_CHECK(part.progress == whole.progress);
    FUZZ_CHECK(part.length == whole.length && part.client == whole.client);
  }
  return 0;
}
